#pragma once

// The export formats and the walking directions an export holds, with the command line's
// spelling of both and the rules for combining them. A format is a FormatWriter
// (formatwriter.h); this file reads their names and checks a choice of them.

#include "exporter/messages.h"

#include "sprite/layout/animation.h"
#include "sprite/layout/spritelayout.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace exporter {

class FormatWriter;

// A format, as an export is told to write it: one of formatWriters(), never null.
using Format = const FormatWriter *;

// Returns the command line's name of Which: "atlas", "godot4", "godot3", "tiled", "rpgmaker".
QString formatName(Format Which);

// Returns the format whose command-line name is Name; null for any other name.
Format formatNamed(QStringView Name);

// The directions an export holds, in the order it holds them.
using DirectionOrder = QList<sprite::layout::Direction>;

// Returns the sheets' own order, north, south, west, east: the order of an export when none
// is chosen.
DirectionOrder defaultDirections();

// The rows of an RPG Maker character sheet, top to bottom: down, left, right, up.
DirectionOrder rpgMakerDirections();

// Returns the direction named Name ("north", "south", "west", "east"); nothing for any other.
std::optional<sprite::layout::Direction> directionNamed(QStringView Name);

// What a comma-separated list of names read as: the values, or what is wrong with it (naming
// the option and the entry).
template <typename T>
struct NameListRead
{
    QList<T> Values;
    std::optional<ExportMessage> Problem; // none when Values holds the list
};

// Reads the value of --format: one or more format names separated by commas, none twice.
NameListRead<Format> readFormatList(const QString &Text);
// Reads the value of --directions: one or more direction names separated by commas, none twice.
NameListRead<sprite::layout::Direction> readDirectionList(const QString &Text);

// The animations an export holds, in the order it holds them (each at most once).
using AnimationList = QList<sprite::layout::Animation>;

// What an export holds of the animations: which, in order, and whether the walk is also
// written as it goes there and back, 0-1-2-1.
struct AnimationChoice
{
    AnimationList Animations{sprite::layout::Animation::Walk};
    bool WalkPingPong = false;
    friend bool operator==(const AnimationChoice &, const AnimationChoice &) = default;
};

// The walk there and back: its steps in the order played, and the name of its atlas tags
// ("<line>/walk-pingpong/<direction>"); Godot's animations are "walk_pingpong_<direction>".
inline constexpr std::array<int, 4> WalkPingPongSteps{0, 1, 2, 1};
inline constexpr const char *WalkPingPongName = "walk-pingpong";

// Returns the walk alone, forward: an export's animations when none is chosen.
AnimationChoice defaultAnimations();

// Returns the command line's name of Which ("walk", "idle"...), from the animation table.
QString animationName(sprite::layout::Animation Which);

// Reads the value of --animations: one or more animation names of the table separated by
// commas, none twice.
NameListRead<sprite::layout::Animation> readAnimationList(const QString &Text);

// Reads the value of --walk: "forward" (the walk as the window plays it, 0-1-2) or "pingpong"
// (also 0-1-2-1); true for pingpong. The problem names the option and the value.
struct WalkRead
{
    bool PingPong = false;
    std::optional<ExportMessage> Problem;
};
WalkRead readWalk(const QString &Text);

// Returns what is wrong with exporting Formats with Directions (DirectionsChosen: whether the
// user chose them, rather than taking the default): no format, two that write the same files,
// or directions for a format whose rows are fixed. Nothing when the combination is fine.
std::optional<ExportMessage> combinationProblem(const QList<Format> &Formats, bool DirectionsChosen);
// The same, and animations that a format cannot carry (RPG Maker's sheets hold the walk alone),
// or a pingpong walk without the walk.
std::optional<ExportMessage> combinationProblem(const QList<Format> &Formats, bool DirectionsChosen,
                                                const AnimationChoice &Animations);

} // namespace exporter
