#pragma once

// The sheets as the textures the program draws from, made at build time by
// tools/sheetbake from the PNGs that tools/sheetgen draws, and embedded as read-only data.

#include "sprite/sheets.h"
#include "sprite/layout/animation.h"

#include <array>

namespace sprite {

struct TEmbeddedSheet
{
    // Width x Height pixels of ARGB32 premultiplied, rows without padding: pure black of the
    // PNG as 0 (fully transparent), every other pixel opaque. Null if the build embedded none.
    const unsigned char *Bits;
    int Width;  // pixels
    int Height; // pixels
    // The sheet's role map as sheetgen wrote it (sprite::roles::SheetRoles::fromMapFile), or null.
    const unsigned char *Roles;
    int RolesSize; // bytes
    // A copy of the role map's header and base colours (SheetRoles::headSize bytes), embedded
    // with every other sheet's together, from which the map is made at start; or null.
    const unsigned char *RolesHead;
    int RolesHeadSize; // bytes
};

// In image-list order (sprite::layout::sheetIndex): the four walk sheets in SheetTable order,
// then each further animation's four.
extern const std::array<TEmbeddedSheet, sprite::layout::SheetCount> EmbeddedSheets;

} // namespace sprite
