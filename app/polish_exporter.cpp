// The exporter's refusals in Polish (exporter/messages.h), one text for each rule.

#include "app/polish_exporter.h"

#include "app/polish.h"

using namespace Qt::StringLiterals;

namespace {

} // namespace

QString polishText(const exporter::ExportMessage &Message)
{
    using exporter::Rule;
    const QStringList &A = Message.Args;
    const auto arg = [&A](qsizetype Index) { return Index < A.size() ? A[Index] : QString(); };
    switch (Message.What) {
    case Rule::EmptyEntry:
        return u"%1 ma pusty element w „%2”"_s.arg(arg(0), arg(1));
    case Rule::UnknownName:
        // The kind is the command line's own word ("format", "direction"); the names after it
        // are the option's values, which stay as typed.
    {
        const QString Why = A.size() > 5 ? u" (%1 wygląda jak „%2”, ale to inny znak)"_s.arg(arg(4), arg(5)) : QString();
        return u"nieznana nazwa „%1”%4 w %2; dozwolone: %3"_s.arg(arg(1), arg(2), exporter::inProse(arg(3), u"i"_s), Why);
    }
    case Rule::NamedTwice:
        return u"%1 podaje „%2” dwa razy"_s.arg(arg(0), arg(1));
    case Rule::NoFormat:
        return u"nie wybrano formatu"_s;
    case Rule::SameFiles:
        return u"%1 i %2 zapisują te same pliki (%3); eksportuj je pod dwiema nazwami"_s.arg(arg(0), arg(1), arg(2));
    case Rule::FixedRows:
        return u"%1 ma stałe rzędy silnika (%2): kierunków nie można wybrać"_s.arg(arg(0), arg(1));
    case Rule::WalkOnly:
        return u"%1 zawiera tylko chód: animacji „%2” nie można w nim zapisać; wybierz inny format"_s.arg(
            arg(0), polishAnimationLabel(arg(1)));
    case Rule::PingPongWithoutWalk:
        return u"chód tam i z powrotem wymaga animacji „Chód”"_s;
    case Rule::AnimationUnavailable:
        return u"animacja „%1” jest niedostępna z tymi arkuszami: brak pliku %2"_s.arg(polishAnimationLabel(arg(0)), arg(1));
    case Rule::EmptyList:
        return u"lista nie zawiera żadnej postaci"_s;
    case Rule::Cancelled:
        return u"eksport anulowano"_s;
    case Rule::NoTeam:
        return u"--teams: nie podano drużyny; np. --teams red=#a02828,blue=#2848a0"_s;
    case Rule::TooManyTeams:
        return u"--teams: podano %1 %2; najwyżej %3"_s.arg(
            arg(0), polishPlural(arg(0).toLongLong(), u"drużynę"_s, u"drużyny"_s, u"drużyn"_s), arg(1));
    case Rule::NotATeam:
        return u"--teams: „%1” nie ma postaci NAZWA=#rrggbb"_s.arg(arg(0));
    case Rule::TeamName:
        return u"--teams: „%1”: nazwa drużyny to od 1 do 64 liter a-z i A-Z, cyfr, „-” i „_”"_s.arg(arg(0));
    case Rule::TeamTwice:
        return u"--teams: drużyna „%1” podana dwa razy (nazwy różniące się tylko wielkością liter dzieliłyby pliki)"_s.arg(arg(0));
    case Rule::TeamColour:
        return u"--teams: „%1”: kolor drużyny %2 nie jest zapisem #rrggbb małymi cyframi szesnastkowymi"_s.arg(arg(0), arg(1));
    }
    return {};
}
