// The four generated tile sheets, read back from the files the generator writes: their PNG
// format, their tile grid and drawings, and how the layers line up on the shared skeleton.

#include "tools/sheetgen/pixel.h"
#include "tools/sheetgen/skeleton.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <set>

using namespace Qt::StringLiterals;
using namespace sheetgen;

namespace {

// The mask drops the alpha byte, so opaque black (0xff000000) and a fully zero pixel both count as
// black. The match is exact: a colour as dark as qRgb(0, 0, 1) already counts as drawn.
bool isBlack(QRgb c) { return (c & 0xffffffu) == 0; }

// One PNG chunk as chunks() cuts it out: the four-letter type and the payload, without the length
// and the checksum around them.
struct Chunk {
    QByteArray type;
    QByteArray data;
};

// Splits a PNG file into its chunks; empty when the signature is wrong.
QList<Chunk> chunks(const QByteArray &png)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    QList<Chunk> out;
    if (!png.startsWith(signature))
        return out;
    qsizetype at = signature.size();
    // Twelve bytes is the smallest possible chunk: length, type and checksum of four bytes each,
    // with no data. A shorter tail ends the loop, so the length and type are not read past the end
    // of the file.
    while (at + 12 <= png.size()) {
        const quint32 len = qFromBigEndian<quint32>(png.constData() + at);
        out.append({png.mid(at + 4, 4), png.mid(at + 8, len)});
        // The stored length counts the data alone, so the other 12 bytes are added. IHDR starts at
        // 8 and holds 13 bytes, which puts the next chunk at 8 + 12 + 13 = 33.
        at += 12 + len;
    }
    return out;
}

// The tile of a sheet at variant row, direction group and step.
QImage tile(const QImage &sheet, int row, int group, int step)
{
    // The steps of one direction lie side by side, and the directions follow each other along the
    // row. With three steps and 32-pixel tiles, group 3 step 2 is column 11, cut from x = 352.
    return sheet.copy((group * kSteps + step) * kTile, row * kTile, kTile, kTile);
}

// Returns the drawn rows [first, last] of a tile, or {-1, -1} for an empty one.
std::pair<int, int> drawnRows(const QImage &t)
{
    // A negative first also means that nothing has been found yet. Rows are scanned from the top,
    // so the first hit fixes first once, while each later hit moves last down.
    int first = -1, last = -1;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x)
            if (!isBlack(t.pixel(x, y))) {
                if (first < 0)
                    first = y;
                last = y;
            }
    return {first, last};
}

// Looks at the square of side 2 * radius + 1 centred on p, so radius 1 covers nine pixels. Points
// outside the tile are skipped before pixel() is asked for them, so p may lie at the edge.
bool drawnNear(const QImage &t, Pt p, int radius)
{
    for (int y = p.y - radius; y <= p.y + radius; ++y)
        for (int x = p.x - radius; x <= p.x + radius; ++x)
            if (t.valid(x, y) && !isBlack(t.pixel(x, y)))
                return true;
    return false;
}

// The order must match the direction groups of tile() and kPoses, as the tests pick views by
// number, such as 1 and 3 for south and east. The returned pointer is to a string literal, so it
// outlives the temporary array.
const char *groupName(int g) { return std::array{"north", "south", "west", "east"}[static_cast<std::size_t>(g)]; }

}  // namespace

// Qt Test runs initTestCase() first and skips the other tests if it fails, so they can rely on
// dir_ and sheets_ being filled. A slot ending in _data supplies the rows for the slot of the same
// name without that ending.
class TestSheets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void pngFormat_data();
    void pngFormat();
    void everyTileHoldsADrawing_data();
    void everyTileHoldsADrawing();
    void noBlackInsideADrawing_data();
    void noBlackInsideADrawing();

    void bodiesFillTheirBand();
    void headsKeepToTheirBandAndSitOnTheChin();
    void headStepsShowTheSameHead();
    void frontAndBackViewsAreCentred();
    void bodiesWalk();
    void itemsSitOnTheirHand_data();
    void itemsSitOnTheirHand();
    void bodiesMeetTheirAnchors();
    void weaponsInFrontLeaveTheFistFree();
    void drawingsAreNotCutByTheTileEdge_data();
    void drawingsAreNotCutByTheTileEdge();
    void headSilhouettesDiffer();

    void sameBytesOnEveryRun();
    void failsLoudly_data();
    void failsLoudly();

private:
    static bool generate(const QString &dir);
    // Holds the generator's first output for the whole run, since pngFormat() and
    // sameBytesOnEveryRun() go back to the files themselves. The folder is deleted with the test
    // object.
    QTemporaryDir dir_;
    // The decoded sheets in the order of kSheets: 0 bodies, 1 heads, 2 weapons, 3 shields. The
    // tests use these numbers directly, so reordering kSheets means changing them too.
    std::array<QImage, 4> sheets_;
};

// Runs the generator into dir and waits up to a minute. The result is false if it does not start,
// does not finish in time, crashes or returns a nonzero code; the exit status and code are asked
// for only once it has finished.
bool TestSheets::generate(const QString &dir)
{
    QProcess p;
    p.start(QStringLiteral(SHEETGEN_PATH), {u"--out"_s, dir});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void TestSheets::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(generate(dir_.path()));
    // sheets_ has four places, so kSheets may not grow past four entries without enlarging it.
    for (std::size_t i = 0; i < kSheets.size(); ++i) {
        sheets_[i] = QImage(dir_.filePath(QString::fromUtf16(kSheets[i].Name) + u".png"_s));
        // A missing or undecodable file gives a null image. Stopping here names the sheet, where
        // the later pixel tests would fail with less telling messages.
        QVERIFY2(!sheets_[i].isNull(), qPrintable(QString::fromUtf16(kSheets[i].Name)));
    }
}

// The heights are written out here, independent of kSheets, so adding a row to a sheet means
// changing its number too. At 32 pixels a tile, 704 is 22 rows, 928 is 29, 1056 is 33 and 832 is
// 26.
void TestSheets::pngFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("height");
    QTest::newRow("korpus") << u"korpus"_s << 704;
    QTest::newRow("twarze") << u"twarze"_s << 928;
    QTest::newRow("bron") << u"bron"_s << 1056;
    QTest::newRow("tarcze") << u"tarcze"_s << 832;
}

// Works on the raw bytes, because a decoded QImage no longer tells how the file stored its pixels.
void TestSheets::pngFormat()
{
    QFETCH(QString, name);
    QFETCH(int, height);
    QFile f(dir_.filePath(name + u".png"_s));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<Chunk> cs = chunks(f.readAll());
    QVERIFY(!cs.isEmpty());
    QCOMPARE(cs.first().type, QByteArray("IHDR"));
    const QByteArray &h = cs.first().data;
    // The size is checked before the fixed offsets below are read; the last one used is 12.
    QCOMPARE(h.size(), 13);
    QCOMPARE(qFromBigEndian<quint32>(h.constData()), 384u);
    QCOMPARE(qFromBigEndian<quint32>(h.constData() + 4), quint32(height));
    QCOMPARE(int(quint8(h[8])), 8);   // bit depth
    QCOMPARE(int(quint8(h[9])), 2);   // colour type: RGB
    QCOMPARE(int(quint8(h[12])), 0);  // not interlaced
    QCOMPARE(cs.last().type, QByteArray("IEND"));
    // A tRNS chunk could make a colour of an RGB file transparent, while in these sheets pure
    // black alone stands for see-through.
    for (const Chunk &c : cs)
        QVERIFY2(c.type != "tRNS", "no transparency chunk");
}

// Each row carries a sheet's index in kSheets and is labelled with its name. Two other tests take
// their rows from here as well.
void TestSheets::everyTileHoldsADrawing_data()
{
    QTest::addColumn<int>("sheet");
    for (int i = 0; i < 4; ++i)
        QTest::newRow(qPrintable(QString::fromUtf16(kSheets[static_cast<std::size_t>(i)].Name))) << i;
}

void TestSheets::everyTileHoldsADrawing()
{
    QFETCH(int, sheet);
    const QImage &s = sheets_[static_cast<std::size_t>(sheet)];
    for (int row = 0; row < s.height() / kTile; ++row)
        for (int col = 0; col < kColumns; ++col) {
            const QImage t = s.copy(col * kTile, row * kTile, kTile, kTile);
            int drawn = 0;
            for (int y = 0; y < kTile; ++y)
                for (int x = 0; x < kTile; ++x)
                    drawn += isBlack(t.pixel(x, y)) ? 0 : 1;
            // A real drawing, not a stray speck: at least a 5 x 5 block's worth of pixels.
            QVERIFY2(drawn >= 25, qPrintable(u"row %1 column %2 holds %3 px"_s.arg(row).arg(col).arg(drawn)));
        }
}

void TestSheets::noBlackInsideADrawing_data() { everyTileHoldsADrawing_data(); }

void TestSheets::noBlackInsideADrawing()
{
    // Pure black is see-through: a black pixel that cannot be reached from the tile's border
    // through black would be a hole in the drawing.
    QFETCH(int, sheet);
    const QImage &s = sheets_[static_cast<std::size_t>(sheet)];
    for (int row = 0; row < s.height() / kTile; ++row)
        for (int col = 0; col < kColumns; ++col) {
            const QImage t = s.copy(col * kTile, row * kTile, kTile, kTile);
            // Marks the black pixels known to connect to the border. They are marked when pushed,
            // not when popped, so each pixel enters the stack at most once and the fill ends.
            std::vector<bool> open(kTile * kTile, false);
            std::vector<Pt> stack;
            for (int y = 0; y < kTile; ++y)
                for (int x = 0; x < kTile; ++x)
                    if ((x == 0 || y == 0 || x == kTile - 1 || y == kTile - 1) && isBlack(t.pixel(x, y))) {
                        open[static_cast<std::size_t>(y * kTile + x)] = true;
                        stack.push_back({x, y});
                    }
            while (!stack.empty()) {
                const Pt p = stack.back();
                stack.pop_back();
                // Only the four straight neighbours are followed. An outline whose pixels touch
                // just at their corners therefore still closes an area, and black behind it counts
                // as enclosed.
                for (const Pt d : {Pt{1, 0}, Pt{-1, 0}, Pt{0, 1}, Pt{0, -1}}) {
                    const Pt q{p.x + d.x, p.y + d.y};
                    if (!t.valid(q.x, q.y) || !isBlack(t.pixel(q.x, q.y)))
                        continue;
                    const auto i = static_cast<std::size_t>(q.y * kTile + q.x);
                    if (!open[i]) {
                        open[i] = true;
                        stack.push_back(q);
                    }
                }
            }
            // Black that the fill did not reach is a hole. A single black pixel at (10, 10) with
            // four drawn neighbours is never pushed, so it is reported here.
            for (int y = 0; y < kTile; ++y)
                for (int x = 0; x < kTile; ++x)
                    if (isBlack(t.pixel(x, y)) && !open[static_cast<std::size_t>(y * kTile + x)])
                        QFAIL(qPrintable(u"row %1 column %2: enclosed black at (%3, %4)"_s.arg(row).arg(col).arg(x).arg(y)));
        }
}

void TestSheets::bodiesFillTheirBand()
{
    // From the shoulders (about row 2) down to the feet on row 29 or below.
    const QImage &s = sheets_[0];
    for (int row = 0; row < kSheets[0].Rows; ++row)
        for (int g = 0; g < 4; ++g)
            for (int step = 0; step < kSteps; ++step) {
                const auto [first, last] = drawnRows(tile(s, row, g, step));
                const QString where = u"body row %1 %2 step %3: rows %4..%5"_s.arg(row).arg(QLatin1StringView(groupName(g))).arg(step).arg(first).arg(last);
                // An empty tile gives -1 for both rows and fails here.
                QVERIFY2(first >= 1 && first <= 3, qPrintable(where));
                QVERIFY2(last >= 29, qPrintable(where));
            }
}

void TestSheets::headsKeepToTheirBandAndSitOnTheChin()
{
    const QImage &s = sheets_[1];
    for (int row = 0; row < kSheets[1].Rows; ++row)
        for (int g = 0; g < 4; ++g)
            for (int step = 0; step < kSteps; ++step) {
                const QImage t = tile(s, row, g, step);
                const auto [first, last] = drawnRows(t);
                const Pose &p = kPoses[static_cast<std::size_t>(g)][static_cast<std::size_t>(step)];
                const QString where = u"head row %1 %2 step %3: rows %4..%5"_s.arg(row).arg(QLatin1StringView(groupName(g))).arg(step).arg(first).arg(last);
                // The band check alone need not catch an empty tile, whose rows are both -1, but
                // the chin check after it does, as every pixel there is black.
                QVERIFY2(first >= kHeadTop && last <= kHeadBottom, qPrintable(where));
                // The head reaches down to the body's chin point, and its crown stands about
                // 14 rows above it.
                QVERIFY2(!isBlack(t.pixel(p.chin.x, p.chin.y + kFaceLift)), qPrintable(where));
                // Measures from the lowest point the head must reach up to its first drawn row. If
                // that point were on row 20, a crown on row 8 or higher would pass and one on row
                // 9 would fail.
                QVERIFY2(p.chin.y + kFaceLift - first >= 12, qPrintable(where));
            }
}

void TestSheets::headStepsShowTheSameHead()
{
    // The three steps of a direction differ only by the bob.
    const QImage &s = sheets_[1];
    for (int row = 0; row < kSheets[1].Rows; ++row)
        for (int g = 0; g < 4; ++g) {
            const QImage ref = tile(s, row, g, 1);
            const int refBob = kPoses[static_cast<std::size_t>(g)][1].bob;
            for (const int step : {0, 2}) {
                // How far this step's head stands below the reference, the middle step. With dy =
                // 1, the pixel at (x, 5) must equal the reference's pixel at (x, 4).
                const int dy = kPoses[static_cast<std::size_t>(g)][static_cast<std::size_t>(step)].bob - refBob;
                const QImage t = tile(s, row, g, step);
                for (int y = 0; y < kTile; ++y)
                    for (int x = 0; x < kTile; ++x) {
                        // Rows that have no source in the reference must be black: with dy = 1
                        // that is row 0. The comparison includes alpha, which is 255 both in
                        // qRgb() and in pixels read from a PNG without transparency.
                        const QRgb expected = (y - dy >= 0 && y - dy < kTile) ? ref.pixel(x, y - dy) : qRgb(0, 0, 0);
                        if (t.pixel(x, y) != expected)
                            QFAIL(qPrintable(u"head row %1 %2 step %3 differs at (%4, %5)"_s.arg(row).arg(QLatin1StringView(groupName(g))).arg(step).arg(x).arg(y)));
                    }
            }
        }
}

void TestSheets::frontAndBackViewsAreCentred()
{
    // Bodies and heads seen from the front or behind are centred on x 15.5.
    for (const int sheet : {0, 1})
        for (int row = 0; row < kSheets[static_cast<std::size_t>(sheet)].Rows; ++row)
            for (const int g : {0, 1}) {
                const QImage t = tile(sheets_[static_cast<std::size_t>(sheet)], row, g, 1);
                int lo = kTile, hi = -1;
                for (int y = 0; y < kTile; ++y)
                    for (int x = 0; x < kTile; ++x)
                        if (!isBlack(t.pixel(x, y)))
                            lo = std::min(lo, x), hi = std::max(hi, x);
                // For a centred drawing the first and last column add up to 31, twice 15.5.
                // Columns 8..23 give 0, 8..24 give 1 and still pass, and 8..25 give 2 and fail.
                // The tolerance allows for drawings an odd number of pixels wide.
                QVERIFY2(std::abs(lo + hi - 31) <= 1, qPrintable(u"sheet %1 row %2 %3: columns %4..%5"_s.arg(sheet).arg(row).arg(QLatin1StringView(groupName(g))).arg(lo).arg(hi)));
            }
}

void TestSheets::bodiesWalk()
{
    // Every step of every direction is its own picture, and in profile the two strides are not
    // mirror images of one pose held still.
    const QImage &s = sheets_[0];
    for (int row = 0; row < kSheets[0].Rows; ++row)
        for (int g = 0; g < 4; ++g) {
            const QImage a = tile(s, row, g, 0), b = tile(s, row, g, 1), c = tile(s, row, g, 2);
            // All three pairs are needed: a differing from b and b from c would still let the
            // first and last step be the same picture.
            QVERIFY2(a != b && b != c && a != c, qPrintable(u"body row %1 %2"_s.arg(row).arg(QLatin1StringView(groupName(g)))));
        }
}

void TestSheets::itemsSitOnTheirHand_data()
{
    QTest::addColumn<int>("sheet");
    // The value is the sheet's index, and it also decides below which hand anchor is used.
    QTest::newRow("weapons, right hand") << 2;
    QTest::newRow("shields, left hand") << 3;
}

void TestSheets::itemsSitOnTheirHand()
{
    QFETCH(int, sheet);
    const QImage &s = sheets_[static_cast<std::size_t>(sheet)];
    for (int row = 0; row < kSheets[static_cast<std::size_t>(sheet)].Rows; ++row)
        for (int g = 0; g < 4; ++g)
            for (int step = 0; step < kSteps; ++step) {
                const Pose &p = kPoses[static_cast<std::size_t>(g)][static_cast<std::size_t>(step)];
                const Pt hand = sheet == 2 ? p.handR : p.handL;
                // The anchor pixel alone would be too strict. Weapons facing south or east must
                // leave the 3 x 2 fist block black, and that block starts at the anchor, so in
                // those views only the row above it can satisfy this check.
                QVERIFY2(drawnNear(tile(s, row, g, step), hand, 1),
                         qPrintable(u"sheet %1 row %2 %3 step %4: nothing within 1 px of (%5, %6)"_s.arg(sheet).arg(row).arg(QLatin1StringView(groupName(g))).arg(step).arg(hand.x).arg(hand.y)));
            }
}

void TestSheets::bodiesMeetTheirAnchors()
{
    // The fist is a 3 x 2 block whose top centre is the anchor; it is drawn in every pose, so
    // that held items meet a hand. Below the chin there is body, so no head floats.
    const QImage &s = sheets_[0];
    for (int row = 0; row < kSheets[0].Rows; ++row)
        for (int g = 0; g < 4; ++g)
            for (int step = 0; step < kSteps; ++step) {
                const Pose &p = kPoses[static_cast<std::size_t>(g)][static_cast<std::size_t>(step)];
                const QImage t = tile(s, row, g, step);
                for (const Pt hand : {p.handR, p.handL})
                    for (int dy = 0; dy < kFistHeight; ++dy)
                        QVERIFY2(!isBlack(t.pixel(hand.x, hand.y + dy)),
                                 qPrintable(u"body row %1 %2 step %3: no hand at (%4, %5)"_s.arg(row).arg(QLatin1StringView(groupName(g))).arg(step).arg(hand.x).arg(hand.y + dy)));
                // Starts one row below the chin, so the chin row itself is not tested here. The
                // head sheet's side of the joint is checked in
                // headsKeepToTheirBandAndSitOnTheChin().
                for (int dy = 1; dy <= 2; ++dy)
                    QVERIFY2(!isBlack(t.pixel(p.chin.x, p.chin.y + dy)),
                             qPrintable(u"body row %1 %2 step %3: nothing below the chin"_s.arg(row).arg(QLatin1StringView(groupName(g))).arg(step)));
            }
}

void TestSheets::weaponsInFrontLeaveTheFistFree()
{
    // Facing south and east the weapon is drawn over the body; its tile leaves the fist's
    // pixels see-through so that the hand closes round the grip instead of vanishing under it.
    const QImage &s = sheets_[2];
    for (int row = 0; row < kSheets[2].Rows; ++row)
        for (const int g : {1, 3})
            for (int step = 0; step < kSteps; ++step) {
                // The fist block hangs from this anchor: kFistHalfWidth columns to either side and
                // kFistHeight rows downwards, the anchor's own row included.
                const Pt hand = kPoses[static_cast<std::size_t>(g)][static_cast<std::size_t>(step)].handR;
                const QImage t = tile(s, row, g, step);
                for (int dy = 0; dy < kFistHeight; ++dy)
                    for (int dx = -kFistHalfWidth; dx <= kFistHalfWidth; ++dx)
                        QVERIFY2(isBlack(t.pixel(hand.x + dx, hand.y + dy)),
                                 qPrintable(u"weapon row %1 %2 step %3 covers the fist at (%4, %5)"_s.arg(row).arg(QLatin1StringView(groupName(g))).arg(step).arg(hand.x + dx).arg(hand.y + dy)));
            }
}

void TestSheets::drawingsAreNotCutByTheTileEdge_data() { everyTileHoldsADrawing_data(); }

void TestSheets::drawingsAreNotCutByTheTileEdge()
{
    // A drawing lies wholly inside its tile: on the border there is at most its outline, never
    // paint whose outline the tile edge would cut off.
    QFETCH(int, sheet);
    const QImage &s = sheets_[static_cast<std::size_t>(sheet)];
    // Built as an opaque colour, because the comparison below takes in alpha and the sheet's
    // pixels are opaque.
    const QRgb outline = qRgb(kOutline.r, kOutline.g, kOutline.b);
    for (int row = 0; row < s.height() / kTile; ++row)
        for (int col = 0; col < kColumns; ++col) {
            const QImage t = s.copy(col * kTile, row * kTile, kTile, kTile);
            // One index walks all four sides at once; the corners are simply looked at twice.
            for (int i = 0; i < kTile; ++i)
                for (const Pt p : {Pt{i, 0}, Pt{i, kTile - 1}, Pt{0, i}, Pt{kTile - 1, i}})
                    QVERIFY2(isBlack(t.pixel(p.x, p.y)) || t.pixel(p.x, p.y) == outline,
                             qPrintable(u"sheet %1 row %2 column %3 touches the edge at (%4, %5)"_s.arg(sheet).arg(row).arg(col).arg(p.x).arg(p.y)));
        }
}

void TestSheets::headSilhouettesDiffer()
{
    // No head is another head recoloured: the drawn/undrawn masks of any two rows differ.
    const QImage &s = sheets_[1];
    std::set<QByteArray> seen;
    for (int row = 0; row < kSheets[1].Rows; ++row) {
        // One mask covers all tiles of a row, every direction and step. Two heads may thus look
        // alike in some views, and one differing pixel anywhere in the row is enough to tell them
        // apart.
        QByteArray mask;
        for (int y = row * kTile; y < (row + 1) * kTile; ++y)
            for (int x = 0; x < s.width(); ++x)
                mask.append(isBlack(s.pixel(x, y)) ? '0' : '1');
        // insert() reports false in second when an equal mask is already in the set, so each row
        // is compared with all rows before it.
        QVERIFY2(seen.insert(mask).second, qPrintable(u"head row %1 repeats a silhouette"_s.arg(row)));
    }
}

// Generates into a second, fresh folder and compares whole files, not decoded pictures. Anything
// that varies between runs, such as a time stamp in a chunk, would fail here even with equal
// pixels.
void TestSheets::sameBytesOnEveryRun()
{
    QTemporaryDir again;
    QVERIFY(again.isValid());
    QVERIFY(generate(again.path()));
    for (const auto &sheet : kSheets) {
        const QString file = QString::fromUtf16(sheet.Name) + u".png"_s;
        QFile a(dir_.filePath(file)), b(again.filePath(file));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QVERIFY2(a.readAll() == b.readAll(), qPrintable(file));
    }
}

void TestSheets::failsLoudly_data()
{
    QTest::addColumn<QStringList>("args");
    // A flag and not a ready path, since the scratch folder's name is known only once the test
    // itself has made it.
    QTest::addColumn<bool>("underAFile");  // point --out below a plain file, which cannot be a folder
    QTest::newRow("no --out") << QStringList{} << false;
    QTest::newRow("--out without a folder") << QStringList{u"--out"_s} << false;
    QTest::newRow("folder cannot be made") << QStringList{u"--out"_s} << true;
}

// Starts the generator directly because generate() folds every failure into one false. Here a
// crash or a hang must not pass for a proper refusal, which is a normal exit with a nonzero code
// and a message.
void TestSheets::failsLoudly()
{
    QFETCH(QStringList, args);
    QFETCH(bool, underAFile);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    if (underAFile) {
        QFile plain(scratch.filePath(u"plain"_s));
        // Opening for writing creates the plain file on disk, so the folder asked for below it
        // cannot be made.
        QVERIFY(plain.open(QIODevice::WriteOnly));
        args << scratch.filePath(u"plain/sheets"_s);
    }
    QProcess p;
    p.start(QStringLiteral(SHEETGEN_PATH), args);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY(p.exitCode() != 0);
    // Trimmed, so that a bare line break does not count as an error message.
    QVERIFY(!p.readAllStandardError().trimmed().isEmpty());
    QVERIFY(!QFile::exists(scratch.filePath(u"plain/sheets/korpus.png"_s)));
}

// Makes a main() with a core application only, so the tests need no display; QImage works without
// one.
QTEST_GUILESS_MAIN(TestSheets)
#include "test_sheets.moc"
