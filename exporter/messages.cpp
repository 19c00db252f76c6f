#include "exporter/messages.h"

using namespace Qt::StringLiterals;

namespace exporter {

QString englishText(const ExportMessage &Message)
{
    const QStringList &A = Message.Args;
    const auto arg = [&A](qsizetype Index) { return Index < A.size() ? A[Index] : QString(); };
    switch (Message.What) {
    case Rule::EmptyEntry:
        return u"%1 has an empty entry in '%2'"_s.arg(arg(0), arg(1));
    case Rule::UnknownName:
    {
        // With a look-alike letter: its name and what it looks like.
        const QString Why = A.size() > 5 ? u": %1 looks like '%2' but is another character"_s.arg(arg(4), arg(5)) : QString();
        return u"unknown %1 '%2' in %3%5; the %1s are %4"_s.arg(arg(0), arg(1), arg(2), inProse(arg(3), u"and"_s), Why);
    }
    case Rule::NamedTwice:
        return u"%1 names '%2' twice"_s.arg(arg(0), arg(1));
    case Rule::NoFormat:
        return u"no format given"_s;
    case Rule::SameFiles:
        return u"%1 and %2 both write %3; export them under two prefixes"_s.arg(arg(0), arg(1), arg(2));
    case Rule::FixedRows:
        return u"--directions cannot be used with %1: its sheets hold the engine's fixed rows (%2)"_s.arg(arg(0), arg(1));
    case Rule::WalkOnly:
        return u"%1 holds the walk alone and cannot carry the animation '%2'; export it in another format"_s.arg(arg(0), arg(1));
    case Rule::PingPongWithoutWalk:
        return u"--walk pingpong writes the walk there and back, but --animations does not hold walk"_s;
    case Rule::AnimationUnavailable:
        return u"the animation '%1' is not available with these sheets: %2 is missing"_s.arg(arg(0), arg(1));
    case Rule::EmptyList:
        return u"the list holds no character"_s;
    case Rule::Cancelled:
        return u"the export was cancelled"_s;
    case Rule::NoTeam:
        return u"--teams: no team given; e.g. --teams red=#a02828,blue=#2848a0"_s;
    case Rule::TooManyTeams:
        return u"--teams: %1 teams; at most %2"_s.arg(arg(0), arg(1));
    case Rule::NotATeam:
        return u"--teams: '%1' is not NAME=#rrggbb"_s.arg(arg(0));
    case Rule::TeamName:
        return u"--teams: '%1': a team name is 1 to 64 of the letters a-z and A-Z, the digits, '-' and '_'"_s.arg(arg(0));
    case Rule::TeamTwice:
        return u"--teams: the team '%1' is given twice (names differing only in case would share files)"_s.arg(arg(0));
    case Rule::TeamColour:
        return u"--teams: '%1': the colour of team %2 is not #rrggbb in lower-case hex digits"_s.arg(arg(0), arg(1));
    }
    return {};
}

QString inProse(const QString &Names, const QString &And)
{
    const qsizetype Last = Names.lastIndexOf(u", "_s);
    return Last < 0 ? Names : Names.left(Last) + u' ' + And + u' ' + Names.mid(Last + 2);
}

void refuse(const ExportMessage &Message)
{
    throw EExportMessage(Message, englishText(Message));
}

} // namespace exporter
