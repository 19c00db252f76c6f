// Tiled itself on the exported tilesets: `tiled --export-tileset` reads each .tsx and writes it
// again as JSON, which must hold every character's walk with its frames, durations and
// properties; and tmxrasterizer draws a map of every animated tile at points of the walk
// (--advance-animations), whose every cell must equal the frame rendered alone for that step.
// Both on the offscreen platform. Skipped (exit status 77) where Tiled is not installed.

#include "tests/export/formatcheck.h"

#include "exporter/exporter.h"
#include "exporter/render.h"
#include "exporter/timing.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QSet>

#include <numeric>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace exporter;
using sprite::layout::Direction;

namespace {

// Only main returns it, before QTest starts. QTest::qExec answers with the number of failed test
// functions, so with the one slot here its result can't be mistaken for this value.
constexpr int Skipped = 77;

// The outcome of one run of a Tiled program. Ok needs an end within the time limit, no crash and
// exit code 0; Output is kept to explain a failed check.
struct Tool
{
    bool Ok = false;
    QString Output;
};

// Runs the program to its end, blocking, with Folder as its working directory, so relative file
// names in Arguments are looked up there. A Name that isn't on the PATH gives an empty program,
// which fails to start and comes back with Ok false.
Tool runTool(const QString &Name, const QStringList &Arguments, const QString &Folder)
{
    QProcess Process;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // Tiled's settings and runtime files stay inside the test's folder.
    Environment.insert(u"HOME"_s, Folder);
    Environment.insert(u"XDG_CONFIG_HOME"_s, Folder + u"/config"_s);
    Environment.insert(u"XDG_RUNTIME_DIR"_s, Folder + u"/runtime"_s);
    QDir().mkpath(Folder + u"/runtime"_s);
    // A runtime directory has to belong to the user alone (mode 0700); Qt complains about one with
    // wider permissions.
    QFile::setPermissions(Folder + u"/runtime"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Process.setProcessEnvironment(Environment);
    Process.setWorkingDirectory(Folder);
    Process.start(QStandardPaths::findExecutable(Name), Arguments);
    // False on a timeout and also when the program never started; the kill below matters only for
    // the timeout.
    const bool Ended = Process.waitForFinished(60'000);
    if (!Ended)
        Process.kill();
    // Ended comes first because the exit status and code mean nothing for a run that didn't
    // finish. Output holds all of standard output and then all of standard error, not the order in
    // which they were written.
    return {Ended && Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0,
            QString::fromUtf8(Process.readAllStandardOutput() + Process.readAllStandardError())};
}

// One export: its prefix's name, its list, how it was drawn and which directions it holds.
struct Exported
{
    QString Stem;
    QList<sprite::layout::Composition> List;
    // Not owned: it points at a renderer local to the test, declared before the list of exports
    // and so destroyed after it.
    CharacterRenderer *Renderer;
    QList<Direction> Directions;
};

} // namespace

class TestExportTiled : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tiledReadsEveryTileset();
    void tiledPlaysEveryAnimation();
};

void TestExportTiled::tiledReadsEveryTileset()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    // Two pages at 4:1 (21 characters a page), and two directions at 1:1 beside.
    CharacterRenderer Large(4);
    CharacterRenderer Small(1);
    const QList<Exported> Exports{
        {u"army"_s, differingList(charactersPerPage(4) + 1), &Large, defaultDirections()},
        {u"pair"_s, differingList(2), &Small, {Direction::South, Direction::East}},
    };
    for (const Exported &E : Exports) {
        ExportOptions Options;
        Options.Prefix = Folder.filePath(E.Stem);
        Options.Scale = E.Renderer->scale();
        Options.Formats = {formatNamed(u"tiled")};
        Options.Directions = E.Directions;
        exportCompositions(E.List, *E.Renderer, Options);
    }
    // A full page of more than 256 colours (RGB), and pages of fewer (indexed).
    QCOMPARE(pngColourType(Folder.filePath(u"army-1.png"_s)), 2);
    QCOMPARE(pngColourType(Folder.filePath(u"army-2.png"_s)), 3);
    QCOMPARE(pngColourType(Folder.filePath(u"pair.png"_s)), 3);
    const auto Milliseconds = walkStepMilliseconds();
    int Animations = 0;
    int CellsCompared = 0;

    for (const Exported &E : Exports) {
        const AtlasLayout Layout(E.List.size(), E.Renderer->scale(), E.Directions);
        for (int Page = 0; Page < Layout.pages(); ++Page) {
            const QString Stem = pageStem(E.Stem, Page, Layout.pages());
            const QImage Picture(Folder.filePath(Stem + u".png"_s));
            QVERIFY(!Picture.isNull());

            // Tiled reads the tileset and writes it again as JSON.
            const Tool Exporting = runTool(u"tiled"_s, {u"--export-tileset"_s, Stem + u".tsx"_s, Stem + u"-tiled.json"_s}, Folder.path());
            QVERIFY2(Exporting.Ok, qPrintable(Exporting.Output));
            QFile File(Folder.filePath(Stem + u"-tiled.json"_s));
            QVERIFY(File.open(QIODevice::ReadOnly));
            const QJsonObject Tileset = QJsonDocument::fromJson(File.readAll()).object();
            const QSize Frame = E.Renderer->frameSize();
            const int Columns = Picture.width() / Frame.width();
            QCOMPARE(Tileset[u"tilewidth"_s].toInt(), Frame.width());
            QCOMPARE(Tileset[u"tileheight"_s].toInt(), Frame.height());
            QCOMPARE(Tileset[u"columns"_s].toInt(), Columns);
            QCOMPARE(Tileset[u"tilecount"_s].toInt(), Columns * (Picture.height() / Frame.height()));
            QCOMPARE(Tileset[u"image"_s].toString(), Stem + u".png"_s);
            QCOMPARE(QSize(Tileset[u"imagewidth"_s].toInt(), Tileset[u"imageheight"_s].toInt()), Picture.size());
            const auto tileRect = [&](int Id) {
                return QRect(QPoint(Id % Columns * Frame.width(), Id / Columns * Frame.height()), Frame);
            };

            // Every character's every direction: its first tile carries the walk.
            QMap<std::pair<int, int>, int> FirstTiles; // (line, direction) -> tile id
            for (const QJsonValue &Value : Tileset[u"tiles"_s].toArray()) {
                const QJsonObject Tile = Value.toObject();
                QMap<QString, QJsonValue> Properties;
                for (const QJsonValue &P : Tile[u"properties"_s].toArray())
                    Properties.insert(P[u"name"_s].toString(), P.toObject());
                QCOMPARE(Properties.value(u"line"_s)[u"type"_s].toString(), u"int"_s);
                QCOMPARE(Properties.value(u"direction"_s)[u"type"_s].toString(), u"string"_s);
                const int Line = Properties.value(u"line"_s)[u"value"_s].toInt();
                const std::optional<Direction> Which = directionNamed(Properties.value(u"direction"_s)[u"value"_s].toString());
                QVERIFY(Which);
                QVERIFY(Line >= Layout.firstLine(Page) && Line < Layout.firstLine(Page) + Layout.lineCount(Page));
                FirstTiles.insert({Line, int(*Which)}, Tile[u"id"_s].toInt());
                const QJsonArray Walk = Tile[u"animation"_s].toArray();
                QCOMPARE(Walk.size(), 3);
                QCOMPARE(Walk[0][u"tileid"_s].toInt(), Tile[u"id"_s].toInt());
                for (int Step = 0; Step < 3; ++Step) {
                    QCOMPARE(Walk[Step][u"duration"_s].toInt(), Milliseconds[size_t(Step)]);
                    const int Drawn = sprite::layout::directionOffset(*Which) + Step;
                    QCOMPARE(cut(Picture, tileRect(Walk[Step][u"tileid"_s].toInt())),
                             shown(E.Renderer->renderFrame(E.List[Line], Drawn)));
                }
                ++Animations;
            }
            QCOMPARE(FirstTiles.size(), Layout.lineCount(Page) * E.Directions.size());

            // A map of the animated tiles, a row per character, a column per direction, drawn by
            // Tiled's own renderer at points of the walk.
            QByteArray Cells;
            for (qsizetype Line = Layout.firstLine(Page); Line < Layout.firstLine(Page) + Layout.lineCount(Page); ++Line) {
                QByteArrayList Row;
                for (Direction Which : E.Directions)
                    Row << QByteArray::number(1 + FirstTiles.value({int(Line), int(Which)}, -1000));
                Cells += Row.join(',') + (Line + 1 < Layout.firstLine(Page) + Layout.lineCount(Page) ? ",\n" : "\n");
            }
            const QByteArray Width = QByteArray::number(E.Directions.size());
            const QByteArray Height = QByteArray::number(Layout.lineCount(Page));
            const QByteArray Map =
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" + Width +
                "\" height=\"" + Height + "\" tilewidth=\"" + QByteArray::number(Frame.width()) +
                "\" tileheight=\"" + QByteArray::number(Frame.height()) + "\" infinite=\"0\" nextlayerid=\"2\" nextobjectid=\"1\">\n"
                " <tileset firstgid=\"1\" source=\"" + Stem.toUtf8() + ".tsx\"/>\n"
                " <layer id=\"1\" name=\"walk\" width=\"" + Width + "\" height=\"" + Height + "\">\n"
                "  <data encoding=\"csv\">\n" + Cells + "</data>\n </layer>\n</map>\n";
            QFile MapFile(Folder.filePath(Stem + u"-map.tmx"_s));
            QVERIFY(MapFile.open(QIODevice::WriteOnly) && MapFile.write(Map) == Map.size());
            MapFile.close();
            // Steps 0, 1, 2 and 0 again, on either side of each step's end (Tiled moves on once
            // more than a frame's duration has passed).
            const int End0 = Milliseconds[0], End1 = End0 + Milliseconds[1], End2 = End1 + Milliseconds[2];
            const QList<std::pair<int, int>> Moments{{0, 0}, {End0, 0}, {End0 + 1, 1}, {End1, 1}, {End1 + 1, 2}, {End2, 2}, {End2 + 1, 0}};
            for (const auto &[Moment, Step] : Moments) {
                const QString Shot = Folder.filePath(u"%1-at-%2.png"_s.arg(Stem).arg(Moment));
                const Tool Drawing = runTool(u"tmxrasterizer"_s,
                                             {u"--advance-animations"_s, QString::number(Moment), Stem + u"-map.tmx"_s, Shot},
                                             Folder.path());
                QVERIFY2(Drawing.Ok, qPrintable(Drawing.Output));
                const QImage Drawn(Shot);
                QCOMPARE(Drawn.size(), QSize(Frame.width() * int(E.Directions.size()), Frame.height() * int(Layout.lineCount(Page))));
                for (int Row = 0; Row < Layout.lineCount(Page); ++Row)
                    for (int Column = 0; Column < E.Directions.size(); ++Column) {
                        const int Shown = sprite::layout::directionOffset(E.Directions[Column]) + Step;
                        QCOMPARE(cut(Drawn, QRect(QPoint(Column * Frame.width(), Row * Frame.height()), Frame)),
                                 shown(E.Renderer->renderFrame(E.List[Layout.firstLine(Page) + Row], Shown)));
                        ++CellsCompared;
                    }
            }
        }
    }
    QCOMPARE(Animations, (charactersPerPage(4) + 1) * 4 + 2 * 2);
    QCOMPARE(CellsCompared, Animations * 7);
}

// Every animation of the table and the pingpong walk in one tileset: Tiled reads each animated
// tile's frames, durations and properties (animation, direction, line) as the table has them,
// and its renderer draws a map of all of them at moments through the animations, every cell the
// frame rendered alone that the durations put there.
void TestExportTiled::tiledPlaysEveryAnimation()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    CharacterRenderer Renderer(1);
    const QList<sprite::layout::Composition> List = differingList(2);
    ExportOptions Options;
    Options.Prefix = Folder.filePath(u"moves"_s);
    Options.Formats = {formatNamed(u"tiled")};
    Options.Directions = {Direction::North, Direction::East};
    Options.Animations = {AnimationList(sprite::layout::Animations.begin(), sprite::layout::Animations.end()), true};
    exportCompositions(List, Renderer, Options);
    const Tool Exporting = runTool(u"tiled"_s, {u"--export-tileset"_s, u"moves.tsx"_s, u"moves-tiled.json"_s}, Folder.path());
    QVERIFY2(Exporting.Ok, qPrintable(Exporting.Output));
    QFile File(Folder.filePath(u"moves-tiled.json"_s));
    QVERIFY(File.open(QIODevice::ReadOnly));
    const QJsonObject Tileset = QJsonDocument::fromJson(File.readAll()).object();
    const QImage Picture(Folder.filePath(u"moves.png"_s));
    QVERIFY(!Picture.isNull());
    const QSize Frame = Renderer.frameSize();
    const int Columns = Tileset[u"columns"_s].toInt();
    QCOMPARE(Columns, Picture.width() / Frame.width());
    const auto tileRect = [&](int Id) {
        return QRect(QPoint(Id % Columns * Frame.width(), Id / Columns * Frame.height()), Frame);
    };
    const auto WalkMs = walkStepMilliseconds();

    // What each animated tile plays, as Tiled read it: the frame rendered alone for each
    // frame, with its duration.
    struct Played
    {
        int Tile;
        QList<QImage> Frames;
        QList<int> Durations;
    };
    QList<Played> Tiles;
    QSet<QString> Seen;
    for (const QJsonValue &Value : Tileset[u"tiles"_s].toArray()) {
        const QJsonObject Tile = Value.toObject();
        QMap<QString, QJsonValue> Properties;
        for (const QJsonValue &P : Tile[u"properties"_s].toArray())
            Properties.insert(P[u"name"_s].toString(), P[u"value"_s]);
        const QString Name = Properties.value(u"animation"_s).toString();
        const int Line = Properties.value(u"line"_s).toInt();
        const std::optional<Direction> Towards = directionNamed(Properties.value(u"direction"_s).toString());
        QVERIFY2(Towards, qPrintable(Name));
        Seen << u"%1/%2/%3"_s.arg(Line).arg(Name, Properties.value(u"direction"_s).toString());
        const bool Back = Name == u"walk-pingpong"_s;
        const auto Which = Back ? std::optional(sprite::layout::Animation::Walk)
                                : sprite::layout::animationNamed(Name.toStdString());
        QVERIFY2(Which, qPrintable(Name));
        const sprite::layout::AnimationInfo &Info = sprite::layout::animationInfo(*Which);
        QList<int> Steps;
        for (int Step = 0; Step < Info.Frames; ++Step)
            Steps << Step;
        if (Back)
            Steps = {0, 1, 2, 1};
        const QJsonArray Animation = Tile[u"animation"_s].toArray();
        QCOMPARE(Animation.size(), Steps.size());
        Played Each{Tile[u"id"_s].toInt(), {}, {}};
        for (qsizetype Index = 0; Index < Steps.size(); ++Index) {
            const int Ms = *Which == sprite::layout::Animation::Walk ? WalkMs[size_t(Steps[Index])]
                                                                      : Info.Frame[size_t(Steps[Index])].DurationMs;
            QCOMPARE(Animation[Index][u"duration"_s].toInt(), Ms);
            const QImage Alone = shown(Renderer.renderFrame(List[Line], FrameShown{*Which, *Towards, Steps[Index]}));
            QVERIFY2(cut(Picture, tileRect(Animation[Index][u"tileid"_s].toInt())) == Alone,
                     qPrintable(u"%1 frame %2"_s.arg(Name).arg(Index)));
            Each.Frames << Alone;
            Each.Durations << Ms;
        }
        Tiles << Each;
    }
    QSet<QString> Expected;
    for (qsizetype Line = 0; Line < List.size(); ++Line)
        for (Direction Towards : Options.Directions) {
            const QString To = QString::fromLatin1(sprite::layout::directionName(Towards));
            Expected << u"%1/walk-pingpong/%2"_s.arg(Line).arg(To);
            for (sprite::layout::Animation Which : sprite::layout::Animations)
                Expected << u"%1/%2/%3"_s.arg(Line).arg(animationName(Which), To);
        }
    QCOMPARE(Seen, Expected);

    // One row of a map holding every animated tile, drawn by Tiled at moments through the
    // animations: Tiled shows a frame until more than its duration has passed, round and round.
    QByteArrayList Row;
    for (const Played &Each : std::as_const(Tiles))
        Row << QByteArray::number(1 + Each.Tile);
    const QByteArray Width = QByteArray::number(Tiles.size());
    const QByteArray Map =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" + Width +
        "\" height=\"1\" tilewidth=\"" + QByteArray::number(Frame.width()) + "\" tileheight=\"" +
        QByteArray::number(Frame.height()) + "\" infinite=\"0\" nextlayerid=\"2\" nextobjectid=\"1\">\n"
        " <tileset firstgid=\"1\" source=\"moves.tsx\"/>\n"
        " <layer id=\"1\" name=\"moves\" width=\"" + Width + "\" height=\"1\">\n"
        "  <data encoding=\"csv\">\n" + Row.join(',') + "\n</data>\n </layer>\n</map>\n";
    QFile MapFile(Folder.filePath(u"moves-map.tmx"_s));
    QVERIFY(MapFile.open(QIODevice::WriteOnly) && MapFile.write(Map) == Map.size());
    MapFile.close();
    for (const int Moment : {0, 150, 350, 601, 1100}) {
        const QString Shot = Folder.filePath(u"moves-at-%1.png"_s.arg(Moment));
        const Tool Drawing = runTool(u"tmxrasterizer"_s,
                                     {u"--advance-animations"_s, QString::number(Moment), u"moves-map.tmx"_s, Shot},
                                     Folder.path());
        QVERIFY2(Drawing.Ok, qPrintable(Drawing.Output));
        const QImage Drawn(Shot);
        QCOMPARE(Drawn.size(), QSize(Frame.width() * int(Tiles.size()), Frame.height()));
        for (qsizetype Column = 0; Column < Tiles.size(); ++Column) {
            const Played &Each = Tiles[Column];
            const int Cycle = std::accumulate(Each.Durations.begin(), Each.Durations.end(), 0);
            int Into = Moment % Cycle;
            qsizetype Index = 0;
            // Shown while no more than its duration has passed; the moments chosen fall on no
            // frame's end, where the cycle's start would be one way or the other.
            while (Into > Each.Durations[Index])
                Into -= Each.Durations[Index++];
            QVERIFY2(cut(Drawn, QRect(QPoint(int(Column) * Frame.width(), 0), Frame)) == Each.Frames[Index],
                     qPrintable(u"tile %1 at %2 ms"_s.arg(Each.Tile).arg(Moment)));
        }
    }
}

// Written by hand so that the tools are looked for before any test runs, with the same lookup that
// runTool uses.
int main(int argc, char *argv[])
{
    QCoreApplication App(argc, argv);
    if (QStandardPaths::findExecutable(u"tiled"_s).isEmpty() || QStandardPaths::findExecutable(u"tmxrasterizer"_s).isEmpty()) {
        std::printf("SKIP: needs Tiled's tiled and tmxrasterizer (tools/taliwor.sh test installs them)\n");
        return Skipped;
    }
    TestExportTiled Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "test_export_tiled.moc"
