// The check of a user's own sheet files: every rule with its message, the declared size refused
// before decoding, every colour format taken with its transparent pixels made the key, and a
// folder refused whole when one of its files fails.

#include "fileio/inputfile.h"
#include "app/polish_sprite_check.h"
#include "sprite/check/sheetcheck.h"
#include "sprite/sheets.h"
#include "tests/support/fifo.h"
#include "tests/support/sheetfiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace sprite::check;

namespace {

// Runs the reader on bytes in memory. The path is just the name that the expected messages quote.
// QBuffer needs a non-const array, hence the copy, which must outlive the device.
SheetRead check(const QByteArray &Bytes)
{
    QByteArray Copy = Bytes;
    QBuffer Device(&Copy);
    return readSheet(Device, u"arkusze/korpus.png"_s);
}

// The file is closed when the function returns, so its bytes are on disk before a reader opens it.
// A failed check here leaves this helper but not the calling test, which runs on, already marked
// as failed.
void writeFile(const QString &Name, const QByteArray &Bytes)
{
    QFile File(Name);
    QVERIFY(File.open(QIODevice::WriteOnly));
    QCOMPARE(File.write(Bytes), Bytes.size());
}

// What Qt's own PNG reader makes of Bytes, keyed as a sheet is (fully transparent pure black,
// every other pixel opaque in its colour), with the partly transparent pixels counted: the
// pixels the check gave before it decoded sheets itself. Null with Error when Qt refuses.
struct QtDecode
{
    QImage Picture;
    QString Error;
    qsizetype PartlyTransparent = 0;
    QPoint FirstPartlyTransparent;
};
QtDecode qtDecode(const QByteArray &Bytes)
{
    QtDecode Result;
    QByteArray Copy = Bytes;
    QBuffer Device(&Copy);
    Device.open(QIODevice::ReadOnly);
    QImageReader Reader(&Device, "png");
    Reader.setAutoTransform(false);
    const QImage Decoded = Reader.read();
    if (Decoded.isNull()) {
        Result.Error = Reader.errorString();
        return Result;
    }
    QImage Keyed = Decoded.convertToFormat(QImage::Format_ARGB32);
    for (int Row = 0; Row < Keyed.height(); ++Row) {
        auto *Pixels = reinterpret_cast<QRgb *>(Keyed.scanLine(Row));
        for (int Column = 0; Column < Keyed.width(); ++Column) {
            const int Alpha = qAlpha(Pixels[Column]);
            if (Alpha != 0 && Alpha != 255 && Result.PartlyTransparent++ == 0)
                Result.FirstPartlyTransparent = QPoint(Column, Row);
            Pixels[Column] = Alpha == 0 ? 0xFF000000u : Pixels[Column] | 0xFF000000u;
        }
    }
    Result.Picture = Keyed.convertToFormat(QImage::Format_RGB32);
    return Result;
}

// A PNG of any colour type and depth, its rows random samples and filtered with every filter
// in turn: what odd encoders write. Colour and Depth as in the header; Chunks go between the
// header and the image data, After between the image data and the end.
struct OddPng
{
    OddPng(int C, int D, bool I = false, QByteArray Before = {}, QByteArray Behind = {}, int H = 64, int F = 5)
        : Colour(C), Depth(D), Interlaced(I), Chunks(std::move(Before)), After(std::move(Behind)), Height(H), Filters(F)
    {
    }
    int Colour;
    int Depth;
    bool Interlaced;
    QByteArray Chunks;
    QByteArray After;
    int Height;
    int Filters; // rows are filtered with filter Row % Filters
};
QByteArray oddPng(const OddPng &Kind, quint32 Seed)
{
    const int Channels = Kind.Colour == 0 ? 1 : Kind.Colour == 2 ? 3 : Kind.Colour == 3 ? 1 : Kind.Colour == 4 ? 2 : 4;
    const int Bits = Channels * Kind.Depth, Step = std::max(1, Bits / 8);
    struct Pass { int X, Y, StepX, StepY; };
    const QList<Pass> Passes = Kind.Interlaced
                                   ? QList<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                                   : QList<Pass>{{0, 0, 1, 1}};
    QRandomGenerator Random(Seed);
    // Half the rows of a few sample values only, so that a transparent colour or level occurs.
    const uchar Few[]{0x00, 0x11, 0x80, 0xFF};
    QByteArray Rows;
    int RowNumber = 0;
    for (const Pass &P : Passes) {
        const int Width = (SheetWidth - P.X + P.StepX - 1) / P.StepX;
        const int Height = (Kind.Height - P.Y + P.StepY - 1) / P.StepY;
        const int Bytes = (Width * Bits + 7) / 8;
        QByteArray Above(Bytes, '\0');
        for (int Row = 0; Row < Height; ++Row, ++RowNumber) {
            QByteArray Raw(Bytes, '\0');
            for (int I = 0; I < Bytes; ++I)
                Raw[I] = char(RowNumber % 2 ? Few[Random.bounded(4)] : uchar(Random.bounded(256)));
            const int Filter = RowNumber % Kind.Filters;
            QByteArray Out(Bytes, '\0');
            for (int I = 0; I < Bytes; ++I) {
                const int A = I >= Step ? uchar(Raw[I - Step]) : 0, B = uchar(Above[I]),
                          C = I >= Step ? uchar(Above[I - Step]) : 0;
                const int Pa = std::abs(B - C), Pb = std::abs(A - C), Pc = std::abs(A + B - 2 * C);
                const int Predicted = Filter == 1 ? A : Filter == 2 ? B : Filter == 3 ? (A + B) / 2
                                      : Filter == 4 ? (Pa <= Pb && Pa <= Pc ? A : Pb <= Pc ? B : C) : 0;
                Out[I] = char(uchar(Raw[I]) - Predicted);
            }
            Rows += char(Filter);
            Rows += Out;
            Above = Raw;
        }
    }
    QByteArray Header(13, '\0');
    qToBigEndian(quint32(SheetWidth), Header.data());
    qToBigEndian(quint32(Kind.Height), Header.data() + 4);
    Header[8] = char(Kind.Depth);
    Header[9] = char(Kind.Colour);
    Header[12] = Kind.Interlaced ? 1 : 0;
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", Header) + Kind.Chunks
           + pngChunk("IDAT", zlibStream(Rows)) + Kind.After + pngChunk("IEND", {});
}

QByteArray palette(int Entries)
{
    QByteArray Colours;
    for (int I = 0; I < Entries; ++I)
        Colours += char(I), Colours += char(255 - I), Colours += char(I * 7);
    return pngChunk("PLTE", Colours);
}

QByteArray big16(std::initializer_list<int> Samples)
{
    QByteArray Bytes;
    for (const int Sample : Samples)
        Bytes += char(Sample >> 8), Bytes += char(Sample & 0xFF);
    return Bytes;
}

} // namespace

class TestSheetCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refused_data();
    void refused();
    void accepted_data();
    void accepted();
    void damaged_data();
    void damaged();
    void decompressionStopsAtThePicture();
    void samePixelsAsQt_data();
    void samePixelsAsQt();
    void refusedAsQt_data();
    void sixteenBitTransparentColour();
    void refusedAsQt();
    void notRegularFiles_data();
    void notRegularFiles();
    void transparentPixelsBecomeTheKey();
    void folderTakesTheFilesFound();
    void folderRefusedWholeByOneFile();
    void folderProblems_data();
    void folderProblems();
    void notices_data();
    void notices();
    void roleFileRefused_data();
    void roleFileRefused();
    void roleFileGivesRoles();
    void roleFileGivesTeamRoles();
    void roleFileNotRegular();
    void declaredTonesKeepOrder_data();
    void declaredTonesKeepOrder();
    void animationSheetsRefused_data();
    void animationSheetsRefused();
    void animationSheetsTakenBesideTheirWalkSheet();
};

void TestSheetCheck::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("polish");
    const QString F = u"arkusze/korpus.png"_s;
    QTest::newRow("383 wide") << encoded(filled(383, 64, qRgb(9, 9, 9))) << int(Rule::Width)
                              << F + u": the sheet is 383 pixels wide; a sheet must be exactly 384 pixels wide (12 tiles of 32)"_s
                              << u"Arkusz %1 ma szerokość 383 px; arkusz musi mieć dokładnie 384 px szerokości (12 kafelków po 32 px)"_s.arg(F);
    QTest::newRow("416 wide") << encoded(filled(416, 64, qRgb(9, 9, 9))) << int(Rule::Width)
                              << F + u": the sheet is 416 pixels wide; a sheet must be exactly 384 pixels wide (12 tiles of 32)"_s
                              << u"Arkusz %1 ma szerokość 416 px; arkusz musi mieć dokładnie 384 px szerokości (12 kafelków po 32 px)"_s.arg(F);
    QTest::newRow("40 high") << encoded(filled(384, 40, qRgb(9, 9, 9))) << int(Rule::Height)
                             << F + u": the sheet is 40 pixels high; the height must be a positive multiple of 32"_s
                             << u"Arkusz %1 ma wysokość 40 px; wysokość musi być dodatnią wielokrotnością 32 px"_s.arg(F);
    QTest::newRow("16 high") << encoded(filled(384, 16, qRgb(9, 9, 9))) << int(Rule::Height)
                             << F + u": the sheet is 16 pixels high; the height must be a positive multiple of 32"_s
                             << u"Arkusz %1 ma wysokość 16 px; wysokość musi być dodatnią wielokrotnością 32 px"_s.arg(F);
    // Declared sizes that decoding would have to allocate; the pixel data is a few bytes.
    QTest::newRow("declared 384 x 32800") << declaredPng(384, 32800) << int(Rule::TooTall)
                                          << F + u": the sheet is 32800 pixels high; the height must be at most 32768"_s
                                          << u"Arkusz %1 ma wysokość 32800 px; wysokość może wynosić najwyżej 32768 px"_s.arg(F);
    // Refused by the header alone, before the PNG library sees the file.
    QTest::newRow("declared 384 x 2,000,000,000") << declaredPng(384, 2'000'000'000u)
                                                   << int(Rule::TooTall)
                                                   << F + u": the sheet is 2000000000 pixels high; the height must be at most 32768"_s
                                                   << u"Arkusz %1 ma wysokość 2000000000 px; wysokość może wynosić najwyżej 32768 px"_s.arg(F);
    QTest::newRow("declared 1,000,000 square") << declaredPng(1'000'000, 1'000'000)
                                               << int(Rule::Width)
                                               << F + u": the sheet is 1000000 pixels wide; a sheet must be exactly 384 pixels wide (12 tiles of 32)"_s
                                               << u"Arkusz %1 ma szerokość 1000000 px; arkusz musi mieć dokładnie 384 px szerokości (12 kafelków po 32 px)"_s.arg(F);
    const QString NotPng = F + u": not a PNG image; a sheet is a PNG file"_s;
    const QString NotPngPolish = u"Plik %1 nie jest obrazem PNG; arkusz to plik PNG"_s.arg(F);
    QTest::newRow("not an image") << QByteArray("0 -1 -1 -1\r\n") << int(Rule::NotPng) << NotPng << NotPngPolish;
    // Their readers cannot tell a whole file from a cut one: only PNG is taken.
    const QImage Grey = filled(384, 64, qRgb(120, 120, 120));
    for (const char *Format : {"BMP", "JPEG"})
        QTest::newRow(Format) << encoded(Grey, Format) << int(Rule::NotPng) << NotPng << NotPngPolish;
    QTest::newRow("GIF") << QByteArray("GIF89a\x80\x01\x40\x00\x00\x00\x00,", 14) << int(Rule::NotPng)
                         << NotPng << NotPngPolish;
    QTest::newRow("empty file") << QByteArray() << int(Rule::Empty)
                                << F + u": the file is empty"_s << u"Plik %1 jest pusty"_s.arg(F);
}

void TestSheetCheck::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, rule);
    QFETCH(QString, message);
    QFETCH(QString, polish);
    const SheetRead Read = check(bytes);
    QVERIFY(Read.Problem);
    QVERIFY(Read.Picture.isNull());
    QCOMPARE(int(Read.Problem->What), rule);
    QCOMPARE(englishText(*Read.Problem), message);
    QCOMPARE(polishText(*Read.Problem), polish);
}

// The format rows store the same grey picture in different ways and expect the same RGB32 result.
// Grey has equal channels, so the greyscale file loses nothing.
void TestSheetCheck::accepted_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("expected"); // RGB32
    const QImage Grey = filled(384, 64, qRgb(120, 120, 120));
    QTest::newRow("RGB PNG") << encoded(Grey) << Grey;
    QTest::newRow("greyscale PNG") << encoded(Grey.convertToFormat(QImage::Format_Grayscale8)) << Grey;
    // The value 120 must survive being widened to 16 bits a channel and narrowed again.
    QTest::newRow("16-bit PNG") << encoded(Grey.convertToFormat(QImage::Format_RGBX64)) << Grey;
    QTest::newRow("indexed PNG") << encoded(Grey.convertToFormat(QImage::Format_Indexed8)) << Grey;
    QTest::newRow("interlaced PNG") << interlaced(Grey) << Grey;
    // The smallest legal height, one row of 32. The colour is one step from black and must stay
    // so, not turn into the key.
    QTest::newRow("one row") << encoded(filled(384, 32, qRgb(1, 0, 0))) << filled(384, 32, qRgb(1, 0, 0));
    // The greatest legal height, 1024 rows of 32. The picture is all pure black, so a sheet with
    // nothing but the key colour is taken as well.
    QTest::newRow("32768 high") << encoded(filled(384, 32768, qRgb(0, 0, 0)))
                                << filled(384, 32768, qRgb(0, 0, 0));
}

void TestSheetCheck::accepted()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, expected);
    const SheetRead Read = check(bytes);
    QVERIFY2(!Read.Problem, Read.Problem ? qPrintable(englishText(*Read.Problem)) : "");
    QCOMPARE(Read.Picture.format(), QImage::Format_RGB32);
    QCOMPARE(Read.Picture, expected);
}

void TestSheetCheck::damaged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("fault"); // the rule of a damaged PNG
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("polish");
    const QImage Grey = filled(384, 64, qRgb(120, 120, 120));
    const QByteArray Rows = filteredRgbRows(Grey);
    const QByteArray Whole = rgbPng(384, 64, zlibStream(Rows));
    const QString F = u"arkusze/korpus.png"_s;
    const QString En = F + u": a damaged PNG file: "_s;
    const QString Pl = u"Plik PNG %1 jest uszkodzony: "_s.arg(F);
    const auto row = [&](const char *Name, const QByteArray &Bytes, Rule Fault) {
        static const QMap<Rule, QPair<QString, QString>> Words{
            {Rule::BadHeader, {u"its header is not valid"_s, u"jego nagłówek jest niepoprawny"_s}},
            {Rule::Truncated, {u"it ends before its picture is complete"_s, u"kończy się, zanim obraz jest kompletny"_s}},
            {Rule::Checksum, {u"a chunk does not match its checksum"_s, u"fragment pliku nie zgadza się ze swoją sumą kontrolną"_s}},
            {Rule::BadData, {u"its image data does not decompress"_s, u"jego danych obrazu nie da się rozpakować"_s}},
            {Rule::ExtraData, {u"it holds more image data than its picture needs"_s, u"zawiera więcej danych obrazu, niż wymaga jego obraz"_s}},
        };
        QTest::newRow(Name) << Bytes << int(Fault) << En + Words[Fault].first << Pl + Words[Fault].second;
    };
    row("cut inside the image data", Whole.left(Whole.size() / 2), Rule::Truncated);
    row("cut before the end chunk", Whole.chopped(12), Rule::Truncated);
    row("cut inside the header", Whole.left(20), Rule::Truncated);
    row("image data for half the picture", rgbPng(384, 64, zlibStream(Rows.left(Rows.size() / 2))),
        Rule::Truncated);
    row("no image data", rgbPng(384, 64, {}).replace("IDAT", "tEXt"), Rule::Checksum);
    QByteArray NoData = QByteArray("\x89PNG\r\n\x1a\n", 8) + Whole.mid(8, 25) + pngChunk("IEND", {});
    row("no image data chunk", NoData, Rule::Truncated);
    row("one row more than the picture", rgbPng(384, 64, zlibStream(Rows + Rows.left(Rows.size() / 64))),
        Rule::ExtraData);
    row("a second stream after the picture's", rgbPng(384, 64, zlibStream(Rows) + zlibStream("more")),
        Rule::ExtraData);
    QByteArray Flipped = Whole;
    Flipped[Flipped.size() - 30] = char(Flipped[Flipped.size() - 30] ^ 0x40);
    row("a changed byte", Flipped, Rule::Checksum);
    QByteArray Scrambled = zlibStream(Rows);
    for (qsizetype At = 2; At < Scrambled.size() - 4; ++At)
        Scrambled[At] = char(0xFF);
    row("image data that does not decompress", rgbPng(384, 64, Scrambled), Rule::BadData);
    QByteArray BadColour = Whole;
    BadColour[8 + 8 + 9] = 5; // no PNG colour type; the checksum made again
    BadColour = BadColour.left(8) + pngChunk("IHDR", BadColour.mid(16, 13)) + BadColour.mid(33);
    row("colour type 5", BadColour, Rule::BadHeader);
}

void TestSheetCheck::damaged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, fault);
    QFETCH(QString, message);
    QFETCH(QString, polish);
    const SheetRead Read = check(bytes);
    QVERIFY(Read.Problem);
    QVERIFY(Read.Picture.isNull());
    QCOMPARE(int(Read.Problem->What), fault);
    QCOMPARE(englishText(*Read.Problem), message);
    QCOMPARE(polishText(*Read.Problem), polish);
}

void TestSheetCheck::decompressionStopsAtThePicture()
{
    // The work of the check is bounded by the declared picture, not by the file: a 384 x 32
    // picture followed by 64 MiB more image data (a file of about 64 kB) is refused after
    // decompressing the picture's own bytes and one more.
    const QImage Picture = filled(384, 32, qRgb(7, 70, 140));
    const QByteArray Rows = filteredRgbRows(Picture);
    const SheetRead Plain = check(rgbPng(384, 32, zlibStream(Rows)));
    QVERIFY(!Plain.Problem);
    QCOMPARE(Plain.Inflated, Rows.size());
    const QByteArray Tail = zlibStream(Rows + QByteArray(64 * 1024 * 1024, '\0'));
    QVERIFY(Tail.size() < 1024 * 1024);
    const SheetRead Bomb = check(rgbPng(384, 32, Tail));
    QVERIFY(Bomb.Problem);
    QCOMPARE(Bomb.Problem->What, Rule::ExtraData);
    QCOMPARE(Bomb.Inflated, Rows.size() + 1);
    // The same for an interlaced file, whose rows come pass by pass.
    const QByteArray Passes = filteredRgbRows(Picture, true);
    const SheetRead Interlaced = check(rgbPng(384, 32, zlibStream(Passes + QByteArray(1 << 20, '\0')), true));
    QVERIFY(Interlaced.Problem);
    QCOMPARE(Interlaced.Inflated, Passes.size() + 1);
}

void TestSheetCheck::samePixelsAsQt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The built-in sheets as a user saves them, opaque and with their transparency.
    for (int Sheet = 0; Sheet < 4; ++Sheet) {
        const QImage Art = sprite::embeddedSheet(Sheet);
        const QByteArray Name = sheetFileName(Sheet).toUtf8();
        QTest::newRow(Name + " RGB") << encoded(Art.convertToFormat(QImage::Format_RGB32));
        QTest::newRow(Name + " RGBA") << encoded(Art.convertToFormat(QImage::Format_ARGB32));
        QTest::newRow(Name + " indexed") << encoded(Art.convertToFormat(QImage::Format_Indexed8));
        QTest::newRow(Name + " 16-bit") << encoded(Art.convertToFormat(QImage::Format_RGBA64));
    }
    // Every colour type at every depth, progressive and interlaced, with random samples.
    const QList<QPair<int, int>> Kinds{{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16},
                                       {3, 1}, {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
    quint32 Seed = 1;
    for (const bool Interlaced : {false, true}) {
        for (const auto &[Colour, Depth] : Kinds) {
            OddPng Kind{Colour, Depth, Interlaced};
            if (Colour == 3)
                Kind.Chunks = palette(1 << Depth);
            const QByteArray Name = QByteArray::number(Depth) + "-bit colour type " + QByteArray::number(Colour)
                                    + (Interlaced ? " interlaced" : "");
            QTest::newRow(Name) << oddPng(Kind, Seed++);
        }
    }
    // Transparent levels and colours, and what the reader only warns of and ignores.
    const auto row = [&](const char *Name, OddPng Kind) { QTest::newRow(Name) << oddPng(Kind, Seed++); };
    for (const int Depth : {1, 2, 4, 8, 16}) {
        const QByteArray Name = "grey " + QByteArray::number(Depth) + "-bit, a transparent level";
        row(Name, {0, Depth, false, pngChunk("tRNS", big16({Depth == 16 ? 0x1111 : Depth == 8 ? 0x11 : 1}))});
        row(Name + " interlaced", {0, Depth, true, pngChunk("tRNS", big16({Depth == 16 ? 0x8080 : 0}))});
    }
    row("grey 8-bit, a transparent level out of range", {0, 8, false, pngChunk("tRNS", big16({0x111}))});
    row("grey 4-bit, a transparent level out of range", {0, 4, false, pngChunk("tRNS", big16({16}))});
    row("RGB 8-bit, a transparent colour", {2, 8, false, pngChunk("tRNS", big16({0x11, 0x11, 0x11}))});
    row("RGB 8-bit, a transparent black", {2, 8, false, pngChunk("tRNS", big16({0, 0, 0}))});
    row("palette with alphas for some entries", {3, 8, false, palette(256) + pngChunk("tRNS", QByteArray("\x00\x80\xFF\x01", 4))});
    row("palette of 4-bit with alphas", {3, 4, true, palette(16) + pngChunk("tRNS", QByteArray(16, '\x40'))});
    row("palette shorter than the indices", {3, 8, false, palette(100)});
    row("palette longer than the depth indexes", {3, 2, false, palette(200)});
    row("palette with more alphas than entries: ignored", {3, 8, false, palette(10) + pngChunk("tRNS", QByteArray(11, '\x40'))});
    row("transparency before the palette: ignored", {3, 8, false, pngChunk("tRNS", QByteArray(4, '\0')) + palette(256)});
    row("transparency after the image data: ignored", {3, 8, false, palette(256), pngChunk("tRNS", QByteArray(4, '\0'))});
    row("two transparency chunks: the first counts",
        {2, 8, false, pngChunk("tRNS", big16({0x11, 0x11, 0x11})) + pngChunk("tRNS", big16({0, 0, 0}))});
    row("transparency of the wrong size: ignored", {0, 8, false, pngChunk("tRNS", big16({0x11, 0}))});
    row("transparency beside an alpha channel: ignored", {6, 8, false, pngChunk("tRNS", big16({0x11, 0x11, 0x11}))});
    row("a palette in a grey picture: ignored", {0, 8, false, palette(256)});
    row("an empty palette in a grey picture: ignored", {0, 8, false, pngChunk("PLTE", {})});
    row("a suggested palette in an RGB picture", {2, 8, false, palette(256)});
    row("a palette of the wrong size in an RGB picture: ignored", {2, 8, false, pngChunk("PLTE", "abcd")});
    row("a palette after the image data in an RGB picture", {2, 8, false, {}, palette(256)});
    row("ancillary chunks before and after", {6, 8, false, pngChunk("gAMA", big16({0, 45455})) + pngChunk("tEXt", "Comment\0x"),
                                              pngChunk("zzZz", "private")});
    // libpng only warns of a chunk it keeps no copy of, over 8,000,000 bytes.
    row("an ancillary chunk too large for libpng to keep", {2, 8, false, pngChunk("zzZz", QByteArray(8000001, 'x'))});
    row("no filters", {6, 8, false, {}, {}, 64, 1});
    row("the tallest sheet", {6, 8, false, {}, {}, MaxSheetHeight});
    OddPng Split{2, 8};
    QByteArray SplitData = oddPng(Split, Seed++);
    // The image data in chunks of 1,000 bytes, as some encoders write it.
    const qsizetype DataAt = 8 + 25;
    const qsizetype DataLength = qFromBigEndian<quint32>(SplitData.constData() + DataAt);
    const QByteArray Stream = SplitData.mid(DataAt + 8, DataLength);
    QByteArray Chunked = SplitData.left(DataAt);
    for (qsizetype At = 0; At < Stream.size(); At += 1000)
        Chunked += pngChunk("IDAT", Stream.mid(At, 1000));
    QTest::newRow("image data in many chunks") << Chunked + pngChunk("IEND", {});
}

void TestSheetCheck::samePixelsAsQt()
{
    // Each file decoded by the check and by Qt's own PNG reader: the same picture to the pixel,
    // the same partly transparent pixels counted.
    QFETCH(QByteArray, bytes);
    const QtDecode Expected = qtDecode(bytes);
    QVERIFY2(!Expected.Picture.isNull(), qPrintable(Expected.Error));
    const SheetRead Read = check(bytes);
    QVERIFY2(!Read.Problem, Read.Problem ? qPrintable(englishText(*Read.Problem)) : "");
    QCOMPARE(Read.Picture.format(), QImage::Format_RGB32);
    QCOMPARE(Read.Picture.size(), Expected.Picture.size());
    for (int Y = 0; Y < Read.Picture.height(); ++Y)
        if (std::memcmp(Read.Picture.constScanLine(Y), Expected.Picture.constScanLine(Y), size_t(SheetWidth) * 4) != 0)
            for (int X = 0; X < SheetWidth; ++X)
                QVERIFY2(Read.Picture.pixel(X, Y) == Expected.Picture.pixel(X, Y),
                         qPrintable(u"x %1 y %2: %3 against Qt's %4"_s.arg(X).arg(Y)
                                        .arg(Read.Picture.pixel(X, Y), 8, 16).arg(Expected.Picture.pixel(X, Y), 8, 16)));
    QCOMPARE(Read.PartlyTransparent, Expected.PartlyTransparent);
    QCOMPARE(Read.FirstPartlyTransparent, Expected.FirstPartlyTransparent);
}

void TestSheetCheck::refusedAsQt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const auto row = [](const char *Name, OddPng Kind) { QTest::newRow(Name) << oddPng(Kind, 7); };
    row("palette picture without a palette", {3, 8});
    row("palette of a size not whole entries", {3, 8, false, pngChunk("PLTE", QByteArray(10, '\x20'))});
    row("two palettes", {3, 8, false, palette(256) + palette(256)});
    row("a critical chunk the reader does not know", {6, 8, false, pngChunk("CrIt", "x")});
    row("a critical chunk after the image data", {6, 8, false, {}, pngChunk("CrIt", "x")});
    row("an empty palette", {3, 8, false, pngChunk("PLTE", {})});
    row("an empty palette in an RGB picture", {2, 8, false, pngChunk("PLTE", {})});
    row("a second header", {6, 8, false, pngChunk("IHDR", QByteArray(13, '\x01'))});
    row("a chunk named with a digit", {6, 8, false, pngChunk("tE1t", "x")});
    row("a filter that does not exist", {6, 8, false, {}, {}, 64, 6});
}

void TestSheetCheck::refusedAsQt()
{
    // Files whose structure is whole but which Qt's reader refuses: refused as not readable,
    // with the reader's words.
    QFETCH(QByteArray, bytes);
    const QtDecode Expected = qtDecode(bytes);
    QVERIFY(Expected.Picture.isNull());
    const SheetRead Read = check(bytes);
    QVERIFY(Read.Problem);
    QVERIFY(Read.Picture.isNull());
    QCOMPARE(Read.Problem->What, Rule::NotImage);
    QCOMPARE(englishText(*Read.Problem), u"arkusze/korpus.png: not a readable image (%1)"_s.arg(Expected.Error));
}

void TestSheetCheck::sixteenBitTransparentColour()
{
    // 16-bit RGB with a transparent colour, the one kind Qt's reader garbles (it lays the rows
    // out as if each pixel had an alpha sample): the colours rounded as in every 16-bit picture,
    // the pixels of exactly the transparent colour the key.
    QByteArray Rows;
    for (int Y = 0; Y < 32; ++Y) {
        Rows += '\0';
        for (int X = 0; X < SheetWidth; ++X)
            Rows += X % 3 == 0 ? big16({0x1111, 0x2222, 0x3333}) : X % 3 == 1 ? big16({0x1111, 0x2222, 0x3334})
                                                                               : big16({0xFFFF, 0x0080, 0x0081});
    }
    QByteArray Header(13, '\0');
    qToBigEndian(quint32(SheetWidth), Header.data());
    qToBigEndian(quint32(32), Header.data() + 4);
    Header[8] = 16;
    Header[9] = 2;
    const QByteArray Bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", Header)
                             + pngChunk("tRNS", big16({0x1111, 0x2222, 0x3333})) + pngChunk("IDAT", zlibStream(Rows))
                             + pngChunk("IEND", {});
    const SheetRead Read = check(Bytes);
    QVERIFY(!Read.Problem);
    QCOMPARE(Read.PartlyTransparent, 0);
    for (int Y : {0, 31}) {
        QCOMPARE(Read.Picture.pixel(0, Y), qRgb(0, 0, 0));
        QCOMPARE(Read.Picture.pixel(1, Y), qRgb(0x11, 0x22, 0x33));
        QCOMPARE(Read.Picture.pixel(2, Y), qRgb(0xFF, 0x00, 0x01));
        QCOMPARE(Read.Picture.pixel(SheetWidth - 1, Y), qRgb(0xFF, 0x00, 0x01));
    }
}

// In both messages %1 is the path of the file, filled in once the temporary folder exists.
void TestSheetCheck::notRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("polish");
    QTest::newRow("FIFO") << u"fifo"_s << u"%1: is a FIFO, not an image file"_s << u"%1 to potok FIFO, a nie plik obrazu"_s;
    QTest::newRow("device") << u"device"_s << u"%1: is a device, not an image file"_s << u"%1 to urządzenie, a nie plik obrazu"_s;
    QTest::newRow("folder") << u"folder"_s << u"%1: is a folder, not an image file"_s << u"%1 to folder, a nie plik obrazu"_s;
}

void TestSheetCheck::notRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(QString, polish);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const QString Body = Folder.filePath(u"korpus.png"_s);
    writeFile(Folder.filePath(u"twarze.png"_s), encoded(filled(384, 64, qRgb(5, 5, 5))));
    std::unique_ptr<TestFifo> Pipe;
    if (kind == u"fifo"_s) {
        Pipe = std::make_unique<TestFifo>(Body);
        QVERIFY(Pipe->made());
    } else if (kind == u"device"_s) {
        QVERIFY(QFile::link(u"/dev/zero"_s, Body));
    } else {
        QVERIFY(QDir().mkdir(Body));
    }
    const SheetFolderRead Read = readSheetFolder(Folder.path());
    QVERIFY(Read.Problem);
    QCOMPARE(int(Read.Problem->What), int(Rule::NotRegular));
    QCOMPARE(englishText(*Read.Problem), message.arg(Body));
    QCOMPARE(polishText(*Read.Problem), polish.arg(Body));
    for (const QImage &Picture : Read.Pictures)
        QVERIFY(Picture.isNull());
}

void TestSheetCheck::transparentPixelsBecomeTheKey()
{
    // This format keeps an alpha for each pixel, so the sample pixels can differ in colour and
    // transparency separately.
    QImage Own(384, 32, QImage::Format_ARGB32);
    Own.fill(qRgba(200, 10, 10, 255));
    Own.setPixel(0, 0, qRgba(255, 255, 255, 0)); // fully transparent white: the key
    Own.setPixel(1, 0, qRgba(0, 0, 0, 255));     // opaque black: the key, as in built-in sheets
    Own.setPixel(2, 0, qRgba(1, 0, 0, 255));     // near black: drawn
    Own.setPixel(3, 0, qRgba(0, 200, 0, 128));   // half transparent: drawn opaque, own colour
    const SheetRead Read = check(encoded(Own));
    QVERIFY(!Read.Problem);
    // The pixel was white: its alpha of 0 decides, and the colour stored under it is dropped.
    QCOMPARE(Read.Picture.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(Read.Picture.pixel(1, 0), qRgb(0, 0, 0));
    QCOMPARE(Read.Picture.pixel(2, 0), qRgb(1, 0, 0));
    // The colour is kept whole. Blending it with the black key at alpha 128 would give a green of
    // about 100 in place of 200.
    QCOMPARE(Read.Picture.pixel(3, 0), qRgb(0, 200, 0));
    QCOMPARE(Read.Picture.pixel(4, 0), qRgb(200, 10, 10));
}

void TestSheetCheck::folderTakesTheFilesFound()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const QImage Face = filled(384, 96, qRgb(30, 60, 90));
    writeFile(Folder.filePath(u"twarze.png"_s), encoded(Face));
    // Neither this content nor the next is a PNG, so if either file were read as a sheet the
    // folder would be refused.
    writeFile(Folder.filePath(u"inne.png"_s), "not a sheet, not looked at");
    // Differs from korpus.png in case alone, and the body's picture must still stay null.
    writeFile(Folder.filePath(u"Korpus.png"_s), "another name: not looked at");
    const SheetFolderRead Read = readSheetFolder(Folder.path());
    QVERIFY(!Read.Problem);
    // Found counts the sheets taken, not the files in the folder, which holds three.
    QCOMPARE(Read.Found, 1);
    QVERIFY(Read.Pictures[0].isNull());
    // Pictures follows the order korpus, twarze, bron, tarcze, so the face sheet is entry 1 even
    // when it is the only one.
    QCOMPARE(Read.Pictures[1], Face);
    QVERIFY(Read.Pictures[2].isNull());
    QVERIFY(Read.Pictures[3].isNull());
}

void TestSheetCheck::folderRefusedWholeByOneFile()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    writeFile(Folder.filePath(u"korpus.png"_s), encoded(filled(384, 64, qRgb(5, 5, 5))));
    writeFile(Folder.filePath(u"twarze.png"_s), encoded(filled(384, 64, qRgb(5, 5, 5))));
    writeFile(Folder.filePath(u"bron.png"_s), encoded(filled(384, 50, qRgb(5, 5, 5))));
    writeFile(Folder.filePath(u"tarcze.png"_s), encoded(filled(384, 64, qRgb(5, 5, 5))));
    const SheetFolderRead Read = readSheetFolder(Folder.path());
    QVERIFY(Read.Problem);
    QCOMPARE(englishText(*Read.Problem),
             Folder.filePath(u"bron.png"_s)
                 + u": the sheet is 50 pixels high; the height must be a positive multiple of 32"_s);
    for (const QImage &Picture : Read.Pictures)
        QVERIFY(Picture.isNull());
}

void TestSheetCheck::folderProblems_data()
{
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("message"); // %1: the folder
    QTest::newRow("no such folder") << u"brak"_s << u"%1: no such folder"_s;
    // An empty sub stands for the temporary folder itself, which exists but holds no files.
    QTest::newRow("none of the four")
        << QString() << u"%1: the folder holds none of korpus.png, twarze.png, bron.png, tarcze.png"_s;
}

void TestSheetCheck::folderProblems()
{
    QFETCH(QString, sub);
    QFETCH(QString, message);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const QString Path = sub.isEmpty() ? Folder.path() : Folder.filePath(sub);
    const SheetFolderRead Read = readSheetFolder(Path);
    QVERIFY(Read.Problem);
    QCOMPARE(englishText(*Read.Problem), message.arg(Path));
}

void TestSheetCheck::notices_data()
{
    using Files = QMap<QString, QByteArray>;
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("english"); // %1: the folder
    QTest::addColumn<QStringList>("polish");
    QTest::addColumn<bool>("refused");
    const QByteArray Good = encoded(filled(384, 64, qRgb(200, 10, 10)));
    const auto notTaken = [](const QString &File, const QString &Sheet) {
        return QStringList{u"%1/"_s + File + u": not taken; a sheet is read only from a file named exactly "_s + Sheet,
                           u"Plik %1/"_s + File + u" pominięto: arkusz jest wczytywany tylko z pliku o nazwie dokładnie "_s + Sheet};
    };
    // Partly transparent: alpha 128 at (5, 3) and 1 at (0, 40); 254 at (383, 63); 0 and 255 are
    // not partial.
    QImage Partial = filled(384, 64, qRgba(10, 20, 30, 255), QImage::Format_ARGB32);
    Partial.setPixel(5, 3, qRgba(10, 20, 30, 128));
    Partial.setPixel(0, 40, qRgba(10, 20, 30, 1));
    Partial.setPixel(383, 63, qRgba(10, 20, 30, 254));
    Partial.setPixel(7, 7, qRgba(10, 20, 30, 0));
    const QString PartialEnglish = u"%1/twarze.png: partly transparent pixels, drawn opaque: 3 (the first at x 5, y 3)"_s;
    const QString PartialPolish = u"Arkusz %1/twarze.png ma piksele częściowo przezroczyste, rysowane jako "
                                  "nieprzezroczyste; ich liczba: 3 (pierwszy: x 5, y 3)"_s;

    const QStringList Upper = notTaken(u"KORPUS.PNG"_s, u"korpus.png"_s);
    QTest::newRow("upper case alone") << Files{{u"KORPUS.PNG"_s, Good}} << QStringList{Upper[0]}
                                      << QStringList{Upper[1]} << true;
    QTest::newRow("the role file in upper case")
        << Files{{u"korpus.png"_s, Good}, {u"KOLORY.JSON"_s, "{}"}}
        << QStringList{u"%1/KOLORY.JSON: not taken; the colour roles are read only from a file named exactly kolory.json"_s}
        << QStringList{u"Plik %1/KOLORY.JSON pominięto: role kolorów są wczytywane tylko z pliku o nazwie dokładnie kolory.json"_s}
        << false;
    QTest::newRow("upper case beside the sheet") << Files{{u"korpus.png"_s, Good}, {u"KORPUS.PNG"_s, Good}}
                                                 << QStringList{Upper[0]} << QStringList{Upper[1]} << false;
    const QStringList Jpeg = notTaken(u"twarze.jpg"_s, u"twarze.png"_s);
    const QStringList Bare = notTaken(u"Bron"_s, u"bron.png"_s);
    const QStringList Bmp = notTaken(u"tarcze.Bmp"_s, u"tarcze.png"_s);
    QTest::newRow("other formats and none, in name order")
        << Files{{u"korpus.png"_s, Good}, {u"twarze.jpg"_s, Good}, {u"Bron"_s, Good}, {u"tarcze.Bmp"_s, Good}}
        << QStringList{Bare[0], Bmp[0], Jpeg[0]} << QStringList{Bare[1], Bmp[1], Jpeg[1]} << false;
    QTest::newRow("other names say nothing")
        << Files{{u"korpus.png"_s, Good}, {u"korpusy.png"_s, Good}, {u"korpus.png.bak"_s, Good},
                 {u"korpus.roles"_s, Good}, {u"stary korpus.png"_s, Good}, {u"notatki.txt"_s, Good}}
        << QStringList() << QStringList() << false;
    QTest::newRow("partly transparent") << Files{{u"twarze.png"_s, encoded(Partial)}}
                                        << QStringList{PartialEnglish} << QStringList{PartialPolish} << false;
    QTest::newRow("fully transparent and opaque only")
        << Files{{u"twarze.png"_s, encoded(filled(384, 64, qRgba(0, 0, 0, 0), QImage::Format_ARGB32))}}
        << QStringList() << QStringList() << false;
    QTest::newRow("both kinds") << Files{{u"twarze.png"_s, encoded(Partial)}, {u"Twarze.png"_s, Good}}
        << QStringList{notTaken(u"Twarze.png"_s, u"twarze.png"_s)[0], PartialEnglish}
        << QStringList{notTaken(u"Twarze.png"_s, u"twarze.png"_s)[1], PartialPolish} << false;
}

void TestSheetCheck::notices()
{
    using Files = QMap<QString, QByteArray>;
    QFETCH(Files, files);
    QFETCH(QStringList, english);
    QFETCH(QStringList, polish);
    QFETCH(bool, refused);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    for (auto File = files.cbegin(); File != files.cend(); ++File)
        writeFile(Folder.filePath(File.key()), File.value());
    const SheetFolderRead Read = readSheetFolder(Folder.path());
    QCOMPARE(bool(Read.Problem), refused);
    QStringList English, Polish;
    for (const SheetNotice &Notice : Read.Notices) {
        English << englishText(Notice);
        Polish << polishText(Notice);
    }
    for (QString &Line : english)
        Line = Line.arg(Folder.path());
    for (QString &Line : polish)
        Line = Line.arg(Folder.path());
    QCOMPARE(English, english);
    QCOMPARE(Polish, polish);
}

// A folder with a body and a face sheet (no weapon or shield) and a role file of Json.
SheetFolderRead readWithRoles(QTemporaryDir &Folder, const QByteArray &Json)
{
    // In hex the fill is #782828 and the next two pixels #a03c3c and #c85a5a, the colours
    // roleFileGivesRoles declares. The pixel at (0, 0) is the key. Change them here and there
    // together.
    QImage Body = filled(384, 64, qRgb(120, 40, 40));
    Body.setPixel(3, 4, qRgb(160, 60, 60));
    Body.setPixel(5, 40, qRgb(200, 90, 90));
    Body.setPixel(0, 0, qRgb(0, 0, 0));
    writeFile(Folder.filePath(u"korpus.png"_s), encoded(Body));
    writeFile(Folder.filePath(u"twarze.png"_s), encoded(filled(384, 32, qRgb(30, 60, 90))));
    writeFile(Folder.filePath(u"kolory.json"_s), Json);
    return readSheetFolder(Folder.path());
}

void TestSheetCheck::roleFileRefused_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("english"); // after "FILE: "
    QTest::addColumn<QString>("polish");  // the whole message, %1 the file
    QTest::newRow("not JSON") << QByteArray("{\"korpus\": ") << u"not JSON: unterminated object at byte 11"_s
        << u"Plik %1 nie jest poprawnym plikiem JSON: unterminated object (bajt 11)"_s;
    QTest::newRow("a list at the top") << QByteArray("[]")
        << u"the file must hold one JSON object of sheet names to their roles"_s
        << u"Plik %1 musi zawierać jeden obiekt JSON: nazwy arkuszy i ich role"_s;
    QTest::newRow("unknown sheet") << QByteArray(R"({"korpus": {}, "peleryna": {}})")
        << u"'peleryna' is not a sheet (korpus, twarze, bron, tarcze)"_s
        << u"Plik %1: „peleryna” nie jest nazwą arkusza (korpus, twarze, bron, tarcze)"_s;
    QTest::newRow("a sheet the folder has not") << QByteArray(R"({"tarcze": {"field": ["#a02828"]}})")
        << u"roles for tarcze, but the folder holds no tarcze.png"_s
        << u"Plik %1 podaje role arkusza tarcze, ale folder nie zawiera pliku tarcze.png"_s;
    QTest::newRow("a sheet not an object") << QByteArray(R"({"korpus": ["#a02828"]})")
        << u"korpus must be an object of role names to their colours"_s
        << u"Plik %1: korpus musi być obiektem: nazwy ról i ich kolory"_s;
    QTest::newRow("a role of another layer") << QByteArray(R"({"korpus": {"hair": ["#a02828"]}})")
        << u"korpus has no role 'hair' (main, under, legs, boots, gloves, leather, metal, team)"_s
        << u"Plik %1: arkusz korpus nie ma roli „hair” (main, under, legs, boots, gloves, leather, metal, team)"_s;
    const QString List = u"korpus.main must be a list of 1 to 5 colours \"#rrggbb\", dark to bright"_s;
    const QString ListPolish = u"Plik %1: korpus.main musi być listą od 1 do 5 kolorów „#rrggbb”, od ciemnego do jasnego"_s;
    QTest::newRow("a colour, not a list") << QByteArray(R"({"korpus": {"main": "#a02828"}})") << List << ListPolish;
    QTest::newRow("an empty list") << QByteArray(R"({"korpus": {"main": []}})") << List << ListPolish;
    QTest::newRow("six colours") << QByteArray(R"({"korpus": {"main": ["#010101", "#020202", "#030303", "#040404", "#050505", "#060606"]}})")
        << List << ListPolish;
    QTest::newRow("a number in the list") << QByteArray(R"({"korpus": {"main": [10526760]}})") << List << ListPolish;
    QTest::newRow("not a colour") << QByteArray(R"({"korpus": {"main": ["red"]}})")
        << u"korpus.main: 'red' is not a colour \"#rrggbb\""_s
        << u"Plik %1: korpus.main: „red” nie jest kolorem „#rrggbb”"_s;
    QTest::newRow("short colour") << QByteArray(R"({"korpus": {"main": ["#a0282"]}})")
        << u"korpus.main: '#a0282' is not a colour \"#rrggbb\""_s
        << u"Plik %1: korpus.main: „#a0282” nie jest kolorem „#rrggbb”"_s;
    QTest::newRow("pure black") << QByteArray(R"({"korpus": {"main": ["#000000", "#a02828"]}})")
        << u"korpus.main: #000000 is the sheets' transparent colour and belongs to no role"_s
        << u"Plik %1: korpus.main: #000000 to przezroczysty kolor arkuszy i nie należy do żadnej roli"_s;
    QTest::newRow("a colour in two roles") << QByteArray(R"({"korpus": {"main": ["#a02828"], "legs": ["#A02828"]}})")
        << u"korpus.legs: #A02828 is given twice in the sheet; a colour is one role's one tone"_s
        << u"Plik %1: korpus.legs: kolor #A02828 występuje w arkuszu dwa razy; kolor jest jednym odcieniem jednej roli"_s;
    QTest::newRow("bright to dark") << QByteArray(R"({"korpus": {"main": ["#c84040", "#a02828"]}})")
        << u"korpus.main: #a02828 is not brighter than the colour before it; the colours go from dark to bright"_s
        << u"Plik %1: korpus.main: kolor #a02828 nie jest jaśniejszy od poprzedniego; kolory idą od ciemnego do jasnego"_s;
    // JSON's reader keeps the last of two equal keys: the earlier colours would vanish unseen.
    QTest::newRow("a sheet twice") << QByteArray(R"({"korpus": {"main": ["#a02828"]}, "korpus": {"legs": ["#2848a0"]}})")
        << u"korpus is given twice (the second at byte 34); each sheet and each role of a sheet is given once"_s
        << u"Plik %1: korpus występuje dwa razy (drugi raz w bajcie 34); każdy arkusz i każda rola arkusza mogą wystąpić tylko raz"_s;
    QTest::newRow("a role twice, once escaped") << QByteArray(R"({"korpus": {"main": ["#a02828"], "m\u0061in": ["#2848a0"]}})")
        << u"korpus.main is given twice (the second at byte 33); each sheet and each role of a sheet is given once"_s
        << u"Plik %1: korpus.main występuje dwa razy (drugi raz w bajcie 33); każdy arkusz i każda rola arkusza mogą wystąpić tylko raz"_s;
    QTest::newRow("a Cyrillic o in a role") << QByteArray("{\"korpus\": {\"b\xD0\xBE" "ots\": [\"#782828\"]}}")
        << u"'b\u043Eots': U+043E CYRILLIC SMALL LETTER O looks like 'o' but is another character"_s
        << u"Plik %1: „b\u043Eots”: znak U+043E wygląda jak „o”, ale nim nie jest"_s;
    QTest::newRow("a Cyrillic a in a sheet") << QByteArray("{\"t\xD0\xB0rcze\": {}}")
        << u"'t\u0430rcze': U+0430 CYRILLIC SMALL LETTER A looks like 'a' but is another character"_s
        << u"Plik %1: „t\u0430rcze”: znak U+0430 wygląda jak „a”, ale nim nie jest"_s;
    // The recolour of a role that no pixel has would change nothing without a word.
    QTest::newRow("a role no pixel has") << QByteArray(R"({"korpus": {"main": ["#782828"], "legs": ["#102030", "#a02828"]}})")
        << u"korpus.legs: no pixel of korpus.png has any of the role's colours, so a recolour would change nothing"_s
        << u"Plik %1: korpus.legs: żaden piksel pliku korpus.png nie ma żadnego z kolorów tej roli, więc zmiana koloru niczego by nie zmieniła"_s;
    QTest::newRow("team not a list") << QByteArray(R"({"korpus": {"main": ["#a02828"], "team": "main"}})")
        << u"korpus.team must be a list of the sheet's role names that carry the team colour"_s
        << u"Plik %1: korpus.team musi być listą nazw ról arkusza, które biorą kolor drużyny"_s;
    QTest::newRow("team empty") << QByteArray(R"({"korpus": {"main": ["#a02828"], "team": []}})")
        << u"korpus.team must be a list of the sheet's role names that carry the team colour"_s
        << u"Plik %1: korpus.team musi być listą nazw ról arkusza, które biorą kolor drużyny"_s;
    QTest::newRow("team a role without colours") << QByteArray(R"({"korpus": {"main": ["#a02828"], "team": ["under"]}})")
        << u"korpus.team: 'under' is not a role given colours in korpus, or is named twice"_s
        << u"Plik %1: korpus.team: „under” nie jest rolą, której arkusz korpus podaje kolory, albo występuje dwa razy"_s;
    QTest::newRow("team a role twice") << QByteArray(R"({"korpus": {"main": ["#a02828"], "team": ["main", "main"]}})")
        << u"korpus.team: 'main' is not a role given colours in korpus, or is named twice"_s
        << u"Plik %1: korpus.team: „main” nie jest rolą, której arkusz korpus podaje kolory, albo występuje dwa razy"_s;
    QTest::newRow("team names itself") << QByteArray(R"({"korpus": {"main": ["#a02828"], "team": ["team"]}})")
        << u"korpus.team: 'team' is not a role given colours in korpus, or is named twice"_s
        << u"Plik %1: korpus.team: „team” nie jest rolą, której arkusz korpus podaje kolory, albo występuje dwa razy"_s;
    QTest::newRow("team on a face") << QByteArray(R"({"korpus": {"main": ["#782828"]}, "twarze": {"team": ["skin"]}})")
        << u"twarze has no role 'team' (skin, hair, eyes, band)"_s
        << u"Plik %1: arkusz twarze nie ma roli „team” (skin, hair, eyes, band)"_s;
    QTest::newRow("too large") << QByteArray(1024 * 1024 + 1, ' ')
        << u"larger than 1048576 bytes; a role file is at most 1048576 bytes"_s
        << u"Plik %1 ma ponad 1048576 B; plik ról może mieć najwyżej 1048576 B"_s;
}

// A bad role file refuses the whole folder, with the file and the rule named.
void TestSheetCheck::roleFileRefused()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, english);
    QFETCH(QString, polish);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const SheetFolderRead Read = readWithRoles(Folder, json);
    QVERIFY(Read.Problem);
    const QString File = Folder.filePath(u"kolory.json"_s);
    QCOMPARE(englishText(*Read.Problem), File + u": "_s + english);
    QCOMPARE(polishText(*Read.Problem), polish.arg(File));
    for (size_t Sheet = 0; Sheet < Read.Pictures.size(); ++Sheet) {
        QVERIFY(Read.Pictures[Sheet].isNull());
        QVERIFY(!Read.Roles[Sheet]);
    }
}

// The pixels of exactly a declared colour take its role and tone; every other pixel, and the
// sheets the file does not name, have none.
void TestSheetCheck::roleFileGivesRoles()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const SheetFolderRead Read = readWithRoles(
        Folder, R"({"korpus": {"main": ["#782828", "#a03c3c"], "legs": ["#c85a5a"]}})");
    QVERIFY(!Read.Problem);
    QVERIFY(Read.Roles[0]);
    for (size_t Sheet = 1; Sheet < Read.Roles.size(); ++Sheet)
        QVERIFY(!Read.Roles[Sheet]);
    const sprite::roles::SheetRoles &Map = *Read.Roles[0];
    QCOMPARE(int(Map.layer()), 0);
    QCOMPARE(QSize(Map.width(), Map.height()), QSize(384, 64));
    // Two colours: the darker is the base, the brighter the rule's tone nearest to it.
    const std::vector<int> Main = declaredTones({{0x78, 0x28, 0x28}, {0xa0, 0x3c, 0x3c}});
    QCOMPARE(Main.front(), int(sprite::layout::tonerule::Base));
    QCOMPARE(Map.code(10, 10), sprite::roles::roleCode(sprite::layout::body::Main, Main[0]));
    QCOMPARE(Map.code(3, 4), sprite::roles::roleCode(sprite::layout::body::Main, Main[1]));
    QCOMPARE(Map.code(5, 40), sprite::roles::roleCode(sprite::layout::body::Legs, sprite::layout::tonerule::Base));
    QCOMPARE(Map.code(0, 0), std::uint8_t(0));
    QCOMPARE(sprite::layout::colourText(*Map.base(1, sprite::layout::body::Main)), u"#782828"_s);
    QVERIFY(!Map.base(0, sprite::layout::body::Boots));
}

// "team" names the roles the team colour recolours, in every row; a file without it has none.
void TestSheetCheck::roleFileGivesTeamRoles()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const SheetFolderRead Read = readWithRoles(
        Folder, R"({"korpus": {"main": ["#782828", "#a03c3c"], "legs": ["#c85a5a"], "team": ["legs"]}})");
    QVERIFY(!Read.Problem);
    const sprite::roles::SheetRoles &Map = *Read.Roles[0];
    QCOMPARE(int(Map.teamRoles(0)), 1 << sprite::layout::body::Legs);
    QCOMPARE(int(Map.teamRoles(1)), 1 << sprite::layout::body::Legs);
    sprite::layout::Recolours Team;
    Team.set(sprite::layout::Layer::Body, sprite::layout::body::Team, {0x28, 0x48, 0xa0});
    const QImage Picture = Read.Pictures[0].convertToFormat(QImage::Format_RGB32);
    const QImage Made = sprite::roles::recolouredSheet(Picture, Map, Team);
    const sprite::layout::Rgb Blue = sprite::layout::tonerule::ramp({0x28, 0x48, 0xa0}).t[sprite::layout::tonerule::Base];
    QCOMPARE(Made.pixel(5, 40), qRgb(Blue.r, Blue.g, Blue.b)); // the legs' one colour
    QCOMPARE(Made.pixel(10, 10), Picture.pixel(10, 10));       // the main role is no team role

    QTemporaryDir Plain;
    QVERIFY(Plain.isValid());
    const SheetFolderRead Without = readWithRoles(Plain, R"({"korpus": {"legs": ["#c85a5a"]}})");
    QVERIFY(!Without.Problem);
    QCOMPARE(int(Without.Roles[0]->teamRoles(0)), 0);
    const QImage Same = sprite::roles::recolouredSheet(
        Without.Pictures[0].convertToFormat(QImage::Format_RGB32), *Without.Roles[0], Team);
    QCOMPARE(Same, Without.Pictures[0].convertToFormat(QImage::Format_RGB32));
}

// A folder or a FIFO named kolory.json is refused unopened, so the check cannot hang on it.
void TestSheetCheck::roleFileNotRegular()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    writeFile(Folder.filePath(u"korpus.png"_s), encoded(filled(384, 64, qRgb(120, 40, 40))));
    QVERIFY(QDir(Folder.path()).mkdir(u"kolory.json"_s));
    const SheetFolderRead Read = readSheetFolder(Folder.path());
    QVERIFY(Read.Problem);
    QCOMPARE(englishText(*Read.Problem),
             Folder.filePath(u"kolory.json"_s) + u": cannot be read (%1)"_s.arg(fileio::inputKindText(fileio::InputKind::Folder)));
    QVERIFY(Read.Pictures[0].isNull());
}

// Tones run from 0, the darkest, to 4, and 2 is the base. In these rows the colour at place (count
// - 1) / 2, counted from 0, takes the base, and the others are spread to its sides without
// changing order.
void TestSheetCheck::declaredTonesKeepOrder_data()
{
    QTest::addColumn<QStringList>("colours");
    QTest::addColumn<QList<int>>("tones");
    QTest::newRow("one") << QStringList{u"#a02828"_s} << QList<int>{2};
    // With five colours there is one for each tone, so distance does not matter: the last is far
    // brighter than the fourth and still gets the next tone.
    QTest::newRow("five: the rule's five in order")
        << QStringList{u"#101010"_s, u"#202020"_s, u"#303030"_s, u"#404040"_s, u"#f0f0f0"_s} << QList<int>{0, 1, 2, 3, 4};
    // The middle colour is the base, and its neighbours are near enough to be tones 1 and 3.
    QTest::newRow("three around a red")
        << QStringList{u"#80152a"_s, u"#b02c2c"_s, u"#d35e4e"_s} << QList<int>{1, 2, 3};
    // The same middle colour, but the outer ones lie so far off that tones 1 and 3 are skipped.
    QTest::newRow("three, far apart")
        << QStringList{u"#200000"_s, u"#b02c2c"_s, u"#ffe0e0"_s} << QList<int>{0, 2, 4};
    // The second colour is the base, and the two brighter ones have just tones 3 and 4 to fill.
    // The dark one has a choice of 0 and 1 and gets 0.
    QTest::newRow("four") << QStringList{u"#540925"_s, u"#b02c2c"_s, u"#d35e4e"_s, u"#f19c89"_s}
                          << QList<int>{0, 2, 3, 4};
}

void TestSheetCheck::declaredTonesKeepOrder()
{
    QFETCH(QStringList, colours);
    QFETCH(QList<int>, tones);
    std::vector<sprite::layout::Rgb> Colours;
    for (const QString &Each : colours)
        Colours.push_back(*sprite::layout::colourFromText(Each));
    const std::vector<int> Made = declaredTones(Colours);
    QCOMPARE(QList<int>(Made.begin(), Made.end()), tones);
}


namespace {

using sprite::layout::Animation;

// The width an animation sheet must have, in pixels, from the table.
int widthOf(Animation Which)
{
    return sprite::layout::animationColumns(Which) * sprite::layout::TileSize;
}

} // namespace

void TestSheetCheck::animationSheetsRefused_data()
{
    using Files = QMap<QString, QByteArray>;
    QTest::addColumn<Files>("files"); // beside a good korpus.png of two rows, korpus_*.png
    QTest::addColumn<QString>("english"); // %1: the folder
    QTest::addColumn<QString>("polish");
    const int Attack = widthOf(Animation::Attack);
    const int Idle = widthOf(Animation::Idle);
    const QString AttackTiles = QString::number(Attack / 32);
    const auto widthRow = [&](const char *Name, const QString &File, int Width, int Wanted) {
        QTest::newRow(Name)
            << Files{{File, encoded(filled(Width, 64, qRgb(9, 9, 9)))}}
            << u"%1/"_s + File + u": the sheet is %1 pixels wide; an animation sheet must be exactly %2 pixels wide (%3 tiles of 32)"_s
                   .arg(QString::number(Width), QString::number(Wanted), QString::number(Wanted / 32))
            << u"Arkusz %1/"_s + File
                   + u" ma szerokość %1 px; arkusz animacji musi mieć dokładnie %2 px szerokości (%3 kafelków po 32 px)"_s
                         .arg(QString::number(Width), QString::number(Wanted), QString::number(Wanted / 32));
    };
    // A walk sheet's width where the strike's four frames a direction need more; one tile short.
    widthRow("attack as wide as a walk sheet", u"korpus_cios.png"_s, 384, Attack);
    widthRow("idle one tile short", u"korpus_spoczynek.png"_s, Idle - 32, Idle);
    const auto heightRow = [&](const char *Name, int Height) {
        QTest::newRow(Name)
            << Files{{u"korpus_spoczynek.png"_s, encoded(filled(Idle, Height, qRgb(9, 9, 9)))}}
            << u"%1/korpus_spoczynek.png: the sheet is "_s + QString::number(Height)
                   + u" pixels high; an animation sheet must be exactly as high as korpus.png, 64 pixels"_s
            << u"Arkusz %1/korpus_spoczynek.png ma wysokość "_s + QString::number(Height)
                   + u" px; arkusz animacji musi być dokładnie tak wysoki jak korpus.png, czyli mieć 64 px"_s;
    };
    heightRow("a row fewer than the walk sheet", 32);
    heightRow("a row more than the walk sheet", 96);
    QTest::newRow("height not a multiple of 32")
        << Files{{u"korpus_upadek.png"_s, encoded(filled(widthOf(Animation::Death), 50, qRgb(9, 9, 9)))}}
        << u"%1/korpus_upadek.png: the sheet is 50 pixels high; the height must be a positive multiple of 32"_s
        << u"Arkusz %1/korpus_upadek.png ma wysokość 50 px; wysokość musi być dodatnią wielokrotnością 32 px"_s;
    QTest::newRow("cut short")
        << Files{{u"korpus_cios.png"_s, encoded(filled(Attack, 64, qRgb(9, 9, 9))).chopped(30)}}
        << u"%1/korpus_cios.png: a damaged PNG file: it ends before its picture is complete"_s
        << u"Plik PNG %1/korpus_cios.png jest uszkodzony: kończy się, zanim obraz jest kompletny"_s;
    QTest::newRow("a BMP picture")
        << Files{{u"korpus_trafienie.png"_s, encoded(filled(widthOf(Animation::Hurt), 64, qRgb(9, 9, 9)), "BMP")}}
        << u"%1/korpus_trafienie.png: not a PNG image; a sheet is a PNG file"_s
        << u"Plik %1/korpus_trafienie.png nie jest obrazem PNG; arkusz to plik PNG"_s;
    QTest::newRow("empty") << Files{{u"korpus_cios.png"_s, QByteArray()}}
                           << u"%1/korpus_cios.png: the file is empty"_s << u"Plik %1/korpus_cios.png jest pusty"_s;
    // The first problem in the image list's order: the idle sheet's before the strike's.
    QTest::newRow("two bad, the first said")
        << Files{{u"korpus_cios.png"_s, QByteArray()}, {u"korpus_spoczynek.png"_s, encoded(filled(Idle, 32, qRgb(9, 9, 9)))}}
        << u"%1/korpus_spoczynek.png: the sheet is 32 pixels high; an animation sheet must be exactly as high as korpus.png, 64 pixels"_s
        << u"Arkusz %1/korpus_spoczynek.png ma wysokość 32 px; arkusz animacji musi być dokładnie tak wysoki jak korpus.png, czyli mieć 64 px"_s;
    // The role file's colours for the body must be drawn in its animation sheets too.
    QTest::newRow("a role the strike sheet does not draw")
        << Files{{u"korpus_cios.png"_s, encoded(filled(Attack, 64, qRgb(30, 30, 30)))},
                 {u"kolory.json"_s, R"({"korpus": {"main": ["#c80a0a"]}})"}}
        << u"%1/kolory.json: korpus.main: no pixel of korpus_cios.png has any of the role's colours, so the animation would change its colour"_s
        << u"Plik %1/kolory.json: korpus.main: żaden piksel pliku korpus_cios.png nie ma żadnego z kolorów tej roli, więc animacja zmieniłaby jej kolor"_s;
}

void TestSheetCheck::animationSheetsRefused()
{
    using Files = QMap<QString, QByteArray>;
    QFETCH(Files, files);
    QFETCH(QString, english);
    QFETCH(QString, polish);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    writeFile(Folder.filePath(u"korpus.png"_s), encoded(filled(384, 64, qRgb(200, 10, 10))));
    for (auto File = files.cbegin(); File != files.cend(); ++File)
        writeFile(Folder.filePath(File.key()), File.value());
    const SheetFolderRead Read = readSheetFolder(Folder.path());
    QVERIFY(Read.Problem);
    QCOMPARE(englishText(*Read.Problem), english.arg(Folder.path()));
    QCOMPARE(polishText(*Read.Problem), polish.arg(Folder.path()));
    // Refused whole: the good walk sheet is not taken either, and nothing is said unavailable.
    for (const QImage &Picture : Read.Pictures)
        QVERIFY(Picture.isNull());
    QVERIFY(Read.Unavailable.isEmpty());
}

void TestSheetCheck::animationSheetsTakenBesideTheirWalkSheet()
{
    // An own body with its strike sheet; an own face without any; a shield strike sheet without
    // its own walk sheet, which the built-in shield keeps.
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const QImage Strike = filled(widthOf(Animation::Attack), 64, qRgb(40, 80, 120));
    writeFile(Folder.filePath(u"korpus.png"_s), encoded(filled(384, 64, qRgb(200, 10, 10))));
    writeFile(Folder.filePath(u"korpus_cios.png"_s), encoded(Strike));
    writeFile(Folder.filePath(u"twarze.png"_s), encoded(filled(384, 32, qRgb(10, 200, 10))));
    writeFile(Folder.filePath(u"tarcze_cios.png"_s), "not looked at");
    writeFile(Folder.filePath(u"KORPUS_UPADEK.PNG"_s), "not looked at");
    const SheetFolderRead Read = readSheetFolder(Folder.path());
    QVERIFY2(!Read.Problem, qPrintable(Read.Problem ? englishText(*Read.Problem) : QString()));
    QCOMPARE(Read.Found, 2);
    using sprite::layout::Layer;
    using sprite::layout::sheetIndex;
    QCOMPARE(Read.Pictures[size_t(sheetIndex(Animation::Attack, Layer::Body))], Strike);
    QCOMPARE(sheetSource(Read.Pictures, sheetIndex(Animation::Attack, Layer::Body)), SheetSource::Own);
    // The face's strike: none at all, for the built-in frames would not fit the own face sheet;
    // the weapon's and the shield's: built-in, as their walk sheets are.
    QCOMPARE(sheetSource(Read.Pictures, sheetIndex(Animation::Attack, Layer::Face)), SheetSource::None);
    QCOMPARE(sheetSource(Read.Pictures, sheetIndex(Animation::Attack, Layer::Weapon)), SheetSource::BuiltIn);
    QCOMPARE(sheetSource(Read.Pictures, sheetIndex(Animation::Attack, Layer::Shield)), SheetSource::BuiltIn);
    QCOMPARE(sheetSource(Read.Pictures, sheetIndex(Animation::Idle, Layer::Body)), SheetSource::None);
    QCOMPARE(sheetSource(Read.Pictures, sheetIndex(Animation::Walk, Layer::Weapon)), SheetSource::BuiltIn);
    QVERIFY(Read.Pictures[size_t(sheetIndex(Animation::Attack, Layer::Shield))].isNull());

    QStringList Notices, NoticesPolish;
    for (const SheetNotice &Notice : Read.Notices) {
        Notices << englishText(Notice);
        NoticesPolish << polishText(Notice);
    }
    const QString F = Folder.path();
    QCOMPARE(NoticesPolish.value(1), u"Plik "_s + F + u"/tarcze_cios.png pominięto: arkusz animacji jest używany tylko obok "
                                                     "własnego arkusza tarcze.png; rysowany jest wbudowany"_s);
    QCOMPARE(Notices, (QStringList{F + u"/KORPUS_UPADEK.PNG: not taken; a sheet is read only from a file named exactly korpus_upadek.png"_s,
                                   F + u"/tarcze_cios.png: not taken; an animation sheet is used only beside its own tarcze.png, and the built-in one is drawn"_s}));
    // Once an animation, the first layer lacking it: the strike for the face, the others for the
    // body.
    QStringList Unavailable, Polish;
    for (const SheetNotice &Notice : Read.Unavailable) {
        Unavailable << englishText(Notice);
        Polish << polishText(Notice);
    }
    const auto lacking = [&](const QString &File, const char *Name, const QString &Walk) {
        return F + u'/' + File + u": no such file, so the "_s + QString::fromLatin1(Name)
               + u" animation is not available with the own "_s + Walk + u" (the built-in frames would not fit it)"_s;
    };
    QCOMPARE(Unavailable, (QStringList{lacking(u"korpus_spoczynek.png"_s, "idle", u"korpus.png"_s),
                                       lacking(u"twarze_cios.png"_s, "attack", u"twarze.png"_s),
                                       lacking(u"korpus_trafienie.png"_s, "hurt", u"korpus.png"_s),
                                       lacking(u"korpus_upadek.png"_s, "death", u"korpus.png"_s)}));
    QCOMPARE(Polish.value(1), u"Nie ma pliku "_s + F + u"/twarze_cios.png, więc animacja „Cios” jest niedostępna z własnym "
                                                     "arkuszem twarze.png (wbudowane klatki by do niego nie pasowały)"_s);
}
QTEST_GUILESS_MAIN(TestSheetCheck)
#include "test_sheetcheck.moc"
