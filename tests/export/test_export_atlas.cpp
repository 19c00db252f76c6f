// The exporter's files read back as an engine reads them: the JSON with QJsonDocument and each
// frame cut out of the PNG by its rectangle, against the frame rendered alone; paging past one
// page; the walk's timing derived from the soldier; GIFs read back with Qt's reader.

#include "tests/export/formatcheck.h"
#include "exporter/atlas.h"
#include "exporter/exporter.h"
#include "exporter/gif.h"
#include "exporter/png.h"
#include "exporter/render.h"
#include "exporter/timing.h"

#include "omega/omegaimagelist.h"
#include "sprite/sheets.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QScopeGuard>

#include <gif_lib.h>

#include <atomic>
#include <cstring>

using namespace Qt::StringLiterals;
using namespace exporter;

namespace {

QList<sprite::layout::Composition> compositionsOf(const QStringList &Lines)
{
    QList<sprite::layout::Composition> List;
    for (const QString &Line : Lines)
        List << *sprite::layout::Composition::fromCharacterLine(Line);
    return List;
}

// A list of Count characters that differ from line to line.
QList<sprite::layout::Composition> longList(int Count)
{
    QList<sprite::layout::Composition> List;
    for (int Line = 0; Line < Count; ++Line)
        List << sprite::layout::Composition::fromFirstFrames(Line % 22 * 12, Line % 3 == 0 ? -1 : Line % 29 * 12,
                                             Line % 33 * 12, Line % 5 == 0 ? -1 : Line % 26 * 12);
    return List;
}


QJsonObject rect(int X, int Y, int W, int H)
{
    return {{u"x"_s, X}, {u"y"_s, Y}, {u"w"_s, W}, {u"h"_s, H}};
}

// Checks one page's JSON and PNG as an engine uses them: every frame cut out by its rectangle
// equals the frame rendered alone and stands where the layout puts it, the page holds nothing
// else (what no frame covers is transparent), and the tags, animations and characters name
// those frames.
void checkPage(const QString &Stem, const QList<sprite::layout::Composition> &List, qsizetype FirstLine,
               qsizetype Count, int Page, int Pages, CharacterRenderer &Renderer)
{
    const int Scale = Renderer.scale();
    const QJsonObject Json = readJson(Stem + u".json"_s);
    QVERIFY(!Json.isEmpty());
    const QImage Png = QImage(Stem + u".png"_s).convertToFormat(QImage::Format_RGBA8888);
    QVERIFY(!Png.isNull());
    QVERIFY(Png.width() <= MaxPageSize && Png.height() <= MaxPageSize);

    const QJsonObject Meta = Json[u"meta"_s].toObject();
    QCOMPARE(Meta[u"app"_s].toString(), u"Taliwor"_s);
    QVERIFY(!Meta[u"version"_s].toString().isEmpty());
    QCOMPARE(Meta[u"image"_s].toString(), QFileInfo(Stem).fileName() + u".png"_s);
    QCOMPARE(Meta[u"format"_s].toString(), u"RGBA8888"_s);
    QCOMPARE(Meta[u"size"_s].toObject(), (QJsonObject{{u"w"_s, Png.width()}, {u"h"_s, Png.height()}}));
    QCOMPARE(Meta[u"scale"_s].toString(), QString::number(Scale));
    QCOMPARE(Meta[u"page"_s].toInt(), Page);
    QCOMPARE(Meta[u"pages"_s].toInt(), Pages);

    const QJsonObject Frames = Json[u"frames"_s].toObject();
    QCOMPARE(Frames.size(), Count * FramesPerCharacter);
    const QJsonArray Tags = Meta[u"frameTags"_s].toArray();
    QCOMPARE(Tags.size(), Count * 4);
    const QJsonObject Animations = Json[u"animations"_s].toObject();
    QCOMPARE(Animations.size(), Count * 4);
    const QJsonArray Characters = Json[u"characters"_s].toArray();
    QCOMPARE(Characters.size(), Count);
    const auto Durations = walkStepMilliseconds();
    const int W = FrameWidth * Scale;
    const int H = FrameHeight * Scale;
    const AtlasLayout Layout(List.size(), Scale);
    // The page as the frames the JSON names make it, on a transparent ground.
    QImage Expected(Png.size(), QImage::Format_RGBA8888);
    Expected.fill(Qt::transparent);
    for (qsizetype Index = 0; Index < Count; ++Index) {
        const qsizetype Line = FirstLine + Index;
        const sprite::layout::Composition &Value = List[Line];
        const QImage Row = Renderer.renderRow(Value);
        const QJsonObject Character = Characters[Index].toObject();
        QCOMPARE(Character[u"line"_s].toInteger(), Line);
        QCOMPARE(Character[u"characterLine"_s].toString(), Value.toCharacterLine());
        const auto First = Value.firstFrames();
        QCOMPARE(Character[u"firstFrames"_s].toObject(),
                 (QJsonObject{{u"body"_s, First[0]}, {u"face"_s, First[1]}, {u"weapon"_s, First[2]}, {u"shield"_s, First[3]}}));
        for (int F = 0; F < FramesPerCharacter; ++F) {
            const QString Key = QString::number(Index * FramesPerCharacter + F);
            const QJsonObject Frame = Frames[Key].toObject();
            QCOMPARE(Frame[u"rotated"_s], QJsonValue(false));
            QCOMPARE(Frame[u"trimmed"_s], QJsonValue(false));
            QCOMPARE(Frame[u"spriteSourceSize"_s].toObject(), rect(0, 0, W, H));
            QCOMPARE(Frame[u"sourceSize"_s].toObject(), (QJsonObject{{u"w"_s, W}, {u"h"_s, H}}));
            QCOMPARE(Frame[u"duration"_s].toInt(), Durations[size_t(stepOfFrame(F))]);
            QCOMPARE(Frame[u"line"_s].toInteger(), Line);
            QCOMPARE(Frame[u"bodyTile"_s].toObject(), rect(0, sprite::layout::FaceLift * Scale, 32 * Scale, 32 * Scale));
            const QJsonObject At = Frame[u"frame"_s].toObject();
            QCOMPARE(At[u"w"_s].toInt(), W);
            QCOMPARE(At[u"h"_s].toInt(), H);
            QCOMPARE(QRect(At[u"x"_s].toInt(), At[u"y"_s].toInt(), W, H), Layout.frameRect(Line, F));
            const QImage Cut = Png.copy(At[u"x"_s].toInt(), At[u"y"_s].toInt(), W, H);
            const QImage Drawn = Row.copy(F * W, 0, W, H);
            QVERIFY2(Cut == Drawn,
                     qPrintable(u"%1 frame %2 is not character %3's frame %4"_s.arg(Stem, Key).arg(Line).arg(F)));
            for (int Y = 0; Y < H; ++Y)
                std::memcpy(Expected.scanLine(At[u"y"_s].toInt() + Y) + qsizetype(At[u"x"_s].toInt()) * 4,
                            Drawn.constScanLine(Y), size_t(W) * 4);
        }
        for (sprite::layout::Direction Which : sprite::layout::Directions) {
            const QJsonObject Tag = Tags[Index * 4 + int(Which)].toObject();
            const QString Name = u"%1/%2"_s.arg(Line).arg(QString::fromLatin1(sprite::layout::directionName(Which)));
            const int From = int(Index) * FramesPerCharacter + sprite::layout::directionOffset(Which);
            QCOMPARE(Tag, (QJsonObject{{u"name"_s, Name}, {u"from"_s, From}, {u"to"_s, From + 2}, {u"direction"_s, u"forward"_s}}));
            QCOMPARE(Animations[Name].toArray(), (QJsonArray{QString::number(From), QString::number(From + 1), QString::number(From + 2)}));
            for (int Step = 0; Step < 3; ++Step)
                QCOMPARE(Frames[QString::number(From + Step)].toObject()[u"direction"_s].toString(),
                         QString::fromLatin1(sprite::layout::directionName(Which)));
        }
    }
    QVERIFY2(Png == Expected, qPrintable(Stem + u" holds pixels outside its frames"_s));
}

} // namespace

class TestExportAtlas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void walkTimingFromTheSoldier();
    void rowsOfTheSheetsDrawnFrom();
    void layout_data();
    void layout();
    void onePageReadsBack_data();
    void onePageReadsBack();
    void framesInPageOrder();
    void jsonHasNoBlanks();
    void twoPages_data();
    void twoPages();
    void sameFilesWhateverTheWorkers();
    void pagesOneAfterAnother_data();
    void pagesOneAfterAnother();
    void progressAndCancel_data();
    void progressAndCancel();
    void gifReadsBack_data();
    void gifReadsBack();
    void gifOfManyColoursIsQuantised();
    void gifStoresChangedRectangles_data();
    void gifStoresChangedRectangles();
};

void TestExportAtlas::walkTimingFromTheSoldier()
{
    // The soldier walked at fine steps: the middle step stands about 0.2 s, the others about
    // 0.1 s, to within two of the simulation's steps.
    const auto Seconds = walkStepSeconds();
    const double Slack = 2 * WalkTimingStep;
    QVERIFY2(qAbs(Seconds[0] - 0.1) <= Slack, qPrintable(QString::number(Seconds[0])));
    QVERIFY2(qAbs(Seconds[1] - 0.2) <= Slack, qPrintable(QString::number(Seconds[1])));
    QVERIFY2(qAbs(Seconds[2] - 0.1) <= Slack, qPrintable(QString::number(Seconds[2])));
    // The measured seconds may be off by the slack, but the rounded times must be exact, as the
    // JSON durations and the GIF delays are made of them. Both units give the same walk: 10, 20
    // and 10 hundredths are 100, 200 and 100 ms.
    QCOMPARE(walkStepMilliseconds(), (std::array<int, 3>{100, 200, 100}));
    QCOMPARE(walkStepHundredths(), (std::array<int, 3>{10, 20, 10}));
}

void TestExportAtlas::rowsOfTheSheetsDrawnFrom()
{
    // The built-in sheets' rows, as the sheet table gives their heights.
    sprite::layout::SheetRowCounts Table{};
    for (size_t Sheet = 0; Sheet < Table.size(); ++Sheet)
        Table[Sheet] = sprite::SheetTable[Sheet].Height / sprite::layout::TileSize;
    QCOMPARE(CharacterRenderer(1).sheetRows(), Table);
    QCOMPARE(Table, (sprite::layout::SheetRowCounts{22, 29, 33, 26}));
}

void TestExportAtlas::layout_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("across");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QSize>("lastPage");
    // Lines, frames and pages are counted from 0 here, while the page numbers in file names and in
    // the JSON start at 1.
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("page");
    QTest::addColumn<QRect>("where");
    // 1,000 lines at 1:1: 850 on a full page of 10 x 85, then 150 on 15 rows.
    QTest::newRow("1:1, 1,000 lines, line 857 frame 5")
        << 1 << 1000 << 10 << 850 << 2 << QSize(3840, 720) << 857 << 5 << 1 << QRect(7 * 384 + 5 * 32, 0, 32, 48);
    QTest::newRow("1:1, 13 lines, line 12 frame 11")
        << 1 << 13 << 10 << 850 << 1 << QSize(3840, 96) << 12 << 11 << 0 << QRect(2 * 384 + 11 * 32, 48, 32, 48);
    // With less than one full row the page shrinks to the characters it has: 3 * 384 = 1152 wide.
    QTest::newRow("1:1, 3 lines: as wide as they are")
        << 1 << 3 << 10 << 850 << 1 << QSize(3 * 384, 48) << 2 << 0 << 0 << QRect(768, 0, 32, 48);
    QTest::newRow("2:1, 1,000 lines, line 211 frame 3")
        << 2 << 1000 << 5 << 210 << 5 << QSize(3840, 32 * 96) << 211 << 3 << 1 << QRect(768 + 3 * 64, 0, 64, 96);
    QTest::newRow("4:1, 1,000 lines, line 999 frame 0")
        << 4 << 1000 << 2 << 42 << 24 << QSize(3072, 17 * 192) << 999 << 0 << 23 << QRect(1536, 16 * 192, 128, 192);
}

void TestExportAtlas::layout()
{
    QFETCH(int, scale);
    QFETCH(int, lines);
    QFETCH(int, across);
    QFETCH(int, perPage);
    QFETCH(int, pages);
    QFETCH(QSize, lastPage);
    QFETCH(int, line);
    QFETCH(int, frame);
    QFETCH(int, page);
    QFETCH(QRect, where);
    const AtlasLayout Layout(lines, scale);
    QCOMPARE(Layout.across(), across);
    QCOMPARE(Layout.perPage(), perPage);
    QCOMPARE(charactersPerPage(scale), perPage);
    QCOMPARE(Layout.pages(), pages);
    QCOMPARE(pageCount(lines, scale), pages);
    QCOMPARE(Layout.pageSize(pages - 1), lastPage);
    QCOMPARE(Layout.pageOf(line), page);
    QCOMPARE(Layout.frameRect(line, frame), where);
    // As every row of blocks is one frame high, a frame's key is its index on the page row by
    // row.
    QCOMPARE(Layout.frameKey(line, frame),
             where.y() / where.height() * (Layout.pageSize(page).width() / where.width()) + where.x() / where.width());
    // Full pages are checked too, not only the last one, whose size is compared above.
    for (int Page = 0; Page < pages; ++Page) {
        const QSize Size = Layout.pageSize(Page);
        QVERIFY(Size.width() <= MaxPageSize && Size.height() <= MaxPageSize);
    }
    // Every frame of every line inside its page, and no two frames of a page on one place.
    QSet<QPair<int, int>> Taken;
    for (int Line = 0; Line < lines; ++Line)
        for (int F = 0; F < FramesPerCharacter; ++F) {
            const QRect At = Layout.frameRect(Line, F);
            QVERIFY(QRect(QPoint(0, 0), Layout.pageSize(Layout.pageOf(Line))).contains(At));
            // Each corner becomes one number, which is unique because x is below MaxPageSize. Only
            // top left corners are compared: all frames of a layout have one size.
            QVERIFY(!Taken.contains({Layout.pageOf(Line), At.y() * MaxPageSize + At.x()}));
            Taken.insert({Layout.pageOf(Line), At.y() * MaxPageSize + At.x()});
        }
}

void TestExportAtlas::onePageReadsBack_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("lines");
    QTest::newRow("1:1") << 1 << 3;
    QTest::newRow("2:1") << 2 << 3;
    QTest::newRow("4:1") << 4 << 3;
    // Two rows, the second one short: its empty places stay transparent.
    QTest::newRow("1:1, 13 lines") << 1 << 13;
    // Two characters go side by side at 4:1, so five make three rows with a single one in the
    // last.
    QTest::newRow("4:1, 5 lines") << 4 << 5;
}

void TestExportAtlas::onePageReadsBack()
{
    QFETCH(int, scale);
    QFETCH(int, lines);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const QList<sprite::layout::Composition> List = lines == 3
        ? compositionsOf({u"24 12 36 48"_s, u"252 336 384 300"_s, u"0 -1 -1 -1"_s})
        : longList(lines);
    CharacterRenderer Renderer(scale);
    const QString Prefix = Folder.filePath(u"hero"_s);
    const QStringList Written = exportCompositions(List, Renderer, {Prefix, scale, false});
    QCOMPARE(Written, (QStringList{Prefix + u".png"_s, Prefix + u".json"_s}));
    QCOMPARE(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{u"hero.json"_s, u"hero.png"_s}));
    QCOMPARE(QImage(Prefix + u".png"_s).size(), AtlasLayout(lines, scale).pageSize(0));
    checkPage(Prefix, List, 0, List.size(), 1, 1, Renderer);
}

void TestExportAtlas::framesInPageOrder()
{
    // A JSON object of Qt's would sort the keys as text ("0", "1", "10", ...); the file lists
    // the frames in their order on the page.
    CharacterRenderer Renderer(1);
    const AtlasPage Page = renderPage(Renderer, longList(2), 0, u"a.png"_s);
    qsizetype At = 0;
    for (int Key = 0; Key < 2 * FramesPerCharacter; ++Key) {
        const qsizetype Next = Page.Json.indexOf("\"" + QByteArray::number(Key) + "\":{\"frame\"", At);
        QVERIFY2(Next > At, qPrintable(QString::number(Key)));
        At = Next;
    }
}

// The JSON is written without indentation or blanks between its tokens: as long as Qt's own
// compact form of the same content, plus the final line end.
void TestExportAtlas::jsonHasNoBlanks()
{
    CharacterRenderer Renderer(2);
    QList<sprite::layout::Composition> List = longList(3);
    sprite::layout::Recolours Army;
    Army.set(sprite::layout::Layer::Body, sprite::layout::body::Main, {160, 40, 40});
    List[1].setRecolours(Army);
    const AtlasPage Page = renderPage(Renderer, List, 0, u"a b.png"_s);
    QJsonParseError Error{};
    const QJsonDocument Read = QJsonDocument::fromJson(Page.Json, &Error);
    QCOMPARE(Error.error, QJsonParseError::NoError);
    QCOMPARE(Page.Json.size(), Read.toJson(QJsonDocument::Compact).size() + 1);
    QVERIFY(Page.Json.endsWith("}\n"));
    QCOMPARE(Page.Json.count('\n'), 1);
}

void TestExportAtlas::twoPages_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<QSize>("fullPage");
    // Two lines past a full page: the second page is one short row of two.
    QTest::newRow("1:1, 10 x 85 a page") << 1 << 850 << QSize(10 * 384, 85 * 48);
    // 44 lines in all: 42 fill the first page and two are left over.
    QTest::newRow("4:1, 2 x 21 a page") << 4 << 42 << QSize(2 * 1536, 21 * 192);
}

void TestExportAtlas::twoPages()
{
    QFETCH(int, scale);
    QFETCH(int, perPage);
    QFETCH(QSize, fullPage);
    QCOMPARE(charactersPerPage(scale), perPage);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const QList<sprite::layout::Composition> List = longList(perPage + 2);
    CharacterRenderer Renderer(scale);
    const QString Prefix = Folder.filePath(u"army"_s);
    const QStringList Written = exportCompositions(List, Renderer, {Prefix, scale, false});
    QCOMPARE(Written, (QStringList{Prefix + u"-1.png"_s, Prefix + u"-1.json"_s, Prefix + u"-2.png"_s, Prefix + u"-2.json"_s}));
    QCOMPARE(QImage(Prefix + u"-1.png"_s).size(), fullPage);
    QCOMPARE(QImage(Prefix + u"-2.png"_s).size(), QSize(2 * FramesPerCharacter * FrameWidth * scale, FrameHeight * scale));
    checkPage(Prefix + u"-1"_s, List, 0, perPage, 1, 2, Renderer);
    checkPage(Prefix + u"-2"_s, List, perPage, 2, 2, 2, Renderer);
}

void TestExportAtlas::sameFilesWhateverTheWorkers()
{
    // One worker, and more workers than this machine may have: the same files, byte for byte.
    const QList<sprite::layout::Composition> List = longList(23);
    CharacterRenderer Renderer(2);
    QMap<QString, QByteArray> First;
    for (int Jobs : {1, 3, 24}) {
        QTemporaryDir Folder;
        QVERIFY(Folder.isValid());
        ExportOptions Options{Folder.filePath(u"army"_s), 2, true};
        Options.Jobs = Jobs;
        const QStringList Written = exportCompositions(List, Renderer, Options);
        QCOMPARE(Written.size(), 2 + 23);
        QMap<QString, QByteArray> Files;
        for (const QString &Name : Written) {
            QFile File(Name);
            QVERIFY(File.open(QIODevice::ReadOnly));
            Files.insert(QFileInfo(Name).fileName(), File.readAll());
        }
        if (First.isEmpty())
            First = Files;
        else
            QVERIFY2(Files == First, qPrintable(u"%1 workers wrote other bytes"_s.arg(Jobs)));
        if (Jobs == 3)
            checkPage(Folder.filePath(u"army"_s), List, 0, List.size(), 1, 1, Renderer);
    }
}

void TestExportAtlas::pagesOneAfterAnother_data()
{
    // Pages are drawn one over the other while the one before is still being deflated: each
    // written page must be the PNG of that page drawn alone, whatever the number of workers,
    // with full pages, a short last page and a narrow one (fewer characters than a row holds).
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("jobs");
    // A page holds 850 characters at 1:1, 210 at 2:1, 42 at 4:1.
    QTest::newRow("1:1, a full page and two rows") << 1 << 850 + 11 << 4;
    QTest::newRow("2:1, a full page and one character") << 2 << 210 + 1 << 2;
    QTest::newRow("4:1, three pages and one character, 3 workers") << 4 << 3 * 42 + 1 << 3;
    QTest::newRow("4:1, two pages and a half, 24 workers") << 4 << 2 * 42 + 20 << 24;
    QTest::newRow("4:1, two full pages, 1 worker") << 4 << 2 * 42 << 1;
}

void TestExportAtlas::pagesOneAfterAnother()
{
    QFETCH(int, scale);
    QFETCH(int, lines);
    QFETCH(int, jobs);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const QList<sprite::layout::Composition> List = longList(lines);
    CharacterRenderer Renderer(scale);
    ExportOptions Options{Folder.filePath(u"army"_s), scale, false};
    Options.Jobs = jobs;
    const QStringList Written = exportCompositions(List, Renderer, Options);
    const AtlasLayout Layout(List.size(), scale);
    QVERIFY(Layout.pages() >= 2);
    const Workers Pool(2);
    for (int Page = 0; Page < Layout.pages(); ++Page) {
        const QString Png = pageStem(Options.Prefix, Page, Layout.pages()) + u".png"_s;
        QVERIFY(Written.contains(Png));
        QFile File(Png);
        QVERIFY(File.open(QIODevice::ReadOnly));
        const QImage Alone = renderPage(Renderer, List, Layout, Page, QFileInfo(Png).fileName(), false).Picture;
        QVERIFY2(File.readAll() == encodePng(Alone, Pool), qPrintable(u"page %1 differs"_s.arg(Page + 1)));
    }
}

void TestExportAtlas::progressAndCancel_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("gif");
    QTest::addColumn<int>("pieces");    // pages, then one GIF per line
    QTest::addColumn<int>("stopAfter"); // pieces made before the flag turns; -1: never
    QTest::addColumn<QString>("old");   // a file in the way
    // At 4:1 a page takes 42 characters.
    QTest::newRow("three pages, whole") << 85 << false << 3 << -1 << u"army-1.png"_s;
    // Two characters need one page, and their two GIFs bring the pieces to three. GIF names end in
    // the line's number, counted from 0.
    QTest::newRow("a page and two GIFs, whole") << 2 << true << 3 << -1 << u"army.png"_s;
    QTest::newRow("before the first page") << 85 << false << 3 << 0 << u"army-1.png"_s;
    QTest::newRow("before the third page") << 85 << false << 3 << 2 << u"army-1.png"_s;
    QTest::newRow("before the first GIF") << 2 << true << 3 << 1 << u"army-0.gif"_s;
    // All three pieces are made and reported here, yet the export must still stop: a cancel counts
    // until the files get their final names.
    QTest::newRow("before the names are taken") << 2 << true << 3 << 3 << u"army.json"_s;
}

void TestExportAtlas::progressAndCancel()
{
    QFETCH(int, lines);
    QFETCH(bool, gif);
    QFETCH(int, pieces);
    QFETCH(int, stopAfter);
    QFETCH(QString, old);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    // The old file has a name the export itself would write, so a finished run replaces it and a
    // stopped run must leave it alone.
    QFile Old(Folder.filePath(old));
    QVERIFY(Old.open(QIODevice::WriteOnly));
    Old.write("old file");
    Old.close();
    CharacterRenderer Renderer(4);
    QList<std::pair<int, int>> Told;
    ExportOptions Options{Folder.filePath(u"army"_s), 4, gif};
    Options.Progress = [&Told](int Piece, int Pieces) { Told.append({Piece, Pieces}); };
    // The flag turns as soon as enough pieces are reported, so the number told at the end shows
    // that the exporter asks again before the next piece. Both callbacks use Told without a lock
    // and so must not run at the same time.
    Options.Cancelled = [&Told, stopAfter] { return stopAfter >= 0 && Told.size() >= stopAfter; };
    bool Stopped = false;
    try {
        exportCompositions(longList(lines), Renderer, Options);
    } catch (const EExportCancelled &) {
        Stopped = true;
    }
    QCOMPARE(Stopped, stopAfter >= 0);
    QCOMPARE(Told.size(), Stopped ? stopAfter : pieces);
    // Pieces are reported as 1 of 3, 2 of 3, 3 of 3, in order and with the same total each time,
    // pages and GIFs counted together.
    for (qsizetype Step = 0; Step < Told.size(); ++Step)
        QCOMPARE(Told[Step], std::make_pair(int(Step) + 1, pieces));
    const QStringList Entries = QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    if (Stopped) {
        // Nothing new, no temporary left, the old file as it was.
        QCOMPARE(Entries, QStringList{old});
        QFile Kept(Folder.filePath(old));
        QVERIFY(Kept.open(QIODevice::ReadOnly));
        QCOMPARE(Kept.readAll(), QByteArray("old file"));
    } else {
        // 85 lines make three pages of a PNG and a JSON each, hence 6; two lines with GIFs make 2
        // + 2. The 6 holds only for the 85-line row. The replaced old file is counted once.
        QCOMPARE(Entries.size(), gif ? 2 + lines : 6);
    }
}

void TestExportAtlas::gifReadsBack_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("scale");
    QTest::newRow("all layers, 1:1") << u"24 12 36 48"_s << 1;
    QTest::newRow("last rows, 2:1") << u"252 336 384 300"_s << 2;
    QTest::newRow("body alone, 4:1") << u"0 -1 -1 -1"_s << 4;
}

void TestExportAtlas::gifReadsBack()
{
    QFETCH(QString, line);
    QFETCH(int, scale);
    const sprite::layout::Composition Value = *sprite::layout::Composition::fromCharacterLine(line);
    CharacterRenderer Renderer(scale);
    const GifAnimation Walk = walkAnimation(Renderer, Value);
    QVERIFY(!Walk.Quantised);
    QByteArray Bytes;
    QBuffer Device(&Bytes);
    QVERIFY(Device.open(QIODevice::WriteOnly));
    writeGif(Walk, Device);
    Device.close();
    // The loop extension, with a repeat count of 0: for ever.
    QVERIFY(Bytes.contains(QByteArray("NETSCAPE2.0\x03\x01\x00\x00", 16)));

    QVERIFY(Device.open(QIODevice::ReadOnly));
    QImageReader Reader(&Device, "gif");
    QVERIFY(Reader.supportsAnimation());
    const QImage Row = Renderer.renderRow(Value);
    const QSize Size = Renderer.frameSize();
    const auto Delays = walkStepMilliseconds();
    int Count = 0;
    for (sprite::layout::Direction Which : sprite::layout::Directions)
        for (int Cycle = 0; Cycle < GifCyclesPerDirection; ++Cycle)
            for (int Step = 0; Step < 3; ++Step) {
                const QImage Read = Reader.read();
                QVERIFY2(!Read.isNull(), qPrintable(Reader.errorString()));
                QCOMPARE(Read.size(), Size);
                // Delays are read in ms: 10, 20 and 10 hundredths.
                QCOMPARE(Reader.nextImageDelay(), Delays[size_t(Step)]);
                const int Frame = sprite::layout::directionOffset(Which) + Step;
                const QImage Expected = Row.copy(QRect(QPoint(Frame * Size.width(), 0), Size));
                const QImage Got = Read.convertToFormat(QImage::Format_RGBA8888);
                for (int Y = 0; Y < Got.height(); ++Y)
                    for (int X = 0; X < Got.width(); ++X)
                        // A transparent pixel is one whatever colour it carries: the reader
                        // clears a disposed frame to transparent white.
                        if (Got.pixelColor(X, Y) != Expected.pixelColor(X, Y) &&
                            (Got.pixelColor(X, Y).alpha() | Expected.pixelColor(X, Y).alpha()) != 0)
                            QFAIL(qPrintable(u"frame %1 (%2, %3): %4 against %5"_s.arg(Count).arg(X).arg(Y)
                                  .arg(Got.pixelColor(X, Y).name(QColor::HexArgb), Expected.pixelColor(X, Y).name(QColor::HexArgb))));
                ++Count;
            }
    QCOMPARE(Count, 4 * GifCyclesPerDirection * 3);
    QVERIFY(Reader.read().isNull());
    QCOMPARE(Reader.loopCount(), -1);
}

void TestExportAtlas::gifOfManyColoursIsQuantised()
{
    // A body sheet of one row whose every tile holds 400 different colours, in flat 2 x 2
    // blocks, around a transparent frame.
    QImage Sheet(384, 32, QImage::Format_RGB32);
    Sheet.fill(Qt::black);
    for (int Tile = 0; Tile < 12; ++Tile)
        for (int Y = 4; Y < 28; ++Y)
            for (int X = 4; X < 28; ++X) {
                const int Block = (Y - 4) / 2 * 12 + (X - 4) / 2 + Tile * 144;
                Sheet.setPixel(Tile * 32 + X, Y, qRgb(40 + Block % 13 * 16, 30 + Block / 13 % 13 * 17, 20 + Block / 169 * 20));
            }
    TOmegaImageList Sheets;
    TImageListItem &Item = Sheets.Add();
    Item.Name = u"many"_s;
    Item.Picture = Sheet;
    CharacterRenderer Renderer(1, &Sheets);
    QCOMPARE(Renderer.sheetRows(), (sprite::layout::SheetRowCounts{1, 0, 0, 0}));
    const sprite::layout::Composition Value = sprite::layout::Composition::fromFirstFrames(0, -1, -1, -1);
    const GifAnimation Walk = walkAnimation(Renderer, Value);
    QVERIFY(Walk.Quantised);
    QVERIFY(Walk.Palette.size() <= 256);
    QVERIFY(Walk.TransparentIndex >= 0);

    QByteArray Bytes;
    QBuffer Device(&Bytes);
    QVERIFY(Device.open(QIODevice::ReadWrite));
    writeGif(Walk, Device);
    Device.seek(0);
    QImageReader Reader(&Device, "gif");
    const QImage Row = Renderer.renderRow(Value);
    const QImage First = Reader.read().convertToFormat(QImage::Format_RGBA8888);
    QVERIFY(!First.isNull());
    // Not dithered: every flat 2 x 2 block of the figure stays one colour; uncovered pixels
    // stay transparent and the figure opaque.
    for (int Y = 0; Y < First.height(); ++Y)
        for (int X = 0; X < First.width(); ++X) {
            const QColor Source = Row.pixelColor(X, Y);
            const QColor Read = First.pixelColor(X, Y);
            QCOMPARE(Read.alpha(), Source.alpha());
            if (Source.alpha() != 0 && X >= 4 && X < 28 && Y >= 20 && Y < 44)
                QCOMPARE(Read, First.pixelColor(X - X % 2, Y - Y % 2));
        }
}

void TestExportAtlas::gifStoresChangedRectangles_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("growing");
    QTest::addColumn<QSet<int>>("disposals");
    // A walk takes pixels away at every step: each frame is cleared after it is shown.
    const QSet<int> Cleared{DISPOSE_BACKGROUND};
    QTest::newRow("all layers, 1:1") << u"24 12 36 48"_s << 1 << false << Cleared;
    QTest::newRow("last rows, 2:1") << u"252 336 384 300"_s << 2 << false << Cleared;
    QTest::newRow("body alone, 4:1") << u"0 -1 -1 -1"_s << 4 << false << Cleared;
    // Squares that grow from step to step: those frames are left in place for the next.
    QTest::newRow("growing squares, 2:1") << u"0 -1 -1 -1"_s << 2 << true << QSet<int>{DISPOSE_DO_NOT, DISPOSE_BACKGROUND};
}

void TestExportAtlas::gifStoresChangedRectangles()
{
    // Decoded with giflib and composed as GIF89a says (each frame drawn over the canvas, its
    // transparent pixels keeping what is there; after it, its rectangle cleared to transparent
    // or left): every frame shown is exactly the rendered one, twice over, as the loop comes
    // round again; and frames store less than the whole picture.
    QFETCH(QString, line);
    QFETCH(int, scale);
    QFETCH(bool, growing);
    QFETCH(QSet<int>, disposals);
    const sprite::layout::Composition Value = *sprite::layout::Composition::fromCharacterLine(line);
    // One body row whose steps are red squares of 8, 16 and 24 pixels from one corner, and
    // another colour in each direction.
    QImage Sheet(384, 32, QImage::Format_RGB32);
    Sheet.fill(Qt::black);
    for (int Tile = 0; Tile < 12; ++Tile)
        for (int Y = 0; Y < (Tile % 3 + 1) * 8; ++Y)
            for (int X = 0; X < (Tile % 3 + 1) * 8; ++X)
                Sheet.setPixel(Tile * 32 + 4 + X, 4 + Y, qRgb(200, 40 + Tile / 3 * 50, 30));
    TOmegaImageList Sheets;
    TImageListItem &Item = Sheets.Add();
    Item.Name = u"growing"_s;
    Item.Picture = Sheet;
    CharacterRenderer Renderer(scale, growing ? &Sheets : nullptr);
    QByteArray Bytes;
    {
        QBuffer Device(&Bytes);
        QVERIFY(Device.open(QIODevice::WriteOnly));
        writeGif(walkAnimation(Renderer, Value), Device);
    }
    struct Reading
    {
        const QByteArray *Bytes;
        qsizetype At = 0;
    } From{&Bytes};
    const auto readBytes = [](GifFileType *File, GifByteType *To, int Length) {
        auto *R = static_cast<Reading *>(File->UserData);
        const int Count = int(std::min<qsizetype>(Length, R->Bytes->size() - R->At));
        std::memcpy(To, R->Bytes->constData() + R->At, size_t(Count));
        R->At += Count;
        return Count;
    };
    int Error = 0;
    GifFileType *File = DGifOpen(&From, readBytes, &Error);
    QVERIFY(File);
    const auto closeFile = qScopeGuard([&] { DGifCloseFile(File, &Error); });
    QCOMPARE(DGifSlurp(File), GIF_OK);
    const QSize Size = Renderer.frameSize();
    QCOMPARE(QSize(File->SWidth, File->SHeight), Size);
    QCOMPARE(File->ImageCount, 4 * GifCyclesPerDirection * 3);
    const ColorMapObject *Map = File->SColorMap;
    QVERIFY(Map);
    const QImage Row = Renderer.renderRow(Value);

    QImage Composed(Size, QImage::Format_RGBA8888);
    Composed.fill(Qt::transparent);
    qint64 Stored = 0;
    QSet<int> Disposals;
    for (int Round = 0; Round < 2; ++Round)
        for (int Index = 0; Index < File->ImageCount; ++Index) {
            const SavedImage &Image = File->SavedImages[Index];
            GraphicsControlBlock Control{};
            QCOMPARE(DGifSavedExtensionToGCB(File, Index, &Control), GIF_OK);
            const GifImageDesc &Desc = Image.ImageDesc;
            QVERIFY(QRect(QPoint(0, 0), Size).contains(QRect(Desc.Left, Desc.Top, Desc.Width, Desc.Height)));
            for (int Y = 0; Y < Desc.Height; ++Y)
                for (int X = 0; X < Desc.Width; ++X) {
                    const int Pixel = Image.RasterBits[Y * Desc.Width + X];
                    if (Pixel == Control.TransparentColor)
                        continue;
                    QVERIFY(Pixel < Map->ColorCount);
                    const GifColorType C = Map->Colors[Pixel];
                    Composed.setPixelColor(Desc.Left + X, Desc.Top + Y, QColor(C.Red, C.Green, C.Blue));
                }
            const int Step = Index % 3;
            const int Frame = sprite::layout::directionOffset(sprite::layout::Directions[size_t(Index / 6)]) + Step;
            const QImage Expected = Row.copy(QRect(QPoint(Frame * Size.width(), 0), Size));
            QVERIFY2(Composed == Expected, qPrintable(u"frame %1 of round %2 is not character frame %3"_s.arg(Index).arg(Round).arg(Frame)));
            Stored += qint64(Desc.Width) * Desc.Height;
            Disposals.insert(Control.DisposalMode);
            if (Control.DisposalMode == DISPOSE_BACKGROUND)
                for (int Y = Desc.Top; Y < Desc.Top + Desc.Height; ++Y)
                    std::memset(Composed.scanLine(Y) + qsizetype(Desc.Left) * 4, 0, size_t(Desc.Width) * 4);
            else
                QCOMPARE(Control.DisposalMode, DISPOSE_DO_NOT);
        }
    QCOMPARE(Disposals, disposals);
    QVERIFY(Stored < 2 * qint64(File->ImageCount) * Size.width() * Size.height() * 3 / 4);
}

// No window system is needed, as images are drawn and read without one. The moc file is included
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestExportAtlas)
#include "test_export_atlas.moc"
