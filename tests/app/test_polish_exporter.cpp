// The exporter's refusals in the window's Polish: every rule has its text, with the names it
// quotes, and no English sentence in it; polishTextOf finds it on the thrown message.

#include "app/polish.h"
#include "app/polish_exporter.h"

#include "exporter/formats.h"
#include "exporter/messages.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace exporter;

class TestPolishExporter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyRule_data();
    void everyRule();
};

void TestPolishExporter::everyRule_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("polish");
    const auto row = [](Rule What, const QStringList &Args, const QString &Polish) {
        QTest::newRow(qPrintable(englishText({What, {}, 0, Args, 0}))) << int(What) << Args << Polish;
    };
    row(Rule::EmptyEntry, {u"--format"_s, u"atlas,"_s}, u"--format ma pusty element w „atlas,”"_s);
    row(Rule::UnknownName, {u"format"_s, u"gltf"_s, u"--format"_s, u"atlas, godot4, tiled"_s},
        u"nieznana nazwa „gltf” w --format; dozwolone: atlas, godot4 i tiled"_s);
    row(Rule::NamedTwice, {u"--format"_s, u"tiled"_s}, u"--format podaje „tiled” dwa razy"_s);
    row(Rule::NoFormat, {}, u"nie wybrano formatu"_s);
    row(Rule::SameFiles, {u"godot4"_s, u"godot3"_s, u"PREFIX-<line>.tres"_s},
        u"godot4 i godot3 zapisują te same pliki (PREFIX-<line>.tres); eksportuj je pod dwiema nazwami"_s);
    row(Rule::FixedRows, {u"rpgmaker"_s, u"south, west, east, north"_s},
        u"rpgmaker ma stałe rzędy silnika (south, west, east, north): kierunków nie można wybrać"_s);
    row(Rule::EmptyList, {}, u"lista nie zawiera żadnej postaci"_s);
    // The animations by the window's names, whatever the command line calls them.
    row(Rule::WalkOnly, {u"rpgmaker"_s, u"death"_s},
        u"rpgmaker zawiera tylko chód: animacji „Upadek” nie można w nim zapisać; wybierz inny format"_s);
    row(Rule::PingPongWithoutWalk, {}, u"chód tam i z powrotem wymaga animacji „Chód”"_s);
    row(Rule::AnimationUnavailable, {u"idle"_s, u"tarcze_spoczynek.png"_s},
        u"animacja „Spoczynek” jest niedostępna z tymi arkuszami: brak pliku tarcze_spoczynek.png"_s);
    row(Rule::Cancelled, {}, u"eksport anulowano"_s);
    row(Rule::NoTeam, {}, u"--teams: nie podano drużyny; np. --teams red=#a02828,blue=#2848a0"_s);
    row(Rule::TooManyTeams, {u"65"_s, u"64"_s}, u"--teams: podano 65 drużyn; najwyżej 64"_s);
    row(Rule::TooManyTeams, {u"72"_s, u"64"_s}, u"--teams: podano 72 drużyny; najwyżej 64"_s);
    row(Rule::NotATeam, {u"red"_s}, u"--teams: „red” nie ma postaci NAZWA=#rrggbb"_s);
    row(Rule::TeamName, {u"../red"_s}, u"--teams: „../red”: nazwa drużyny to od 1 do 64 liter a-z i A-Z, cyfr, „-” i „_”"_s);
    row(Rule::TeamTwice, {u"Red"_s},
        u"--teams: drużyna „Red” podana dwa razy (nazwy różniące się tylko wielkością liter dzieliłyby pliki)"_s);
    row(Rule::TeamColour, {u"#A02828"_s, u"red"_s},
        u"--teams: „#A02828”: kolor drużyny red nie jest zapisem #rrggbb małymi cyframi szesnastkowymi"_s);
}

void TestPolishExporter::everyRule()
{
    QFETCH(int, rule);
    QFETCH(QStringList, args);
    QFETCH(QString, polish);
    const ExportMessage Message{Rule(rule), {}, 0, args, 0};
    try {
        refuse(Message);
    } catch (const std::exception &Error) {
        QCOMPARE(polishTextOf(Error), std::optional<QString>(polish));
    }
    // The names quoted are the command line's; around them, no English word.
    QString Words = polish;
    for (const QString &Quoted : args)
        Words.remove(Quoted);
    static const QRegularExpression English(u"\\b(the|and|is|in|of|both|write|cannot|with|no|given|names|twice|list|export)\\b"_s);
    QVERIFY2(!English.match(Words).hasMatch(), qPrintable(polish));
}

QTEST_GUILESS_MAIN(TestPolishExporter)
#include "test_polish_exporter.moc"
