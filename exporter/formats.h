#pragma once

// The export formats and the walking directions an export holds, with the command line's
// spelling of both and the rules for combining them.

#include "sprite/layout/spritelayout.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace exporter {

// What an export writes, besides the GIFs that any format may add.
enum class Format {
    Atlas,    // PNG pages and their JSON (the common sprite-sheet "hash" form)
    Godot4,   // the pages and a SpriteFrames text resource (format=3) per character
    Godot3,   // the same for Godot 3 (format=2)
    Tiled,    // the pages and a Tiled tileset (.tsx) per page
    RpgMaker, // one single-character sheet ("$" file) per character
};

inline constexpr std::array<Format, 5> AllFormats{Format::Atlas, Format::Godot4, Format::Godot3,
                                              Format::Tiled, Format::RpgMaker};

// Returns the command line's name of Which: "atlas", "godot4", "godot3", "tiled", "rpgmaker".
QString formatName(Format Which);

// The directions an export holds, in the order it holds them.
using DirectionOrder = QList<sprite::layout::Direction>;

// Returns the sheets' own order, north, south, west, east: the order of an export when none
// is chosen.
DirectionOrder defaultDirections();

// The rows of an RPG Maker character sheet, top to bottom: down, left, right, up.
DirectionOrder rpgMakerDirections();

// Returns the direction named Name ("north", "south", "west", "east"); nothing for any other.
std::optional<sprite::layout::Direction> directionNamed(QStringView Name);

// What a comma-separated list of names read as: the values, or what is wrong with it (an
// English sentence naming the option and the entry).
template <typename T>
struct NameListRead
{
    QList<T> Values;
    QString Problem; // empty when Values holds the list
};

// Reads the value of --format: one or more format names separated by commas, none twice.
NameListRead<Format> readFormatList(const QString &Text);
// Reads the value of --directions: one or more direction names separated by commas, none twice.
NameListRead<sprite::layout::Direction> readDirectionList(const QString &Text);

// Returns what is wrong with exporting Formats with Directions (DirectionsChosen: whether the
// user chose them, rather than taking the default): no format, two that write the same files,
// or directions for a format whose rows are fixed. Empty when the combination is fine.
QString combinationProblem(const QList<Format> &Formats, bool DirectionsChosen);

} // namespace exporter
