// The check of a user's own sheet files: every rule with its message, the declared size refused
// before decoding, every colour format taken with its transparent pixels made the key, and a
// folder refused whole when one of its files fails.

#include <sheetcheck.h>
#include <sheetfiles.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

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
    void transparentPixelsBecomeTheKey();
    void folderTakesTheFilesFound();
    void folderRefusedWholeByOneFile();
    void folderProblems_data();
    void folderProblems();
    void notices_data();
    void notices();
};

void TestSheetCheck::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("polish");
    const QString F = u"arkusze/korpus.png"_s;
    QTest::newRow("383 wide") << encoded(filled(383, 64, qRgb(9, 9, 9))) << int(SheetRule::Width)
                              << F + u": the sheet is 383 pixels wide; a sheet must be exactly 384 pixels wide (12 tiles of 32)"_s
                              << u"Arkusz %1 ma szerokość 383 px; arkusz musi mieć dokładnie 384 px szerokości (12 kafelków po 32 px)"_s.arg(F);
    QTest::newRow("416 wide") << encoded(filled(416, 64, qRgb(9, 9, 9))) << int(SheetRule::Width)
                              << F + u": the sheet is 416 pixels wide; a sheet must be exactly 384 pixels wide (12 tiles of 32)"_s
                              << u"Arkusz %1 ma szerokość 416 px; arkusz musi mieć dokładnie 384 px szerokości (12 kafelków po 32 px)"_s.arg(F);
    QTest::newRow("40 high") << encoded(filled(384, 40, qRgb(9, 9, 9))) << int(SheetRule::Height)
                             << F + u": the sheet is 40 pixels high; the height must be a positive multiple of 32"_s
                             << u"Arkusz %1 ma wysokość 40 px; wysokość musi być dodatnią wielokrotnością 32 px"_s.arg(F);
    QTest::newRow("16 high") << encoded(filled(384, 16, qRgb(9, 9, 9))) << int(SheetRule::Height)
                             << F + u": the sheet is 16 pixels high; the height must be a positive multiple of 32"_s
                             << u"Arkusz %1 ma wysokość 16 px; wysokość musi być dodatnią wielokrotnością 32 px"_s.arg(F);
    // Declared sizes that decoding would have to allocate; the pixel data is a few bytes.
    QTest::newRow("declared 384 x 32800") << declaredPng(384, 32800) << int(SheetRule::TooTall)
                                          << F + u": the sheet is 32800 pixels high; the height must be at most 32768"_s
                                          << u"Arkusz %1 ma wysokość 32800 px; wysokość może wynosić najwyżej 32768 px"_s.arg(F);
    // Past a million rows the PNG library itself refuses the header.
    QTest::newRow("declared 384 x 2,000,000,000") << declaredPng(384, 2'000'000'000u)
                                                   << int(SheetRule::NotImage)
                                                   << F + u": not a readable image (Unable to read image data)"_s
                                                   << u"Plik %1 nie jest czytelnym obrazem (Unable to read image data)"_s.arg(F);
    QTest::newRow("declared 1,000,000 square") << declaredPng(1'000'000, 1'000'000)
                                               << int(SheetRule::Width)
                                               << F + u": the sheet is 1000000 pixels wide; a sheet must be exactly 384 pixels wide (12 tiles of 32)"_s
                                               << u"Arkusz %1 ma szerokość 1000000 px; arkusz musi mieć dokładnie 384 px szerokości (12 kafelków po 32 px)"_s.arg(F);
    QTest::newRow("not an image") << QByteArray("0 -1 -1 -1\r\n") << int(SheetRule::NotImage)
                                  << F + u": not a readable image"_s
                                  << u"Plik %1 nie jest czytelnym obrazem"_s.arg(F);
    QTest::newRow("empty file") << QByteArray() << int(SheetRule::Empty)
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
    QCOMPARE(int(Read.Problem->Rule), rule);
    QCOMPARE(sheetProblemText(*Read.Problem), message);
    QCOMPARE(sheetProblemTextPolish(*Read.Problem), polish);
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
    QTest::newRow("BMP") << encoded(Grey, "BMP") << Grey;
    QTest::newRow("one row") << encoded(filled(384, 32, qRgb(1, 0, 0))) << filled(384, 32, qRgb(1, 0, 0));
    QTest::newRow("32768 high") << encoded(filled(384, 32768, qRgb(0, 0, 0)))
                                << filled(384, 32768, qRgb(0, 0, 0));
}

void TestSheetCheck::accepted()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, expected);
    const SheetRead Read = check(bytes);
    QVERIFY2(!Read.Problem, Read.Problem ? qPrintable(sheetProblemText(*Read.Problem)) : "");
    QCOMPARE(Read.Picture.format(), QImage::Format_RGB32);
    QCOMPARE(Read.Picture, expected);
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
    QCOMPARE(sheetProblemText(*Read.Problem),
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
    QCOMPARE(sheetProblemText(*Read.Problem), message.arg(Path));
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
        English << sheetNoticeText(Notice);
        Polish << sheetNoticeTextPolish(Notice);
    }
    for (QString &Line : english)
        Line = Line.arg(Folder.path());
    for (QString &Line : polish)
        Line = Line.arg(Folder.path());
    QCOMPARE(English, english);
    QCOMPARE(Polish, polish);
}

QTEST_GUILESS_MAIN(TestSheetCheck)
#include "test_sheetcheck.moc"
