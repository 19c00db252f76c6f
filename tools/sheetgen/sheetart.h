#pragma once
// The four tile sheets: one drawing routine per layer and the writer that lays them out.

#include "pixel.h"

#include <QImage>
#include <QString>

namespace sheetgen {

// Each routine paints one tile of a variant row, finished (outlined, colours resolved).
void drawBody(Tile &t, int row, Dir d, int step);
void drawHead(Tile &t, int row, Dir d, int step);
void drawWeapon(Tile &t, int row, Dir d, int step);
void drawShield(Tile &t, int row, Dir d, int step);

// Returns the sheet at image-list index 0..3 (body, face, weapon, shield) as 8-bit RGB.
QImage renderSheet(int index);

// Writes <dir>/<name>.png for all four sheets. Returns false with a message on failure.
bool writeSheets(const QString &dir, QString *error);

}  // namespace sheetgen
