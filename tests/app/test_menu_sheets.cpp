// The user's own sheets on the real main window (app/form1_sheets.cpp): Plik → Wczytaj własne
// arkusze… and --sheets at start, refused folders, notices, and what the preview and the exports
// draw from them.

#include "tests/support/menudriver.h"

#include "tests/support/sheetfiles.h"
#include "sprite/zolnierz.h"

#include <QFileDialog>

using namespace Qt::StringLiterals;

namespace {

// Returns Picture as a sheet seen through the preview: every pure black pixel left out.
bool isKey(QRgb Pixel)
{
    return (Pixel & 0x00FFFFFFu) == 0;
}

// Returns Sheet with every colour but the key turned into its opposite, never black: art that
// shares no pixel with the built-in sheets.
QImage inverted(const QImage &Sheet)
{
    QImage Result = Sheet.convertToFormat(QImage::Format_RGB32);
    for (int Y = 0; Y < Result.height(); ++Y)
        for (int X = 0; X < Result.width(); ++X) {
            const QRgb Pixel = Result.pixel(X, Y);
            if (!isKey(Pixel))
                Result.setPixel(X, Y, qRgb(255 - qRed(Pixel), 255 - qGreen(Pixel),
                                           std::max(1, 255 - qBlue(Pixel))));
        }
    return Result;
}

// Returns the lines that say, once an animation, that a folder whose first own walk sheet is
// Walk ("korpus") lacks every animation sheet: the file looked for in Folder, each.
QString lackingLines(const QString &Folder, const QString &Walk)
{
    QStringList Lines;
    for (const auto &[Suffix, Name] : {std::pair{u"spoczynek"_s, u"Spoczynek"_s}, std::pair{u"cios"_s, u"Cios"_s},
                                       std::pair{u"trafienie"_s, u"Trafienie"_s}, std::pair{u"upadek"_s, u"Upadek"_s}})
        Lines << u"Nie ma pliku %1/%2_%3.png, więc animacja „%4” jest niedostępna z własnym arkuszem %2.png "
                 "(wbudowane klatki by do niego nie pasowały)."_s.arg(Folder, Walk, Suffix, Name);
    return Lines.join(u'\n');
}

} // namespace

class TestMenuSheets : public QObject, public MenuDriver
{
    Q_OBJECT

private Q_SLOTS:
    void init() { openMenuForm(); }
    void cleanup() { closeMenuForm(); }

    void startSheetsAreHeldOnce();
    void badSheets_data();
    void badSheets();
    void ownSheetsChangePreviewAndExports();
    void sheetNotices_data();
    void sheetNotices();

private:
    QList<QImage> sheetPictures() const;
};

QList<QImage> TestMenuSheets::sheetPictures() const
{
    QList<QImage> Result;
    for (int Index = 0; Index < Form->OmegaImageList1->ImageList.Count(); ++Index)
        Result << Form->OmegaImageList1->ImageList[Index].Picture;
    return Result;
}

void TestMenuSheets::startSheetsAreHeldOnce()
{
    // `taliwor --sheets DIR`: the textures made off the window's thread are the sheets in use,
    // picture and texture, not copies of them; the picker shows them.
    StartOptions Options;
    Options.SheetsFolder = writeFolder(u"arkusze"_s, {});
    sprite::check::SheetPictures Own;
    Own[Korpus] = filled(384, 32 * 30, qRgb(200, 40, 40));
    const sprite::SheetTextures Made = sprite::sheetTextures(std::exchange(Own, {}));
    applyStartOptions(*Form, Options, Made, {});
    const TImageListItem &Item = Form->OmegaImageList1->ImageList[Korpus];
    QCOMPARE(Item.texture().constBits(), Made.Textures[Korpus].constBits());
    QCOMPARE(Item.Picture.constBits(), Made.Textures[Korpus].constBits());
    QCOMPARE(Item.PictureHeight, 32 * 30);
    Form->ComboBox1->setCurrentIndex(Korpus);
    Q_EMIT Form->ComboBox1->activated(Korpus);
    QCOMPARE(Form->Image1->Picture().pixel(40, 40), qRgb(200, 40, 40));
}

void TestMenuSheets::badSheets_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("message"); // %1: the folder
    const QByteArray Good = encoded(filled(384, 64, qRgb(200, 10, 10)));
    QTest::newRow("wrong width") << Files{{u"korpus.png"_s, encoded(filled(383, 64, qRgb(9, 9, 9)))}}
                                 << u"Arkusz %1/korpus.png ma szerokość 383 px; arkusz musi mieć dokładnie 384 px szerokości (12 kafelków po 32 px)"_s;
    QTest::newRow("height not a multiple of 32")
        << Files{{u"twarze.png"_s, encoded(filled(384, 40, qRgb(9, 9, 9)))}}
        << u"Arkusz %1/twarze.png ma wysokość 40 px; wysokość musi być dodatnią wielokrotnością 32 px."_s;
    QTest::newRow("not an image") << Files{{u"bron.png"_s, "0 -1 -1 -1\r\n"}}
                                  << u"Plik %1/bron.png nie jest obrazem PNG; arkusz to plik PNG."_s;
    QTest::newRow("a BMP picture") << Files{{u"bron.png"_s, encoded(filled(384, 64, qRgb(9, 9, 9)), "BMP")}}
                                   << u"Plik %1/bron.png nie jest obrazem PNG; arkusz to plik PNG."_s;
    QTest::newRow("cut short") << Files{{u"korpus.png"_s, Good.chopped(40)}}
                               << u"Plik PNG %1/korpus.png jest uszkodzony: kończy się, zanim obraz jest kompletny."_s;
    QTest::newRow("a FIFO, with no writer") << Files{{u"twarze.png"_s, "<fifo>"}}
                                            << u"%1/twarze.png to potok FIFO, a nie plik obrazu."_s;
    QTest::newRow("empty file") << Files{{u"tarcze.png"_s, QByteArray()}}
                                << u"Plik %1/tarcze.png jest pusty."_s;
    QTest::newRow("huge declared size") << Files{{u"korpus.png"_s, declaredPng(384, 32800)}}
                                        << u"Arkusz %1/korpus.png ma wysokość 32800 px; wysokość może wynosić najwyżej 32768 px."_s;
    QTest::newRow("one good, one bad")
        << Files{{u"korpus.png"_s, Good}, {u"bron.png"_s, encoded(filled(384, 50, qRgb(9, 9, 9)))}}
        << u"Arkusz %1/bron.png ma wysokość 50 px; wysokość musi być dodatnią wielokrotnością 32 px."_s;
    QTest::newRow("no sheet files") << Files{{u"Korpus.PNG"_s, Good}}
                                    << u"Folder %1 nie zawiera żadnego z plików korpus.png, twarze.png, bron.png, tarcze.png.\n"
                                       "Plik %1/Korpus.PNG pominięto: arkusz jest wczytywany tylko z pliku o nazwie dokładnie korpus.png."_s;
}

void TestMenuSheets::badSheets()
{
    QFETCH(Files, files);
    QFETCH(QString, message);
    const QString Own = writeFolder(u"arkusze"_s, files);
    chooseSheet(Twarze);
    clickRow(3 * 32 + 5);
    frame(16);
    const QImage Before = drawnSurface();
    const QList<QImage> Pictures = sheetPictures();
    const QImage Shown = Form->Image1->Picture();
    const Layers Dressed = layersOf(*Soldier);

    ShownBox Box;
    ModalScript Script;
    Script.fileDialog(Own);
    Script.messageBox(&Box);
    chooseFromMenu(Form->MenuFile, Form->MenuLoadSheets);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Box.Icon, QMessageBox::Critical);
    QCOMPARE(Box.Text, message.arg(Own));

    QCOMPARE(sheetPictures(), Pictures);
    QCOMPARE(Form->Image1->Picture(), Shown);
    QCOMPARE(layersOf(*Soldier), Dressed);
    frame(0);
    QCOMPARE(drawnSurface(), Before);
}

void TestMenuSheets::sheetNotices_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("message"); // %1: the folder
    const QByteArray Body = encoded(filled(384, 64, qRgb(200, 10, 10)));
    QImage Partial = filled(384, 64, qRgba(10, 200, 30, 255), QImage::Format_ARGB32);
    Partial.setPixel(17, 33, qRgba(10, 200, 30, 128));
    QTest::newRow("upper case and another format")
        << Files{{u"korpus.png"_s, Body}, {u"BRON.PNG"_s, Body}, {u"tarcze.jpg"_s, Body}}
        << u"Plik %1/BRON.PNG pominięto: arkusz jest wczytywany tylko z pliku o nazwie dokładnie bron.png.\n"
           "Plik %1/tarcze.jpg pominięto: arkusz jest wczytywany tylko z pliku o nazwie dokładnie tarcze.png.\n"_s
               + lackingLines(u"%1"_s, u"korpus"_s);
    QTest::newRow("partly transparent") << Files{{u"korpus.png"_s, encoded(Partial)}}
        << u"Arkusz %1/korpus.png ma piksele częściowo przezroczyste, rysowane jako nieprzezroczyste; "
           "ich liczba: 1 (pierwszy: x 17, y 33).\n"_s + lackingLines(u"%1"_s, u"korpus"_s);
}

void TestMenuSheets::sheetNotices()
{
    QFETCH(Files, files);
    QFETCH(QString, message);
    const QString Own = writeFolder(u"arkusze"_s, files);
    ShownBox Box;
    ModalScript Script;
    Script.fileDialog(Own);
    Script.messageBox(&Box);
    chooseFromMenu(Form->MenuFile, Form->MenuLoadSheets);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Box.Icon, QMessageBox::Warning);
    QCOMPARE(Box.Title, u"Taliwor"_s);
    QCOMPARE(Box.Text, message.arg(Own));
    QCOMPARE(Box.Format, Qt::PlainText);
    // The sheets were taken all the same: the body sheet shown is the own one, opaque.
    QCOMPARE(Form->Image1->Picture().size(), QSize(384, 64));
    QCOMPARE(qAlpha(sheetPictures()[Korpus].pixel(17, 33)), 255);
}

void TestMenuSheets::ownSheetsChangePreviewAndExports()
{
    // Body row 5 and face row 1 on the built-in sheets, walking north at phase 0.
    chooseSheet(Korpus);
    clickRow(5 * 32 + 5);
    chooseSheet(Twarze);
    clickRow(32 + 5);
    frame(0);
    const QImage BuiltIn = drawnSurface();
    const QList<QImage> BuiltInPictures = sheetPictures();

    // Own art: a body sheet of two rows in opposite colours, and a face sheet whose background
    // is fully transparent instead of black.
    const QImage OwnBody = inverted(BuiltInPictures[Korpus].copy(0, 0, 384, 64));
    QImage OwnFace = inverted(BuiltInPictures[Twarze]).convertToFormat(QImage::Format_ARGB32);
    for (int Y = 0; Y < OwnFace.height(); ++Y)
        for (int X = 0; X < OwnFace.width(); ++X)
            if (isKey(OwnFace.pixel(X, Y)))
                OwnFace.setPixel(X, Y, qRgba(255, 255, 255, 0));
    const QString Own = writeFolder(u"moje"_s, {{u"korpus.png"_s, encoded(OwnBody)},
                                                {u"twarze.png"_s, encoded(OwnFace)}});
    ModalScript Script;
    OfferedFile Seen;
    Script.fileDialog(Own, &Seen);
    // Neither own sheet has its animation sheets: each animation is said once, for the body.
    ShownBox Lacking;
    Script.messageBox(&Lacking);
    chooseFromMenu(Form->MenuFile, Form->MenuLoadSheets);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Lacking.Text, lackingLines(Own, u"korpus"_s));
    QCOMPARE(Seen.Files, QFileDialog::Directory);
    QVERIFY(!Seen.Native);

    // The soldier keeps its first frames; the names stay; the picker shows the own face sheet.
    QCOMPARE(Soldier->BodyFrame, 60);
    QCOMPARE(Soldier->FaceFrame, 12);
    QCOMPARE(Form->ComboBox1->count(), 4);
    QCOMPARE(Form->ComboBox1->itemText(0), u"korpus"_s);
    QCOMPARE(Form->ComboBox1->itemText(1), u"twarze"_s);
    QCOMPARE(Form->Image1->size(), QSize(384, 928));
    // Held as its texture, black transparent over the picker's black: shown as the file is.
    QCOMPARE(Form->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32),
             inverted(BuiltInPictures[Twarze]));
    QCOMPARE(sheetPictures()[Bron], BuiltInPictures[Bron]);

    // Pixel for pixel: body frame 60 lies past the two-row sheet, so its last tile shows; the
    // face is frame 12 of the own face sheet, 16 units higher; the rest is dark blue.
    frame(0);
    QImage Expected(Form->OmegaSurface1->Width, Form->OmegaSurface1->Height, QImage::Format_RGB32);
    Expected.fill(DarkBlue);
    const QImage BodyTile = OwnBody.copy(11 * 32, 32, 32, 32);
    const QImage FaceTile = inverted(BuiltInPictures[Twarze]).copy(0, 32, 32, 32);
    for (int Y = 0; Y < 32; ++Y)
        for (int X = 0; X < 32; ++X) {
            if (!isKey(BodyTile.pixel(X, Y)))
                Expected.setPixel(207 + X, 81 + Y, BodyTile.pixel(X, Y));
        }
    for (int Y = 0; Y < 32; ++Y)
        for (int X = 0; X < 32; ++X)
            if (!isKey(FaceTile.pixel(X, Y)))
                Expected.setPixel(207 + X, 81 - 16 + Y, FaceTile.pixel(X, Y));
    QCOMPARE(drawnSurface(), Expected);

    // Body frame 60 is not on the own body sheet: the export is refused, naming the sheet.
    ShownBox Refused;
    Script.messageBox(&Refused);
    shortcut(Qt::Key_E);
    QVERIFY(Script.done());
    QCOMPARE(Refused.Icon, QMessageBox::Critical);
    QCOMPARE(Refused.Text, u"Postaci nie można wyeksportować.\nArkusz korpus: klatka korpusu 60 leży za "
                           "ostatnim wierszem arkusza (wierszy: 2; pierwsze klatki od 0 do 12)"_s);
    QCOMPARE(entriesOf(Folder->path()), QStringList{u"moje"_s});

    // With body row 1 of the own sheet, the export draws from the own sheets too: frame 0's
    // body tile, below the face's lift.
    chooseSheet(Korpus);
    clickRow(32 + 5);
    const QImage OwnBodyTile = OwnBody.copy(0, 32, 32, 32);
    Script.fileDialog(Folder->filePath(u"postac"_s));
    Script.messageBox(nullptr);
    shortcut(Qt::Key_E);
    QVERIFY(Script.done());
    const QImage Atlas(Folder->filePath(u"postac.png"_s));
    QCOMPARE(Atlas.size(), QSize(12 * 32, 48));
    const QImage Exported = Atlas.convertToFormat(QImage::Format_ARGB32);
    for (int Y = 16; Y < 32; ++Y) // the body's rows below the face tile
        for (int X = 0; X < 32; ++X) {
            const QRgb Sheet = OwnBodyTile.pixel(X, Y);
            const QRgb Face = FaceTile.pixel(X, Y + 16);
            if (isKey(Face))
                QCOMPARE(Exported.pixel(X, 16 + Y), isKey(Sheet) ? 0u : Sheet);
        }

    // And back to body frame 60 and the built-in sheets.
    shortcut(Qt::Key_Z);
    QCOMPARE(Soldier->BodyFrame, 60);
    chooseSheet(Twarze);
    chooseFromMenu(Form->MenuFile, Form->MenuRestoreSheets);
    QCOMPARE(sheetPictures(), BuiltInPictures);
    QCOMPARE(Form->Image1->Picture(), BuiltInPictures[Twarze]);
    frame(0);
    QCOMPARE(drawnSurface(), BuiltIn);
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
}

TALIWOR_MENU_TEST_MAIN(TestMenuSheets)

#include "test_menu_sheets.moc"
