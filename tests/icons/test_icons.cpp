// The application icon: the figure drawn through the soldier sprite equals the sheets' tiles
// stacked by the layer rule, and every icon size is that figure, enlarged by a whole number or
// cropped, on a transparent square.

#include "tools/icongen/icon.h"

#include "omega/omegaimagelist.h"
#include "sprite/sheets.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <array>

using namespace Qt::StringLiterals;
using icongen::Dress;

Q_DECLARE_METATYPE(Dress)

namespace {

enum Layer { Body, Face, Weapon, Shield };

// Layers from the lowest to the topmost, by direction offset / 3: north, south, west, east.
constexpr std::array<std::array<Layer, 4>, 4> LayerOrder{{
    {Shield, Weapon, Body, Face},
    {Body, Face, Shield, Weapon},
    {Weapon, Body, Face, Shield},
    {Shield, Body, Face, Weapon},
}};

// Returns the figure of Which put together pixel by pixel from the embedded sheets, without the
// 2D layer: each layer's tile copied in its direction's order, pure black left out, the face
// tile 16 rows higher than the others. Uncovered pixels are transparent.
QImage stacked(const Dress &Which)
{
    TOmegaImageList Sheets;
    sprite::loadSheets(Sheets);
    const std::array<int, 4> First{Which.body, Which.face, Which.weapon, Which.shield};
    QImage Out(icongen::FrameWidth, icongen::FrameHeight, QImage::Format_ARGB32);
    Out.fill(Qt::transparent);
    for (Layer L : LayerOrder[size_t(Which.direction / 3)]) {
        if (First[L] < 0)
            continue;
        const QImage &Sheet = Sheets.ImageList[L].Picture;
        const int Frame = First[L] + Which.direction + Which.step;
        const QPoint Tile(Frame % 12 * 32, Frame / 12 * 32);
        const int Top = L == Face ? 0 : 16;
        for (int Y = 0; Y < 32; ++Y)
            for (int X = 0; X < 32; ++X) {
                const QRgb P = Sheet.pixel(Tile + QPoint(X, Y));
                if ((P & 0xFFFFFFu) != 0)
                    Out.setPixel(X, Top + Y, P | 0xFF000000u);
            }
    }
    return Out;
}

QRect opaqueBounds(const QImage &Image)
{
    QRect Bounds;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            if (qAlpha(Image.pixel(X, Y)) != 0)
                Bounds |= QRect(X, Y, 1, 1);
    return Bounds;
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    void figureFollowsTheLayerRule_data();
    void figureFollowsTheLayerRule();
    void iconShowsTheFigure_data();
    void iconShowsTheFigure();
    void writesTheThemeFolders();
    void namesAFolderItCannotMake();
};

void TestIcons::figureFollowsTheLayerRule_data()
{
    QTest::addColumn<Dress>("which");
    QTest::addColumn<int>("scale");
    QTest::newRow("the icon's dress, 1:1") << icongen::IconDress << 1;
    QTest::newRow("the icon's dress, 3:1") << icongen::IconDress << 3;
    QTest::newRow("north, step 0") << Dress{0, 24, 96, 12, 0, 0} << 1;
    QTest::newRow("west, step 2, last rows") << Dress{21 * 12, 28 * 12, 32 * 12, 25 * 12, 6, 2} << 2;
    QTest::newRow("east, no weapon") << Dress{120, 60, -1, 36, 9, 1} << 1;
    QTest::newRow("south, body only") << Dress{48, -1, -1, -1, 3, 0} << 1;
}

void TestIcons::figureFollowsTheLayerRule()
{
    QFETCH(Dress, which);
    QFETCH(int, scale);
    const QImage Drawn = icongen::figure(which, scale);
    QCOMPARE(Drawn.size(), QSize(32, 48) * scale);
    const QImage Expected = stacked(which);
    QVERIFY(!opaqueBounds(Expected).isEmpty());
    for (int Y = 0; Y < Drawn.height(); ++Y)
        for (int X = 0; X < Drawn.width(); ++X)
            if (Drawn.pixel(X, Y) != Expected.pixel(X / scale, Y / scale))
                QFAIL(qPrintable(u"pixel (%1, %2) is %3, the layer rule gives %4"_s.arg(X).arg(Y)
                                     .arg(Drawn.pixel(X, Y), 8, 16)
                                     .arg(Expected.pixel(X / scale, Y / scale), 8, 16)));
}

void TestIcons::iconShowsTheFigure_data()
{
    // Sizes from 48 up show the whole figure (26 x 41 pixels) at the largest whole scale;
    // below, the figure is cut to a square from the top of the hair, at 1:1.
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("whole");
    QTest::newRow("16: the head") << 16 << 1 << false;
    QTest::newRow("24: head and shoulders") << 24 << 1 << false;
    QTest::newRow("32: head and shoulders") << 32 << 1 << false;
    QTest::newRow("48: whole, 1:1") << 48 << 1 << true;
    QTest::newRow("64: whole, 1:1") << 64 << 1 << true;
    QTest::newRow("128: whole, 3:1") << 128 << 3 << true;
    QTest::newRow("256: whole, 6:1") << 256 << 6 << true;
}

void TestIcons::iconShowsTheFigure()
{
    QFETCH(int, size);
    QFETCH(int, scale);
    QFETCH(bool, whole);
    const QImage Icon = icongen::icon(icongen::IconDress, size);
    QCOMPARE(Icon.size(), QSize(size, size));
    QVERIFY(Icon.hasAlphaChannel());

    const QImage Figure = stacked(icongen::IconDress);
    const QRect Bounds = opaqueBounds(Figure);
    // The part of the figure shown, in figure pixels, and where its corner lands on the icon.
    QRect Shown = Bounds;
    if (!whole)
        Shown = QRect(Bounds.left() + (Bounds.width() - size) / 2, Bounds.top(), size, size);
    const QPoint Corner((size - Shown.width() * scale) / 2, (size - Shown.height() * scale) / 2);
    if (whole)
        QCOMPARE(opaqueBounds(Icon), QRect(Corner, Bounds.size() * scale));
    else
        QCOMPARE(opaqueBounds(Icon).top(), 0);
    for (int Y = 0; Y < size; ++Y)
        for (int X = 0; X < size; ++X) {
            // QPoint's own division rounds; a nearest-neighbour enlargement truncates.
            const QPoint From(Shown.left() + (X - Corner.x()) / scale,
                              Shown.top() + (Y - Corner.y()) / scale);
            const QRgb Want = X < Corner.x() || Y < Corner.y() || !Figure.rect().contains(From)
                                  ? 0u
                                  : Figure.pixel(From);
            if (Icon.pixel(X, Y) != Want)
                QFAIL(qPrintable(u"pixel (%1, %2) is %3, expected %4"_s.arg(X).arg(Y)
                                     .arg(Icon.pixel(X, Y), 8, 16).arg(Want, 8, 16)));
        }
}

void TestIcons::writesTheThemeFolders()
{
    QTemporaryDir Dir;
    QVERIFY(Dir.isValid());
    QString Error;
    QVERIFY2(icongen::writeIcons(Dir.path(), u"org.example.Taliwor"_s, &Error), qPrintable(Error));
    for (int Size : icongen::IconSizes) {
        const QString Path = Dir.filePath(u"%1x%1/apps/org.example.Taliwor.png"_s.arg(Size));
        QImageReader Reader(Path);
        QCOMPARE(Reader.format(), QByteArray("png"));
        const QImage Read = Reader.read().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(Read, icongen::icon(icongen::IconDress, Size));
    }
}

void TestIcons::namesAFolderItCannotMake()
{
    QTemporaryDir Dir;
    QVERIFY(Dir.isValid());
    // A plain file where the theme's folders should go.
    const QString Blocked = Dir.filePath(u"icons"_s);
    QFile File(Blocked);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.close();
    QString Error;
    QVERIFY(!icongen::writeIcons(Blocked, u"org.example.Taliwor"_s, &Error));
    QCOMPARE(Error, u"cannot create %1/16x16/apps"_s.arg(Blocked));
}

QTEST_GUILESS_MAIN(TestIcons)
#include "test_icons.moc"
