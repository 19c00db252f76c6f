#pragma once
// The four tile sheets: one drawing routine per layer and the writer that lays them out.

#include "tools/sheetgen/pixel.h"

#include "sprite/roles/sheetroles.h"

#include <QImage>
#include <QString>

namespace sheetgen {

// Each routine paints one tile of a variant row, finished (outlined, colours resolved).
void drawBody(Tile &t, int row, Dir d, int step);
void drawHead(Tile &t, int row, Dir d, int step);
void drawWeapon(Tile &t, int row, Dir d, int step);
void drawShield(Tile &t, int row, Dir d, int step);

// The roles of a variant row that carry the side's colour, one bit per role index: what a
// viewer reads as the side at a glance. Body: the tabard over the mail, otherwise the outfit's
// main garment; shield: its field, and its back, which is all a figure walking away shows.
std::uint8_t bodyTeamRoles(int row);
std::uint8_t shieldTeamRoles(int row);

// A sheet and its role map: which colour role and tone every pixel shows, and the base colour
// of each role in each variant row.
struct SheetArt {
    QImage sheet;
    sprite::roles::SheetRoles roles;
    QString fault;  // empty, or how a row broke the one-base-colour-per-role rule
};

// Returns the sheet at image-list index 0..3 (body, face, weapon, shield) as 8-bit RGB, with
// its role map.
SheetArt renderSheetArt(int index);
QImage renderSheet(int index);

// Writes <dir>/<name>.png for all four sheets and, with roles set, each sheet's role map as
// <dir>/<name>.roles beside it. Returns false with a message on failure.
bool writeSheets(const QString &dir, bool roles, QString *error);

}  // namespace sheetgen
