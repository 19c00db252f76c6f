// The composition value: reading and writing character lines, the layout's derived orders, and
// moving a composition on and off the real soldier.

#include "sprite/layout/composition.h"
#include "sprite/sheets.h"
#include "sprite/layout/spritelayout.h"
#include "sprite/zolnierz.h"

#include "omega/omegaimagelist.h"
#include "omega/omegasprite.h"

#include <QTest>

using namespace Qt::StringLiterals;
using sprite::layout::Direction;
using sprite::layout::Layer;

using Frames = std::array<int, sprite::layout::LayerCount>;
Q_DECLARE_METATYPE(Frames)

class TestComposition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromCharacterLine_data();
    void fromCharacterLine();
    void writtenLineReadsBack_data();
    void writtenLineReadsBack();
    void drawnOverFollowsTheOrder_data();
    void drawnOverFollowsTheOrder();
    void soldierTakesAndGivesComposition();
};

void TestComposition::fromCharacterLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<Frames>("frames");
    QTest::addColumn<QString>("badField");
    QTest::newRow("plain") << u"0 12 -1 36"_s << true << Frames{0, 12, -1, 36} << QString();
    // Fields are decimal even with leading zeros: "+012" reads as 12, not as octal 10, and "-0001"
    // as -1.
    QTest::newRow("signs and zeros, as the window") << u"+012 -0001 0 -1"_s << true
                                                    << Frames{12, -1, 0, -1} << QString();
    // A control character stuck to a number does not spoil it: "0\t" reads as 0 and "12\r" as 12.
    // The fifth field "junk" is no number, yet the line stays valid.
    QTest::newRow("trailing controls cut, a fifth field ignored")
        << u"0\t 12\r -1 -1 junk"_s << true << Frames{0, 12, -1, -1} << QString();
    // Both x12 and y are bad; the one reported is the first from the left.
    QTest::newRow("first bad field named") << u"0 x12 y -1"_s << false << Frames{} << u"x12"_s;
    QTest::newRow("missing field is empty") << u"0 12 -1"_s << false << Frames{} << QString();
    // One above the largest 32-bit int, so the field is refused, not wrapped to a negative frame.
    QTest::newRow("outside 32 bits") << u"2147483648 -1 -1 -1"_s << false << Frames{}
                                     << u"2147483648"_s;
}

void TestComposition::fromCharacterLine()
{
    QFETCH(QString, line);
    QFETCH(bool, valid);
    QFETCH(Frames, frames);
    QFETCH(QString, badField);
    QString Bad = u"unset"_s;
    const std::optional<sprite::layout::Composition> Read = sprite::layout::Composition::fromCharacterLine(line, &Bad);
    QCOMPARE(Read.has_value(), valid);
    if (!valid) {
        QCOMPARE(Bad, badField);
        return;
    }
    QCOMPARE(Read->firstFrames(), frames);
    for (Layer Which : sprite::layout::Layers)
        QCOMPARE(Read->sheet(Which), int(Which));
}

void TestComposition::writtenLineReadsBack_data()
{
    QTest::addColumn<Frames>("frames");
    QTest::addColumn<QString>("line");
    QTest::newRow("start") << Frames{0, -1, -1, -1} << u"0 -1 -1 -1"_s;
    QTest::newRow("all layers") << Frames{252, 336, 384, 300} << u"252 336 384 300"_s;
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, and the
    // minus would be applied only after the literal.
    QTest::newRow("extremes") << Frames{2147483647, -2147483647 - 1, 0, -1}
                              << u"2147483647 -2147483648 0 -1"_s;
}

void TestComposition::writtenLineReadsBack()
{
    QFETCH(Frames, frames);
    QFETCH(QString, line);
    const sprite::layout::Composition Value = sprite::layout::Composition::fromFirstFrames(frames[0], frames[1], frames[2], frames[3]);
    QCOMPARE(Value.toCharacterLine(), line);
    QCOMPARE(sprite::layout::Composition::fromCharacterLine(line), std::optional<sprite::layout::Composition>(Value));
}

void TestComposition::drawnOverFollowsTheOrder_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("weaponOverBody");
    QTest::addColumn<bool>("shieldOverBody");
    QTest::addColumn<bool>("faceOverBody");
    // Weapon and shield trade places between west and east, while the face lies over the body in
    // all four rows.
    QTest::newRow("north") << int(Direction::North) << false << false << true;
    QTest::newRow("south") << int(Direction::South) << true << true << true;
    QTest::newRow("west") << int(Direction::West) << false << true << true;
    QTest::newRow("east") << int(Direction::East) << true << false << true;
}

void TestComposition::drawnOverFollowsTheOrder()
{
    QFETCH(int, direction);
    QFETCH(bool, weaponOverBody);
    QFETCH(bool, shieldOverBody);
    QFETCH(bool, faceOverBody);
    const auto Which = Direction(direction);
    QCOMPARE(sprite::layout::drawnOver(Which, Layer::Weapon, Layer::Body), weaponOverBody);
    QCOMPARE(sprite::layout::drawnOver(Which, Layer::Shield, Layer::Body), shieldOverBody);
    QCOMPARE(sprite::layout::drawnOver(Which, Layer::Face, Layer::Body), faceOverBody);
    QCOMPARE(sprite::layout::drawnOver(Which, Layer::Body, Layer::Weapon), !weaponOverBody);
    QCOMPARE(sprite::layout::directionAtOffset(sprite::layout::directionOffset(Which)), Which);
}

void TestComposition::soldierTakesAndGivesComposition()
{
    TOmegaImageList Sheets;
    sprite::loadSheets(Sheets);
    TOmegaSprite Engine;
    tZolnierz *S = Engine.Create<tZolnierz>(Sheets);
    sprite::layout::Composition Value = sprite::layout::Composition::fromFirstFrames(24, 36, -1, 300);
    Value.setLayer(Layer::Weapon, -1, -1);
    S->setComposition(Value);
    QCOMPARE(S->BodySheet, 0);
    QCOMPARE(S->BodyFrame, 24);
    QCOMPARE(S->FaceSheet, 1);
    QCOMPARE(S->FaceFrame, 36);
    QCOMPARE(S->WeaponSheet, -1);
    QCOMPARE(S->ShieldSheet, 3);
    QCOMPARE(S->ShieldFrame, 300);
    QCOMPARE(S->Image(), &Sheets.ImageList[0]);
    QCOMPARE(S->composition(), Value);
}

QTEST_GUILESS_MAIN(TestComposition)
#include "test_composition.moc"
