#pragma once

#include <spritelayout.h>

#include <QString>

#include <array>

class TOmegaImageList;

// One of the four tile sheets. Its index is also the index of the soldier layer it dresses and
// of its entry in the sheet picker: 0 body, 1 face, 2 weapon, 3 shield.
struct TSheetInfo
{
    const char16_t *Name;
    int Width;  // pixels: always 12 tiles of 32
    int Height; // pixels: 32 per variant row
};

using spritelayout::FramesPerRow;
using spritelayout::TileSize;

inline constexpr std::array<TSheetInfo, 4> SheetTable{{
    {u"korpus", 384, 704},
    {u"twarze", 384, 928},
    {u"bron", 384, 1056},
    {u"tarcze", 384, 832},
}};

// Adds the four embedded sheets to List in index order, each with 32 x 32 tiles and pure black
// transparent. Decodes the PNG data; a sheet that does not decode is added without a picture,
// so that making its texture fails loudly when the device starts.
void LoadSheets(TOmegaImageList &List);
