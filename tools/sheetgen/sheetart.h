#pragma once
// The four tile sheets: one drawing routine per layer and the writer that lays them out.

#include "tools/sheetgen/pixel.h"

#include "sprite/roles/sheetroles.h"

#include <QImage>
#include <QString>

namespace sheetgen {

// Each routine paints one tile of a variant row, finished (outlined, colours resolved).
// Pose is the skeleton's pose of the frame (sheetgen::pose).
void drawBody(Tile &t, int row, Dir d, const Pose &pose);
void drawHead(Tile &t, int row, Dir d, const Pose &pose);
void drawWeapon(Tile &t, int row, Dir d, const Pose &pose);
void drawShield(Tile &t, int row, Dir d, const Pose &pose);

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

// Returns the sheet of layer index 0..3 (body, face, weapon, shield) for animation anim as 8-bit
// RGB, with its role map: the walk sheet, or the animation sheet beside it.
SheetArt renderSheetArt(sprite::layout::Animation anim, int index);
SheetArt renderSheetArt(int index);  // the walk sheet
QImage renderSheet(int index);

// The file name, without extension, of layer index's sheet for anim: the walk sheet's name, or
// "<walk sheet's name>_<the animation's suffix>".
QString sheetFileName(sprite::layout::Animation anim, int index);

// Writes <dir>/<name>.png for all four walk sheets and the four sheets of every other animation and, with roles set, each sheet's role map as
// <dir>/<name>.roles beside it. Returns false with a message on failure.
bool writeSheets(const QString &dir, bool roles, QString *error);

}  // namespace sheetgen
