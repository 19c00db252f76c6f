// The soldier sprite: its start values, the walk cycle, the frame of each layer by phase and
// direction, each direction's layer order seen on rendered pixels, and the embedded sheets.

#include <preview.h>
#include <sheets.h>
#include <zolnierz.h>

#include <omegaimagelist.h>
#include <omegascreen.h>
#include <omegasprite.h>

#include <QTest>

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr QRgb DarkBlue = preview::BackgroundArgb;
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
    loadSheets(List);
    List.SetOmegaScreen(&Screen);
    Screen.InitDevice();
    QCOMPARE(List.ImageList.Count(), 4);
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

QTEST_GUILESS_MAIN(TestSoldier)
#include "test_soldier.moc"
