#pragma once

// Tiled tilesets (.tsx) over the atlas pages: one per page, whose tiles are the page's frames
// (the tile size is the frame size, the columns as many as the page is frames wide). The first
// tile of each of a character's animations in each direction carries it as a Tiled animation,
// each frame with its duration in ms (the walk's as the soldier walks, the others' from the
// animation table), and the properties line (the character's list line, from 0), direction
// and, unless the export holds the walk alone, animation ("walk", "idle"...). With the pingpong
// walk, the tile of the walk's second step carries it as steps 0, 1, 2, 1, with the property
// animation "walk-pingpong". Tiled plays every tile animation round and round: an animation
// that plays once is for the game to stop on its last frame.

#include "exporter/atlas.h"

#include <QByteArray>
#include <QString>

namespace exporter {

// Returns the tileset of page Page of Layout, named Name, whose picture is ImageName (a path
// relative to the tileset).
QByteArray tiledTileset(const AtlasLayout &Layout, int Page, const QString &Name, const QString &ImageName);

} // namespace exporter
