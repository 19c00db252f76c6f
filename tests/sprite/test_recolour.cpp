// Recolouring the built-in sheets by their role maps: a role recoloured to its own base colour
// gives back the sheet, pixel for pixel; a recolour changes its own role's pixels only, in tones
// that keep their order of brightness; the tone rule keeps every made tone off pure black.

#include "tools/sheetgen/pixel.h"
#include "sprite/roles/sheetroles.h"
#include "sprite/sheets.h"
#include "sprite/layout/tonerule.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace sprite::layout;
using namespace sprite::roles;

namespace {

QString sheetName(int Index)
{
    return QString::fromUtf16(sprite::SheetTable[size_t(Index)].Name);
}

// Returns every role of Row recoloured to its own base colour.
Recolours ownBases(const SheetRoles &Map, int Row)
{
    Recolours Own;
    for (int Role = 0; Role < int(roleNames(Map.layer()).size()); ++Role)
        if (const auto Base = Map.base(Row, Role))
            Own.set(Map.layer(), Role, *Base);
    return Own;
}

// Returns the sheet with each variant row recoloured by Of(row).
template<class Colours>
QImage recolourEachRow(const QImage &Sheet, const SheetRoles &Map, Colours Of)
{
    QImage Whole(Sheet.size(), Sheet.format());
    for (int Row = 0; Row * 32 < Sheet.height(); ++Row) {
        RecolourTable Table;
        makeRecolourTable(Map.layer(), Of(Row), Table);
        QImage Rows;
        recolourRows(Sheet, Map, Row * 32, 32, Table, Rows);
        for (int Y = 0; Y < 32; ++Y)
            std::memcpy(Whole.scanLine(Row * 32 + Y), Rows.constScanLine(Y), size_t(Rows.bytesPerLine()));
    }
    return Whole;
}

int brightnessOf(QRgb Pixel)
{
    return sprite::layout::tonerule::brightness({qRed(Pixel), qGreen(Pixel), qBlue(Pixel)});
}

} // namespace

class TestRecolour : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everySheetHasRoles_data();
    void everySheetHasRoles();
    void ownBaseGivesTheSheet_data();
    void ownBaseGivesTheSheet();
    void recolourChangesOnlyItsRole_data();
    void recolourChangesOnlyItsRole();
    void rampKeepsOrderAndLeavesBlack_data();
    void rampKeepsOrderAndLeavesBlack();
    void tokens_data();
    void tokens();
    void teamRolesDeclared_data();
    void teamRolesDeclared();
    void teamColourReadsAtAGlance_data();
    void teamColourReadsAtAGlance();
    void teamColourWinsOverTheRolesOwn();
    void plainFigureHoldsNoTable();
};

void TestRecolour::everySheetHasRoles_data()
{
    QTest::addColumn<int>("index");
    for (int Index = 0; Index < int(sprite::SheetTable.size()); ++Index)
        QTest::newRow(qPrintable(sheetName(Index))) << Index;
}

// The map covers the drawings: every drawn pixel but the near-black outline has a role, every
// role of the layer is painted somewhere, and each coded pixel is its role's tone exactly.
void TestRecolour::everySheetHasRoles()
{
    QFETCH(int, index);
    const auto Map = sprite::embeddedRoles(index);
    QVERIFY(Map);
    const QImage Sheet = sprite::embeddedSheet(index);
    QCOMPARE(QSize(Map->width(), Map->height()), Sheet.size());
    QCOMPARE(int(Map->layer()), index);
    std::vector<int> PaintedPixels(roleNames(Map->layer()).size(), 0);
    for (int Y = 0; Y < Sheet.height(); ++Y)
        for (int X = 0; X < Sheet.width(); ++X) {
            const QRgb Pixel = Sheet.pixel(X, Y);
            const std::uint8_t Code = Map->code(X, Y);
            if (qAlpha(Pixel) == 0) {
                QCOMPARE(Code, std::uint8_t(0)); // the transparent background has no role
                continue;
            }
            if (Code == 0) {
                // Only the generator's near-black outline is painted with no material.
                QCOMPARE(Pixel, qRgb(sheetgen::kOutline.r, sheetgen::kOutline.g, sheetgen::kOutline.b));
                continue;
            }
            const int Role = codeRole(Code);
            ++PaintedPixels[size_t(Role)];
            const auto Base = Map->base(Y / 32, Role);
            QVERIFY2(Base, qPrintable(u"(%1, %2): role %3 has no base in its row"_s.arg(X).arg(Y).arg(Role)));
            const sprite::layout::tonerule::Rgb Made = sprite::layout::tonerule::ramp(*Base).t[size_t(codeTone(Code))];
            QCOMPARE(Pixel, qRgb(Made.r, Made.g, Made.b));
        }
    // The team role is no paint of its own: it stands for other roles.
    for (size_t Role = 0; Role < PaintedPixels.size(); ++Role)
        if (int(Role) != teamRole(Map->layer()))
            QVERIFY2(PaintedPixels[Role] > 0, qPrintable(QString::fromUtf16(roleNames(Map->layer())[Role])));
}

void TestRecolour::ownBaseGivesTheSheet_data()
{
    everySheetHasRoles_data();
}

void TestRecolour::ownBaseGivesTheSheet()
{
    QFETCH(int, index);
    const auto Map = sprite::embeddedRoles(index);
    QVERIFY(Map);
    const QImage Sheet = sprite::embeddedSheet(index);
    const QImage Recoloured = recolourEachRow(Sheet, *Map, [&](int Row) { return ownBases(*Map, Row); });
    QCOMPARE(Recoloured, Sheet);
    // And the same through the whole-sheet path the picker uses, for every row at once: each
    // row's own bases differ, so only rows whose bases all agree are compared there.
    const Recolours FirstRow = ownBases(*Map, 0);
    const QImage Whole = recolouredSheet(Sheet, *Map, FirstRow);
    QCOMPARE(Whole.copy(0, 0, Sheet.width(), 32), Sheet.copy(0, 0, Sheet.width(), 32));
}

void TestRecolour::recolourChangesOnlyItsRole_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("colour");
    QTest::newRow("body.main red") << 0 << u"main"_s << u"#a02828"_s;
    QTest::newRow("body.legs white") << 0 << u"legs"_s << u"#ffffff"_s;
    QTest::newRow("body.metal black") << 0 << u"metal"_s << u"#000000"_s;
    QTest::newRow("face.hair green") << 1 << u"hair"_s << u"#30a040"_s;
    QTest::newRow("face.band yellow") << 1 << u"band"_s << u"#e0c030"_s;
    QTest::newRow("weapon.metal purple") << 2 << u"metal"_s << u"#8040c0"_s;
    QTest::newRow("shield.field blue") << 3 << u"field"_s << u"#2848a0"_s;
    QTest::newRow("shield.strap orange") << 3 << u"strap"_s << u"#e07020"_s;
}

void TestRecolour::recolourChangesOnlyItsRole()
{
    QFETCH(int, index);
    QFETCH(QString, role);
    QFETCH(QString, colour);
    const auto Map = sprite::embeddedRoles(index);
    QVERIFY(Map);
    const int Role = roleIndex(Map->layer(), role);
    QVERIFY(Role >= 0);
    Recolours Colours;
    Colours.set(Map->layer(), Role, *colourFromText(colour));
    const QImage Sheet = sprite::embeddedSheet(index);
    const QImage Recoloured = recolouredSheet(Sheet, *Map, Colours);
    QCOMPARE(Recoloured.size(), Sheet.size());
    int Changed = 0;
    std::array<std::pair<int, int>, sprite::layout::tonerule::ToneCount> Range; // lowest, highest brightness
    Range.fill({INT_MAX, INT_MIN});
    for (int Y = 0; Y < Sheet.height(); ++Y)
        for (int X = 0; X < Sheet.width(); ++X) {
            const std::uint8_t Code = Map->code(X, Y);
            const QRgb Before = Sheet.pixel(X, Y), After = Recoloured.pixel(X, Y);
            if (Code == 0 || codeRole(Code) != Role) {
                QCOMPARE(After, Before);
                continue;
            }
            QCOMPARE(qAlpha(After), 255);
            QVERIFY((After & 0xffffffu) != 0); // never the transparent key
            // Exactly the tone the rule makes of the new colour, whichever way the processor
            // recoloured the row.
            const sprite::layout::tonerule::Rgb Made = sprite::layout::tonerule::ramp(*colourFromText(colour)).t[size_t(codeTone(Code))];
            QCOMPARE(After, qRgb(Made.r, Made.g, Made.b));
            Changed += After != Before;
            auto &[Low, High] = Range[size_t(codeTone(Code))];
            Low = std::min(Low, brightnessOf(After));
            High = std::max(High, brightnessOf(After));
        }
    QVERIFY(Changed > 0);
    // Every pixel of a darker tone is at most as bright as every pixel of a brighter one.
    int Below = INT_MIN;
    for (const auto &[Low, High] : Range) {
        if (Low == INT_MAX)
            continue;
        QVERIFY2(Low >= Below, qPrintable(u"%1 below %2"_s.arg(Low).arg(Below)));
        Below = High;
    }
}

void TestRecolour::rampKeepsOrderAndLeavesBlack_data()
{
    QTest::addColumn<QString>("colour");
    for (const char16_t *Each : {u"#000000", u"#010000", u"#ffffff", u"#fefefe", u"#ff0000",
                                 u"#00ff00", u"#0000ff", u"#ffff00", u"#101010", u"#a02828",
                                 u"#2848a0", u"#808080"})
        QTest::newRow(qPrintable(QString::fromUtf16(Each))) << QString::fromUtf16(Each);
}

void TestRecolour::rampKeepsOrderAndLeavesBlack()
{
    QFETCH(QString, colour);
    const sprite::layout::tonerule::Ramp Made = sprite::layout::tonerule::ramp(*colourFromText(colour));
    for (size_t Tone = 0; Tone < Made.t.size(); ++Tone) {
        const sprite::layout::tonerule::Rgb C = Made.t[Tone];
        QVERIFY(C.r + C.g + C.b >= 30); // far off the key, as the near-black outline is
        QVERIFY(C.r >= 0 && C.r <= 255 && C.g >= 0 && C.g <= 255 && C.b >= 0 && C.b <= 255);
        if (Tone > 0)
            QVERIFY(sprite::layout::tonerule::brightness(C) >= sprite::layout::tonerule::brightness(Made.t[Tone - 1]));
    }
}

void TestRecolour::tokens_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("good");
    QTest::newRow("body.main") << u"body.main=#a02828"_s << true;
    QTest::newRow("shield.strap") << u"shield.strap=#000000"_s << true;
    QTest::newRow("body.team") << u"body.team=#a02828"_s << true;
    QTest::newRow("shield.team") << u"shield.team=#2848a0"_s << true;
    QTest::newRow("no team role of a face") << u"face.team=#a02828"_s << false;
    QTest::newRow("no team role of a weapon") << u"weapon.team=#a02828"_s << false;
    QTest::newRow("upper case") << u"body.main=#A02828"_s << false;
    QTest::newRow("short colour") << u"body.main=#a0282"_s << false;
    QTest::newRow("no hash") << u"body.main=a02828"_s << false;
    QTest::newRow("unknown layer") << u"cape.main=#a02828"_s << false;
    QTest::newRow("role of another layer") << u"body.field=#a02828"_s << false;
    QTest::newRow("no dot") << u"bodymain=#a02828"_s << false;
    QTest::newRow("no equals") << u"body.main#a02828"_s << false;
    QTest::newRow("blank inside") << u"body.main= #a02828"_s << false;
}

// A token read back writes the same text.
void TestRecolour::tokens()
{
    QFETCH(QString, token);
    QFETCH(bool, good);
    const auto Read = parseToken(token);
    QCOMPARE(bool(Read), good);
    if (Read)
        QCOMPARE(tokenText(*Read), token);
}

// Which roles each built-in variant gives the side's colour: the tabards (body rows 6 and 7)
// their tabard, "under"; every other body its main garment; every shield its field and back,
// and the bronze buckler (row 21) its bordure too.
void TestRecolour::teamRolesDeclared_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("roles");
    for (int Row = 0; Row < (sprite::SheetTable[0].Height / 32); ++Row)
        QTest::addRow("korpus %d", Row) << 0 << Row << (Row == 6 || Row == 7 ? u"under"_s : u"main"_s);
    for (int Row = 0; Row < (sprite::SheetTable[3].Height / 32); ++Row)
        QTest::addRow("tarcze %d", Row) << 3 << Row << (Row == 21 ? u"field charge back"_s : u"field back"_s);
    for (int Row = 0; Row < (sprite::SheetTable[1].Height / 32); ++Row)
        QTest::addRow("twarze %d", Row) << 1 << Row << QString();
    for (int Row = 0; Row < (sprite::SheetTable[2].Height / 32); ++Row)
        QTest::addRow("bron %d", Row) << 2 << Row << QString();
}

void TestRecolour::teamRolesDeclared()
{
    QFETCH(int, index);
    QFETCH(int, row);
    QFETCH(QString, roles);
    const auto Map = sprite::embeddedRoles(index);
    QVERIFY(Map);
    QStringList Declared;
    for (int Role = 0; Role < MaxRoles; ++Role)
        if (Map->teamRoles(row) >> Role & 1u)
            Declared.append(QString::fromUtf16(roleNames(Map->layer())[size_t(Role)]));
    QCOMPARE(Declared.join(u' '), roles);
}

void TestRecolour::teamColourReadsAtAGlance_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("colour");
    for (const int Index : {0, 3})
        for (int Row = 0; Row < (sprite::SheetTable[size_t(Index)].Height / 32); ++Row)
            for (const QString &Colour : {u"#a02828"_s, u"#2848a0"_s, u"#e8e8e4"_s})
                QTest::addRow("%s %d %s", qPrintable(sheetName(Index)), Row, qPrintable(Colour))
                    << Index << Row << Colour;
}

// The team colour covers at least a tenth of the layer's drawn pixels in every frame of the
// walk, in every direction: the side reads at a glance.
void TestRecolour::teamColourReadsAtAGlance()
{
    QFETCH(int, index);
    QFETCH(int, row);
    QFETCH(QString, colour);
    const auto Map = sprite::embeddedRoles(index);
    QVERIFY(Map);
    const QImage Sheet = sprite::embeddedSheet(index).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Recolours Team;
    Team.set(Map->layer(), teamRole(Map->layer()), *colourFromText(colour));
    const QImage Made = recolouredSheet(Sheet, *Map, Team);
    for (int Frame = 0; Frame < Sheet.width() / 32; ++Frame) {
        int Drawn = 0;
        int Changed = 0;
        for (int Y = row * 32; Y < row * 32 + 32; ++Y)
            for (int X = Frame * 32; X < Frame * 32 + 32; ++X) {
                if (qAlpha(Sheet.pixel(X, Y)) == 0)
                    continue;
                ++Drawn;
                Changed += Made.pixel(X, Y) != Sheet.pixel(X, Y) ? 1 : 0;
            }
        QVERIFY2(Drawn > 0 && Changed * 10 >= Drawn,
                 qPrintable(u"frame %1: %2 of %3 drawn pixels changed"_s.arg(Frame).arg(Changed).arg(Drawn)));
    }
}

// On a tabard the team colour takes the tabard even where the line recolours it itself, and
// leaves the other roles' own recolours alone.
void TestRecolour::teamColourWinsOverTheRolesOwn()
{
    const auto Map = sprite::embeddedRoles(0);
    QVERIFY(Map);
    Recolours Own;
    Own.set(Layer::Body, body::Under, {0x2e, 0x8c, 0x3a});
    Own.set(Layer::Body, body::Legs, {0xe0, 0xbc, 0x30});
    Recolours WithTeam = Own;
    WithTeam.set(Layer::Body, body::Team, {0xa0, 0x28, 0x28});
    Recolours Expected;
    Expected.set(Layer::Body, body::Under, {0xa0, 0x28, 0x28});
    Expected.set(Layer::Body, body::Legs, {0xe0, 0xbc, 0x30});
    QCOMPARE(Map->resolvedFor(6, WithTeam).tokens(), Expected.tokens());
    QCOMPARE(Map->resolvedFor(6, Own).tokens(), Own.tokens());
    const QImage Sheet = sprite::embeddedSheet(0);
    const QImage Made = recolouredSheet(Sheet, *Map, WithTeam);
    const QImage Want = recolourEachRow(Sheet, *Map, [&](int Row) { return Map->resolvedFor(Row, WithTeam); });
    QCOMPARE(Made, Want);
    QVERIFY(Made != recolouredSheet(Sheet, *Map, Own));
}

// A figure without recolours holds no table, so a long list of plain lines costs none a line;
// copies of a recoloured one share its table, and a change to a copy leaves the others as they
// were.
void TestRecolour::plainFigureHoldsNoTable()
{
    const Recolours Plain;
    QVERIFY(Plain.empty());
    QCOMPARE(Plain.list().data(), nullptr);
    const Recolours Overlaid = Plain.overlaid(Plain);
    QCOMPARE(Overlaid.list().data(), nullptr);

    Recolours Army;
    Army.set(Layer::Body, body::Main, {160, 40, 40});
    Army.set(Layer::Shield, shield::Field, {20, 40, 160});
    Recolours Copy = Army;
    QCOMPARE(Copy.list().data(), Army.list().data());
    const Recolours Laid = Plain.overlaid(Army);
    QCOMPARE(Laid.list().data(), Army.list().data());
    Copy.reset(Layer::Body, body::Main);
    QCOMPARE(Army.tokens(), u"body.main=#a02828 shield.field=#1428a0"_s);
    QCOMPARE(Copy.tokens(), u"shield.field=#1428a0"_s);
    QVERIFY(Copy.anyIn(Layer::Shield));
    QVERIFY(!Copy.anyIn(Layer::Body));
    QVERIFY(Copy != Army);
    // Every colour taken off again: no table, equal to a plain figure.
    Copy.reset(Layer::Shield);
    QVERIFY(Copy.empty());
    QCOMPARE(Copy.list().data(), nullptr);
    QVERIFY(Copy == Plain);
    QCOMPARE(Army.overlaid(Copy), Army);
}

QTEST_GUILESS_MAIN(TestRecolour)
#include "test_recolour.moc"
