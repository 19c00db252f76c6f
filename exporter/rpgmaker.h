#pragma once

// RPG Maker character sheets (MV, MZ and VX Ace): one character per picture, whose file name
// starts with "$" so that the engine takes the whole picture as one character: 3 columns (the
// steps 0, 1, 2; the middle one, feet together, is what the engine shows standing) and 4 rows in
// the engine's order down, left, right, up (south, west, east, north), each frame a third of
// the width and a quarter of the height, transparent around the figure.

#include "exporter/render.h"

#include <QImage>
#include <QString>

namespace exporter {

// Returns a sheet's file name under Prefix: "$" before the prefix's own file name, in the
// prefix's folder, then LineSuffix ("-<line>", or nothing for a single figure): "out/army" gives
// "out/$army-<line>.png".
QString rpgMakerSheetName(const QString &Prefix, const QString &LineSuffix);

// Returns Value's sheet at Renderer's scale (Format_RGBA8888): 3 frames wide, 4 high.
QImage rpgMakerSheet(CharacterRenderer &Renderer, const sprite::layout::Composition &Value);

} // namespace exporter
