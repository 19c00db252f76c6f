// The sheets built into the program, the walk's and every other animation's: the textures made
// at build time equal, pixel for pixel, what the drawing layer makes from the PNGs that sheetgen
// writes, show those PNGs exactly over black, and are held once, shared by each item's picture
// and texture. The animation sheets make their textures on first use.

#include "omega/omegaimagelist.h"
#include "omega/omegascreen.h"
#include "sprite/sheetpixels.h"
#include "sprite/roles/sheetroles.h"
#include "sprite/sheets.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace sprite::check;

namespace {

sprite::layout::Animation animationOf(int Index)
{
    return sprite::layout::Animation(Index / sprite::layout::LayerCount);
}

sprite::layout::Layer layerOf(int Index)
{
    return sprite::layout::Layer(Index % sprite::layout::LayerCount);
}

// The name the sheet of image-list item Index has: "korpus", "korpus_cios"...
QString sheetName(int Index)
{
    return sprite::animationSheetName(animationOf(Index), layerOf(Index));
}

// The size the sheet of item Index has: its animation's tiles in a row, its layer's walk rows.
QSize sheetSize(int Index)
{
    return {sprite::layout::animationColumns(animationOf(Index)) * sprite::layout::TileSize,
            sprite::SheetTable[size_t(layerOf(Index))].Height};
}

} // namespace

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
    void ownSheetsAreHeldOnce();
    void animationSheetsOfOwnLayersAreUnavailable_data();
    void animationSheetsOfOwnLayersAreUnavailable();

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
    for (int Index = 0; Index < sprite::layout::SheetCount; ++Index)
        QTest::newRow(qPrintable(sheetName(Index))) << Index;
}

void TestEmbeddedSheets::embeddedEqualsDecodedPng()
{
    QFETCH(int, index);
    const QImage Png(Folder.filePath(sheetName(index) + u".png"_s));
    QVERIFY(!Png.isNull());
    const QImage Embedded = sprite::embeddedSheet(index);
    QCOMPARE(Embedded.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(Embedded.size(), sheetSize(index));
    QCOMPARE(Embedded.size(), Png.size());

    // The texture the drawing layer would make from the decoded PNG, whole.
    QCOMPARE(Embedded, omega::makeTexture(Png, qRgb(0, 0, 0), true));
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
    QCOMPARE(sprite::embeddedSheet(index).constBits(), Embedded.constBits());
}

void TestEmbeddedSheets::itemsShareOneCopy()
{
    TOmegaScreen Screen;
    TOmegaImageList List;
    sprite::loadSheets(List);
    List.SetOmegaScreen(&Screen);
    Screen.InitDevice();
    QCOMPARE(List.ImageList.Count(), sprite::layout::SheetCount);
    for (int Index = 0; Index < List.ImageList.Count(); ++Index) {
        const TImageListItem &Item = List.ImageList[Index];
        QCOMPARE(Item.Name, sheetName(Index));
        // The walk's textures are made when the device starts; an animation sheet's is not
        // made until it is first used.
        const bool Walk = animationOf(Index) == sprite::layout::Animation::Walk;
        QCOMPARE(Item.TextureOnFirstUse, !Walk);
        QCOMPARE(Item.PictureWidth, Walk ? sheetSize(Index).width() : 0);
        // Picture and texture are the read-only embedded pixels themselves, not copies.
        QCOMPARE(Item.Picture.constBits(), sprite::embeddedSheet(Index).constBits());
        QCOMPARE(Item.texture().constBits(), Item.Picture.constBits());
        QCOMPARE(Item.PictureWidth, sheetSize(Index).width());
        QCOMPARE(Item.PictureHeight, sheetSize(Index).height());
    }
    for (const sprite::layout::Animation Which : sprite::layout::Animations)
        QVERIFY(sprite::animationAvailable(List, Which));
}

void TestEmbeddedSheets::animationSheetsOfOwnLayersAreUnavailable_data()
{
    QTest::addColumn<int>("own");
    for (const sprite::layout::Layer Of : sprite::layout::Layers)
        QTest::newRow(qPrintable(QString::fromUtf16(sprite::SheetTable[size_t(Of)].Name))) << int(Of);
}

// An own walk sheet's variants are not the built-in ones: the built-in animation sheets of its
// layer must not dress them, so those animations are unavailable and draw nothing, and the
// device starts without a fault. Going back to the built-in sheets brings them back.
void TestEmbeddedSheets::animationSheetsOfOwnLayersAreUnavailable()
{
    QFETCH(int, own);
    TOmegaScreen Screen;
    Screen.Width = Screen.Height = 32;
    TOmegaImageList List;
    sprite::loadSheets(List);
    List.SetOmegaScreen(&Screen);
    QList<QImage> BuiltIn;
    for (int Index = 0; Index < List.ImageList.Count(); ++Index)
        BuiltIn << List.ImageList[Index].Picture;
    QImage Mine(384, 64, QImage::Format_RGB32);
    Mine.fill(qRgb(200, 100, 50));
    SheetPictures Own;
    Own[size_t(own)] = Mine;
    sprite::useSheets(List, Own, BuiltIn);
    Screen.InitDevice();
    QVERIFY(sprite::animationAvailable(List, sprite::layout::Animation::Walk));
    for (const sprite::layout::Animation Which : sprite::layout::Animations) {
        if (Which == sprite::layout::Animation::Walk)
            continue;
        QVERIFY(!sprite::animationAvailable(List, Which));
        for (const sprite::layout::Layer Of : sprite::layout::Layers) {
            const TImageListItem &Item = List.ImageList[sprite::layout::sheetIndex(Which, Of)];
            QCOMPARE(Item.Picture.isNull(), int(Of) == own);
            // What the screen shows of the first tile: nothing for an unavailable sheet.
            Screen.Clear(0, 0, 0, 255);
            Item.DrawTile(0, 0, 0, 0);
            bool Drawn = false;
            const QImage Shown = Screen.backBuffer();
            for (int Y = 0; Y < Shown.height() && !Drawn; ++Y)
                for (int X = 0; X < Shown.width() && !Drawn; ++X)
                    Drawn = (Shown.pixel(X, Y) & 0xFFFFFFu) != 0;
            QCOMPARE(Drawn, int(Of) != own);
        }
    }
    sprite::useSheets(List, SheetPictures{}, BuiltIn);
    for (const sprite::layout::Animation Which : sprite::layout::Animations)
        QVERIFY(sprite::animationAvailable(List, Which));
}

void TestEmbeddedSheets::otherPictureGetsItsOwnTexture()
{
    // A picture put into an item in place of the prepared one has its texture made from it.
    TOmegaScreen Screen;
    TOmegaImageList List;
    sprite::loadSheets(List);
    QImage Own(64, 96, QImage::Format_RGB32);
    Own.fill(qRgb(0, 0, 0));
    Own.setPixel(3, 4, qRgb(9, 8, 7));
    List.ImageList[2].Picture = Own;
    List.SetOmegaScreen(&Screen);
    Screen.InitDevice();
    const TImageListItem &Item = List.ImageList[2];
    QCOMPARE(Item.PictureWidth, 64);
    QCOMPARE(Item.PictureHeight, 96);
    QCOMPARE(Item.texture(), omega::makeTexture(Own, qRgb(0, 0, 0), true));
    QCOMPARE(Item.texture().pixel(3, 4), qRgb(9, 8, 7));
    QCOMPARE(Item.texture().pixel(0, 0), 0u);
}

void TestEmbeddedSheets::ownSheetsAreHeldOnce()
{
    // Own sheets as the window takes them: their textures made in their own decoded pixels,
    // each then the item's picture and texture at once; going back shares the embedded ones.
    TOmegaScreen Screen;
    TOmegaImageList List;
    sprite::loadSheets(List);
    List.SetOmegaScreen(&Screen);
    Screen.InitDevice();
    QList<QImage> BuiltIn;
    for (int Index = 0; Index < List.ImageList.Count(); ++Index)
        BuiltIn << List.ImageList[Index].Picture;
    QImage Decoded(384, 64, QImage::Format_RGB32);
    Decoded.fill(qRgb(0, 0, 0));
    Decoded.setPixel(5, 6, qRgb(200, 100, 50));
    const QImage Expected = omega::makeTexture(Decoded, qRgb(0, 0, 0), true);
    const uchar *DecodedBits = Decoded.constBits();
    SheetPictures Own;
    Own[1] = std::move(Decoded);
    const sprite::SheetTextures Made = sprite::sheetTextures(std::move(Own));
    QCOMPARE(Made.Textures[1], Expected);
    QCOMPARE(Made.Textures[1].constBits(), DecodedBits); // made in place: no second copy
    QVERIFY(Made.Textures[0].isNull());

    sprite::useSheets(List, Made, BuiltIn);
    const TImageListItem &Face = List.ImageList[1];
    QCOMPARE(Face.Picture.constBits(), DecodedBits);
    QCOMPARE(Face.texture().constBits(), DecodedBits);
    QCOMPARE(Face.texture().pixel(5, 6), qRgb(200, 100, 50));
    QCOMPARE(Face.texture().pixel(0, 0), 0u);
    QCOMPARE(Face.PictureHeight, 64);
    QVERIFY(!Face.Roles);
    for (const int Index : {0, 2, 3})
        QCOMPARE(List.ImageList[Index].texture().constBits(), sprite::embeddedSheet(Index).constBits());

    sprite::useSheets(List, sprite::SheetTextures{}, BuiltIn);
    for (int Index = 0; Index < List.ImageList.Count(); ++Index) {
        QCOMPARE(List.ImageList[Index].Picture.constBits(), sprite::embeddedSheet(Index).constBits());
        QCOMPARE(List.ImageList[Index].texture().constBits(), sprite::embeddedSheet(Index).constBits());
    }
    QVERIFY(List.ImageList[1].Roles);
}

void TestEmbeddedSheets::embeddedRolesEqualGenerated_data()
{
    embeddedEqualsDecodedPng_data();
}

// The role map each built-in sheet carries is the one sheetgen writes beside its PNG.
void TestEmbeddedSheets::embeddedRolesEqualGenerated()
{
    QFETCH(int, index);
    QFile Written(Folder.filePath(sheetName(index) + u".roles"_s));
    QVERIFY(Written.open(QIODevice::ReadOnly));
    const auto Embedded = sprite::embeddedRoles(index);
    QVERIFY(Embedded);
    QCOMPARE(Embedded->toMapFile(), Written.readAll());
    // Held once: the map's codes are the embedded bytes themselves, not a copy made at start.
    const sprite::TEmbeddedSheet &Sheet = sprite::EmbeddedSheets[size_t(index)];
    const qsizetype Codes = qsizetype(Embedded->width()) * Embedded->height();
    QVERIFY(Embedded->codes() >= Sheet.Roles);
    QVERIFY(Embedded->codes() + Codes == Sheet.Roles + Sheet.RolesSize);
    TOmegaImageList List;
    sprite::loadSheets(List);
    QCOMPARE(List.ImageList[index].Roles, Embedded);
}

QTEST_GUILESS_MAIN(TestEmbeddedSheets)
#include "test_embedded_sheets.moc"
