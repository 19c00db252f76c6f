// The sheets built into the program: the textures made at build time equal, pixel for pixel,
// what the drawing layer makes from the PNGs that sheetgen writes, show those PNGs exactly over
// black, and are held once, shared by each item's picture and texture.

#include <omegaimagelist.h>
#include <omegascreen.h>
#include <sheetroles.h>
#include <sheets.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestEmbeddedSheets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void embeddedEqualsDecodedPng_data();
    void embeddedEqualsDecodedPng();
    void embeddedRolesEqualGenerated_data();
    void embeddedRolesEqualGenerated();
    void itemsShareOneCopy();
    void otherPictureGetsItsOwnTexture();

private:
    QTemporaryDir Folder;
};

void TestEmbeddedSheets::initTestCase()
{
    QVERIFY(Folder.isValid());
    QProcess Generator;
    Generator.start(QStringLiteral(SHEETGEN_PATH), {u"--out"_s, Folder.path(), u"--roles"_s});
    QVERIFY(Generator.waitForFinished(60000));
    QCOMPARE(Generator.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Generator.exitCode(), 0);
}

void TestEmbeddedSheets::embeddedEqualsDecodedPng_data()
{
    QTest::addColumn<int>("index");
    for (int Index = 0; Index < int(SheetTable.size()); ++Index)
        QTest::newRow(qPrintable(QString::fromUtf16(SheetTable[size_t(Index)].Name))) << Index;
}

void TestEmbeddedSheets::embeddedEqualsDecodedPng()
{
    QFETCH(int, index);
    const TSheetInfo &Info = SheetTable[size_t(index)];
    const QImage Png(Folder.filePath(QString::fromUtf16(Info.Name) + u".png"_s));
    QVERIFY(!Png.isNull());
    const QImage Embedded = embeddedSheet(index);
    QCOMPARE(Embedded.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(Embedded.size(), QSize(Info.Width, Info.Height));
    QCOMPARE(Embedded.size(), Png.size());

    // The texture the drawing layer would make from the decoded PNG, whole.
    QCOMPARE(Embedded, makeTexture(Png, qRgb(0, 0, 0), true));
    // Pixel by pixel against the PNG: pure black is transparent, everything else is the PNG's
    // colour, opaque; so over black it is the PNG exactly.
    const QImage Rgb = Png.convertToFormat(QImage::Format_RGB32);
    int Transparent = 0;
    for (int Y = 0; Y < Png.height(); ++Y)
        for (int X = 0; X < Png.width(); ++X) {
            const QRgb Sheet = Rgb.pixel(X, Y);
            const QRgb Texel = Embedded.pixel(X, Y);
            if (Sheet == qRgb(0, 0, 0)) {
                QCOMPARE(Texel, 0u);
                ++Transparent;
            } else {
                QCOMPARE(Texel, Sheet);
            }
        }
    QVERIFY(Transparent > 0 && Transparent < Png.width() * Png.height());
    // Not the embedded bytes compared with themselves: a second call wraps the same memory.
    QCOMPARE(embeddedSheet(index).constBits(), Embedded.constBits());
}

void TestEmbeddedSheets::itemsShareOneCopy()
{
    TOmegaScreen Screen;
    TOmegaImageList List;
    loadSheets(List);
    List.SetOmegaScreen(&Screen);
    Screen.InitDevice();
    QCOMPARE(List.ImageList.Count(), int(SheetTable.size()));
    for (int Index = 0; Index < List.ImageList.Count(); ++Index) {
        const TImageListItem &Item = List.ImageList[Index];
        QCOMPARE(Item.Name, QString::fromUtf16(SheetTable[size_t(Index)].Name));
        QCOMPARE(Item.PictureWidth, SheetTable[size_t(Index)].Width);
        QCOMPARE(Item.PictureHeight, SheetTable[size_t(Index)].Height);
        // Picture and texture are the read-only embedded pixels themselves, not copies.
        QCOMPARE(Item.Picture.constBits(), embeddedSheet(Index).constBits());
        QCOMPARE(Item.texture().constBits(), Item.Picture.constBits());
    }
}

void TestEmbeddedSheets::otherPictureGetsItsOwnTexture()
{
    // A picture put into an item in place of the prepared one has its texture made from it.
    TOmegaScreen Screen;
    TOmegaImageList List;
    loadSheets(List);
    QImage Own(64, 96, QImage::Format_RGB32);
    Own.fill(qRgb(0, 0, 0));
    Own.setPixel(3, 4, qRgb(9, 8, 7));
    List.ImageList[2].Picture = Own;
    List.SetOmegaScreen(&Screen);
    Screen.InitDevice();
    const TImageListItem &Item = List.ImageList[2];
    QCOMPARE(Item.PictureWidth, 64);
    QCOMPARE(Item.PictureHeight, 96);
    QCOMPARE(Item.texture(), makeTexture(Own, qRgb(0, 0, 0), true));
    QCOMPARE(Item.texture().pixel(3, 4), qRgb(9, 8, 7));
    QCOMPARE(Item.texture().pixel(0, 0), 0u);
}

void TestEmbeddedSheets::embeddedRolesEqualGenerated_data()
{
    embeddedEqualsDecodedPng_data();
}

// The role map each built-in sheet carries is the one sheetgen writes beside its PNG.
void TestEmbeddedSheets::embeddedRolesEqualGenerated()
{
    QFETCH(int, index);
    QFile Written(Folder.filePath(QString::fromUtf16(SheetTable[size_t(index)].Name) + u".roles"_s));
    QVERIFY(Written.open(QIODevice::ReadOnly));
    const auto Embedded = embeddedRoles(index);
    QVERIFY(Embedded);
    QCOMPARE(Embedded->toMapFile(), Written.readAll());
    TOmegaImageList List;
    loadSheets(List);
    QCOMPARE(List.ImageList[index].Roles, Embedded);
}

QTEST_GUILESS_MAIN(TestEmbeddedSheets)
#include "test_embedded_sheets.moc"
