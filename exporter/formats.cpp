#include "exporter/formats.h"

#include "message/lookalike.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace exporter {

QString formatName(Format Which)
{
    switch (Which) {
    case Format::Atlas:
        return u"atlas"_s;
    case Format::Godot4:
        return u"godot4"_s;
    case Format::Godot3:
        return u"godot3"_s;
    case Format::Tiled:
        return u"tiled"_s;
    case Format::RpgMaker:
        return u"rpgmaker"_s;
    }
    return {};
}

DirectionOrder defaultDirections()
{
    return DirectionOrder(sprite::layout::Directions.begin(), sprite::layout::Directions.end());
}

DirectionOrder rpgMakerDirections()
{
    using sprite::layout::Direction;
    return {Direction::South, Direction::West, Direction::East, Direction::North};
}

std::optional<sprite::layout::Direction> directionNamed(QStringView Name)
{
    for (sprite::layout::Direction Which : sprite::layout::Directions)
        if (Name == QLatin1StringView(sprite::layout::directionName(Which)))
            return Which;
    return std::nullopt;
}

namespace {

// Reads Text as names separated by commas, each one that Lookup knows, none twice. Option is
// the option's name and Known the list of names, for the messages.
template <typename T, typename F>
NameListRead<T> readNames(const QString &Text, const QString &Option, const QString &Kind,
                          const QString &Known, F Lookup)
{
    NameListRead<T> Read;
    const QStringList Names = Text.split(u',');
    for (const QString &Name : Names) {
        if (Name.isEmpty()) {
            Read.Problem = u"%1 has an empty entry in '%2'"_s.arg(Option, Text);
            return Read;
        }
        const std::optional<T> Value = Lookup(Name);
        if (!Value) {
            // A name that looks right but holds a letter of another script is named as such.
            const std::optional<message::LookAlike> Like = message::firstLookAlike(Name);
            const QString Why = Like ? u": %1 looks like '%2' but is another character"_s.arg(
                                           message::characterName(Like->Code), Like->Like)
                                     : QString();
            Read.Problem = u"unknown %1 '%2' in %3%5; the %1s are %4"_s.arg(Kind, Name, Option, Known, Why);
            return Read;
        }
        if (Read.Values.contains(*Value)) {
            Read.Problem = u"%1 names '%2' twice"_s.arg(Option, Name);
            return Read;
        }
        Read.Values.append(*Value);
    }
    return Read;
}

} // namespace

NameListRead<Format> readFormatList(const QString &Text)
{
    return readNames<Format>(Text, u"--format"_s, u"format"_s,
                             u"atlas, godot4, godot3, tiled and rpgmaker"_s,
                             [](const QString &Name) -> std::optional<Format> {
                                 for (Format Which : AllFormats)
                                     if (Name == formatName(Which))
                                         return Which;
                                 return std::nullopt;
                             });
}

NameListRead<sprite::layout::Direction> readDirectionList(const QString &Text)
{
    return readNames<sprite::layout::Direction>(Text, u"--directions"_s, u"direction"_s,
                                              u"north, south, west and east"_s,
                                              [](const QString &Name) { return directionNamed(Name); });
}

QString combinationProblem(const QList<Format> &Formats, bool DirectionsChosen)
{
    if (Formats.isEmpty())
        return u"no format given"_s;
    if (Formats.contains(Format::Godot4) && Formats.contains(Format::Godot3))
        return u"godot4 and godot3 both write PREFIX-<line>.tres; export them under two prefixes"_s;
    if (Formats.contains(Format::RpgMaker) && DirectionsChosen)
        return u"--directions cannot be used with rpgmaker: its sheets hold the engine's fixed "
               "rows (south, west, east, north)"_s;
    return {};
}

} // namespace exporter
