#pragma once

// The role file of a folder of own sheets: which colours of each sheet belong to which colour
// role, so that own sheets can be recoloured as the built-in ones are. Without the file own
// sheets have no roles. Checked like the sheets, before anything changes.
//
// kolory.json holds one JSON object: per sheet name (korpus, twarze, bron, tarcze), an object
// of role names (those of the sheet's layer, as the list's colour tokens name them) to a list of
// 1 to 5 colours "#rrggbb", dark to bright, each brighter than the one before; no colour twice
// in a sheet, none pure black. A pixel of exactly one of those colours belongs to that role and
// tone. Five colours are the tone rule's five tones, in order; with fewer, the middle colour
// (the darker of the two middle ones) is the role's base, and every colour takes the tone of the
// rule's ramp of that base nearest to it in brightness.

#include "sprite/roles/sheetroles.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// The role file's name in a folder of own sheets.
inline constexpr char16_t RoleFileName[] = u"kolory.json";
// The largest role file read, in bytes.
inline constexpr qint64 MaxRoleFileBytes = 1024 * 1024;

// The rule a role file broke.
enum class RoleFileRule {
    NotReadable,     // the file cannot be opened or read
    TooLarge,        // more than MaxRoleFileBytes
    NotJson,         // not JSON text
    NotObject,       // the top level is not an object
    UnknownSheet,    // a key that names no sheet
    SheetMissing,    // roles for a sheet the folder does not hold
    SheetNotObject,  // a sheet's value is not an object
    UnknownRole,     // a role the sheet's layer does not have
    NotColourList,   // a role's value is not a list of 1 to 5 strings
    NotColour,       // a string that is not #rrggbb
    Black,           // pure black, the sheets' transparent key
    Twice,           // a colour given twice in one sheet
    NotDarkToBright, // a colour not brighter than the one before it
    KeyTwice,        // a sheet named twice, or a role twice in one sheet
};

struct RoleFileProblem
{
    RoleFileRule Rule = RoleFileRule::NotJson;
    QString Sheet;  // the sheet's name, where the rule concerns one
    QString Role;   // the role's name, where the rule concerns one
    QString Value;  // the colour or key at fault; the reader's words for NotReadable, NotJson
    qint64 At = 0;  // NotJson, KeyTwice: the byte offset of the fault
};

// Returns the problem of the role file File in English ("FILE: what is wrong") or in Polish.
QString roleFileProblemText(const QString &File, const RoleFileProblem &Problem);
QString roleFileProblemTextPolish(const QString &File, const RoleFileProblem &Problem);

// The role maps of the four sheets, by sheet index; null: the sheet has no roles.
using SheetRoleMaps = std::array<std::shared_ptr<const sprite::roles::SheetRoles>, 4>;

struct RoleFileRead
{
    SheetRoleMaps Roles;
    std::optional<RoleFileProblem> Problem; // set when refused; Roles are then all null
};

// Returns the role maps of the role file's Bytes for the own sheets Pictures (by sheet index;
// a null picture: the folder has no such sheet), or the first problem, the sheets in index order
// and the roles in the layer's order.
RoleFileRead readRoleFile(const QByteArray &Bytes, const std::array<QImage, 4> &Pictures);

// Returns, for a role's colours dark to bright, the tone of the tone rule each one is.
std::vector<int> declaredTones(const std::vector<sprite::layout::Rgb> &Colours);
