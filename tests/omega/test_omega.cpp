// The 2D layer: tiles of a frame, colour keying, clearing, nearest-neighbour scaling, the sprite
// engine's order and ownership, presentation into a window, and the idle timer's time rules.

#include "tests/support/manualclock.h"
#include "omega/omegaerror.h"
#include "omega/omegaimagelist.h"
#include "omega/omegascreen.h"
#include "omega/omegasprite.h"
#include "omega/omegasurface.h"
#include "omega/omegatimer.h"
#include "sprite/layout/preview.h"

#include <QPainter>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr QRgb DarkBlue = sprite::layout::preview::BackgroundArgb;

// A sheet whose every tile has its own flat colour, except for a pure-black left column and a
// (1, 0, 0) second column: enough to see which tile was drawn, and where the key applies.
QImage testSheet(int Columns, int Rows)
{
    QImage Sheet(Columns * 32, Rows * 32, QImage::Format_RGB888);
    for (int Row = 0; Row < Rows; ++Row)
        for (int Column = 0; Column < Columns; ++Column) {
            const QColor Colour(40 + Column * 15, 60 + Row * 7, 200);
            for (int Y = 0; Y < 32; ++Y)
                for (int X = 0; X < 32; ++X) {
                    QColor Pixel = Colour;
                    if (X == 0)
                        Pixel = QColor(0, 0, 0);
                    else if (X == 1)
                        Pixel = QColor(1, 0, 0);
                    Sheet.setPixelColor(Column * 32 + X, Row * 32 + Y, Pixel);
                }
        }
    return Sheet;
}

QRgb tileColour(int Column, int Row)
{
    return QColor(40 + Column * 15, 60 + Row * 7, 200).rgb();
}

struct Rig
{
    TOmegaScreen Screen;
    TOmegaImageList List;
    TImageListItem *Sheet = nullptr;

    explicit Rig(const QImage &Picture = testSheet(12, 22))
    {
        Sheet = &List.Add();
        Sheet->Name = u"test"_s;
        Sheet->Picture = Picture;
        List.SetOmegaScreen(&Screen);
        Screen.InitDevice();
        Screen.Clear(0, 0, 128, 0);
    }
    QRgb at(int X, int Y) const { return Screen.backBuffer().pixel(X, Y); }
};

// The drawing rule written the plain way, pixel by pixel, to hold the optimised drawing against:
// a target pixel whose centre falls inside the tile's scaled rectangle takes the source pixel
// under that centre, blended over the target by its (premultiplied) alpha.
void referenceDraw(QImage &Target, const QRect &Viewport, const QImage &Source, const QRect &From,
                   int X, int Y, double Sx, double Sy)
{
    for (int Py = Viewport.top(); Py <= Viewport.bottom(); ++Py)
        for (int Px = Viewport.left(); Px <= Viewport.right(); ++Px) {
            const double U = (Px + 0.5) / Sx - X;
            const double V = (Py + 0.5) / Sy - Y;
            if (U < 0 || V < 0 || U >= From.width() || V >= From.height())
                continue;
            const QRgb S = Source.pixel(From.left() + int(U), From.top() + int(V));
            const QRgb T = Target.pixel(Px, Py);
            const int A = qAlpha(S);
            if (A == 0)
                continue;
            auto Mix = [&](int Sc, int Tc) { return std::min(255, Sc + (Tc * (255 - A) + 127) / 255); };
            Target.setPixel(Px, Py, A == 255 ? S
                                             : qRgb(Mix(qRed(S), qRed(T)), Mix(qGreen(S), qGreen(T)),
                                                    Mix(qBlue(S), qBlue(T))));
        }
}

// A 32 x 32 tile with every kind of pixel the drawing must handle: opaque colours that differ
// from their neighbours, fully transparent runs at the row ends and inside, empty rows, and a few
// partly transparent pixels.
QImage mixedTile()
{
    QImage Tile(32, 32, QImage::Format_ARGB32_Premultiplied);
    for (int Y = 0; Y < 32; ++Y)
        for (int X = 0; X < 32; ++X) {
            QRgb Pixel = qRgba(7 * X + 3, 5 * Y + 9, (X * Y) % 251, 255);
            if (Y % 9 == 4 || X < Y / 3 || X > 28 - Y / 4 || (X + Y) % 11 == 0)
                Pixel = 0;
            else if ((X * 3 + Y) % 17 == 0)
                Pixel = qPremultiply(qRgba(200, 40, 90, 128));
            Tile.setPixel(X, Y, Pixel);
        }
    return Tile;
}

class FakeWindow final : public TOmegaWindow
{
public:
    QSize Size;
    QImage Last;
    // What a window shows that repaints only the part said to have changed.
    QImage Shown;
    int Presents = 0;
    int PartPresents = 0; // presents whose changed part was less than the whole picture
    int UnshownPixels = 0; // a part was asked for where nothing of this size had been shown
    QSize ClientSize() const override { return Size; }
    void present(const QImage &Picture) override { presentPart(Picture, Picture.rect()); }
    void presentPart(const QImage &Picture, const QRect &Changed) override
    {
        // A deep copy: what the window was given, whatever the surface does with its buffers.
        Last = Picture.copy();
        ++Presents;
        const bool Whole = (Changed & Picture.rect()) == Picture.rect();
        if (Shown.size() != Picture.size()) {
            // Nothing shown yet, or another size: a part would leave pixels of nothing.
            if (!Whole)
                ++UnshownPixels;
            Shown = Last;
            return;
        }
        if (!Whole)
            ++PartPresents;
        QPainter Painter(&Shown);
        Painter.setCompositionMode(QPainter::CompositionMode_Source);
        Painter.drawImage(Changed.topLeft(), Picture, Changed);
    }
};

class Recorder : public TSprite
{
public:
    Recorder(TOmegaSprite &Engine, QList<int> &Log, int Id) : TSprite(Engine), Events(Log), Tag(Id) {}
    ~Recorder() override { Events << -Tag; }
    void Draw() override { Events << Tag; }
    void Move(float Elapsed) override { Events << Tag * 100 + int(Elapsed * 10); }

private:
    QList<int> &Events;
    int Tag;
};

} // namespace

class TestOmega : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tileOfFrame_data();
    void tileOfFrame();
    void textureKeysOnlyPureBlack();
    void textureFailureNamesTheSheet();
    void pictureSizeZeroIsRecordedAsOne();
    void clearIgnoresAlphaAndStaysInViewport();
    void drawTileScalesByNearestNeighbour_data();
    void drawTileScalesByNearestNeighbour();
    void drawMatchesPlainRule_data();
    void drawMatchesPlainRule();
    void spriteDrawRoundsHalfToEven();
    void engineOrdersByZAndFreesLastFirst();
    void surfacePresentsFittedPicture();
    void surfaceFitSamplesByCentre_data();
    void surfaceFitSamplesByCentre();
    void surfaceSkipsOnlyTheSamePicture_data();
    void surfaceSkipsOnlyTheSamePicture();
    void surfaceAlwaysPresentsFrameThatDoesNotClearFirst();
    void surfaceWalkShowsWhatFreshSurfaceShows();
    void clearAfterDrawsEqualsPlainFill();
    void timerFirstTickAndCap();
    void timerReadingIsTakenBeforeHandler();
    void timerTicksFromEventLoopUntilDisabled_data();
    void timerTicksFromEventLoopUntilDisabled();
    void timerSleepsUntilNextChange_data();
    void timerSleepsUntilNextChange();
    void timerCarriesLateWakeUps();
    void timerTicksAfterEachBatchOfEvents();
    void timerWakesAtTheChange();
};

void TestOmega::tileOfFrame_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<QRect>("tile");
    QTest::newRow("0: top-left") << 0 << QRect(0, 0, 32, 32);
    QTest::newRow("11: top-right") << 11 << QRect(352, 0, 32, 32);
    QTest::newRow("12: second row") << 12 << QRect(0, 32, 32, 32);
    QTest::newRow("263: last tile") << 263 << QRect(352, 672, 32, 32);
    QTest::newRow("264: clamped to last") << 264 << QRect(352, 672, 32, 32);
    QTest::newRow("100000: clamped to last") << 100000 << QRect(352, 672, 32, 32);
    QTest::newRow("-1: no tile") << -1 << QRect();
}

void TestOmega::tileOfFrame()
{
    QFETCH(int, frame);
    QFETCH(QRect, tile);
    Rig R; // 384 x 704, the body sheet's size
    QCOMPARE(R.Sheet->PictureWidth, 384);
    QCOMPARE(R.Sheet->PictureHeight, 704);
    QCOMPARE(R.Sheet->tileRect(frame), tile);
}

void TestOmega::textureKeysOnlyPureBlack()
{
    Rig R;
    R.Sheet->DrawTile(10, 20, 13, 0); // column 1, row 1
    QCOMPARE(R.at(10, 25), DarkBlue);              // (0, 0, 0) left out
    QCOMPARE(R.at(11, 25), qRgb(1, 0, 0));         // near-black drawn
    QCOMPARE(R.at(12, 25), tileColour(1, 1));
    QCOMPARE(R.at(41, 51), tileColour(1, 1));      // last pixel of the tile
    QCOMPARE(R.at(42, 51), DarkBlue);              // nothing beyond it
    QCOMPARE(R.at(41, 52), DarkBlue);
}

void TestOmega::textureFailureNamesTheSheet()
{
    TOmegaScreen Screen;
    TOmegaImageList List;
    List.Add().Name = u"korpus"_s; // no picture
    List.SetOmegaScreen(&Screen);
    try {
        Screen.InitDevice();
        QFAIL("a sheet without a picture made a texture");
    } catch (const EOmegaFatal &Error) {
        QCOMPARE(Error.Caption, u"Error"_s);
        QCOMPARE(Error.Message, u"Error creating texture korpus"_s);
    }
    QVERIFY(!Screen.IsReady());
}

void TestOmega::pictureSizeZeroIsRecordedAsOne()
{
    TOmegaScreen Screen;
    TOmegaImageList List;
    List.Add();
    List.SetOmegaScreen(&Screen);
    QVERIFY_THROWS_EXCEPTION(EOmegaFatal, Screen.InitDevice());
    QCOMPARE(List.ImageList[0].PictureWidth, 1);
    QCOMPARE(List.ImageList[0].PictureHeight, 1);
}

void TestOmega::clearIgnoresAlphaAndStaysInViewport()
{
    Rig R;
    QCOMPARE(R.Screen.backBuffer().size(), QSize(800, 600));
    R.Screen.Clear(255, 0, 0, 255);
    R.Screen.setViewport(QRect(0, 0, 479, 211));
    R.Screen.Clear(0, 0, 128, 0);
    QCOMPARE(R.at(0, 0), DarkBlue);
    QCOMPARE(R.at(478, 210), DarkBlue);
    QCOMPARE(R.at(479, 0), qRgb(255, 0, 0));
    QCOMPARE(R.at(0, 211), qRgb(255, 0, 0));
    QCOMPARE(MakeColor(0x11, 0x22, 0x33, 0x44), 0x44112233u);
}

void TestOmega::drawTileScalesByNearestNeighbour_data()
{
    QTest::addColumn<float>("scale");
    QTest::newRow("1:1") << 1.0f;
    QTest::newRow("2:1") << 2.0f;
    QTest::newRow("4:1") << 4.0f;
}

void TestOmega::drawTileScalesByNearestNeighbour()
{
    QFETCH(float, scale);
    const int S = int(scale);
    // A tile whose every pixel differs: any blending or misplaced sample would show.
    QImage Sheet(32, 32, QImage::Format_RGB888);
    for (int Y = 0; Y < 32; ++Y)
        for (int X = 0; X < 32; ++X)
            Sheet.setPixelColor(X, Y, QColor(8 * X + 4, 8 * Y + 4, 77));
    Rig R(Sheet);
    R.Screen.ScaleX = scale;
    R.Screen.ScaleY = scale;
    R.Screen.Clear(0, 0, 128, 0);
    R.Sheet->DrawTile(40, 14, 0, 0);
    const int Left = 40 * S;
    const int Top = 14 * S;
    for (int Y = Top - 1; Y <= Top + 32 * S; ++Y)
        for (int X = Left - 1; X <= Left + 32 * S; ++X) {
            const bool Inside = X >= Left && X < Left + 32 * S && Y >= Top && Y < Top + 32 * S;
            const QRgb Expected = Inside ? QColor(8 * ((X - Left) / S) + 4, 8 * ((Y - Top) / S) + 4, 77).rgb()
                                         : DarkBlue;
            if (R.at(X, Y) != Expected)
                QFAIL(qPrintable(u"pixel (%1, %2)"_s.arg(X).arg(Y)));
        }
}

void TestOmega::drawMatchesPlainRule_data()
{
    QTest::addColumn<float>("scale");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRect>("viewport");
    const QRect Whole(0, 0, 800, 600);
    QTest::newRow("1:1 inside") << 1.0f << QPoint(50, 40) << Whole;
    QTest::newRow("2:1 inside") << 2.0f << QPoint(50, 40) << Whole;
    QTest::newRow("4:1 inside") << 4.0f << QPoint(50, 40) << Whole;
    QTest::newRow("3:1 odd scale") << 3.0f << QPoint(11, 7) << Whole;
    QTest::newRow("1.5:1 uneven blocks") << 1.5f << QPoint(13, 9) << Whole;
    QTest::newRow("1:2 shrunk") << 0.5f << QPoint(101, 77) << Whole;
    QTest::newRow("1:1 off the top-left") << 1.0f << QPoint(-9, -20) << Whole;
    QTest::newRow("4:1 off the top-left") << 4.0f << QPoint(-3, -5) << Whole;
    QTest::newRow("2:1 clipped by a surface") << 2.0f << QPoint(10, 10) << QRect(0, 0, 47, 35);
    QTest::newRow("1:1 past the bottom-right") << 1.0f << QPoint(790, 590) << Whole;
    QTest::newRow("4:1 outside the viewport") << 4.0f << QPoint(200, 200) << QRect(0, 0, 479, 211);
}

void TestOmega::drawMatchesPlainRule()
{
    QFETCH(float, scale);
    QFETCH(QPoint, at);
    QFETCH(QRect, viewport);
    TOmegaScreen Screen;
    Screen.InitDevice();
    // A background with its own pattern, so that blending over it and leaving it alone both show.
    QImage Background(800, 600, QImage::Format_ARGB32_Premultiplied);
    for (int Y = 0; Y < 600; ++Y)
        for (int X = 0; X < 800; ++X)
            Background.setPixel(X, Y, qRgb((X * 13) % 256, (Y * 7) % 256, 128));
    Screen.drawImage(Background, Background.rect(), 0, 0);
    const QImage Tile = mixedTile();
    Screen.ScaleX = scale;
    Screen.ScaleY = scale;
    Screen.setViewport(viewport);
    Screen.drawImage(Tile, Tile.rect(), at.x(), at.y());

    QImage Expected = Background.convertToFormat(QImage::Format_RGB32);
    referenceDraw(Expected, viewport.intersected(Expected.rect()), Tile, Tile.rect(), at.x(), at.y(),
                  scale, scale);
    for (int Y = 0; Y < 600; ++Y)
        for (int X = 0; X < 800; ++X)
            if (Screen.backBuffer().pixel(X, Y) != Expected.pixel(X, Y))
                QFAIL(qPrintable(u"pixel (%1, %2): %3, expected %4"_s.arg(X).arg(Y)
                                     .arg(Screen.backBuffer().pixel(X, Y), 8, 16)
                                     .arg(Expected.pixel(X, Y), 8, 16)));
}

void TestOmega::spriteDrawRoundsHalfToEven()
{
    Rig R;
    TOmegaSprite Engine;
    auto *Sprite = Engine.Create<TSprite>();
    Sprite->SetImage(R.Sheet);
    QCOMPARE(Sprite->Width, 32);
    QCOMPARE(Sprite->Height, 32);
    Sprite->SetFrameIndex(0);
    Sprite->SetX(2.5f); // to 2
    Sprite->SetY(3.5f); // to 4
    Engine.DrawAll();
    QCOMPARE(R.at(3, 4), qRgb(1, 0, 0));
    QCOMPARE(R.at(3, 3), DarkBlue);
    QCOMPARE(R.at(4, 4), tileColour(0, 0));
}

void TestOmega::engineOrdersByZAndFreesLastFirst()
{
    QList<int> Log;
    {
        TOmegaSprite Engine;
        new Recorder(Engine, Log, 1);
        auto *Back = new Recorder(Engine, Log, 2);
        new Recorder(Engine, Log, 3);
        Back->SetZ(-1);
        Engine.DrawAll();
        Engine.MoveAll(0.25f);
        QCOMPARE(Log, (QList<int>{2, 1, 3, 202, 102, 302}));
        Log.clear();
        delete Engine.Sprite(1); // a sprite freed early leaves the engine's list
        QCOMPARE(Engine.Count(), 2);
    }
    QCOMPARE(Log, (QList<int>{-1, -3, -2}));
}

void TestOmega::surfacePresentsFittedPicture()
{
    Rig R;
    TOmegaSurface Surface;
    FakeWindow Window;
    Surface.SetOmegaScreen(&R.Screen);
    Surface.SetWindowHandle(&Window);
    Surface.Width = 8;
    Surface.Height = 4;
    Window.Size = QSize(4, 2); // half the surface each way

    Surface.BeginDraw();
    R.Screen.Clear(0, 0, 128, 0);
    QCOMPARE(R.Screen.viewport(), QRect(0, 0, 8, 4));
    R.Sheet->DrawTile(-1, 0, 0, 0); // column x = 0 of the surface gets (1, 0, 0)
    Surface.EndDraw();
    QCOMPARE(R.Screen.viewport(), R.Screen.backBuffer().rect());

    QCOMPARE(Window.Last.size(), QSize(4, 2));
    // Target pixel centres 0.5, 1.5, ... sample surface columns 1, 3, 5, 7.
    QCOMPARE(Window.Last.pixel(0, 0), tileColour(0, 0));
    QSet<QRgb> Colours;
    for (int Y = 0; Y < 2; ++Y)
        for (int X = 0; X < 4; ++X)
            Colours << Window.Last.pixel(X, Y);
    QCOMPARE(Colours, QSet<QRgb>{tileColour(0, 0)});

    Window.Size = QSize(8, 4);
    Surface.BeginDraw();
    Surface.EndDraw();
    QCOMPARE(Window.Last.pixel(0, 0), qRgb(1, 0, 0));
    QCOMPARE(Window.Last.pixel(7, 3), tileColour(0, 0));
}

void TestOmega::surfaceFitSamplesByCentre_data()
{
    QTest::addColumn<QSize>("surface");
    QTest::addColumn<QSize>("client");
    QTest::newRow("the preview: 479 x 211 into 475 x 207") << QSize(479, 211) << QSize(475, 207);
    QTest::newRow("equal sizes") << QSize(479, 211) << QSize(479, 211);
    QTest::newRow("grown twice") << QSize(100, 60) << QSize(200, 120);
    QTest::newRow("grown unevenly") << QSize(33, 17) << QSize(100, 41);
    QTest::newRow("halved") << QSize(300, 150) << QSize(150, 75);
    QTest::newRow("past the back buffer") << QSize(900, 650) << QSize(450, 325);
}

void TestOmega::surfaceFitSamplesByCentre()
{
    QFETCH(QSize, surface);
    QFETCH(QSize, client);
    TOmegaScreen Screen;
    Screen.InitDevice();
    // Every back-buffer pixel names its own place, so a sample from the wrong one shows.
    QImage Places(800, 600, QImage::Format_ARGB32_Premultiplied);
    for (int Y = 0; Y < 600; ++Y)
        for (int X = 0; X < 800; ++X)
            Places.setPixel(X, Y, 0xFF000000u | quint32(X) << 12 | quint32(Y));
    Screen.drawImage(Places, Places.rect(), 0, 0);
    TOmegaSurface Surface;
    FakeWindow Window;
    Surface.SetOmegaScreen(&Screen);
    Surface.SetWindowHandle(&Window);
    Surface.Width = surface.width();
    Surface.Height = surface.height();
    Window.Size = client;
    Surface.BeginDraw();
    Surface.EndDraw();
    QCOMPARE(Window.Last.size(), client);
    for (int Cy = 0; Cy < client.height(); ++Cy)
        for (int Cx = 0; Cx < client.width(); ++Cx) {
            // The surface pixel under the centre of the client pixel; black beyond the buffer.
            const int Sx = int((Cx + 0.5) * surface.width() / client.width());
            const int Sy = int((Cy + 0.5) * surface.height() / client.height());
            const QRgb Expected = Sx < 800 && Sy < 600 ? (0xFF000000u | quint32(Sx) << 12 | quint32(Sy))
                                                       : 0xFF000000u;
            if (Window.Last.pixel(Cx, Cy) != Expected)
                QFAIL(qPrintable(u"client pixel (%1, %2)"_s.arg(Cx).arg(Cy)));
        }
}

namespace {

// What one frame of the skip test draws.
struct SkipFrame
{
    QRgb Colour = DarkBlue;
    int X = 5;
    int Y = 3;
    int Tile = 13;
    float Scale = 1;
    QSize Surface{64, 48};
    QSize Window{64, 48};
};

} // namespace

void TestOmega::surfaceSkipsOnlyTheSamePicture_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("presented");
    QTest::newRow("nothing") << u"nothing"_s << false;
    QTest::newRow("another surface drew beside it") << u"beside"_s << false;
    QTest::newRow("tile") << u"tile"_s << true;
    QTest::newRow("x by one") << u"x"_s << true;
    QTest::newRow("y by one") << u"y"_s << true;
    QTest::newRow("scale") << u"scale"_s << true;
    QTest::newRow("surface size") << u"surface"_s << true;
    QTest::newRow("window size") << u"window"_s << true;
    QTest::newRow("clear colour, blue by one") << u"colour"_s << true;
    QTest::newRow("sheet pixels") << u"sheet"_s << true;
    QTest::newRow("another surface drew over it") << u"over"_s << false;
}

void TestOmega::surfaceSkipsOnlyTheSamePicture()
{
    QFETCH(QString, change);
    QFETCH(bool, presented);
    Rig R;
    TOmegaSurface Surface;
    FakeWindow Window;
    Surface.SetOmegaScreen(&R.Screen);
    Surface.SetWindowHandle(&Window);
    auto Run = [&R](TOmegaSurface &On, FakeWindow &Into, const SkipFrame &F) {
        On.Width = F.Surface.width();
        On.Height = F.Surface.height();
        Into.Size = F.Window;
        R.Screen.ScaleX = R.Screen.ScaleY = F.Scale;
        On.BeginDraw();
        R.Screen.Clear(quint8(qRed(F.Colour)), quint8(qGreen(F.Colour)), quint8(qBlue(F.Colour)), 0);
        R.Sheet->DrawTile(F.X, F.Y, F.Tile, 0);
        R.Sheet->DrawTile(F.X + 20, F.Y + 4, F.Tile + 1, 0);
        On.EndDraw();
    };

    SkipFrame Frame;
    Run(Surface, Window, Frame);
    Run(Surface, Window, Frame); // the same frame again: left out
    QCOMPARE(Window.Presents, 1);
    QCOMPARE(Surface.skippedFrames(), quint64(1));

    // Another surface of the same screen, elsewhere in the back buffer or over this one's
    // rectangle, between this surface's frames.
    TOmegaSurface Other;
    FakeWindow OtherWindow;
    Other.SetOmegaScreen(&R.Screen);
    Other.SetWindowHandle(&OtherWindow);
    if (change == u"beside"_s || change == u"over"_s) {
        Other.X = change == u"beside"_s ? 100 : 0;
        SkipFrame Elsewhere;
        Elsewhere.Colour = qRgb(200, 10, 10);
        Elsewhere.X = 40;
        Run(Other, OtherWindow, Elsewhere);
    }
    if (change == u"tile"_s)
        Frame.Tile = 14;
    else if (change == u"x"_s)
        ++Frame.X;
    else if (change == u"y"_s)
        ++Frame.Y;
    else if (change == u"scale"_s)
        Frame.Scale = 2;
    else if (change == u"surface"_s)
        Frame.Surface = QSize(63, 48);
    else if (change == u"window"_s)
        Frame.Window = QSize(64, 47);
    else if (change == u"colour"_s)
        Frame.Colour = qRgb(0, 0, 129);
    else if (change == u"sheet"_s) {
        QImage Another = R.Sheet->Picture.convertToFormat(QImage::Format_RGB32);
        Another.setPixel(2 * 32 + 5, 32 + 5, qRgb(1, 2, 3)); // inside tile 14
        R.Sheet->Picture = Another;
        R.Screen.InitDevice(); // textures are made again, from the new picture
    }
    Run(Surface, Window, Frame);
    QCOMPARE(Window.Presents, presented ? 2 : 1);

    // Presented or not, the window shows byte for byte what a surface that never skips gives.
    TOmegaSurface Fresh;
    FakeWindow FreshWindow;
    Fresh.SetOmegaScreen(&R.Screen);
    Fresh.SetWindowHandle(&FreshWindow);
    Run(Fresh, FreshWindow, Frame);
    QCOMPARE(FreshWindow.Presents, 1);
    QCOMPARE(Window.Last, FreshWindow.Last);
    QVERIFY(Window.Last.pixel(Frame.X * int(Frame.Scale) + 3, Frame.Y * int(Frame.Scale) + 3)
            != Frame.Colour); // the tile is in the picture compared
}

void TestOmega::surfaceAlwaysPresentsFrameThatDoesNotClearFirst()
{
    // Without a clear of the whole rectangle first, the picture also holds whatever the back
    // buffer held: the same calls need not give the same picture.
    Rig R;
    TOmegaSurface Surface;
    FakeWindow Window;
    Surface.SetOmegaScreen(&R.Screen);
    Surface.SetWindowHandle(&Window);
    Surface.Width = 40;
    Surface.Height = 40;
    Window.Size = QSize(40, 40);
    for (int Frame = 0; Frame < 3; ++Frame) {
        Surface.BeginDraw();
        R.Sheet->DrawTile(2, 2, 0, 0);
        Surface.EndDraw();
    }
    QCOMPARE(Window.Presents, 3);
    // A clear of only part of the rectangle does not count either.
    for (int Frame = 0; Frame < 2; ++Frame) {
        Surface.BeginDraw();
        R.Screen.setViewport(QRect(0, 0, 20, 40));
        R.Screen.Clear(0, 0, 128, 0);
        Surface.EndDraw();
    }
    QCOMPARE(Window.Presents, 5);
    QCOMPARE(Surface.skippedFrames(), quint64(0));
}

void TestOmega::surfaceWalkShowsWhatFreshSurfaceShows()
{
    // Frame after frame, with the pictures fitted again only in part and some frames left out,
    // the window shows byte for byte what a new surface, fitting the whole picture, shows.
    Rig R;
    TOmegaSurface Surface;
    FakeWindow Window;
    Surface.SetOmegaScreen(&R.Screen);
    Surface.SetWindowHandle(&Window);
    TOmegaSurface Other; // another surface of the same screen, drawing now and then
    FakeWindow OtherWindow;
    Other.SetOmegaScreen(&R.Screen);
    Other.SetWindowHandle(&OtherWindow);
    OtherWindow.Size = QSize(30, 30);
    Other.Width = Other.Height = 30;
    std::mt19937 Random(7);
    auto Pick = [&Random](int Count) { return int(Random() % unsigned(Count)); };
    QSize Client(60, 40);
    QSize Size(64, 44);
    float Scale = 1;
    int X = 10;
    int Y = 8;
    int Tile = 0;
    QRgb Colour = DarkBlue;
    for (int Frame = 0; Frame < 400; ++Frame) {
        switch (Pick(12)) {
        case 0: Scale = float(1 << Pick(3)); break;
        case 1: Colour = Pick(2) ? DarkBlue : qRgb(0, 0, 129); break;
        case 2: Client = QSize(50 + Pick(30), 30 + Pick(30)); break;
        case 3: Size = QSize(50 + Pick(30), 30 + Pick(30)); break;
        case 4: Tile = Pick(264); break;
        case 5: { // the other surface draws over the left of this one's rectangle
            Other.BeginDraw();
            R.Screen.Clear(10, 200, 10, 0);
            R.Sheet->DrawTile(Pick(20), Pick(20), Pick(264), 0);
            Other.EndDraw();
            break;
        }
        default: // walk: mostly the same picture, sometimes a step or a move
            if (Pick(3) == 0)
                X += Pick(5) - 2;
            if (Pick(3) == 0)
                Y += Pick(5) - 2;
            break;
        }
        const bool SecondClear = Pick(10) == 0;
        const bool NoClear = Pick(25) == 0;
        auto Draw = [&](TOmegaSurface &On, FakeWindow &Into) {
            On.Width = Size.width();
            On.Height = Size.height();
            Into.Size = Client;
            R.Screen.ScaleX = R.Screen.ScaleY = Scale;
            On.BeginDraw();
            if (!NoClear)
                R.Screen.Clear(quint8(qRed(Colour)), quint8(qGreen(Colour)), quint8(qBlue(Colour)), 0);
            R.Sheet->DrawTile(X, Y, Tile, 0);
            if (SecondClear) { // a part cleared again, in another colour, between the layers
                const QRect Whole = R.Screen.viewport();
                R.Screen.setViewport(QRect(5, 5, 12, 9));
                R.Screen.Clear(90, 90, 0, 0);
                R.Screen.setViewport(Whole);
            }
            R.Sheet->DrawTile(X + 7, Y - 20, Tile + 12, 0); // partly outside the rectangle at times
            On.EndDraw();
        };
        Draw(Surface, Window);
        TOmegaSurface Fresh;
        FakeWindow FreshWindow;
        Fresh.SetOmegaScreen(&R.Screen);
        Fresh.SetWindowHandle(&FreshWindow);
        Draw(Fresh, FreshWindow);
        if (Window.Last != FreshWindow.Last)
            QFAIL(qPrintable(u"frame %1 differs"_s.arg(Frame)));
        // A window that shows again only the part it is told has changed shows the same.
        if (Window.Shown != FreshWindow.Last)
            QFAIL(qPrintable(u"frame %1 differs where the window showed only a part"_s.arg(Frame)));
    }
    QCOMPARE(Window.UnshownPixels, 0);
    // The walk did exercise every path.
    QVERIFY(Surface.skippedFrames() > 50);
    QVERIFY(Surface.presentedFrames() > 50);
    QVERIFY(Window.PartPresents > 50);
}

void TestOmega::clearAfterDrawsEqualsPlainFill()
{
    // A clear of the viewport cleared last with the same colour fills again only what was drawn
    // since; the back buffer must still equal a plain fill followed by the plain drawing rule.
    Rig R;
    const QImage &Texture = R.Sheet->texture();
    QImage Expected = R.Screen.backBuffer().copy();
    std::mt19937 Random(11);
    auto Pick = [&Random](int Count) { return int(Random() % unsigned(Count)); };
    const QRect Viewports[] = {QRect(0, 0, 479, 211), QRect(0, 0, 479, 211), QRect(30, 20, 100, 60)};
    QRect Viewport = Viewports[0];
    for (int Step = 0; Step < 300; ++Step) {
        const int What = Pick(10);
        if (What == 0) {
            Viewport = Viewports[Pick(3)];
            R.Screen.setViewport(Viewport);
        } else if (What <= 3) {
            const QRgb Colour = Pick(4) == 0 ? qRgb(0, 0, 129) : DarkBlue;
            R.Screen.Clear(quint8(qRed(Colour)), quint8(qGreen(Colour)), quint8(qBlue(Colour)), 0);
            for (int Y = Viewport.top(); Y <= Viewport.bottom(); ++Y)
                for (int X = Viewport.left(); X <= Viewport.right(); ++X)
                    Expected.setPixel(X, Y, Colour);
        } else {
            const float Scale = float(1 << Pick(3));
            R.Screen.ScaleX = R.Screen.ScaleY = Scale;
            const int X = Pick(140) - 20;
            const int Y = Pick(70) - 20;
            const QRect Tile = R.Sheet->tileRect(Pick(264));
            R.Screen.drawImage(Texture, Tile, X, Y);
            referenceDraw(Expected, Viewport, Texture, Tile, X, Y, Scale, Scale);
        }
        if (R.Screen.backBuffer() != Expected)
            QFAIL(qPrintable(u"step %1: the back buffer differs from the plain rule"_s.arg(Step)));
    }
}

void TestOmega::timerFirstTickAndCap()
{
    qint64 Now = 5000;
    TOmegaTimer Timer(std::make_unique<ManualClock>(Now));
    QList<float> Seen;
    Timer.OnTimer = [&] { Seen << Timer.ElapsedSeconds(); };
    Now = 4000;
    Timer.SetEnabled(true); // the reading taken here is the first tick's previous one
    Now += 16;
    Timer.tick();
    Now += 100; // exactly the cap
    Timer.tick();
    Now += 60'000; // a stall of a minute
    Timer.tick();
    QCOMPARE(Seen, (QList<float>{0.016f, 0.1f, 0.1f}));
}

void TestOmega::timerReadingIsTakenBeforeHandler()
{
    qint64 Now = 0;
    TOmegaTimer Timer(std::make_unique<ManualClock>(Now));
    QList<float> Seen;
    // The handler itself takes 30 counts; that time belongs to the next tick.
    Timer.OnTimer = [&] {
        Seen << Timer.ElapsedSeconds();
        Now += 30;
    };
    Timer.SetEnabled(true);
    Now += 10;
    Timer.tick();
    Now += 10;
    Timer.tick();
    QCOMPARE(Seen, (QList<float>{0.010f, 0.040f}));
    Timer.SetEnabled(false);
    Timer.tick();
    QCOMPARE(Seen.size(), 2);
}

void TestOmega::timerTicksFromEventLoopUntilDisabled_data()
{
    QTest::addColumn<bool>("busy");
    QTest::newRow("back to back") << true;
    QTest::newRow("sleeping, a change in every frame") << false;
}

void TestOmega::timerTicksFromEventLoopUntilDisabled()
{
    QFETCH(bool, busy);
    TOmegaTimer Timer;
    Timer.setBusyLoop(busy);
    Timer.NextChange = [] { return 0.0; };
    int Ticks = 0;
    Timer.OnTimer = [&] {
        if (++Ticks == 5)
            Timer.SetEnabled(false);
    };
    Timer.SetEnabled(true);
    QTRY_COMPARE(Ticks, 5);
    QTest::qWait(20);
    QCOMPARE(Ticks, 5);
}

void TestOmega::timerSleepsUntilNextChange_data()
{
    // On a clock of microseconds, from a tick at 1 s that ends a wait: each wait is asked for
    // a microsecond longer than the change (see schedule()).
    QTest::addColumn<double>("seconds");     // what NextChange answers
    QTest::addColumn<int>("handlerCounts");  // time the handler takes
    QTest::addColumn<int>("lateCounts");     // how late the tick at 1 s ends its wait
    QTest::addColumn<qint64>("due");         // -1: no tick due, only events bring one
    const double Never = std::numeric_limits<double>::infinity();
    QTest::newRow("30 ms") << 0.03 << 0 << 0 << qint64(1'030'001);
    QTest::newRow("counted from the reading before the handler") << 0.03 << 12'000 << 0 << qint64(1'030'001);
    QTest::newRow("a part of a count is waited for whole") << 0.0300001 << 0 << 0 << qint64(1'030'002);
    QTest::newRow("just within the cap of 0.1 s: one wait") << 0.0999 << 0 << 0 << qint64(1'099'901);
    QTest::newRow("the cap itself: two equal waits") << 0.1 << 0 << 0 << qint64(1'050'001);
    QTest::newRow("within two caps: two equal waits") << 0.1999 << 0 << 0 << qint64(1'099'951);
    QTest::newRow("beyond two caps: three") << 0.25 << 0 << 0 << qint64(1'083'335);
    // The tick at 1 s came late: it moved the walk up to its due time, so the wait after it
    // counts from then, and the next tick takes the lateness.
    QTest::newRow("after a wake-up 0.4 ms late: from its due time") << 0.1999 << 0 << 400 << qint64(1'099'551);
    QTest::newRow("after a wake-up 3 ms late: from its due time") << 0.1999 << 0 << 3'000 << qint64(1'096'951);
    QTest::newRow("after a late wake-up, a short wait") << 0.09 << 0 << 600 << qint64(1'089'401);
    QTest::newRow("0: at once") << 0.0 << 0 << 0 << qint64(1'000'000);
    QTest::newRow("0 after a slow handler: at once") << 0.0 << 12'000 << 0 << qint64(1'012'000);
    QTest::newRow("no answer is no promise: at once") << std::nan("") << 0 << 0 << qint64(1'000'000);
    QTest::newRow("never: events only") << Never << 0 << 0 << qint64(-1);
}

void TestOmega::timerSleepsUntilNextChange()
{
    QFETCH(double, seconds);
    QFETCH(int, handlerCounts);
    QFETCH(int, lateCounts);
    QFETCH(qint64, due);
    // The tick before waits 20 ms, so that the tick at 1 s ends that wait lateCounts late.
    qint64 Now = 1'000'000 - lateCounts - 20'001 - 5'000;
    TOmegaTimer Timer(std::make_unique<ManualClock>(Now, 1'000'000));
    bool First = true;
    Timer.OnTimer = [&] { Now += handlerCounts; };
    Timer.NextChange = [&] { return std::exchange(First, false) ? 0.02 : seconds; };
    Timer.SetEnabled(true);
    Now += 5'000;
    Timer.tick();
    QCOMPARE(Timer.nextTick().value_or(-1), 1'000'000 - lateCounts);
    Now = 1'000'000;
    Timer.tick();
    QCOMPARE(Timer.nextTick().value_or(-1), due);
    // The busy loop promises nothing: it ticks whenever the queue is empty.
    Timer.setBusyLoop(true);
    QVERIFY(!Timer.nextTick());
}

void TestOmega::timerCarriesLateWakeUps()
{
    // Waits of just under two caps, two equal ones each, whose wake-ups come late by up to 3 ms.
    // Each tick that ends a wait moves up to the time it was due, the lateness goes to the next
    // tick, and so the ticks' elapsed times add up to the clock's time: nothing is lost.
    qint64 Now = 0;
    TOmegaTimer Timer(std::make_unique<ManualClock>(Now, 1'000'000));
    double Moved = 0;
    Timer.OnTimer = [&] { Moved += double(Timer.ElapsedSeconds()); };
    Timer.NextChange = [] { return 0.1999; };
    Timer.SetEnabled(true);
    Timer.tick();
    const qint64 Lateness[] = {0, 400, 3'000, 600, 0, 2'000, 150};
    qint64 Due = 0;
    for (int Wait = 0; Wait < 70; ++Wait) {
        const qint64 Previous = Due;
        Due = *Timer.nextTick();
        QCOMPARE(Due - Previous, 99'951); // counted from the due time, whatever the lateness
        Now = Due + Lateness[Wait % 7];
        Timer.tick();
        QCOMPARE(Timer.ElapsedSeconds(), float(double(Due - Previous) / 1e6));
        QVERIFY(!Timer.FPSWarning());
    }
    QVERIFY2(std::abs(Moved - double(Due) / 1e6) < 1e-5,
             qPrintable(u"moved %1 s in %2 s"_s.arg(Moved, 0, 'f', 7).arg(double(Due) / 1e6, 0, 'f', 7)));
}

void TestOmega::timerTicksAfterEachBatchOfEvents()
{
    // The picture never changes by itself: only events bring frames, one after each batch.
    TOmegaTimer Timer;
    int Ticks = 0;
    Timer.OnTimer = [&] { ++Ticks; };
    Timer.NextChange = [] { return std::numeric_limits<double>::infinity(); };
    Timer.SetEnabled(true);
    QTRY_COMPARE(Ticks, 1); // the first frame
    QTest::qWait(30);
    QCOMPARE(Ticks, 1);
    QVERIFY(!Timer.nextTick());
    QObject Receiver;
    for (int Batch = 1; Batch <= 3; ++Batch) {
        QCoreApplication::postEvent(&Receiver, new QEvent(QEvent::User));
        QTRY_COMPARE(Ticks, 1 + Batch);
        QTest::qWait(10);
        QCOMPARE(Ticks, 1 + Batch);
    }
    Timer.SetEnabled(false);
    QCoreApplication::postEvent(&Receiver, new QEvent(QEvent::User));
    QTest::qWait(10);
    QCOMPARE(Ticks, 4);
}

void TestOmega::timerWakesAtTheChange()
{
    // Real time: the tick comes once the promised 20 ms have passed, not before.
    TOmegaTimer Timer;
    QList<qint64> Readings;
    Timer.OnTimer = [&] { Readings << Timer.clock().counts(); };
    Timer.NextChange = [&] {
        return Readings.size() < 3 ? 0.02 : std::numeric_limits<double>::infinity();
    };
    Timer.SetEnabled(true);
    QTRY_COMPARE(Readings.size(), 3);
    for (qsizetype Index = 1; Index < Readings.size(); ++Index)
        QVERIFY2(Readings[Index] - Readings[Index - 1] >= 20'000'000,
                 qPrintable(u"%1 ns"_s.arg(Readings[Index] - Readings[Index - 1])));
}

QTEST_GUILESS_MAIN(TestOmega)
#include "test_omega.moc"
