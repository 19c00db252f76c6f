#pragma once

// Godot's SpriteFrames text resources (.tres) for exported characters: what an AnimatedSprite2D
// (Godot 4) or AnimatedSprite (Godot 3) plays. One resource per character, over the atlas page
// that holds its frames, which it names by a path relative to itself, so the pair can go into
// any folder of a project. One AtlasTexture per frame, cut from the page by its region.
//
// Animations, in the order of the export's animations, each in its direction order:
// walk_<direction>, looping, at the walk's own timing, then with the pingpong walk
// walk_pingpong_<direction> (steps 0, 1, 2, 1), then, unless the idle animation is exported,
// idle_<direction>, the standing step (feet together) alone; every other animation as
// <animation>_<direction> (idle_north, attack_east...) at the rate whose frame is the longest
// that divides all its frames' durations in the table, looping for idle, once for the others.
//   Godot 4 (format=3): a frame rate and each frame's duration in frames of it.
//   Godot 3 (format=2): no per-frame duration, so a step that stays up for n frames of the
//   rate is listed n times.

#include "exporter/atlas.h"

#include <QByteArray>
#include <QString>

namespace exporter {

enum class GodotVersion { Godot3, Godot4 };

// Returns the name of a character's resource under Prefix: Prefix, LineSuffix ("-<line>", or
// nothing for a single figure) and ".tres".
QString godotResourceName(const QString &Prefix, const QString &LineSuffix);

// Returns the SpriteFrames resource of Line in Layout, whose page is the picture PageName (a
// path relative to the resource, '/'-separated).
QByteArray godotSpriteFrames(GodotVersion Version, const AtlasLayout &Layout, qsizetype Line,
                             const QString &PageName);

} // namespace exporter
