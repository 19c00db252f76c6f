#pragma once

// The export formats and the walking directions an export holds, with the command line's
// spelling of both and the rules for combining them. A format is a FormatWriter
// (formatwriter.h); this file reads their names and checks a choice of them.

#include "exporter/messages.h"

#include "sprite/layout/spritelayout.h"

#include <QList>
#include <QString>
#include <QStringView>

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

// Returns what is wrong with exporting Formats with Directions (DirectionsChosen: whether the
// user chose them, rather than taking the default): no format, two that write the same files,
// or directions for a format whose rows are fixed. Nothing when the combination is fine.
std::optional<ExportMessage> combinationProblem(const QList<Format> &Formats, bool DirectionsChosen);

} // namespace exporter
