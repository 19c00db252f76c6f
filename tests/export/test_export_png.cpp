// The pages' PNG encoder and the export's workers: every picture decodes (with Qt's reader, over
// libpng) to exactly its pixels, in the kind of PNG its pixels allow, with the same bytes on any
// number of workers; and the workers run every piece once and pass a failure on.

#include <atlas.h>
#include <png.h>
#include <render.h>
#include <workers.h>

#include <QImage>
#include <QMutex>
#include <QTest>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace Qt::StringLiterals;
using namespace taliworexport;

namespace {

enum class Kind { Page, PartlyTransparent, OpaqueBlack, OneTransparentPixel, ManyBands };

// A picture of each kind, the same on every call.
QImage pictureOf(Kind Which)
{
    switch (Which) {
    case Kind::Page: {
        QList<Composition> List;
        for (int Line = 0; Line < 7; ++Line)
            List << Composition::fromFirstFrames(Line * 24, Line % 2 ? -1 : Line * 12, Line * 36, -1);
        CharacterRenderer Renderer(2);
        return renderPage(Renderer, List, 0, u"page.png"_s).Picture;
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
    }
    return {};
}

// Returns the PNG colour type in Png's header: 2 RGB, 6 RGBA.
int colourType(const QByteArray &Png)
{
    return Png.size() > 25 ? uchar(Png[25]) : -1;
}

} // namespace

class TestExportPng : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesToThePicture_data();
    void decodesToThePicture();
    void workersRunEachPieceOnce();
    void workersPassAFailureOn();
};

void TestExportPng::decodesToThePicture_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("colourType");
    QTest::addColumn<int>("bands");
    // Two rows of five characters: 192 pixel rows of 15,361 bytes, 68 in a band of 1 MiB.
    QTest::newRow("an exporter page, 2:1: RGB, black transparent") << int(Kind::Page) << 2 << 3;
    QTest::newRow("partly transparent: RGBA") << int(Kind::PartlyTransparent) << 6 << 1;
    QTest::newRow("an opaque black pixel: RGBA") << int(Kind::OpaqueBlack) << 6 << 3;
    QTest::newRow("one transparent pixel") << int(Kind::OneTransparentPixel) << 2 << 1;
    // Rows of 2,801 bytes in bands of 1 MiB: 374 rows a band.
    QTest::newRow("many bands, repeated rows") << int(Kind::ManyBands) << 2 << 6;
}

void TestExportPng::decodesToThePicture()
{
    QFETCH(int, kind);
    QFETCH(int, colourType);
    QFETCH(int, bands);
    const QImage Picture = pictureOf(Kind(kind));
    QVERIFY(!Picture.isNull());
    const QByteArray Png = encodePng(Picture, Workers(4));
    QCOMPARE(::colourType(Png), colourType);
    QCOMPARE(Png.contains("tRNS"), colourType == 2);
    QCOMPARE(Png.count("IDAT"), bands);
    QImage Read;
    QVERIFY(Read.loadFromData(Png, "PNG"));
    QCOMPARE(Read.size(), Picture.size());
    const QImage Decoded = Read.convertToFormat(QImage::Format_RGBA8888);
    for (int Y = 0; Y < Picture.height(); ++Y)
        if (std::memcmp(Decoded.constScanLine(Y), Picture.constScanLine(Y), size_t(Picture.width()) * 4) != 0)
            QFAIL(qPrintable(u"row %1 decodes to other pixels"_s.arg(Y)));
    if (Picture.dotsPerMeterX() == PageDotsPerMeter)
        QCOMPARE(Read.dotsPerMeterX(), PageDotsPerMeter);
    // The bytes depend on the picture alone.
    QCOMPARE(encodePng(Picture, Workers(1)), Png);
    QCOMPARE(encodePng(Picture, Workers(13)), Png);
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
