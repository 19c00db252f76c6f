#include "exporter/formats.h"

#include "exporter/formatwriter.h"
#include "message/lookalike.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace exporter {

QString formatName(Format Which)
{
    return Which->name();
}

Format formatNamed(QStringView Name)
{
    for (Format Which : formatWriters())
        if (Name == Which->name())
            return Which;
    return nullptr;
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
// the option's name, Kind what a name names and Known the names, for the messages.
template <typename T, typename F>
NameListRead<T> readNames(const QString &Text, const QString &Option, const QString &Kind,
                          const QStringList &Known, F Lookup)
{
    NameListRead<T> Read;
    const QStringList Names = Text.split(u',');
    for (const QString &Name : Names) {
        if (Name.isEmpty()) {
            Read.Problem = ExportMessage{Rule::EmptyEntry, {}, 0, {Option, Text}, 0};
            return Read;
        }
        const std::optional<T> Value = Lookup(Name);
        if (!Value) {
            // A name that looks right but holds a letter of another script is named as such.
            QStringList Args{Kind, Name, Option, Known.join(u", "_s)};
            if (const std::optional<message::LookAlike> Like = message::firstLookAlike(Name))
                Args << message::characterName(Like->Code) << Like->Like;
            Read.Problem = ExportMessage{Rule::UnknownName, {}, 0, Args, 0};
            return Read;
        }
        if (Read.Values.contains(*Value)) {
            Read.Problem = ExportMessage{Rule::NamedTwice, {}, 0, {Option, Name}, 0};
            return Read;
        }
        Read.Values.append(*Value);
    }
    return Read;
}

QString directionNames(const DirectionOrder &Order)
{
    QStringList Names;
    for (sprite::layout::Direction Which : Order)
        Names << QString::fromLatin1(sprite::layout::directionName(Which));
    return Names.join(u", "_s);
}

} // namespace

AnimationChoice defaultAnimations()
{
    return {};
}

QString animationName(sprite::layout::Animation Which)
{
    return QString::fromLatin1(sprite::layout::animationInfo(Which).Name);
}

NameListRead<sprite::layout::Animation> readAnimationList(const QString &Text)
{
    QStringList Known;
    for (sprite::layout::Animation Which : sprite::layout::Animations)
        Known << animationName(Which);
    return readNames<sprite::layout::Animation>(Text, u"--animations"_s, u"animation"_s, Known,
                                                [](const QString &Name) -> std::optional<sprite::layout::Animation> {
                                                    // The table's names are ASCII: any other text names none.
                                                    for (sprite::layout::Animation Which : sprite::layout::Animations)
                                                        if (Name == animationName(Which))
                                                            return Which;
                                                    return std::nullopt;
                                                });
}

WalkRead readWalk(const QString &Text)
{
    WalkRead Read;
    if (Text == u"pingpong"_s) {
        Read.PingPong = true;
    } else if (Text.isEmpty()) {
        Read.Problem = ExportMessage{Rule::EmptyEntry, {}, 0, {u"--walk"_s, Text}, 0};
    } else if (Text != u"forward"_s) {
        QStringList Args{u"walk"_s, Text, u"--walk"_s, u"forward, pingpong"_s};
        if (const std::optional<message::LookAlike> Like = message::firstLookAlike(Text))
            Args << message::characterName(Like->Code) << Like->Like;
        Read.Problem = ExportMessage{Rule::UnknownName, {}, 0, Args, 0};
    }
    return Read;
}

NameListRead<Format> readFormatList(const QString &Text)
{
    QStringList Known;
    for (Format Which : formatWriters())
        Known << Which->name();
    return readNames<Format>(Text, u"--format"_s, u"format"_s, Known,
                             [](const QString &Name) -> std::optional<Format> {
                                 if (Format Which = formatNamed(Name))
                                     return Which;
                                 return std::nullopt;
                             });
}

NameListRead<sprite::layout::Direction> readDirectionList(const QString &Text)
{
    QStringList Known;
    for (sprite::layout::Direction Which : sprite::layout::Directions)
        Known << QString::fromLatin1(sprite::layout::directionName(Which));
    return readNames<sprite::layout::Direction>(Text, u"--directions"_s, u"direction"_s, Known,
                                              [](const QString &Name) { return directionNamed(Name); });
}

std::optional<ExportMessage> combinationProblem(const QList<Format> &Formats, bool DirectionsChosen)
{
    if (Formats.isEmpty())
        return ExportMessage{Rule::NoFormat, {}, 0, {}, 0};
    // Two formats clash when one file of the one would be one of the other, besides the pages
    // they share: seen for a prefix and a line as the messages name them. Named in the order of
    // formatWriters(), whatever the order chosen.
    const QString Prefix = u"PREFIX"_s;
    const QString Line = u"-<line>"_s;
    const auto filesOf = [&](Format Which) {
        QStringList Names = Which->pageFileNames(Prefix);
        if (const QString Own = Which->characterFileName(Prefix, Line); !Own.isEmpty())
            Names << Own;
        return Names;
    };
    const auto Shown = formatWriters();
    for (auto First = Shown.begin(); First != Shown.end(); ++First)
        for (auto Second = First + 1; Second != Shown.end(); ++Second) {
            if (!Formats.contains(*First) || !Formats.contains(*Second))
                continue;
            const QStringList Theirs = filesOf(*Second);
            for (const QString &Name : filesOf(*First))
                if (Theirs.contains(Name))
                    return ExportMessage{Rule::SameFiles, {}, 0, {(*First)->name(), (*Second)->name(), Name}, 0};
        }
    if (DirectionsChosen)
        for (Format Which : Shown)
            if (Formats.contains(Which))
                if (const auto Rows = Which->fixedDirections())
                    return ExportMessage{Rule::FixedRows, {}, 0, {Which->name(), directionNames(*Rows)}, 0};
    return std::nullopt;
}

std::optional<ExportMessage> combinationProblem(const QList<Format> &Formats, bool DirectionsChosen,
                                                const AnimationChoice &Animations)
{
    if (auto Problem = combinationProblem(Formats, DirectionsChosen))
        return Problem;
    if (Animations.WalkPingPong && !Animations.Animations.contains(sprite::layout::Animation::Walk))
        return ExportMessage{Rule::PingPongWithoutWalk, {}, 0, {}, 0};
    for (Format Which : formatWriters())
        if (Formats.contains(Which) && Which->walkOnly())
            for (sprite::layout::Animation Each : Animations.Animations)
                if (Each != sprite::layout::Animation::Walk)
                    return ExportMessage{Rule::WalkOnly, {}, 0, {Which->name(), animationName(Each)}, 0};
    return std::nullopt;
}

} // namespace exporter
