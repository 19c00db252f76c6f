// The animation sheets as the generator writes them, read back from its files: their size and
// format, that every frame's weapon grip lies in the body frame's fist and every shield on its
// arm (from the skeleton's hand points and the pixels and role maps of the sheets), that every
// drawing keeps inside its tile, that a variant keeps its roles' colours across all its sheets,
// and what each motion shows: frames that differ, a strike that moves the weapon, a fall that
// ends lying on the ground.

#include "tools/sheetgen/skeleton.h"

#include "sprite/layout/animation.h"
#include "sprite/layout/roles.h"
#include "sprite/roles/sheetroles.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <map>

using namespace Qt::StringLiterals;
using namespace sheetgen;
using sprite::layout::Animation;
using sprite::layout::Layer;

namespace {

bool isBlack(QRgb c) { return (c & 0xffffffu) == 0; }

const char *groupName(int g) { return std::array{"north", "south", "west", "east"}[static_cast<std::size_t>(g)]; }

// A sheet and its role map, as read from the generator's files.
struct Read {
    QImage picture;
    std::optional<sprite::roles::SheetRoles> roles;
};

// The file name of layer l's sheet of animation a, without extension.
QString sheetName(Animation a, Layer l)
{
    const QString walk = QString::fromUtf16(kSheets[static_cast<std::size_t>(l)].Name);
    return a == Animation::Walk ? walk : walk + u'_' + QString::fromUtf16(sprite::layout::animationInfo(a).SheetSuffix);
}

// The six pixels of the fist of a hand point of pose p, where they show in the frame.
std::vector<Pt> fist(const Pose &p, Pt hand)
{
    std::vector<Pt> out;
    for (int dy = 0; dy < kFistHeight; ++dy)
        for (int dx = -kFistHalfWidth; dx <= kFistHalfWidth; ++dx)
            out.push_back(onScreen(p, {hand.x + dx, hand.y + dy}));
    return out;
}

bool in(const std::vector<Pt> &set, Pt q)
{
    return std::any_of(set.begin(), set.end(), [&](Pt e) { return e.x == q.x && e.y == q.y; });
}

QString where(Animation a, int row, int g, int frame)
{
    return u"%1 row %2 %3 frame %4"_s.arg(QLatin1StringView(sprite::layout::animationInfo(a).Name))
        .arg(row)
        .arg(QLatin1StringView(groupName(g)))
        .arg(frame);
}

}  // namespace

class TestAnimationSheets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void sheetsHaveTheirSize_data();
    void sheetsHaveTheirSize();
    void bodiesCloseTheirFists_data();
    void bodiesCloseTheirFists();
    void weaponGripsLieInTheFist_data();
    void weaponGripsLieInTheFist();
    void shieldsSitOnTheirArm_data();
    void shieldsSitOnTheirArm();
    void drawingsKeepInsideTheirTile_data();
    void drawingsKeepInsideTheirTile();
    void rolesKeepTheWalksColours_data();
    void rolesKeepTheWalksColours();
    void framesDiffer_data();
    void framesDiffer();
    void theStrikeMovesTheWeapon();
    void theStrikesWeaponShowsAtTheFist();
    void theShieldArmGuardsInTheStrike();
    void theFallEndsLyingOnTheGround();
    void theFallShowsItsLegs_data();
    void theFallShowsItsLegs();

private:
    const Read &sheet(Animation a, Layer l) const { return read_.at({a, l}); }
    // Every animation (the walk too: its sheets share the rules) for each layer in turn.
    static void everySheet_data();

    QTemporaryDir dir_;
    std::map<std::pair<Animation, Layer>, Read> read_;
};

void TestAnimationSheets::initTestCase()
{
    QVERIFY(dir_.isValid());
    QProcess p;
    p.start(QStringLiteral(SHEETGEN_PATH), {u"--out"_s, dir_.path(), u"--roles"_s});
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    for (const Animation a : sprite::layout::Animations)
        for (const Layer l : sprite::layout::Layers) {
            const QString name = sheetName(a, l);
            Read r;
            r.picture = QImage(dir_.filePath(name + u".png"_s));
            QVERIFY2(!r.picture.isNull(), qPrintable(name));
            QFile map(dir_.filePath(name + u".roles"_s));
            QVERIFY2(map.open(QIODevice::ReadOnly), qPrintable(name));
            QString problem;
            r.roles = sprite::roles::SheetRoles::fromMapFile(l, map.readAll(), &problem);
            QVERIFY2(r.roles, qPrintable(name + u": "_s + problem));
            read_[{a, l}] = std::move(r);
        }
}

void TestAnimationSheets::everySheet_data()
{
    QTest::addColumn<int>("anim");
    QTest::addColumn<int>("layer");
    for (const Animation a : sprite::layout::Animations)
        for (const Layer l : sprite::layout::Layers)
            QTest::newRow(qPrintable(sheetName(a, l))) << int(a) << int(l);
}

void TestAnimationSheets::sheetsHaveTheirSize_data() { everySheet_data(); }

// Four direction groups of the animation's frames across, the walk sheet's rows down, 8-bit RGB.
void TestAnimationSheets::sheetsHaveTheirSize()
{
    QFETCH(int, anim);
    QFETCH(int, layer);
    const Read &r = sheet(Animation(anim), Layer(layer));
    QCOMPARE(r.picture.width(), sprite::layout::animationColumns(Animation(anim)) * kTile);
    QCOMPARE(r.picture.height(), kSheets[static_cast<std::size_t>(layer)].Rows * kTile);
    QCOMPARE(r.picture.format(), QImage::Format_RGB32);  // how Qt reads an 8-bit RGB PNG
    QCOMPARE(r.roles->width(), r.picture.width());
    QCOMPARE(r.roles->height(), r.picture.height());
}

void TestAnimationSheets::bodiesCloseTheirFists_data()
{
    QTest::addColumn<int>("anim");
    for (const Animation a : sprite::layout::Animations)
        QTest::newRow(sprite::layout::animationInfo(a).Name) << int(a);
}

// Every body's every frame shows its fists, gloved, where the skeleton puts the hands (the
// points the weapon and the shield are drawn at): the fist's top middle pixel, where a grip runs
// through. In profile the far hand may be behind the body, and in the walk from behind a cloak
// covers the arms; there the body is drawn, at least. Every other animation shows the fists
// from behind too, over a cloak, so that what they hold does not float.
void TestAnimationSheets::bodiesCloseTheirFists()
{
    QFETCH(int, anim);
    const Animation a = Animation(anim);
    const Read &body = sheet(a, Layer::Body);
    for (int row = 0; row < kSheets[0].Rows; ++row)
        for (int g = 0; g < 4; ++g)
            for (int frame = 0; frame < sprite::layout::animationInfo(a).Frames; ++frame) {
                const Pose &p = pose(a, kDirs[static_cast<std::size_t>(g)], frame);
                const int x0 = sprite::layout::animationPattern(a, kDirs[static_cast<std::size_t>(g)], frame) * kTile;
                for (const bool right : {true, false}) {
                    const Pt q = onScreen(p, right ? p.handR : p.handL);
                    const bool far = (p.facing != 0 && right != p.rightNear)
                                     || (kDirs[static_cast<std::size_t>(g)] == Dir::North && a == Animation::Walk);
                    const std::uint8_t code = body.roles->code(x0 + q.x, row * kTile + q.y);
                    QVERIFY2(far ? code != 0 : sprite::roles::codeRole(code) == sprite::layout::body::Gloves,
                             qPrintable(where(a, row, g, frame) + u": no glove at (%1, %2)"_s.arg(q.x).arg(q.y)));
                }
            }
}

void TestAnimationSheets::weaponGripsLieInTheFist_data() { bodiesCloseTheirFists_data(); }

// The weapon's grip passes through the fist of the body's frame: grip pixels border the fist,
// and the weapon goes on beyond it on the opposite side, so that a weapon drawn off the hand,
// or a hand moved off the weapon, shows here. Checked for every weapon in every frame.
void TestAnimationSheets::weaponGripsLieInTheFist()
{
    QFETCH(int, anim);
    const Animation a = Animation(anim);
    const Read &weapon = sheet(a, Layer::Weapon);
    for (int row = 0; row < kSheets[2].Rows; ++row)
        for (int g = 0; g < 4; ++g)
            for (int frame = 0; frame < sprite::layout::animationInfo(a).Frames; ++frame) {
                const Dir d = kDirs[static_cast<std::size_t>(g)];
                const Pose &p = pose(a, d, frame);
                const std::vector<Pt> f = fist(p, p.handR);
                const int x0 = sprite::layout::animationPattern(a, d, frame) * kTile, y0 = row * kTile;
                int left = f[0].x, right = f[0].x, top = f[0].y, bottom = f[0].y;
                for (const Pt q : f)
                    left = std::min(left, q.x), right = std::max(right, q.x), top = std::min(top, q.y),
                    bottom = std::max(bottom, q.y);
                // The weapon's pixels and grip pixels on each side of the fist, touching it.
                bool drawn[4] = {}, grip = false;  // above, below, left, right
                for (const Pt q : f)
                    for (const Pt n : {Pt{q.x, q.y - 1}, Pt{q.x, q.y + 1}, Pt{q.x - 1, q.y}, Pt{q.x + 1, q.y}}) {
                        if (in(f, n) || n.x < 0 || n.y < 0 || n.x >= kTile || n.y >= kTile)
                            continue;
                        const std::uint8_t code = weapon.roles->code(x0 + n.x, y0 + n.y);
                        if (code == 0)
                            continue;
                        grip = grip || sprite::roles::codeRole(code) == sprite::layout::weapon::Grip;
                        drawn[n.y < top ? 0 : n.y > bottom ? 1 : n.x < left ? 2 : 3] = true;
                    }
                QVERIFY2(grip, qPrintable(where(a, row, g, frame) + u": no grip at the fist"_s));
                QVERIFY2((drawn[0] && drawn[1]) || (drawn[2] && drawn[3]),
                         qPrintable(where(a, row, g, frame) + u": the weapon does not pass through the fist"_s));
            }
}

void TestAnimationSheets::shieldsSitOnTheirArm_data() { bodiesCloseTheirFists_data(); }

// A shield shows its face over the hand that holds it, or its back with the strap across that
// hand: either way it covers the middle of the fist, and a strap it shows runs through the fist.
void TestAnimationSheets::shieldsSitOnTheirArm()
{
    QFETCH(int, anim);
    const Animation a = Animation(anim);
    const Read &shield = sheet(a, Layer::Shield);
    for (int row = 0; row < kSheets[3].Rows; ++row)
        for (int g = 0; g < 4; ++g)
            for (int frame = 0; frame < sprite::layout::animationInfo(a).Frames; ++frame) {
                const Dir d = kDirs[static_cast<std::size_t>(g)];
                const Pose &p = pose(a, d, frame);
                const int x0 = sprite::layout::animationPattern(a, d, frame) * kTile, y0 = row * kTile;
                const std::vector<Pt> f = fist(p, p.handL);
                const Pt middle = onScreen(p, p.handL);
                QVERIFY2(shield.roles->code(x0 + middle.x, y0 + middle.y) != 0,
                         qPrintable(where(a, row, g, frame) + u": the shield leaves the hand"_s));
                bool strap = false, strapAtFist = false;
                for (int y = 0; y < kTile; ++y)
                    for (int x = 0; x < kTile; ++x) {
                        if (sprite::roles::codeRole(shield.roles->code(x0 + x, y0 + y)) != sprite::layout::shield::Strap)
                            continue;
                        strap = true;
                        strapAtFist = strapAtFist || in(f, {x, y});
                    }
                QVERIFY2(!strap || strapAtFist, qPrintable(where(a, row, g, frame) + u": the strap misses the arm"_s));
            }
}

void TestAnimationSheets::drawingsKeepInsideTheirTile_data() { everySheet_data(); }

// Nothing of a drawing is cut off by its tile's edge: the border holds at most its outline.
// (A drawing that ran over would have lost its outline there, or its pixels.)
void TestAnimationSheets::drawingsKeepInsideTheirTile()
{
    QFETCH(int, anim);
    QFETCH(int, layer);
    const Read &r = sheet(Animation(anim), Layer(layer));
    for (int row = 0; row < r.picture.height() / kTile; ++row)
        for (int col = 0; col < r.picture.width() / kTile; ++col)
            for (int i = 0; i < kTile; ++i)
                for (const Pt q : {Pt{i, 0}, Pt{i, kTile - 1}, Pt{0, i}, Pt{kTile - 1, i}}) {
                    const int x = col * kTile + q.x, y = row * kTile + q.y;
                    // Outline pixels have no role; every painted pixel has one.
                    QVERIFY2(r.roles->code(x, y) == 0,
                             qPrintable(u"row %1 column %2 is painted on its edge at (%3, %4)"_s.arg(row).arg(col).arg(q.x).arg(q.y)));
                }
}

void TestAnimationSheets::rolesKeepTheWalksColours_data()
{
    QTest::addColumn<int>("anim");
    QTest::addColumn<int>("layer");
    for (const Animation a : sprite::layout::Animations)
        if (a != Animation::Walk)
            for (const Layer l : sprite::layout::Layers)
                QTest::newRow(qPrintable(sheetName(a, l))) << int(a) << int(l);
}

// A role has the walk sheet's base colour in the same row of every animation sheet, and the
// same roles carry the side's colour, so that a recolour applies alike to every frame. The
// pixels agree with the map: each painted pixel is its role's tone of that base colour.
void TestAnimationSheets::rolesKeepTheWalksColours()
{
    QFETCH(int, anim);
    QFETCH(int, layer);
    const Read &walk = sheet(Animation::Walk, Layer(layer));
    const Read &r = sheet(Animation(anim), Layer(layer));
    const int roles = static_cast<int>(sprite::layout::roleNames(Layer(layer)).size());
    for (int row = 0; row < kSheets[static_cast<std::size_t>(layer)].Rows; ++row) {
        QCOMPARE(r.roles->teamRoles(row), walk.roles->teamRoles(row));
        for (int role = 0; role < roles; ++role) {
            const auto here = r.roles->base(row, role);
            if (!here)
                continue;
            const auto there = walk.roles->base(row, role);
            QVERIFY2(there && here->r == there->r && here->g == there->g && here->b == there->b,
                     qPrintable(u"row %1 role %2"_s.arg(row).arg(role)));
        }
        for (int y = row * kTile; y < (row + 1) * kTile; ++y)
            for (int x = 0; x < r.picture.width(); ++x) {
                const std::uint8_t code = r.roles->code(x, y);
                if (code == 0)
                    continue;
                const auto base = r.roles->base(row, sprite::roles::codeRole(code));
                QVERIFY2(base, qPrintable(u"(%1, %2) has a role its row has no colour for"_s.arg(x).arg(y)));
                const auto tone = sprite::layout::tonerule::ramp(*base).t[sprite::roles::codeTone(code)];
                QVERIFY2(r.picture.pixel(x, y) == qRgb(tone.r, tone.g, tone.b),
                         qPrintable(u"(%1, %2) is not its role's colour"_s.arg(x).arg(y)));
            }
    }
}

void TestAnimationSheets::framesDiffer_data() { rolesKeepTheWalksColours_data(); }

// An animation moves: in every direction of every variant, consecutive frames of the body differ;
// the head, the weapon and the shield move with it in at least one direction.
void TestAnimationSheets::framesDiffer()
{
    QFETCH(int, anim);
    QFETCH(int, layer);
    const Animation a = Animation(anim);
    const Read &r = sheet(a, Layer(layer));
    const int frames = sprite::layout::animationInfo(a).Frames;
    for (int row = 0; row < kSheets[static_cast<std::size_t>(layer)].Rows; ++row) {
        bool moves = false;
        for (int g = 0; g < 4; ++g)
            for (int frame = 1; frame < frames; ++frame) {
                const Dir d = kDirs[static_cast<std::size_t>(g)];
                const QImage before = r.picture.copy(sprite::layout::animationPattern(a, d, frame - 1) * kTile, row * kTile, kTile, kTile);
                const QImage now = r.picture.copy(sprite::layout::animationPattern(a, d, frame) * kTile, row * kTile, kTile, kTile);
                if (before != now)
                    moves = true;
                else
                    QVERIFY2(Layer(layer) != Layer::Body, qPrintable(where(a, row, g, frame) + u": the same as the frame before"_s));
            }
        QVERIFY2(moves, qPrintable(u"row %1 stands still"_s.arg(row)));
    }
}

// The strike swings the weapon: for every weapon and direction, the weapon's drawn pixels in
// the strike frame lie mostly elsewhere than in the wind-up, and in profile the strike reaches
// out further in front of the figure than the weapon held standing.
void TestAnimationSheets::theStrikeMovesTheWeapon()
{
    const Read &attack = sheet(Animation::Attack, Layer::Weapon);
    const Read &walk = sheet(Animation::Walk, Layer::Weapon);
    for (int row = 0; row < kSheets[2].Rows; ++row)
        for (int g = 0; g < 4; ++g) {
            const Dir d = kDirs[static_cast<std::size_t>(g)];
            auto drawn = [&](const Read &r, Animation a, int frame) {
                std::vector<Pt> out;
                const int x0 = sprite::layout::animationPattern(a, d, frame) * kTile;
                for (int y = 0; y < kTile; ++y)
                    for (int x = 0; x < kTile; ++x)
                        if (!isBlack(r.picture.pixel(x0 + x, row * kTile + y)))
                            out.push_back({x, y});
                return out;
            };
            const std::vector<Pt> windUp = drawn(attack, Animation::Attack, 0);
            const std::vector<Pt> strike = drawn(attack, Animation::Attack, 1);
            const auto shared = std::count_if(strike.begin(), strike.end(), [&](Pt q) { return in(windUp, q); });
            QVERIFY2(!strike.empty() && shared * 2 < qsizetype(strike.size()),
                     qPrintable(where(Animation::Attack, row, g, 1) + u": the weapon hardly moves"_s));
            if (d != Dir::West && d != Dir::East)
                continue;
            // Furthest in front of the figure: the smallest column facing west, the largest east.
            auto front = [&](const std::vector<Pt> &pixels) {
                int best = d == Dir::West ? kTile : -1;
                for (const Pt q : pixels)
                    best = d == Dir::West ? std::min(best, q.x) : std::max(best, q.x);
                return best;
            };
            const int walkFront = front(drawn(walk, Animation::Walk, 1));
            QVERIFY2(d == Dir::West ? front(strike) < walkFront : front(strike) > walkFront,
                     qPrintable(where(Animation::Attack, row, g, 1) + u": the strike does not reach out"_s));
        }
}

// What a frame of a sheet row shows at (x, y) of the frame's tile: its pixel, or black.
static QRgb pixelAt(const Read &r, Animation a, Dir d, int frame, int row, Pt q)
{
    if (q.x < 0 || q.y < 0 || q.x >= kTile || q.y >= kTile)
        return 0;
    return r.picture.pixel(sprite::layout::animationPattern(a, d, frame) * kTile + q.x, row * kTile + q.y);
}

// In the strike's first three frames (wind-up, strike, follow-through) the weapon shows in the
// composed figure on two opposite sides of the fist that holds it, whatever the animation's
// drawing order lays over it, in every direction where that fist faces the viewer: seen from
// behind a weapon drawn under the body would be cut off at the fist by the arm and the cloak.
// Line i wears body, face, weapon and shield i, each counted round its sheet, as the contact
// sheet of the review tool does.
void TestAnimationSheets::theStrikesWeaponShowsAtTheFist()
{
    const Animation a = Animation::Attack;
    for (int row = 0; row < kSheets[2].Rows; ++row)
        for (int g = 0; g < 4; ++g)
            for (int frame = 0; frame < 3; ++frame) {
                const Dir d = kDirs[static_cast<std::size_t>(g)];
                const Pose &p = pose(a, d, frame);
                if (p.facing != 0 && !p.rightNear)
                    continue;  // the weapon hand is the far one, behind the body
                const auto &order = sprite::layout::animationInfo(a).Order[static_cast<std::size_t>(g)];
                const auto weaponAt = std::find(order.begin(), order.end(), Layer::Weapon);
                // Whether the weapon's own pixel shows at q: no layer drawn after it paints there.
                auto shows = [&](Pt q) {
                    if (sheet(a, Layer::Weapon).roles->code(sprite::layout::animationPattern(a, d, frame) * kTile + q.x, row * kTile + q.y) == 0)
                        return false;
                    for (auto l = weaponAt + 1; l != order.end(); ++l) {
                        const int layerRow = row % kSheets[static_cast<std::size_t>(*l)].Rows;
                        const Pt at = *l == Layer::Face ? Pt{q.x, q.y - sprite::layout::faceY(a, d, frame)} : q;
                        if (!isBlack(pixelAt(sheet(a, *l), a, d, frame, layerRow, at)))
                            return false;
                    }
                    return true;
                };
                const std::vector<Pt> f = fist(p, p.handR);
                bool drawn[4] = {};  // above, below, left, right
                for (const Pt q : f)
                    for (const Pt n : {Pt{q.x, q.y - 1}, Pt{q.x, q.y + 1}, Pt{q.x - 1, q.y}, Pt{q.x + 1, q.y}}) {
                        if (in(f, n) || n.x < 0 || n.y < 0 || n.x >= kTile || n.y >= kTile || !shows(n))
                            continue;
                        drawn[n.y < f.front().y ? 0 : n.y > f.back().y ? 1 : n.x < f.front().x ? 2 : 3] = true;
                    }
                QVERIFY2((drawn[0] && drawn[1]) || (drawn[2] && drawn[3]),
                         qPrintable(where(a, row, g, frame) + u": the weapon does not show through the fist"_s));
            }
}

// The shield arm moves against the blow: in the wind-up the shield is raised higher than in the
// stand the strike ends in (in profile, where a tall shield keeps below the chin, it may be held
// further forward instead), and in the strike it is pulled in, its middle nearer the middle of
// the figure than standing. For every shield in every direction, from the drawn pixels.
void TestAnimationSheets::theShieldArmGuardsInTheStrike()
{
    const Animation a = Animation::Attack;
    const Read &shield = sheet(a, Layer::Shield);
    const int stand = sprite::layout::animationInfo(a).Frames - 1;
    for (int row = 0; row < kSheets[3].Rows; ++row)
        for (int g = 0; g < 4; ++g) {
            const Dir d = kDirs[static_cast<std::size_t>(g)];
            struct Box {
                int left = kTile, right = -1, top = kTile;
            };
            auto box = [&](int frame) {
                Box b;
                for (int y = 0; y < kTile; ++y)
                    for (int x = 0; x < kTile; ++x)
                        if (!isBlack(pixelAt(shield, a, d, frame, row, {x, y})))
                            b.left = std::min(b.left, x), b.right = std::max(b.right, x), b.top = std::min(b.top, y);
                return b;
            };
            const Box windUp = box(0), strike = box(1), standing = box(stand);
            QVERIFY2(standing.right >= 0, qPrintable(where(a, row, g, stand) + u": no shield"_s));
            const bool forward = d == Dir::West ? windUp.left < standing.left : d == Dir::East && windUp.right > standing.right;
            QVERIFY2(windUp.top < standing.top || forward,
                     qPrintable(where(a, row, g, 0) + u": the shield is not raised (top %1, standing %2)"_s.arg(windUp.top).arg(standing.top)));
            // Twice the distance of the middle from the tile's middle, 15.5.
            auto off = [](const Box &b) { return std::abs(b.left + b.right - (kTile - 1)); };
            QVERIFY2(off(strike) < off(standing),
                     qPrintable(where(a, row, g, 1) + u": the shield is not pulled in (%1..%2, standing %3..%4)"_s
                                    .arg(strike.left).arg(strike.right).arg(standing.left).arg(standing.right)));
        }
}

// The fall ends with the figure lying: in its last frame every body, with its head on the same
// tile (the face tile stands on the body tile), is wider than it is tall and lies low in the
// frame, down on the ground the walk's feet stand on.
void TestAnimationSheets::theFallEndsLyingOnTheGround()
{
    const Animation a = Animation::Death;
    const int last = sprite::layout::animationInfo(a).Frames - 1;
    const Read &body = sheet(a, Layer::Body);
    const Read &face = sheet(a, Layer::Face);
    for (int g = 0; g < 4; ++g) {
        const Dir d = kDirs[static_cast<std::size_t>(g)];
        QCOMPARE(sprite::layout::faceY(a, d, last), 0);
        const int x0 = sprite::layout::animationPattern(a, d, last) * kTile;
        for (int row = 0; row < kSheets[0].Rows; ++row) {
            const int headRow = row % kSheets[1].Rows;
            int left = kTile, right = -1, top = kTile, bottom = -1;
            for (int y = 0; y < kTile; ++y)
                for (int x = 0; x < kTile; ++x)
                    if (!isBlack(body.picture.pixel(x0 + x, row * kTile + y))
                        || !isBlack(face.picture.pixel(x0 + x, headRow * kTile + y)))
                        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            const QString at = where(a, row, g, last) + u": %1..%2 x %3..%4"_s.arg(left).arg(right).arg(top).arg(bottom);
            QVERIFY2(right - left > bottom - top, qPrintable(at + u", not lying"_s));
            QVERIFY2(bottom >= kTile - 6 && top + bottom >= kTile, qPrintable(at + u", not on the ground"_s));
        }
    }
}

void TestAnimationSheets::theFallShowsItsLegs_data()
{
    QTest::addColumn<int>("frame");
    QTest::newRow("kneeling") << 1;
    QTest::newRow("lying") << 2;
}

// Kneeling and lying, every body shows its legs, not only boots under the hips: trouser pixels
// beyond the band of the hips (their two rows of the torso, in the standing drawing the lying
// figure is turned from), in every direction.
void TestAnimationSheets::theFallShowsItsLegs()
{
    QFETCH(int, frame);
    const Animation a = Animation::Death;
    const Read &body = sheet(a, Layer::Body);
    for (int row = 0; row < kSheets[0].Rows; ++row)
        for (int g = 0; g < 4; ++g) {
            const Dir d = kDirs[static_cast<std::size_t>(g)];
            const Pose &p = pose(a, d, frame);
            const int x0 = sprite::layout::animationPattern(a, d, frame) * kTile;
            int legs = 0;
            for (int y = 0; y < kTile; ++y)
                for (int x = 0; x < kTile; ++x) {
                    if (sprite::roles::codeRole(body.roles->code(x0 + x, row * kTile + y)) != sprite::layout::body::Legs)
                        continue;
                    // The row of the standing drawing: the turn took (x, y) to (kTile - 1 - y, x + drop).
                    const int drawnRow = p.lying ? kTile - 1 - x : y;
                    if (drawnRow < p.hipR.y - 1 || drawnRow > p.hipR.y)
                        ++legs;
                }
            QVERIFY2(legs >= 4, qPrintable(where(a, row, g, frame) + u": %1 trouser pixels beside the hips"_s.arg(legs)));
        }
}

QTEST_GUILESS_MAIN(TestAnimationSheets)
#include "test_animation_sheets.moc"
