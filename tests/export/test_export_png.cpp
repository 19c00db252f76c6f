// The pages' PNG encoder and the export's workers: every picture decodes (with Qt's reader, over
// libpng, and with ImageMagick's) to exactly its pixels, in the kind of PNG its pixels allow,
// with the same bytes on any number of workers; the row search's streams inflate (zlib) to their
// bytes; and the workers run every piece once and pass a failure on.

#include "exporter/atlas.h"
#include "exporter/png.h"
#include "exporter/render.h"
#include "exporter/rowdeflate/rowdeflate.h"
#include "exporter/workers.h"

#include <QImage>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <zlib.h>

#include <atomic>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace exporter;

namespace {

enum class Kind {
    Page,
    PartlyTransparent,
    OpaqueBlack,
    OneTransparentPixel,
    ManyBands,
    WidePage,
    WideManyColours,
    Colours256,
    Colours257,
    OnlyTransparent,
    OneOpaqueColour,
    SixteenColours,
    Translucent
};

// A picture of the many-bands size (700 x 2,000, six bands) whose row Y is all of colour
// Colours[Y * Colours.size() / 2000] but for a transparent black pixel at each end: the colours
// come a few to a band, so only the whole picture has them all.
QImage colourRows(const QList<QColor> &Colours)
{
    QImage Picture(700, 2000, QImage::Format_RGBA8888);
    for (int Y = 0; Y < Picture.height(); ++Y) {
        const QColor Colour = Colours[qsizetype(Y) * Colours.size() / Picture.height()];
        for (int X = 0; X < Picture.width(); ++X)
            Picture.setPixelColor(X, Y, X == 0 || X == Picture.width() - 1 ? QColor(0, 0, 0, 0) : Colour);
    }
    return Picture;
}

// Count distinct opaque colours, none of them black.
QList<QColor> opaqueColours(int Count)
{
    QList<QColor> Colours;
    for (int Index = 1; Index <= Count; ++Index)
        Colours << QColor(Index % 16 * 17, Index / 16 * 15, 128);
    return Colours;
}

// The exporter's first page of List at Scale.
QImage firstPage(const QList<sprite::layout::Composition> &List, int Scale)
{
    CharacterRenderer Renderer(Scale);
    return renderPage(Renderer, List, 0, u"page.png"_s).Picture;
}

// A picture of each kind, the same on every call.
QImage pictureOf(Kind Which)
{
    switch (Which) {
    case Kind::Page: {
        QList<sprite::layout::Composition> List;
        for (int Line = 0; Line < 7; ++Line)
            List << sprite::layout::Composition::fromFirstFrames(Line * 24, Line % 2 ? -1 : Line * 12, Line * 36, -1);
        return firstPage(List, 2);
    }
    case Kind::PartlyTransparent: {
        QImage Picture(300, 70, QImage::Format_RGBA8888);
        for (int Y = 0; Y < Picture.height(); ++Y)
            for (int X = 0; X < Picture.width(); ++X)
                Picture.setPixelColor(X, Y, QColor(X % 256, Y * 3, (X * Y) % 256, (X + Y) % 256));
        return Picture;
    }
    case Kind::OpaqueBlack: {
        QImage Picture = pictureOf(Kind::Page);
        Picture.setPixelColor(5, 5, QColor(0, 0, 0, 255));
        return Picture;
    }
    case Kind::OneTransparentPixel: {
        QImage Picture(1, 1, QImage::Format_RGBA8888);
        Picture.fill(Qt::transparent);
        return Picture;
    }
    case Kind::ManyBands: {
        // 2,000 rows of 700 pixels, in runs of repeated rows and rows of noise, transparent black
        // and opaque colours only: many bands, and rows that repeat across a band's edge.
        QImage Picture(700, 2000, QImage::Format_RGBA8888);
        quint32 Seed = 12345;
        for (int Y = 0; Y < Picture.height(); ++Y) {
            if (Y % 7 != 0 && Y % 3 == 0) {
                std::memcpy(Picture.scanLine(Y), Picture.constScanLine(Y - 1), size_t(Picture.bytesPerLine()));
                continue;
            }
            for (int X = 0; X < Picture.width(); ++X) {
                Seed = Seed * 1664525u + 1013904223u;
                const int Value = int(Seed >> 24);
                Picture.setPixelColor(X, Y, Value < 40 ? QColor(0, 0, 0, 0) : QColor(Value, 255 - Value, X % 200 + 1));
            }
        }
        return Picture;
    }
    case Kind::WidePage: {
        // A full page at 4:1, two characters: as wide as the exporter's pages, few colours.
        QList<sprite::layout::Composition> List;
        for (int Line = 0; Line < 2; ++Line)
            List << sprite::layout::Composition::fromFirstFrames(Line * 36, Line * 12, -1, Line * 24);
        return firstPage(List, 4);
    }
    case Kind::WideManyColours: {
        // The full 4:1 page with its opaque pixels given a blue of their 4 x 4 cell: hundreds of
        // colours, so RGB, whose rows repeat in runs of four (and longer where transparent) that
        // outreach deflate's window.
        QImage Picture = pictureOf(Kind::WidePage);
        for (int Y = 0; Y < Picture.height(); ++Y)
            for (int X = 0; X < Picture.width(); ++X) {
                QColor Colour = Picture.pixelColor(X, Y);
                if (Colour.alpha() == 255) {
                    Colour.setBlue((X / 4 * 7 + Y / 4 * 13) % 255 + 1);
                    Picture.setPixelColor(X, Y, Colour);
                }
            }
        return Picture;
    }
    case Kind::Colours256:
        return colourRows(opaqueColours(255)); // and transparent black
    case Kind::Colours257:
        return colourRows(opaqueColours(256));
    case Kind::OnlyTransparent: {
        QImage Picture(4096, 300, QImage::Format_RGBA8888);
        Picture.fill(Qt::transparent);
        return Picture;
    }
    case Kind::OneOpaqueColour: {
        QImage Picture(333, 77, QImage::Format_RGBA8888);
        Picture.fill(QColor(200, 30, 90));
        return Picture;
    }
    case Kind::SixteenColours: {
        // 16 colours, some half transparent, in a pattern that does not fill whole bytes.
        QImage Picture(301, 45, QImage::Format_RGBA8888);
        for (int Y = 0; Y < Picture.height(); ++Y)
            for (int X = 0; X < Picture.width(); ++X) {
                const int Index = (X / 3 + Y / 2) % 16;
                Picture.setPixelColor(X, Y, QColor(Index * 16, 255 - Index * 8, Index % 3 * 100, Index % 5 == 0 ? 128 : 255));
            }
        return Picture;
    }
    case Kind::Translucent: {
        // 200 colours: transparent black, 100 opaque ones and 99 translucent ones.
        QList<QColor> Colours;
        for (int Index = 1; Index < 200; ++Index)
            Colours << QColor(Index, 200 - Index, Index * 3 % 256, Index % 2 ? 255 : Index);
        return colourRows(Colours);
    }
    }
    return {};
}

// Inputs of the row search.
enum class Bytes {
    Nothing,
    Noise,
    Zeros,
    OneByte,
    TwoBytes,
    EnlargedRows,
    Skewed,
    RowsOfOne
};

// Size bytes of kind Which, rows of RowLength where they have rows, the same on every call.
std::vector<uchar> bytesOf(Bytes Which, size_t Size, size_t RowLength)
{
    std::vector<uchar> Data(Size);
    std::mt19937 Random(7);
    switch (Which) {
    case Bytes::Nothing:
    case Bytes::Zeros:
        break;
    case Bytes::Noise:
        for (uchar &Byte : Data)
            Byte = uchar(Random());
        break;
    case Bytes::OneByte:
        std::fill(Data.begin(), Data.end(), uchar(0xab));
        break;
    case Bytes::TwoBytes:
        for (size_t At = 0; At < Size; ++At)
            Data[At] = Random() % 2 ? 'a' : 'b';
        break;
    case Bytes::EnlargedRows: {
        // Rows as a 4:1 page stores them: a filter byte, then RGB pixels that repeat four times
        // along the row, most of them transparent black; each row stored whole, kept whole as the
        // row above, or as "Up" (zeros), in turn; now and then a pixel changes from one row to the
        // next.
        std::vector<uchar> Row(RowLength);
        for (size_t First = 0; First < Size; First += RowLength) {
            const size_t Index = First / RowLength;
            uchar *To = Data.data() + First;
            const size_t Length = std::min(RowLength, Size - First);
            if (Index % 4 == 0) {
                for (size_t X = 1; X + 12 <= RowLength; X += 12) {
                    if (Index > 0 && Random() % 8 != 0)
                        continue;
                    const bool Clear = Random() % 3 == 0;
                    const uchar Pixel[3] = {uchar(Clear ? 0 : Random()), uchar(Clear ? 0 : Random()), uchar(Clear ? 0 : 200)};
                    for (size_t Copy = 0; Copy < 12; ++Copy)
                        Row[X + Copy] = Pixel[Copy % 3];
                }
                Row[0] = 0;
                std::copy(Row.begin(), Row.begin() + qsizetype(Length), To);
            } else if (Index % 4 == 1) {
                std::copy(Row.begin(), Row.begin() + qsizetype(Length), To);
            } else {
                To[0] = 2;
            }
        }
        break;
    }
    case Bytes::Skewed:
        // Byte k about once in 2^(k + 1): a literal code deeper than deflate's 15 bits, unless it
        // is limited.
        for (uchar &Byte : Data) {
            const quint32 Bits = quint32(Random()) | 1u << 30;
            Byte = uchar(__builtin_ctz(Bits));
        }
        break;
    case Bytes::RowsOfOne:
        for (size_t At = 0; At < Size; ++At)
            Data[At] = uchar(At / 5 % 3);
        break;
    }
    return Data;
}

// Returns the PNG colour type in Png's header: 2 RGB, 3 indexed, 6 RGBA.
int colourType(const QByteArray &Png)
{
    return Png.size() > 25 ? uchar(Png[25]) : -1;
}

// Returns the bits a sample (an index, for a palette) in Png's header.
int bitDepth(const QByteArray &Png)
{
    return Png.size() > 24 ? uchar(Png[24]) : -1;
}

// Returns the length of chunk Type, -1 when Png has none.
qsizetype chunkLength(const QByteArray &Png, const char *Type)
{
    for (qsizetype At = 8; At + 8 <= Png.size();) {
        const qsizetype Length = qsizetype(quint32(uchar(Png[At])) << 24 | quint32(uchar(Png[At + 1])) << 16 |
                                           quint32(uchar(Png[At + 2])) << 8 | quint32(uchar(Png[At + 3])));
        if (Png.mid(At + 4, 4) == Type)
            return Length;
        At += Length + 12;
    }
    return -1;
}

// Returns Png as ImageMagick's convert decodes it, RGBA8888, 8 bits a sample; a null picture when
// it cannot.
QImage readByImageMagick(const QByteArray &Png, QSize Size)
{
    QProcess Convert;
    Convert.start(QStandardPaths::findExecutable(u"convert"_s), {u"png:-"_s, u"-depth"_s, u"8"_s, u"rgba:-"_s});
    if (!Convert.waitForStarted())
        return {};
    Convert.write(Png);
    Convert.closeWriteChannel();
    if (!Convert.waitForFinished(60'000) || Convert.exitCode() != 0)
        return {};
    const QByteArray Pixels = Convert.readAllStandardOutput();
    if (Pixels.size() != qsizetype(Size.width()) * Size.height() * 4)
        return {};
    QImage Read(Size, QImage::Format_RGBA8888);
    for (int Y = 0; Y < Size.height(); ++Y)
        std::memcpy(Read.scanLine(Y), Pixels.constData() + qsizetype(Y) * Size.width() * 4, size_t(Size.width()) * 4);
    return Read;
}

// Returns the first row where Decoded's pixels differ from Picture's, -1 when none does.
int firstDifferentRow(const QImage &Decoded, const QImage &Picture)
{
    for (int Y = 0; Y < Picture.height(); ++Y)
        if (std::memcmp(Decoded.constScanLine(Y), Picture.constScanLine(Y), size_t(Picture.width()) * 4) != 0)
            return Y;
    return -1;
}

} // namespace

class TestExportPng : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesToThePicture_data();
    void decodesToThePicture();
    void rowSearchInflatesToItsBytes_data();
    void rowSearchInflatesToItsBytes();
    void workersRunEachPieceOnce();
    void workersPassAFailureOn();
};

void TestExportPng::decodesToThePicture_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("colourType");
    QTest::addColumn<int>("bitDepth");
    QTest::addColumn<int>("transparent"); // the length of tRNS, -1 for none
    QTest::addColumn<int>("bands");
    // Two rows of five characters: 192 pixel rows of 15,361 bytes in RGBA, 68 in a band of 1 MiB;
    // at 4:1, 192 rows of 12,289 bytes, 85 a band.
    QTest::newRow("an exporter page, 2:1, few colours: indexed") << int(Kind::Page) << 3 << 8 << 1 << 3;
    QTest::newRow("a full-width page, 4:1: indexed") << int(Kind::WidePage) << 3 << 8 << 1 << 3;
    // Its bands begin inside runs of repeated rows, some of them stored whole.
    QTest::newRow("a full-width page, 4:1, many colours: RGB") << int(Kind::WideManyColours) << 2 << 8 << 6 << 3;
    QTest::newRow("partly transparent, many colours: RGBA") << int(Kind::PartlyTransparent) << 6 << 8 << -1 << 1;
    // Opaque black is a colour of its own beside transparent black.
    QTest::newRow("an opaque black pixel: indexed") << int(Kind::OpaqueBlack) << 3 << 8 << 1 << 3;
    QTest::newRow("one transparent pixel: one index") << int(Kind::OneTransparentPixel) << 3 << 1 << 1 << 1;
    // Rows of 2,801 bytes in bands of 1 MiB: 374 rows a band.
    QTest::newRow("many bands, noise: RGB, black transparent") << int(Kind::ManyBands) << 2 << 8 << 6 << 6;
    QTest::newRow("256 colours over the bands: indexed") << int(Kind::Colours256) << 3 << 8 << 1 << 6;
    QTest::newRow("257 colours over the bands: RGB") << int(Kind::Colours257) << 2 << 8 << 6 << 6;
    // Rows of 16,385 bytes in RGBA: 63 a band.
    QTest::newRow("only transparent") << int(Kind::OnlyTransparent) << 3 << 1 << 1 << 5;
    QTest::newRow("one opaque colour") << int(Kind::OneOpaqueColour) << 3 << 1 << -1 << 1;
    QTest::newRow("16 colours, some translucent: 4 bits") << int(Kind::SixteenColours) << 3 << 4 << 4 << 1;
    QTest::newRow("translucent colours: their alphas first") << int(Kind::Translucent) << 3 << 8 << 100 << 6;
}

void TestExportPng::decodesToThePicture()
{
    QFETCH(int, kind);
    QFETCH(int, colourType);
    QFETCH(int, bitDepth);
    QFETCH(int, transparent);
    QFETCH(int, bands);
    const QImage Picture = pictureOf(Kind(kind));
    QVERIFY(!Picture.isNull());
    // Bands of 1 MiB of RGBA, so that these small pictures make several, each joined to the next.
    constexpr qsizetype Band = 1 << 20;
    const QByteArray Png = encodePng(Picture, Workers(4), Band);
    QCOMPARE(::colourType(Png), colourType);
    QCOMPARE(::bitDepth(Png), bitDepth);
    QCOMPARE(chunkLength(Png, "tRNS"), transparent);
    QCOMPARE(Png.count("IDAT"), bands);
    QImage Read;
    QVERIFY(Read.loadFromData(Png, "PNG"));
    QCOMPARE(Read.size(), Picture.size());
    const int Qt = firstDifferentRow(Read.convertToFormat(QImage::Format_RGBA8888), Picture);
    QVERIFY2(Qt < 0, qPrintable(u"Qt: row %1 decodes to other pixels"_s.arg(Qt)));
    const QImage Magick = readByImageMagick(Png, Picture.size());
    QVERIFY2(!Magick.isNull(), "ImageMagick's convert did not decode the PNG");
    const int ByMagick = firstDifferentRow(Magick, Picture);
    QVERIFY2(ByMagick < 0, qPrintable(u"ImageMagick: row %1 decodes to other pixels"_s.arg(ByMagick)));
    if (Picture.dotsPerMeterX() == PageDotsPerMeter)
        QCOMPARE(Read.dotsPerMeterX(), PageDotsPerMeter);
    // The bytes depend on the picture alone.
    QCOMPARE(encodePng(Picture, Workers(1), Band), Png);
    QCOMPARE(encodePng(Picture, Workers(13), Band), Png);
    // The exporter's own bands, fewer and larger: the same pixels.
    QImage Whole;
    QVERIFY(Whole.loadFromData(encodePng(Picture, Workers(3)), "PNG"));
    QCOMPARE(firstDifferentRow(Whole.convertToFormat(QImage::Format_RGBA8888), Picture), -1);
}

void TestExportPng::rowSearchInflatesToItsBytes_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("rowLength");
    QTest::addColumn<int>("pixelBytes");
    QTest::addColumn<int>("start"); // the bytes before it are the dictionary
    QTest::addColumn<int>("depth"); // the hash chain's
    QTest::addColumn<bool>("last");
    QTest::newRow("nothing, last") << int(Bytes::Nothing) << 0 << 1 << 1 << 0 << 64 << true;
    QTest::newRow("nothing after a dictionary, not last") << int(Bytes::Zeros) << 5000 << 100 << 3 << 5000 << 512 << false;
    QTest::newRow("one byte") << int(Bytes::Noise) << 1 << 1 << 1 << 0 << 0 << true;
    QTest::newRow("two bytes, shorter than any match") << int(Bytes::OneByte) << 2 << 1 << 1 << 0 << 64 << true;
    // More symbols than a block holds: several blocks.
    QTest::newRow("noise: literals only, several blocks") << int(Bytes::Noise) << 200'000 << 300 << 3 << 0 << 64 << true;
    QTest::newRow("zeros: one distance, one length") << int(Bytes::Zeros) << 300'000 << 1 << 1 << 0 << 512 << false;
    QTest::newRow("one byte repeated, rows of 7") << int(Bytes::OneByte) << 10'000 << 7 << 4 << 0 << 0 << true;
    QTest::newRow("two bytes at random: short matches") << int(Bytes::TwoBytes) << 150'000 << 64 << 1 << 0 << 512 << true;
    QTest::newRow("enlarged rows") << int(Bytes::EnlargedRows) << 9217 * 85 << 9217 << 3 << 0 << 512 << true;
    // A band of those rows after the 32 KiB before it, as the encoder cuts a page.
    QTest::newRow("enlarged rows after a dictionary, not last") << int(Bytes::EnlargedRows) << 9217 * 170 << 9217 << 3
                                                               << 9217 * 81 << 64 << false;
    QTest::newRow("enlarged rows, dictionary longer than the window") << int(Bytes::EnlargedRows) << 9217 * 30 << 9217 << 3
                                                                      << 9217 * 10 << 512 << true;
    QTest::newRow("skewed bytes: long codes limited") << int(Bytes::Skewed) << 1'000'000 << 1000 << 1 << 0 << 64 << true;
    QTest::newRow("runs in rows shorter than a pixel") << int(Bytes::RowsOfOne) << 50'000 << 1 << 8 << 1000 << 0 << false;
}

void TestExportPng::rowSearchInflatesToItsBytes()
{
    QFETCH(int, bytes);
    QFETCH(int, size);
    QFETCH(int, rowLength);
    QFETCH(int, pixelBytes);
    QFETCH(int, start);
    QFETCH(int, depth);
    QFETCH(bool, last);
    const std::vector<uchar> Data = bytesOf(Bytes(bytes), size_t(size), size_t(rowLength));
    std::vector<uchar> Stream = rowdeflate::deflateRows(Data.data(), size_t(start), Data.size(), size_t(rowLength), pixelBytes, depth, last);
    // A stream that is not the last ends as zlib's sync flush does, on an empty stored block,
    // and another may follow: a final empty block (fixed codes, end of block) is appended.
    if (!last) {
        QVERIFY(Stream.size() >= 4);
        QCOMPARE(std::vector<uchar>(Stream.end() - 4, Stream.end()), (std::vector<uchar>{0x00, 0x00, 0xff, 0xff}));
        Stream.insert(Stream.end(), {uchar(0x03), uchar(0x00)});
    }
    z_stream Inflater{};
    QCOMPARE(inflateInit2(&Inflater, -15), Z_OK);
    const size_t Dictionary = std::min<size_t>(size_t(start), 32768);
    if (Dictionary > 0)
        QCOMPARE(inflateSetDictionary(&Inflater, Data.data() + start - Dictionary, uInt(Dictionary)), Z_OK);
    std::vector<uchar> Back(Data.size() - size_t(start) + 1);
    Inflater.next_in = Stream.data();
    Inflater.avail_in = uInt(Stream.size());
    Inflater.next_out = Back.data();
    Inflater.avail_out = uInt(Back.size());
    const int Status = inflate(&Inflater, Z_FINISH);
    const size_t Made = Back.size() - Inflater.avail_out;
    const uInt Left = Inflater.avail_in;
    inflateEnd(&Inflater);
    QVERIFY2(Status == Z_STREAM_END, qPrintable(u"zlib: %1"_s.arg(Status)));
    QCOMPARE(Left, uInt(0));
    QCOMPARE(Made, Data.size() - size_t(start));
    QVERIFY(std::equal(Back.begin(), Back.begin() + qsizetype(Made), Data.begin() + start));
}

void TestExportPng::workersRunEachPieceOnce()
{
    for (int Jobs : {1, 3, 40}) {
        const Workers Pool(Jobs);
        QCOMPARE(Pool.count(), Jobs);
        std::vector<std::atomic<int>> Runs(100);
        std::atomic<bool> OutOfRange{false};
        Pool.forEach(100, [&](qsizetype Index, int Worker) {
            if (Worker < 0 || Worker >= Jobs)
                OutOfRange = true;
            ++Runs[size_t(Index)];
        });
        QVERIFY(!OutOfRange);
        for (const std::atomic<int> &Count : Runs)
            QCOMPARE(Count.load(), 1);
    }
    QVERIFY(defaultJobs() >= 1);
}

void TestExportPng::workersPassAFailureOn()
{
    const Workers Pool(4);
    std::atomic<int> Ran{0};
    std::atomic<bool> Thrown{false};
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, Pool.forEach(10'000, [&](qsizetype Index, int) {
        ++Ran;
        if (Index == 10) {
            Thrown = true;
            throw std::runtime_error("piece 10");
        }
        // A piece begun after piece 10 fails too, once piece 10 has thrown, so that its worker
        // stops there as well: however the threads are scheduled, each of the other workers can
        // begin at most one piece past piece 10 before it sees a failure.
        if (Index > 10) {
            while (!Thrown)
                std::this_thread::yield();
            throw std::runtime_error("a piece after piece 10");
        }
    }));
    // At most pieces 0 to 10 and one more for each of the other three workers: the pieces not
    // begun when a piece failed were left out.
    QVERIFY2(Ran <= 14, qPrintable(QString::number(Ran.load())));
}

QTEST_GUILESS_MAIN(TestExportPng)
#include "test_export_png.moc"
