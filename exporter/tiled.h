#pragma once

// Tiled tilesets (.tsx) over the atlas pages: one per page, whose tiles are the page's frames
// (the tile size is the frame size, the columns as many as the page is frames wide). The first
// tile of each character's direction carries the walk as a Tiled animation, each step with its
// duration in ms, and the properties line (the character's list line, from 0) and direction.

#include "exporter/atlas.h"

#include <QByteArray>
#include <QString>

namespace exporter {

// Returns the tileset of page Page of Layout, named Name, whose picture is ImageName (a path
// relative to the tileset).
QByteArray tiledTileset(const AtlasLayout &Layout, int Page, const QString &Name, const QString &ImageName);

} // namespace exporter
