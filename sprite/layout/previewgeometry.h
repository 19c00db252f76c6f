#pragma once

#include "sprite/layout/preview.h"
#include "sprite/layout/spritelayout.h"

#include <QtGlobal>

#include <optional>

// The preview's geometry: the arithmetic of the sheet picker and of the direction and scale
// controls, free of widgets so that it can be checked on its own. A variant row of a sheet is one
// tile high and holds FramesPerRow frames.
namespace sprite::layout::preview {

// Returns the variant row under pixel row Y of a sheet (Y >= 0): Y div 32, truncating toward
// zero.
constexpr int rowAt(int Y)
{
    return Y / TileSize;
}

// Returns the top pixel row of variant row Row of a sheet.
constexpr int rowTop(int Row)
{
    return Row * TileSize;
}

// Returns the first frame of the variant row under pixel row Y of a sheet (Y >= 0): the row
// times 12.
constexpr int firstFrameAt(int Y)
{
    return rowAt(Y) * FramesPerRow;
}

// Returns the frame offset of the walking direction of item Item of the direction group
// (0 north, 3 south, 6 west, 9 east); nothing for an index that names no item.
std::optional<quint8> directionOfItem(int Item);

// Returns the magnification of item Item of the scale group (1, 2 or 4); nothing for an index
// that names no item.
std::optional<float> scaleOfItem(int Item);

// Returns the position, in drawing units, that keeps a tile near the middle of a preview of
// Extent pixels along one axis at magnification Scale:
// (round((Extent - Tile) / Scale) div 2) - Margin, rounding to nearest with exact halves to the
// even neighbour and div truncating toward zero. The difference Extent - Tile is taken in 32
// bits; the quotient is rounded to 64 bits, where the halving and the subtraction happen too, so
// a scale below 1 cannot overflow it.
// ASSUMPTION: Scale is finite and above zero; the screen only ever holds a value of the scale
// table or its starting 1.
qint64 centredPosition(qint32 Extent, qint32 Tile, float Scale, qint64 Margin);

} // namespace sprite::layout::preview
