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

#include "sprite/check/checkmessage.h"

#include "sprite/layout/animation.h"
#include "sprite/roles/sheetroles.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace sprite::check {

// The role file's name in a folder of own sheets.
inline constexpr char16_t RoleFileName[] = u"kolory.json";
// The largest role file read, in bytes.
inline constexpr qint64 MaxRoleFileBytes = 1024 * 1024;

// A folder's own sheets by their index in the image list (sprite::layout::sheetIndex): the four
// walk sheets 0 body to 3 shield, then each animation's four layers. A null picture: the folder
// has no such sheet.
using SheetPictures = std::array<QImage, sprite::layout::SheetCount>;

// The role maps of the sheets, by the same index; null: the sheet has no roles.
using SheetRoleMaps = std::array<std::shared_ptr<const sprite::roles::SheetRoles>, sprite::layout::SheetCount>;

struct RoleFileRead
{
    SheetRoleMaps Roles;
    // Set when refused, with one of the Role... rules and no File; Roles are then all null.
    std::optional<SheetProblem> Problem;
};

// Returns the role maps of the role file's Bytes for the own sheets Pictures (by sheet index;
// a null picture: the folder has no such sheet), or the first problem, the sheets in index order
// and the roles in the layer's order. A layer's entry (korpus) gives its roles to its walk sheet
// and to each of its own animation sheets alike, as a role keeps its colours in every frame; each
// of those sheets must draw every role given colours.
RoleFileRead readRoleFile(const QByteArray &Bytes, const SheetPictures &Pictures);

// Returns, for a role's colours dark to bright, the tone of the tone rule each one is.
std::vector<int> declaredTones(const std::vector<sprite::layout::Rgb> &Colours);

} // namespace sprite::check
