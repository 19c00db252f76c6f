// The check of a user's own sheet files: every rule with its message, the declared size refused
// before decoding, every colour format taken with its transparent pixels made the key, and a
// folder refused whole when one of its files fails.

#include "fileio/inputfile.h"
#include "app/polish_sprite_check.h"
#include "sprite/check/sheetcheck.h"
#include "tests/support/fifo.h"
#include "tests/support/sheetfiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace sprite::check;

namespace {

SheetRead check(const QByteArray &Bytes)
{
    QByteArray Copy = Bytes;
    QBuffer Device(&Copy);
    return readSheet(Device, u"arkusze/korpus.png"_s);
}

void writeFile(const QString &Name, const QByteArray &Bytes)
{
    QFile File(Name);
    QVERIFY(File.open(QIODevice::WriteOnly));
    QCOMPARE(File.write(Bytes), Bytes.size());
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
    void roleFileNotRegular();
    void declaredTonesKeepOrder_data();
    void declaredTonesKeepOrder();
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

void TestSheetCheck::accepted_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("expected"); // RGB32
    const QImage Grey = filled(384, 64, qRgb(120, 120, 120));
    QTest::newRow("RGB PNG") << encoded(Grey) << Grey;
    QTest::newRow("greyscale PNG") << encoded(Grey.convertToFormat(QImage::Format_Grayscale8)) << Grey;
    QTest::newRow("16-bit PNG") << encoded(Grey.convertToFormat(QImage::Format_RGBX64)) << Grey;
    QTest::newRow("indexed PNG") << encoded(Grey.convertToFormat(QImage::Format_Indexed8)) << Grey;
    QTest::newRow("interlaced PNG") << interlaced(Grey) << Grey;
    QTest::newRow("one row") << encoded(filled(384, 32, qRgb(1, 0, 0))) << filled(384, 32, qRgb(1, 0, 0));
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
    QImage Own(384, 32, QImage::Format_ARGB32);
    Own.fill(qRgba(200, 10, 10, 255));
    Own.setPixel(0, 0, qRgba(255, 255, 255, 0)); // fully transparent white: the key
    Own.setPixel(1, 0, qRgba(0, 0, 0, 255));     // opaque black: the key, as in built-in sheets
    Own.setPixel(2, 0, qRgba(1, 0, 0, 255));     // near black: drawn
    Own.setPixel(3, 0, qRgba(0, 200, 0, 128));   // half transparent: drawn opaque, own colour
    const SheetRead Read = check(encoded(Own));
    QVERIFY(!Read.Problem);
    QCOMPARE(Read.Picture.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(Read.Picture.pixel(1, 0), qRgb(0, 0, 0));
    QCOMPARE(Read.Picture.pixel(2, 0), qRgb(1, 0, 0));
    QCOMPARE(Read.Picture.pixel(3, 0), qRgb(0, 200, 0));
    QCOMPARE(Read.Picture.pixel(4, 0), qRgb(200, 10, 10));
}

void TestSheetCheck::folderTakesTheFilesFound()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const QImage Face = filled(384, 96, qRgb(30, 60, 90));
    writeFile(Folder.filePath(u"twarze.png"_s), encoded(Face));
    writeFile(Folder.filePath(u"inne.png"_s), "not a sheet, not looked at");
    writeFile(Folder.filePath(u"Korpus.png"_s), "another name: not looked at");
    const SheetFolderRead Read = readSheetFolder(Folder.path());
    QVERIFY(!Read.Problem);
    QCOMPARE(Read.Found, 1);
    QVERIFY(Read.Pictures[0].isNull());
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
        << u"korpus has no role 'hair' (main, under, legs, boots, gloves, leather, metal)"_s
        << u"Plik %1: arkusz korpus nie ma roli „hair” (main, under, legs, boots, gloves, leather, metal)"_s;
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

void TestSheetCheck::declaredTonesKeepOrder_data()
{
    QTest::addColumn<QStringList>("colours");
    QTest::addColumn<QList<int>>("tones");
    QTest::newRow("one") << QStringList{u"#a02828"_s} << QList<int>{2};
    QTest::newRow("five: the rule's five in order")
        << QStringList{u"#101010"_s, u"#202020"_s, u"#303030"_s, u"#404040"_s, u"#f0f0f0"_s} << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("three around a red")
        << QStringList{u"#80152a"_s, u"#b02c2c"_s, u"#d35e4e"_s} << QList<int>{1, 2, 3};
    QTest::newRow("three, far apart")
        << QStringList{u"#200000"_s, u"#b02c2c"_s, u"#ffe0e0"_s} << QList<int>{0, 2, 4};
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

QTEST_GUILESS_MAIN(TestSheetCheck)
#include "test_sheetcheck.moc"
