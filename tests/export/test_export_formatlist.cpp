// The one list of formats as the user meets it: taliwor-export's --help and --format, the
// manual page's option and FORMATS section, and the window's file types all name the formats
// of formatWriters(), in its order; and each refusal of a format list reads as the command line
// prints it.

#include "exporter/exporter.h"
#include "exporter/formatwriter.h"

#include "tests/support/programrun.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace exporter;

class TestExportFormatList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void helpNamesEveryFormat();
    void manualNamesEveryFormat();
    void namesAreTheWritersOwn();
    void singleFigureNames_data();
    void singleFigureNames();
    void refusalsInEnglish_data();
    void refusalsInEnglish();
};

namespace {

QStringList writerNames()
{
    QStringList Names;
    for (const FormatWriter *Format : formatWriters())
        Names << Format->name();
    return Names;
}

} // namespace

void TestExportFormatList::helpNamesEveryFormat()
{
    QTemporaryDir Folder;
    const Run R = run(QStringLiteral(TALIWOR_EXPORT_BIN), {u"--help"_s}, Folder.path());
    QCOMPARE(R.Status, 0);
    // "  godot4    the pages and ...": the name in its column, then the writer's own line.
    QStringList Listed;
    qsizetype From = 0;
    for (const FormatWriter *Format : formatWriters()) {
        const QString Line = u"\n  %1  %2\n"_s.arg(Format->name(), -8).arg(Format->helpLine().section(u'\n', 0, 0));
        const qsizetype At = R.Out.indexOf(Line, From);
        QVERIFY2(At > From, qPrintable(Line));
        From = At + 1;
    }
    // The option's own line, as Qt wraps it.
    QVERIFY2(R.Out.simplified().contains(u"Write the formats F (listed above; default %1)."_s.arg(writerNames().first())),
             qPrintable(R.Out));
}

void TestExportFormatList::manualNamesEveryFormat()
{
    QFile Manual(QStringLiteral(TALIWOR_EXPORT_MANUAL));
    QVERIFY(Manual.open(QIODevice::ReadOnly));
    const QString Text = QString::fromUtf8(Manual.readAll());
    // The FORMATS section: ".TP" then ".B name", one a format.
    const qsizetype Start = Text.indexOf(u"\n.SH FORMATS\n"_s);
    const qsizetype End = Text.indexOf(u"\n.SH "_s, Start + 1);
    QVERIFY(Start > 0 && End > Start);
    QStringList Section;
    QRegularExpressionMatchIterator Each =
        QRegularExpression(u"\n\\.TP\n\\.B (\\S+)\n"_s).globalMatch(Text.mid(Start, End - Start));
    while (Each.hasNext())
        Section << Each.next().captured(1);
    QCOMPARE(Section, writerNames());
    // The --format option's list: ".BR name" (the first with "(the default),"), up to the period.
    const qsizetype Option = Text.indexOf(u"\n.BI \\-\\-format "_s);
    QVERIFY(Option > 0);
    const QString Listing = Text.mid(Option, Text.indexOf(u"\nAll the files"_s, Option) - Option);
    QStringList Offered;
    Each = QRegularExpression(u"\n\\.BR (\\S+)"_s).globalMatch(Listing);
    while (Each.hasNext())
        Offered << Each.next().captured(1);
    QCOMPARE(Offered, writerNames());
}

void TestExportFormatList::namesAreTheWritersOwn()
{
    QSet<QString> Seen;
    for (const FormatWriter *Format : formatWriters()) {
        QVERIFY2(!Seen.contains(Format->name()), qPrintable(Format->name()));
        Seen.insert(Format->name());
        QVERIFY(QRegularExpression(u"^[a-z][a-z0-9]*$"_s).match(Format->name()).hasMatch());
        QCOMPARE(formatNamed(Format->name()), Format);
        QVERIFY(!Format->dialogLabel().isEmpty());
        QVERIFY(QRegularExpression(u"^[a-z]+$"_s).match(Format->dialogExtension()).hasMatch());
        // What it writes: pages, or a file of each character's own.
        QVERIFY(Format->writesPages() || !Format->characterFileName(u"army"_s, 0, false).isEmpty());
    }
    QCOMPARE(formatNamed(u"gltf"), nullptr);
    QCOMPARE(ExportOptions().Formats, QList<Format>{formatNamed(u"atlas")});
}

void TestExportFormatList::singleFigureNames_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("single");
    QTest::addColumn<QStringList>("pair"); // two characters: numbered, Single or not
    QTest::newRow("atlas") << u"atlas"_s << QStringList{u"out/g.png"_s, u"out/g.json"_s}
                           << QStringList{u"out/g.png"_s, u"out/g.json"_s};
    QTest::newRow("godot4") << u"godot4"_s << QStringList{u"out/g.png"_s, u"out/g.tres"_s}
                            << QStringList{u"out/g.png"_s, u"out/g-0.tres"_s, u"out/g-1.tres"_s};
    QTest::newRow("godot3") << u"godot3"_s << QStringList{u"out/g.png"_s, u"out/g.png.import"_s, u"out/g.tres"_s}
                            << QStringList{u"out/g.png"_s, u"out/g.png.import"_s, u"out/g-0.tres"_s, u"out/g-1.tres"_s};
    QTest::newRow("tiled") << u"tiled"_s << QStringList{u"out/g.png"_s, u"out/g.tsx"_s}
                           << QStringList{u"out/g.png"_s, u"out/g.tsx"_s};
    QTest::newRow("rpgmaker") << u"rpgmaker"_s << QStringList{u"out/$g.png"_s}
                              << QStringList{u"out/$g-0.png"_s, u"out/$g-1.png"_s};
}

void TestExportFormatList::singleFigureNames()
{
    QFETCH(QString, format);
    QFETCH(QStringList, single);
    QFETCH(QStringList, pair);
    ExportOptions Options;
    Options.Prefix = u"out/g"_s;
    Options.Formats = {formatNamed(format)};
    Options.Single = true;
    QCOMPARE(exportFileNames(1, Options), single);
    QCOMPARE(exportFileNames(2, Options), pair);
    // Written so, and the GIF keeps its number.
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    Options.Prefix = Folder.filePath(u"g"_s);
    Options.Gif = true;
    CharacterRenderer Renderer(1);
    const sprite::layout::Composition Figure = sprite::layout::Composition::fromFirstFrames(0, 12, -1, -1);
    QStringList Written = exportCompositions({Figure}, Renderer, Options);
    for (QString &Name : Written)
        Name = u"out/"_s + Name.mid(Folder.path().size() + 1);
    QCOMPARE(Written, single + QStringList{u"out/g-0.gif"_s});
}

void TestExportFormatList::refusalsInEnglish_data()
{
    QTest::addColumn<QString>("formats");
    QTest::addColumn<bool>("directionsChosen");
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("english");
    QTest::newRow("empty") << u"atlas,"_s << false << int(Rule::EmptyEntry) << u"--format has an empty entry in 'atlas,'"_s;
    QTest::newRow("unknown") << u"atlas,gltf"_s << false << int(Rule::UnknownName)
                             << u"unknown format 'gltf' in --format; the formats are atlas, godot4, godot3, tiled and rpgmaker"_s;
    QTest::newRow("twice") << u"tiled,atlas,tiled"_s << false << int(Rule::NamedTwice) << u"--format names 'tiled' twice"_s;
    QTest::newRow("same files") << u"godot3,atlas,godot4"_s << false << int(Rule::SameFiles)
                                << u"godot4 and godot3 both write PREFIX-<line>.tres; export them under two prefixes"_s;
    QTest::newRow("fixed rows") << u"atlas,rpgmaker"_s << true << int(Rule::FixedRows)
                                << u"--directions cannot be used with rpgmaker: its sheets hold the engine's fixed rows (south, west, east, north)"_s;
    QTest::newRow("fine") << u"atlas,rpgmaker,tiled"_s << false << -1 << QString();
}

void TestExportFormatList::refusalsInEnglish()
{
    QFETCH(QString, formats);
    QFETCH(bool, directionsChosen);
    QFETCH(int, rule);
    QFETCH(QString, english);
    const NameListRead<Format> Read = readFormatList(formats);
    std::optional<ExportMessage> Problem = Read.Problem;
    if (!Problem)
        Problem = combinationProblem(Read.Values, directionsChosen);
    QCOMPARE(Problem ? int(Problem->What) : -1, rule);
    QCOMPARE(Problem ? englishText(*Problem) : QString(), english);
    // Thrown by the export itself, with the same text.
    if (Problem && !Read.Problem) {
        ExportOptions Options;
        Options.Formats = Read.Values;
        if (directionsChosen)
            Options.Directions = {sprite::layout::Direction::East};
        CharacterRenderer Renderer(1);
        try {
            exportCompositions({sprite::layout::Composition()}, Renderer, Options);
            QFAIL("exported");
        } catch (const EExportMessage &Error) {
            QCOMPARE(QString::fromUtf8(Error.what()), english);
            QCOMPARE(Error.Value.What, Problem->What);
        }
    }
}

QTEST_GUILESS_MAIN(TestExportFormatList)
#include "test_export_formatlist.moc"
