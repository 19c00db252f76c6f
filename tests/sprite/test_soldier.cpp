// The soldier sprite: its start values, the walk cycle, the frame of each layer by phase and
// direction, each direction's layer order seen on rendered pixels, and the embedded sheets.

#include "sprite/layout/preview.h"
#include "sprite/sheets.h"
#include "sprite/zolnierz.h"

#include "tests/support/manualclock.h"
#include "omega/omegaimagelist.h"
#include "omega/omegascreen.h"
#include "omega/omegasprite.h"
#include "omega/omegatimer.h"

#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr QRgb DarkBlue = sprite::layout::preview::BackgroundArgb;
constexpr int SoldierX = 100;
constexpr int SoldierY = 50;

enum Layer { Body, Face, Weapon, Shield };
constexpr std::array<QRgb, 4> LayerColour{0xFFC08040u, 0xFFF0C0A0u, 0xFFA0A0B0u, 0xFF2050D0u};

// Spots in body-tile coordinates, each covered by exactly two layers, so that whichever of the
// two is drawn later shows there. Rows 0 to 15 of the body tile are also rows 16 to 31 of the
// lifted face tile.
struct Spot
{
    int X, Y;
    Layer A, B;
};
constexpr std::array<Spot, 6> PairSpots{{
    {2, 2, Body, Face},
    {4, 2, Body, Weapon},
    {6, 2, Body, Shield},
    {8, 2, Face, Weapon},
    {10, 2, Face, Shield},
    {12, 2, Weapon, Shield},
}};
// A pixel only the face covers, and one only the body covers: the face's 16-unit lift.
constexpr QPoint FaceOnly(20, 20);  // face tile; lands at body-tile (20, 4)
constexpr QPoint BodyOnly(20, 28);

// Sheets of two rows in which every tile shows the layer's spots (and its tile number in the
// blue channel of pixel (31, 31), to tell frames apart); everything else is pure black.
QImage layerSheet(Layer Which)
{
    QImage Sheet(384, 64, QImage::Format_RGB888);
    Sheet.fill(Qt::black);
    for (int Frame = 0; Frame < 24; ++Frame) {
        const int Left = Frame % 12 * 32;
        const int Top = Frame / 12 * 32;
        const int Lift = Which == Face ? 16 : 0;
        for (const Spot &S : PairSpots)
            if (S.A == Which || S.B == Which)
                Sheet.setPixel(Left + S.X, Top + S.Y + Lift, LayerColour[Which]);
        if (Which == Face)
            Sheet.setPixel(Left + FaceOnly.x(), Top + FaceOnly.y(), LayerColour[Face]);
        if (Which == Body)
            Sheet.setPixel(Left + BodyOnly.x(), Top + BodyOnly.y(), LayerColour[Body]);
        Sheet.setPixel(Left + 31, Top + 31, qRgb(Which + 1, 0, Frame + 1));
    }
    return Sheet;
}

struct Rig
{
    TOmegaScreen Screen;
    TOmegaImageList Sheets;
    TOmegaSprite Engine;
    tZolnierz *S = nullptr;

    Rig()
    {
        for (Layer Which : {Body, Face, Weapon, Shield}) {
            TImageListItem &Item = Sheets.Add();
            Item.Name = u"layer%1"_s.arg(int(Which));
            Item.Picture = layerSheet(Which);
        }
        Sheets.SetOmegaScreen(&Screen);
        Screen.InitDevice();
        S = Engine.Create<tZolnierz>(Sheets);
        S->SetX(SoldierX);
        S->SetY(SoldierY);
    }
    void render()
    {
        Screen.Clear(0, 0, 128, 0);
        Engine.DrawAll();
    }
    QRgb at(int X, int Y) const { return Screen.backBuffer().pixel(SoldierX + X, SoldierY + Y); }
    // Returns the frame number drawn for a layer whose tile lands at body-tile offset Lift.
    int frameShown(Layer Which, int Lift = 0) const
    {
        const QRgb Marker = at(31, 31 + Lift);
        return qRed(Marker) == Which + 1 ? qBlue(Marker) - 1 : -1;
    }
};

// The tiles shown over a walk: each change of the body tile presented, with its clock reading.
struct Shown
{
    QList<qint64> Times;
    QList<int> Frames;
    quint64 Ticks = 0;

    int at(qint64 Time) const
    {
        const auto After = std::upper_bound(Times.begin(), Times.end(), Time);
        return After == Times.begin() ? -1 : Frames[After - Times.begin() - 1];
    }
};

constexpr qint64 MicrosPerSecond = 1'000'000;

// Walks a new soldier for Seconds on a clock counting microseconds, through the frame timer in
// either loop, with the frame of the window (draw, move by the elapsed time, present). A frame
// takes FrameMicros of the clock; the sleeping loop's waits end WakeLateMicros after its next
// tick is due (a real wake-up comes a fraction of a millisecond late), a tick at once at once. The
// sheets have no screen: nothing is drawn, and the picture is the tile that Draw chose, which
// the window's surface presents whenever it differs from the one shown.
Shown walk(bool Busy, int Seconds, qint64 FrameMicros, qint64 WakeLateMicros = 0)
{
    qint64 Now = 0;
    TOmegaImageList Sheets;
    sprite::loadSheets(Sheets);
    TOmegaSprite Engine;
    auto *Soldier = Engine.Create<tZolnierz>(Sheets);
    TOmegaTimer Timer(std::make_unique<ManualClock>(Now, MicrosPerSecond));
    Shown Trace;
    Timer.OnTimer = [&] {
        Engine.DrawAll();
        Engine.MoveAll(Timer.ElapsedSeconds());
        if (Trace.Frames.isEmpty() || Trace.Frames.constLast() != Soldier->GetFrameIndex()) {
            Trace.Times << Now;
            Trace.Frames << Soldier->GetFrameIndex();
        }
        ++Trace.Ticks;
    };
    Timer.NextChange = [&] { return Engine.secondsToChange(); };
    Timer.setBusyLoop(Busy);
    Timer.SetEnabled(true);
    while (Now < Seconds * MicrosPerSecond) {
        Now += FrameMicros;
        if (!Busy) {
            if (!Timer.nextTick())
                return {};
            if (*Timer.nextTick() > Now)
                Now = *Timer.nextTick() + WakeLateMicros;
        }
        Timer.tick();
    }
    return Trace;
}

// Returns the clock readings at which each walk cycle starts: the first tile presented, and
// each return to it.
QList<qint64> cycleStarts(const Shown &Trace)
{
    QList<qint64> Starts;
    for (qsizetype Index = 0; Index < Trace.Frames.size(); ++Index)
        if (Trace.Frames[Index] == 0)
            Starts << Trace.Times[Index];
    return Starts;
}

} // namespace

class TestSoldier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newSoldier();
    void frameNumber_data();
    void frameNumber();
    void moveResetsBeforeStepping_data();
    void moveResetsBeforeStepping();
    void newSoldierWalksBodyTilesZeroToTwo();
    void layerOrderByDirection_data();
    void layerOrderByDirection();
    void faceIsLiftedAndFollowsDirection();
    void setLayer();
    void hiddenAndUnsetLayers();
    void unknownDirectionDrawsNothing();
    void embeddedSheets();
    void secondsToChange_data();
    void secondsToChange();
    void sleepingWalkShowsWhatBackToBackShows_data();
    void sleepingWalkShowsWhatBackToBackShows();
    void animationFramesAndChanges_data();
    void animationFramesAndChanges();
};

void TestSoldier::newSoldier()
{
    Rig R;
    QCOMPARE(R.S->WalkRate, 5.0);
    QCOMPARE(R.S->WalkPhase, 0.0);
    QCOMPARE(R.S->BodySheet, 0);
    QCOMPARE(R.S->BodyFrame, 0);
    for (int Value : {R.S->FaceSheet, R.S->WeaponSheet, R.S->ShieldSheet, R.S->FaceFrame,
                      R.S->WeaponFrame, R.S->ShieldFrame})
        QCOMPARE(Value, -1);
    QCOMPARE(R.S->Direction, quint8(0));
    QCOMPARE(R.S->Image(), &R.Sheets.ImageList[0]);
    QCOMPARE(R.S->Width, 32);
    QCOMPARE(R.S->Height, 32);
    QCOMPARE(R.Engine.Count(), 1);
}

void TestSoldier::frameNumber_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<double>("phase");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("frame");
    QTest::newRow("north, phase 0") << 0 << 0.0 << 0 << 0;
    QTest::newRow("north, 0.49") << 0 << 0.49 << 0 << 0;
    QTest::newRow("north, 0.5 is even 0") << 0 << 0.5 << 0 << 0;
    QTest::newRow("north, 0.51") << 0 << 0.51 << 0 << 1;
    QTest::newRow("north, 1.5 is even 2") << 0 << 1.5 << 0 << 2;
    QTest::newRow("row 1, 12.5 to 12") << 12 << 0.5 << 0 << 12;
    QTest::newRow("row 1, 13.5 to 14") << 12 << 1.5 << 0 << 14;
    QTest::newRow("south, 24 + 0.5 + 3 to 28") << 24 << 0.5 << 3 << 28;
    QTest::newRow("south, 24 + 1.5 + 3 stays 28") << 24 << 1.5 << 3 << 28;
    QTest::newRow("west, row 28, phase 0") << 336 << 0.0 << 6 << 342;
    QTest::newRow("west, row 28, phase 1") << 336 << 1.0 << 6 << 343;
    QTest::newRow("west, row 28, phase 2") << 336 << 2.0 << 6 << 344;
    QTest::newRow("east, 2.4") << 0 << 2.4 << 9 << 11;
    QTest::newRow("east, 2.5 stays in the row") << 0 << 2.5 << 9 << 11;
    QTest::newRow("south, just past 2.5 stays in the group") << 0 << 2.5000001 << 3 << 5;
}

void TestSoldier::frameNumber()
{
    QFETCH(int, first);
    QFETCH(double, phase);
    QFETCH(int, direction);
    QFETCH(int, frame);
    QCOMPARE(tZolnierz::frameNumber(first, phase, direction), frame);
}

void TestSoldier::moveResetsBeforeStepping_data()
{
    QTest::addColumn<double>("phase");
    QTest::addColumn<float>("elapsed");
    QTest::addColumn<double>("expected");
    QTest::newRow("2.0 is not reset") << 2.0 << 0.02f << 2.0 + 5.0 * double(0.02f);
    QTest::newRow("2.1 resets, then steps") << 2.1 << 0.02f << 5.0 * double(0.02f);
    QTest::newRow("elapsed 0 keeps 1.2") << 1.2 << 0.0f << 1.2;
    QTest::newRow("elapsed 0 resets 2.3") << 2.3 << 0.0f << 0.0;
    QTest::newRow("a capped step") << 0.0 << 0.1f << 5.0 * double(0.1f);
}

void TestSoldier::moveResetsBeforeStepping()
{
    QFETCH(double, phase);
    QFETCH(float, elapsed);
    QFETCH(double, expected);
    Rig R;
    R.S->WalkPhase = phase;
    R.Engine.MoveAll(elapsed);
    QCOMPARE(R.S->WalkPhase, expected);
}

void TestSoldier::newSoldierWalksBodyTilesZeroToTwo()
{
    Rig R;
    QList<int> Shown;
    // 0.04 s a frame: phases 0, 0.2, ..., 2.2, then the reset back to the start.
    for (int Step = 0; Step < 13; ++Step) {
        R.render();
        Shown << R.frameShown(Body);
        R.Engine.MoveAll(0.04f);
    }
    QCOMPARE(Shown, (QList<int>{0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 0}));
    // Only the body: nothing above the body tile.
    for (int Y = -16; Y < 0; ++Y)
        for (int X = 0; X < 32; ++X)
            QCOMPARE(R.at(X, Y), DarkBlue);
}

void TestSoldier::layerOrderByDirection_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("order"); // first drawn to last drawn
    QTest::newRow("north") << 0 << u"SWBF"_s;
    QTest::newRow("south") << 3 << u"BFSW"_s;
    QTest::newRow("west") << 6 << u"WBFS"_s;
    QTest::newRow("east") << 9 << u"SBFW"_s;
}

void TestSoldier::layerOrderByDirection()
{
    QFETCH(int, direction);
    QFETCH(QString, order);
    Rig R;
    R.S->SetLayer(1, 1, 0);
    R.S->SetLayer(2, 2, 0);
    R.S->SetLayer(3, 3, 0);
    R.S->Direction = quint8(direction);
    R.render();
    const QString Letters = u"BFWS"_s;
    for (const Spot &S : PairSpots) {
        const qsizetype A = order.indexOf(Letters[S.A]);
        const qsizetype B = order.indexOf(Letters[S.B]);
        const Layer Top = A > B ? S.A : S.B;
        QVERIFY2(R.at(S.X, S.Y) == LayerColour[Top],
                 qPrintable(u"%1 over %2"_s.arg(Letters[Top], Letters[Top == S.A ? S.B : S.A])));
    }
}

void TestSoldier::faceIsLiftedAndFollowsDirection()
{
    Rig R;
    R.S->SetLayer(1, 1, 12);
    R.S->Direction = 3;
    QList<int> Faces;
    for (double Phase : {0.0, 1.0, 2.0}) {
        R.S->WalkPhase = Phase;
        R.render();
        Faces << R.frameShown(Face, -16);
    }
    QCOMPARE(Faces, (QList<int>{15, 16, 17}));
    QCOMPARE(R.at(FaceOnly.x(), FaceOnly.y() - 16), LayerColour[Face]);
    QCOMPARE(R.at(BodyOnly.x(), BodyOnly.y()), LayerColour[Body]);
    QCOMPARE(R.at(FaceOnly.x(), FaceOnly.y()), DarkBlue); // not drawn at the body's height
}

void TestSoldier::setLayer()
{
    Rig R;
    R.S->WalkPhase = 1.0;
    R.S->Direction = 6;
    R.S->SetLayer(0, 1, 12);
    QCOMPARE(R.S->BodySheet, 1);
    QCOMPARE(R.S->BodyFrame, 12);
    QCOMPARE(R.S->Image(), &R.Sheets.ImageList[1]);
    QCOMPARE(R.S->GetX(), float(SoldierX));
    QCOMPARE(R.S->GetY(), float(SoldierY));
    QCOMPARE(R.S->WalkPhase, 1.0);
    QCOMPARE(R.S->Direction, quint8(6));

    R.S->SetLayer(2, 2, 12);
    QCOMPARE(R.S->WeaponSheet, 2);
    QCOMPARE(R.S->WeaponFrame, 12);
    R.S->SetLayer(3, 3, 0);
    QCOMPARE(R.S->ShieldSheet, 3);
    QCOMPARE(R.S->ShieldFrame, 0);

    R.S->SetLayer(4, 1, 12); // no such layer
    QCOMPARE(R.S->BodySheet, 1);
    QCOMPARE(R.S->FaceSheet, -1);
    QCOMPARE(R.S->FaceFrame, -1);
    QCOMPARE(R.S->WeaponFrame, 12);
    QCOMPARE(R.S->ShieldFrame, 0);
}

void TestSoldier::hiddenAndUnsetLayers()
{
    Rig R;
    R.S->SetLayer(1, 1, 0);
    R.S->SetLayer(2, 2, 0);
    R.S->Direction = 3;
    // A weapon whose sheet is set but whose first frame is -1 (a line loaded without one) names
    // no tile: nothing of it is drawn, the rest is.
    R.S->WeaponFrame = -1;
    R.render();
    QCOMPARE(R.frameShown(Weapon), -1);
    QCOMPARE(R.frameShown(Body), 3);
    QCOMPARE(R.at(4, 2), LayerColour[Body]); // body-weapon spot: the body alone

    R.S->BodyFrame = -1; // hides everything
    R.render();
    for (int Y = -16; Y < 32; ++Y)
        for (int X = 0; X < 32; ++X)
            QCOMPARE(R.at(X, Y), DarkBlue);
}

void TestSoldier::unknownDirectionDrawsNothing()
{
    Rig R;
    R.S->Direction = 4;
    R.render();
    QCOMPARE(R.frameShown(Body), -1);
}

void TestSoldier::embeddedSheets()
{
    TOmegaScreen Screen;
    TOmegaImageList List;
    sprite::loadSheets(List);
    List.SetOmegaScreen(&Screen);
    Screen.InitDevice();
    // The four walk sheets first, then the other animations' sheets.
    QCOMPARE(List.ImageList.Count(), sprite::layout::SheetCount);
    const QStringList Names{u"korpus"_s, u"twarze"_s, u"bron"_s, u"tarcze"_s};
    const QList<int> Heights{704, 928, 1056, 832};
    for (int Index = 0; Index < 4; ++Index) {
        const TImageListItem &Item = List.ImageList[Index];
        QCOMPARE(Item.Name, Names[Index]);
        QCOMPARE(Item.PictureWidth, 384);
        QCOMPARE(Item.PictureHeight, Heights[Index]);
        QCOMPARE(Item.TileWidth, 32);
        QCOMPARE(Item.TileHeight, 32);
        QVERIFY(Item.Transparent);
        QCOMPARE(Item.TransparentColor, qRgb(0, 0, 0));
        QVERIFY(Item.Filepath.isEmpty());
        QVERIFY(!Item.texture().isNull());
    }
}

void TestSoldier::secondsToChange_data()
{
    QTest::addColumn<int>("first");      // the body's first frame
    QTest::addColumn<int>("direction");
    QTest::addColumn<double>("drawn");   // the phase drawn
    QTest::addColumn<double>("phase");   // the phase after the move
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("seconds");
    const double Never = std::numeric_limits<double>::infinity();
    QTest::newRow("phase 0: the second tile from 0.5") << 0 << 0 << 0.0 << 0.0 << 5.0 << 0.1;
    QTest::newRow("0.3") << 0 << 0 << 0.3 << 0.3 << 5.0 << (0.5 - 0.3) / 5.0;
    QTest::newRow("moved past 0.5: the next frame shows it") << 0 << 0 << 0.3 << 0.6 << 5.0 << 0.0;
    QTest::newRow("the second tile until 1.5") << 0 << 0 << 0.6 << 0.6 << 5.0 << (1.5 - 0.6) / 5.0;
    QTest::newRow("the third until the phase passes 2.0") << 0 << 0 << 1.7 << 1.7 << 5.0 << (2.0 - 1.7) / 5.0;
    QTest::newRow("past 2.0: the next move starts again") << 0 << 0 << 2.1 << 2.1 << 5.0 << 0.0;
    QTest::newRow("north, 0.5 still the first tile: any step") << 0 << 0 << 0.5 << 0.5 << 5.0 << 0.0;
    QTest::newRow("south, 0.5 already the second: at 1.5") << 24 << 3 << 0.5 << 0.5 << 5.0 << 0.2;
    QTest::newRow("south, 1.5 still the second: any step") << 24 << 3 << 1.5 << 1.5 << 5.0 << 0.0;
    QTest::newRow("twice the rate") << 0 << 9 << 0.6 << 0.6 << 10.0 << (1.5 - 0.6) / 10.0;
    QTest::newRow("rate 0: never") << 0 << 0 << 0.3 << 0.3 << 0.0 << Never;
    QTest::newRow("no body: never") << -1 << 0 << 0.3 << 0.3 << 5.0 << Never;
}

void TestSoldier::secondsToChange()
{
    QFETCH(int, first);
    QFETCH(int, direction);
    QFETCH(double, drawn);
    QFETCH(double, phase);
    QFETCH(double, rate);
    QFETCH(double, seconds);
    Rig R;
    R.S->BodyFrame = first;
    R.S->Direction = quint8(direction);
    R.S->WalkRate = rate;
    R.S->WalkPhase = drawn;
    R.render();
    R.S->WalkPhase = phase;
    QCOMPARE(R.S->secondsToChange(), seconds);
    QCOMPARE(R.Engine.secondsToChange(), seconds);
}

void TestSoldier::sleepingWalkShowsWhatBackToBackShows_data()
{
    // How late the sleeping loop's wake-ups come: a timer file's under Xvfb about 0.4 ms, at
    // times more on a loaded machine.
    QTest::addColumn<qint64>("late");
    QTest::newRow("on time") << qint64(0);
    QTest::newRow("0.4 ms late") << qint64(400);
    QTest::newRow("3 ms late") << qint64(3000);
}

void TestSoldier::sleepingWalkShowsWhatBackToBackShows()
{
    QFETCH(qint64, late);
    // A frame of the back-to-back loop takes about 10 us of a 16-core machine's time.
    constexpr qint64 FrameMicros = 20;
    constexpr int Seconds = 60;
    const Shown Busy = walk(true, Seconds, FrameMicros);
    const Shown Sleeping = walk(false, Seconds, FrameMicros, late);
    QVERIFY(Busy.Frames.size() > 400);
    QCOMPARE(Busy.Frames.mid(0, 4), (QList<int>{0, 1, 2, 0}));
    QVERIFY(std::abs(Busy.Frames.size() - Sleeping.Frames.size()) <= 1);
    const qsizetype Changes = std::min(Busy.Frames.size(), Sleeping.Frames.size());
    QCOMPARE(Sleeping.Frames.mid(0, Changes), Busy.Frames.mid(0, Changes));

    // Cycle by cycle, from the same state (the first tile, the phase just begun): each change
    // of tile against the back-to-back loop's, and the tile shown in every millisecond.
    const QList<qint64> BusyStarts = cycleStarts(Busy);
    const QList<qint64> SleepingStarts = cycleStarts(Sleeping);
    const qsizetype Cycles = std::min(BusyStarts.size(), SleepingStarts.size()) - 1;
    QVERIFY(Cycles > 100);
    qint64 Late = 0;
    qint64 Early = 0;
    qsizetype Change = 0;
    int Differing = 0;
    int Compared = 0;
    for (qsizetype Cycle = 0; Cycle < Cycles; ++Cycle) {
        for (; Change < Changes && Busy.Times[Change] < BusyStarts[Cycle + 1]; ++Change) {
            const qint64 Off = (Sleeping.Times[Change] - SleepingStarts[Cycle])
                               - (Busy.Times[Change] - BusyStarts[Cycle]);
            Late = std::max(Late, Off);
            Early = std::max(Early, -Off);
        }
        const qint64 Length = std::min(BusyStarts[Cycle + 1] - BusyStarts[Cycle],
                                       SleepingStarts[Cycle + 1] - SleepingStarts[Cycle]);
        for (qint64 Ms = 0; Ms * 1000 < Length; ++Ms, ++Compared)
            Differing += Busy.at(BusyStarts[Cycle] + Ms * 1000) != Sleeping.at(SleepingStarts[Cycle] + Ms * 1000);
    }
    const auto Mean = [Cycles](const QList<qint64> &Starts) {
        return double(Starts[Cycles] - Starts[0]) / double(Cycles);
    };
    const double Longer = (Mean(SleepingStarts) / Mean(BusyStarts) - 1) * 100;
    qInfo("%lld cycles, %lld changes of tile in %d s. In each cycle the latest change is %lld us "
          "after the back-to-back loop's, the earliest %lld us before; %d of %d ms show another "
          "tile. Cycle %.2f us against %.2f us (%+.4f %%); after %d s the last change is %+lld us "
          "away. Frames: %llu against %llu.",
          static_cast<long long>(Cycles), static_cast<long long>(Changes), Seconds,
          static_cast<long long>(Late), static_cast<long long>(Early), Differing, Compared,
          Mean(SleepingStarts), Mean(BusyStarts), Longer, Seconds,
          static_cast<long long>(Sleeping.Times[Changes - 1] - Busy.Times[Changes - 1]),
          static_cast<unsigned long long>(Sleeping.Ticks), static_cast<unsigned long long>(Busy.Ticks));
    // A late wake-up shows its change late by its lateness, and no later: the walk keeps the
    // time it came late by, so the cycle is the back-to-back loop's.
    QVERIFY2(Late <= 1000 + late && Early <= 1000, "a change of tile more than 1 ms away");
    QVERIFY2(std::abs(Longer) <= 0.02, "the walk cycle is more than 0.02 % away from the back-to-back loop's");
    // The sleeping loop's point: far fewer frames for the same pictures.
    QVERIFY(Sleeping.Ticks * 100 < Busy.Ticks);
}


namespace {

// The length of frame Frame of Which, in seconds, from the table.
double lengthOf(sprite::layout::Animation Which, int Frame)
{
    return sprite::layout::animationInfo(Which).Frame[size_t(Frame)].DurationMs / 1000.0;
}

} // namespace

void TestSoldier::animationFramesAndChanges_data()
{
    using sprite::layout::Animation;
    QTest::addColumn<int>("animation");
    QTest::addColumn<QList<double>>("moves"); // seconds of each Move, each after a Draw
    QTest::addColumn<bool>("drawnAfter");     // a Draw after the last Move
    QTest::addColumn<int>("frame");           // the frame shown then
    QTest::addColumn<double>("seconds");      // secondsToChange then
    const double Never = std::numeric_limits<double>::infinity();
    const double Strike0 = lengthOf(Animation::Attack, 0);
    QTest::newRow("the strike, drawn at once: its first frame's length")
        << int(Animation::Attack) << QList<double>{} << true << 0 << Strike0;
    QTest::newRow("the strike, part of its first frame gone")
        << int(Animation::Attack) << QList<double>{Strike0 / 4} << true << 0 << Strike0 * 3 / 4;
    QTest::newRow("moved to the second frame, not drawn yet: now")
        << int(Animation::Attack) << QList<double>{Strike0} << false << 1 << 0.0;
    QTest::newRow("in steps of the cap, to the second frame")
        << int(Animation::Attack) << QList<double>{0.1, 0.1} << true << 1 << lengthOf(Animation::Attack, 1);
    double Whole = 0;
    for (int Frame = 0; Frame < sprite::layout::animationInfo(Animation::Attack).Frames - 1; ++Frame)
        Whole += lengthOf(Animation::Attack, Frame);
    QTest::newRow("the strike's last frame drawn: held, never again")
        << int(Animation::Attack) << QList<double>{Whole} << true << sprite::layout::animationInfo(Animation::Attack).Frames - 1
        << Never;
    QTest::newRow("the fall, long after: held")
        << int(Animation::Death) << QList<double>{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1} << true
        << sprite::layout::animationInfo(Animation::Death).Frames - 1 << Never;
    const double Breath = lengthOf(Animation::Idle, 0);
    QTest::newRow("the stand, its second breath") << int(Animation::Idle) << QList<double>{Breath} << true << 1
                                                  << lengthOf(Animation::Idle, 1);
    QTest::newRow("the stand round again") << int(Animation::Idle)
                                           << QList<double>{Breath, lengthOf(Animation::Idle, 1)} << true << 0 << Breath;
    // The frame loop's steps are floats: one that rounds below the frame's length still ends it.
    QTest::newRow("the strike, a float step short of its first frame's end")
        << int(Animation::Attack) << QList<double>{std::nextafter(Strike0, 0.0) - 1e-8} << true << 1
        << lengthOf(Animation::Attack, 1);
}

void TestSoldier::animationFramesAndChanges()
{
    QFETCH(int, animation);
    QFETCH(QList<double>, moves);
    QFETCH(bool, drawnAfter);
    QFETCH(int, frame);
    QFETCH(double, seconds);
    TOmegaImageList Sheets;
    sprite::loadSheets(Sheets);
    TOmegaSprite Engine;
    auto *Played = Engine.Create<tZolnierz>(Sheets);
    Played->setAnimation(sprite::layout::Animation(animation));
    const double WalkPhase = Played->WalkPhase;
    for (const double Move : moves) {
        Engine.DrawAll();
        Engine.MoveAll(float(Move));
    }
    if (drawnAfter || moves.isEmpty())
        Engine.DrawAll();
    QCOMPARE(Played->animationFrame(), frame);
    QVERIFY2(std::abs(Engine.secondsToChange() - seconds) < 1e-6 || Engine.secondsToChange() == seconds,
             qPrintable(QString::number(Engine.secondsToChange())));
    // The walk's phase waits meanwhile.
    QCOMPARE(Played->WalkPhase, WalkPhase);
}
QTEST_GUILESS_MAIN(TestSoldier)
#include "test_soldier.moc"
