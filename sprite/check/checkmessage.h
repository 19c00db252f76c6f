#pragma once

// The check's refusals and notices as values (message/message.h): the rule a sheet file, a
// folder of sheets or its role file broke, and what the user should know about a folder although
// nothing is refused. English for the command line from the switches in checkmessage.cpp; the
// window's Polish from those in app/polish_sprite_check.cpp.

#include "message/message.h"

#include <QString>

namespace sprite::check {

// The rule that refused. File is the sheet file or the folder as the user named it (the folder's
// path joined with the file's name), or the role file. Args, in order, where a rule has them.
enum class Rule {
    // A sheet file.
    NotReadable,  // it cannot be opened: Args {the device's own words}, or none and Errno
    NotRegular,   // a folder, a FIFO, a device, refused unopened: Args {the fileio::InputKind's number}
    Empty,        // it holds no bytes
    FileTooLarge, // more bytes than any sheet needs (MaxSheetFileBytes)
    NotPng,       // not a PNG file
    BadHeader,    // a damaged PNG: the header chunk is missing or holds values no PNG has
    Truncated,    // a damaged PNG: the file or its image data ends before the picture is whole
    Checksum,     // a damaged PNG: a chunk's bytes do not match its checksum
    BadData,      // a damaged PNG: the compressed image data does not decompress
    ExtraData,    // a damaged PNG: image data goes on past what the declared picture needs
    NotImage,     // the PNG reader does not decode it: Args {the reader's own words, may be empty}
    Width,        // not exactly SheetWidth pixels wide: Args {the declared width}
    Height,       // not a positive multiple of SheetRowHeight high: Args {the declared height}
    TooTall,      // more than MaxSheetHeight high: Args {the declared height}
    // An animation sheet (korpus_cios.png).
    AnimationWidth,  // not exactly its animation's tiles wide: Args {the declared width, the width, the tiles}
    AnimationHeight, // not as high as its walk sheet: Args {the declared height, the walk sheet's height, its file name}
    // A folder.
    NoFolder, // it does not exist or cannot be listed
    NoSheets, // it holds none of the four sheet files
    // The folder's role file; "sheet" is a sheet's name (korpus), "role" one of its layer's roles.
    RoleNotReadable,     // it cannot be opened or read: Args {the file's own words}, or none; Errno
    RoleNotRegular,      // not a regular file: Args {the fileio::InputKind's number}
    RoleTooLarge,        // more than MaxRoleFileBytes
    RoleNotJson,         // Args {the JSON reader's own words, the byte of the fault}
    RoleNotObject,       // the top level is not an object
    RoleUnknownSheet,    // Args {the key}
    RoleSheetMissing,    // roles for a sheet the folder does not hold: Args {sheet}
    RoleSheetNotObject,  // Args {sheet}
    RoleUnknownRole,     // Args {sheet, the key}
    RoleNotColourList,   // not a list of 1 to 5 strings: Args {sheet, role}
    RoleNotColour,       // a string that is not #rrggbb: Args {sheet, role, the string}
    RoleBlack,           // pure black, the sheets' transparent key: Args {sheet, role}
    RoleTwice,           // a colour given twice in one sheet: Args {sheet, role, the colour}
    RoleNotDarkToBright, // a colour not brighter than the one before: Args {sheet, role, the colour}
    RoleKeyTwice,        // a sheet named twice, or a role twice in a sheet: Args {the key's path, its byte}
    RoleLookAlike,       // a sheet or role key that holds a look-alike of ASCII (message/lookalike.h):
                         // Args {the key, its code "U+043E", its Unicode name, what it looks like}
    RoleNotInSheet,      // no pixel of the sheet has any of the role's colours: Args {sheet, role}
    RoleNotInAnimationSheet, // no pixel of an own animation sheet has any of them: Args {sheet, role, its file name}
    RoleTeamNotNames,    // "team" is not a list of 1 or more role names: Args {sheet}
    RoleTeamRole,        // "team" names a role the sheet's entry gives no colours, or one twice: Args {sheet, the name}
};

// Something about a folder's files that the user should know although nothing is refused. File
// is the file as the user named it.
enum class Notice {
    NotTaken,          // named like a sheet, but not exactly so, and not read: Args {the sheet's file name}
    PartlyTransparent, // a sheet taken holds partly transparent pixels: Args {how many, first x, first y}
    RoleFileNotTaken,  // named like the role file in another case (KOLORY.JSON), not read: Args {its name}
    // File is the animation sheet looked for beside an own walk sheet, not there: the animation
    // is unavailable (SheetFolderRead::Unavailable). Args {the animation's name in the table ("attack"), the walk sheet's file name}
    AnimationMissing,
    // File is an animation sheet whose layer's walk sheet is not in the folder: not read, the
    // built-in animation sheet is drawn. Args {the walk sheet's file name}
    AnimationNotTaken,
};

using SheetProblem = message::Message<Rule>;
using SheetNotice = message::Message<Notice>;

// Returns the problem in English, "FILE: what is wrong".
QString englishText(const SheetProblem &Problem);
// Returns the notice in English, "FILE: what to know".
QString englishText(const SheetNotice &Notice);

// Returns the names of the roles of the sheet named Sheet ("main, under, ..."), empty for no sheet.
QString roleNamesOf(const QString &Sheet);

} // namespace sprite::check
