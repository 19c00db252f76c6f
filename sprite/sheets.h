#pragma once

#include "sprite/layout/animation.h"
#include "sprite/layout/composition.h"
#include "sprite/check/sheetcheck.h"
#include "sprite/layout/spritelayout.h"

#include <QImage>

#include <QString>

#include <array>
#include <memory>

namespace sprite::roles {
class SheetRoles;
}

class TOmegaImageList;

namespace sprite {

// One of the four tile sheets. Its index is also the index of the soldier layer it dresses and
// of its entry in the sheet picker: 0 body, 1 face, 2 weapon, 3 shield.
struct TSheetInfo
{
    const char16_t *Name;
    int Width;  // pixels: always 12 tiles of 32
    int Height; // pixels: 32 per variant row
};

// The built-in sheets' sizes, from their shapes.
inline constexpr std::array<TSheetInfo, 4> SheetTable = [] {
    std::array<TSheetInfo, 4> Table{};
    for (size_t Index = 0; Index < Table.size(); ++Index)
        Table[Index] = {sprite::layout::BuiltInSheets[Index].Name,
                        sprite::layout::FramesPerRow * sprite::layout::TileSize,
                        sprite::layout::BuiltInSheets[Index].Rows * sprite::layout::TileSize};
    return Table;
}();

// Adds the embedded sheets to List in image-list order (sprite::layout::sheetIndex: the four walk
// sheets, then each further animation's four layers), each with 32 x 32 tiles and pure black
// transparent, and its role map; an animation sheet is named "<walk sheet>_<suffix>". The sheets
// are embedded as their textures, made at build time: nothing is decoded, and each item's Picture
// and texture share the one read-only copy of its pixels. A walk sheet that the build did not
// embed is added without a picture, so that making its texture fails loudly when the device
// starts. The animation sheets make their textures on first use (TextureOnFirstUse), so that the
// device's start costs what it did with the walk alone.
void loadSheets(TOmegaImageList &List);

// Returns the name of the sheet of layer Of for animation Which: the walk sheet's name
// (SheetTable), or "<walk sheet's name>_<the animation's sheet suffix>" ("korpus_cios").
QString animationSheetName(sprite::layout::Animation Which, sprite::layout::Layer Of);

// Returns whether Which can be drawn from List: all four of its layers' items
// (sprite::layout::sheetIndex) are there with a picture. Always true for the walk, whose sheets
// the list always holds.
bool animationAvailable(const TOmegaImageList &List, sprite::layout::Animation Which);

// Returns the role map of embedded sheet Index (image-list order), over the read-only data; null
// for an index that names no sheet or a sheet embedded without one. Made once and shared.
std::shared_ptr<const sprite::roles::SheetRoles> embeddedRoles(int Index);

// Returns embedded sheet Index (image-list order) as a picture over the read-only pixels:
// ARGB32 premultiplied, pure black transparent. Null for an index that names no sheet.
QImage embeddedSheet(int Index);

// Returns the number of whole variant rows in the picture of each layer's sheet of Sheets
// (items 0 body to 3 shield; 0 for a missing item): the row counts the strict list reader checks
// a list against.
sprite::layout::SheetRowCounts sheetRowCounts(const TOmegaImageList &Sheets);

// Puts, for each walk sheet of List (filled by loadSheets), the user's own picture of Own in place
// of its picture, or BuiltIn's picture of that index where Own's is null, through
// TOmegaImageList::replacePicture (so a started device remakes the textures at once). An
// animation sheet of a layer whose walk sheet is the user's loses its picture (its built-in
// frames dress other variants), and the animation is unavailable; one of a built-in layer gets
// BuiltIn's back. Names, tiles and keys stay. The window and taliwor-export's --sheets both take their sheets so.
// BuiltIn holds the pictures loadSheets gave List, kept by the caller to go back to them.
// ASSUMPTION: every picture of Own has passed the sheet check, and BuiltIn has one picture per
// item of List.
// An own sheet takes its role map from OwnRoles (null: no roles); a built-in one its own.
void useSheets(TOmegaImageList &List, const sprite::check::SheetPictures &Own, const QList<QImage> &BuiltIn,
               const sprite::check::SheetRoleMaps &OwnRoles = {});

// Own sheets made into the textures the sheets are drawn from, so that each is held once, as its
// picture and its texture: what sheetTextures returns, for the useSheets below.
struct SheetTextures
{
    sprite::check::SheetPictures Textures; // null: the built-in sheet of that index
};

// Returns the pictures of Own (as readSheetFolder returns them: RGB32, checked) as their
// textures, pure black transparent, each made in its own picture's pixels, the four on threads of
// their own. Meant for a worker thread, so that a window goes on answering while large sheets are
// made ready; it touches no image list.
SheetTextures sheetTextures(sprite::check::SheetPictures Own);

// The same as useSheets above, for textures that sheetTextures made: held once, not converted.
void useSheets(TOmegaImageList &List, const SheetTextures &Own, const QList<QImage> &BuiltIn,
               const sprite::check::SheetRoleMaps &OwnRoles = {});

} // namespace sprite
