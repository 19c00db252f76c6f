// Body tiles: the figure from the shoulders down, in 22 outfits.

#include "tools/sheetgen/sheetart.h"

#include <algorithm>
#include <cmath>

namespace sheetgen {

namespace {

enum class Kind { Harness, Jerkin, Chain, Tabard, Plate, Cloak, Robe };
// Details beyond the pair's difference: a plate harness without a belt, a sash across the
// chest, a cloth flap between the tassets.
enum class Extra { None, Beltless, Sash, Flap };

struct Outfit {
    Kind kind;
    Rgb main;     // tunic, jerkin, mail, plate, cloak or robe
    Rgb under;    // sleeves and shirt under it; the tabard; the robe's trim
    Rgb legs;     // trousers
    Rgb boots;
    Rgb gloves;
    Rgb leather;  // belt and straps
    Rgb metal;    // buckles, studs, clasps, trim
    int detail;   // second row of a pair: small differences
    Extra extra = Extra::None;
};

constexpr Rgb kSteel{150, 156, 170};
constexpr Rgb kIron{104, 108, 122};
constexpr Rgb kBrass{196, 156, 64};
constexpr Rgb kGold{214, 172, 60};
constexpr Rgb kBrown{126, 82, 50};
constexpr Rgb kDarkBrown{92, 62, 44};
constexpr Rgb kBlackLeather{84, 66, 68};

const std::array<Outfit, 22> kOutfits{{
    // A leather harness over a linen tunic and trousers.
    {Kind::Harness, {168, 148, 112}, {150, 130, 98}, {96, 84, 70}, kDarkBrown, kBrown, kBrown, kBrass, 0},
    {Kind::Harness, {104, 128, 92}, {92, 116, 82}, {112, 92, 66}, kDarkBrown, kBrown, kDarkBrown, kSteel, 1},
    // Studded leather jerkin.
    {Kind::Jerkin, {140, 86, 54}, {182, 164, 128}, {64, 76, 110}, kDarkBrown, kDarkBrown, kDarkBrown, kBrass, 0},
    {Kind::Jerkin, {140, 86, 54}, {182, 164, 128}, {64, 76, 110}, kDarkBrown, kDarkBrown, kDarkBrown, kSteel, 1},
    // Chain mail over a gambeson.
    {Kind::Chain, kSteel, {150, 120, 84}, {100, 78, 60}, kDarkBrown, kBrown, kBrown, kBrass, 0},
    {Kind::Chain, kSteel, {150, 120, 84}, {70, 74, 96}, kBlackLeather, kIron, kBlackLeather, kSteel, 1},
    // Mail under a painted tabard.
    {Kind::Tabard, kSteel, {170, 40, 40}, {90, 74, 60}, kDarkBrown, kBrown, kBrown, kGold, 0},
    {Kind::Tabard, kSteel, {48, 78, 160}, {90, 74, 60}, kDarkBrown, kBrown, kBrown, {232, 228, 214}, 1},
    // Bright steel plate.
    {Kind::Plate, {176, 182, 196}, {120, 60, 60}, {176, 182, 196}, {150, 156, 170}, {160, 166, 180}, kBrown, kBrass, 0},
    {Kind::Plate, {176, 182, 196}, {60, 70, 130}, {176, 182, 196}, {150, 156, 170}, {160, 166, 180}, kBrown, kGold, 1},
    // Blackened plate.
    {Kind::Plate, {98, 100, 122}, {120, 44, 52}, {98, 100, 122}, {86, 88, 106}, {92, 94, 114}, kBlackLeather, kSteel, 0, Extra::Beltless},
    {Kind::Plate, {98, 100, 122}, {150, 34, 44}, {98, 100, 122}, {86, 88, 106}, {92, 94, 114}, kBlackLeather, kGold, 1, Extra::Sash},
    // Bronze plate.
    {Kind::Plate, {188, 130, 66}, {70, 110, 70}, {188, 130, 66}, {160, 108, 56}, {170, 118, 60}, kDarkBrown, kGold, 0},
    {Kind::Plate, {188, 130, 66}, {130, 40, 40}, {188, 130, 66}, {160, 108, 56}, {170, 118, 60}, kDarkBrown, kGold, 1, Extra::Flap},
    // Dark cloaks over leather.
    {Kind::Cloak, {88, 82, 102}, {112, 84, 62}, {80, 70, 62}, kBlackLeather, kBlackLeather, kBlackLeather, kSteel, 0},
    {Kind::Cloak, {88, 82, 102}, {112, 84, 62}, {80, 70, 62}, kBlackLeather, kBlackLeather, kBlackLeather, kBrass, 1},
    {Kind::Cloak, {52, 92, 70}, {130, 110, 80}, {86, 76, 60}, kDarkBrown, kDarkBrown, kDarkBrown, kBrass, 0},
    {Kind::Cloak, {112, 50, 78}, {104, 98, 110}, {88, 78, 86}, kBlackLeather, kBlackLeather, kBlackLeather, kGold, 1},
    // Robes.
    {Kind::Robe, {58, 82, 168}, kGold, {58, 82, 168}, kDarkBrown, {58, 82, 168}, kGold, kGold, 0},
    {Kind::Robe, {58, 82, 168}, {220, 214, 196}, {58, 82, 168}, kDarkBrown, {58, 82, 168}, {190, 160, 110}, kSteel, 1},
    {Kind::Robe, {220, 214, 200}, {178, 40, 46}, {220, 214, 200}, kBrown, {220, 214, 200}, {178, 40, 46}, kGold, 0},
    {Kind::Robe, {132, 92, 60}, {176, 150, 100}, {132, 92, 60}, kDarkBrown, {132, 92, 60}, {190, 166, 116}, kBrass, 1},
}};
// One row of the sheet per entry: the sheet table's row count and this table must agree.
static_assert(std::tuple_size_v<std::remove_cvref_t<decltype(kOutfits)>>
              == kSheets[size_t(sprite::layout::Layer::Body)].Rows);

struct Mats {
    int main, under, legs, boots, gloves, leather, metal;
};

// Where the cloth of a robe or cloak folds: drawn once per variant from its own random stream,
// so both rows of a pair fold differently while every tile of one row folds alike.
struct Folds {
    int left;      // column of the left fold, front or back view
    int right;     // column of the right fold
    int leftLen;   // rows the folds rise from the hem
    int rightLen;
    int profile;   // a fold's offset from the middle of the skirt in profile
};

Folds drawFolds(std::mt19937 &rng)
{
    Folds f{};
    f.left = 11 + roll(rng, 3);
    f.right = 18 + roll(rng, 3);
    f.leftLen = 3 + roll(rng, 3);
    f.rightLen = 3 + roll(rng, 2);
    f.profile = roll(rng, 3) - 1;
    return f;
}

// A limb bent at a joint is drawn as strokes: every pixel whose centre lies closer than `half`
// px to the segment from (ax, ay) to (bx, by), in tile pixels with (x, y) the centre of pixel
// (x, y). An end with its cap set is round (a knee); otherwise the stroke ends square across
// there (where a boot begins, a sole). Shaded as a round limb lit from the top-left of the
// screen: the pixels on the lit side of the axis light, those on the other side shadow. A
// drawing that is turned onto the ground afterwards (Tile::turn) has its light coming from the
// drawing's bottom-left.
void stroke(Tile &t, double ax, double ay, double bx, double by, double half, int mat, int shift, bool turned,
            bool capA, bool capB)
{
    const double lx = -0.70710678, ly = turned ? 0.70710678 : -0.70710678;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    const int x0 = int(std::floor(std::min(ax, bx) - half)), x1 = int(std::ceil(std::max(ax, bx) + half));
    const int y0 = int(std::floor(std::min(ay, by) - half)), y1 = int(std::ceil(std::max(ay, by) + half));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double along = len2 == 0 ? 0 : ((x - ax) * dx + (y - ay) * dy) / len2;
            if ((!capA && along < 0) || (!capB && along > 1))
                continue;
            const double u = std::clamp(along, 0.0, 1.0);
            const double ox = x - (ax + u * dx), oy = y - (ay + u * dy);
            if (ox * ox + oy * oy >= half * half)
                continue;
            const double side = ox * lx + oy * ly;
            t.put(x, y, mat, (side > half * 0.4 ? Light : side < -half * 0.4 ? Shadow : Base) + shift);
        }
}

// A bent leg: the thigh from the hip to the knee, the shin from the knee to the foot, its last
// `bootLength` px the boot. Points are stroke centres as stroke() takes them.
struct LegPath {
    double hipX, hipY, kneeX, kneeY, footX, footY;
};
void bentLeg(Tile &t, const LegPath &l, double half, int legs, int boots, double bootLength, int shift, bool turned)
{
    t.part(true);
    stroke(t, l.hipX, l.hipY, l.kneeX, l.kneeY, half, legs, shift, turned, false, true);
    const double sx = l.footX - l.kneeX, sy = l.footY - l.kneeY, shin = std::sqrt(sx * sx + sy * sy);
    if (shin == 0)
        return;  // the shin hidden behind the knee
    const double k = std::max(0.0, 1.0 - bootLength / shin);
    const double bx = l.kneeX + k * sx, by = l.kneeY + k * sy;
    if (k > 0)
        stroke(t, l.kneeX, l.kneeY, bx, by, half, legs, shift, turned, true, false);
    stroke(t, bx, by, l.footX, l.footY, half, boots, shift, turned, k == 0, false);
}

// The figure seen from the front or from behind. Columns: torso 10..21, arms 7..9 and 22..24,
// legs 11..14 and 17..20, so that the figure is symmetric about x = 15.5.
class FrontBack {
public:
    FrontBack(Tile &t, const Outfit &o, const Mats &m, const Folds &folds, const Pose &p, bool south)
        : t_(t), o_(o), m_(m), folds_(folds), p_(p), south_(south), b_(p.bob), sway_(p.stride)
    {
    }

    void draw()
    {
        const bool robe = o_.kind == Kind::Robe;
        if (o_.kind == Kind::Cloak && south_)
            cloakBehind();
        if (!p_.bent)
            legs();
        else if (!p_.lying)
            bentLegs();  // kneeling: under the body, as standing legs are
        if (robe)
            robeSkirt();
        torso();
        if (o_.kind == Kind::Chain || o_.kind == Kind::Tabard)
            mailSkirt();
        if (o_.kind == Kind::Tabard)
            tabard();
        if (o_.kind == Kind::Plate)
            tassets();
        // Lying on the back, the knees drawn up come over the hips.
        if (p_.bent && p_.lying)
            bentLegs();
        // The figure's right shoulder is on the screen's left seen from the front.
        arm(p_.handR, south_ ? 8 : kTile - 1 - 8);
        arm(p_.handL, south_ ? kTile - 1 - 8 : 8);
        belt();
        if (o_.kind == Kind::Cloak && !south_) {
            cloakOver();
            if (p_.fistsOverCloak)
                for (const Pt hand : {p_.handR, p_.handL})
                    fist(hand);
        }
        if (o_.kind == Kind::Plate)
            pauldrons();
        if (o_.kind == Kind::Cloak && south_)
            mantle();
    }

private:
    int r(int y) const { return y + b_; }  // rows of the upper body follow the bob

    int torsoLeft(int y) const { return (y - b_ <= 3 || y - b_ >= 13) ? 11 : 10; }
    int torsoRight(int y) const { return kTile - 1 - torsoLeft(y); }

    // Body material painted as mail: a checker of two neighbouring tones, phase tied to the body.
    void mailSpan(int y, int x0, int x1, int mat, int shift = 0)
    {
        t_.spanCyl(y, x0, x1, mat, shift);
        for (int x = x0; x <= x1; ++x)
            if (((x + y - b_) & 1) != 0)
                t_.setTone(x, y, std::max(1, t_.toneAt(x, y) - 1));
    }

    void bodySpan(int y, int x0, int x1, int shift = 0)
    {
        if (o_.kind == Kind::Chain || o_.kind == Kind::Tabard)
            mailSpan(y, x0, x1, m_.main, shift);
        else
            t_.spanCyl(y, x0, x1, m_.main, shift);
    }

    void legs()
    {
        const int hip = p_.hipR.y + 1;  // legs start below the hip joints
        for (const Pt f : {p_.footR, p_.footL}) {
            const bool left = f.x < 16;
            const int x0 = left ? 11 : 17, x1 = x0 + 3;
            t_.part(true);
            const int bootTop = f.y - (o_.kind == Kind::Plate ? 2 : 3);
            // In a stride the leg further from the viewer (its foot higher) is a tone darker.
            const int depth = f.y < 29 ? -1 : 0;
            for (int y = hip; y < bootTop; ++y)
                t_.spanCyl(y, x0, x1, m_.legs, depth);
            if (o_.kind == Kind::Plate) {
                // Knee cop: a hard lit band with a one-pixel glint.
                const int knee = std::min(r(23), bootTop - 2);
                t_.span(knee, x0, x1, m_.legs, Light);
                t_.put(x0 + 1, knee, m_.legs, Hi);
                t_.put(x1, knee, m_.legs, Base);
            } else if (o_.kind != Kind::Robe) {
                t_.put(left ? x0 + 1 : x1 - 1, std::min(r(24), bootTop - 1), m_.legs, Shadow);
            }
            for (int y = bootTop; y <= f.y; ++y)
                t_.spanCyl(y, x0, x1, m_.boots, depth);
            if (o_.kind != Kind::Plate)
                t_.span(bootTop, x0, x1, m_.boots, Light + depth);  // turned-down cuff
            t_.span(f.y, x0, x1, m_.boots, Shadow);
        }
    }

    // Kneeling or lying: each leg from its hip through its knee to its foot. A pose's point of a
    // leg names the column of the middle two of its four that is nearer the figure's middle, as
    // its hip does; the figure's left leg, drawn first, is a tone darker.
    void bentLegs()
    {
        // Kneeling from behind the soles turn up at the end of the shins lying on the ground.
        const double bootLength = !p_.lying ? 1.5 : o_.kind == Kind::Plate ? 2 : 2.5;
        for (const bool right : {false, true}) {
            const Pt hip = right ? p_.hipR : p_.hipL, knee = right ? p_.kneeR : p_.kneeL,
                     foot = right ? p_.footR : p_.footL;
            const double c = hip.x < 16 ? -0.5 : 0.5;  // onto the middle of the walk's leg columns
            bentLeg(t_, {hip.x + c, double(hip.y), knee.x + c, double(knee.y), foot.x + c, double(foot.y)}, 2.0,
                    m_.legs, m_.boots, bootLength, right ? 0 : -1, p_.lying);
        }
    }

    // A fist alone, over what covers the arm (a cloak seen from behind).
    void fist(Pt hand)
    {
        t_.part(true);
        t_.span(hand.y, hand.x - 1, hand.x + 1, m_.gloves, Light);
        t_.spanCyl(hand.y + 1, hand.x - 1, hand.x + 1, m_.gloves, -1);
        t_.put(hand.x, hand.y, m_.gloves, Base);
    }

    void torso()
    {
        t_.part();
        for (int y = r(3); y <= r(18); ++y) {
            const int x0 = torsoLeft(y), x1 = torsoRight(y);
            if (y > r(16)) {  // hips: trousers or skirt top
                if (o_.kind == Kind::Robe)
                    t_.spanCyl(y, x0, x1, m_.main);
                else
                    t_.spanCyl(y, x0, x1, m_.legs);
                continue;
            }
            bodySpan(y, x0, x1, y == r(3) ? 1 : 0);
        }
        switch (o_.kind) {
        case Kind::Harness: harness(); break;
        case Kind::Jerkin: jerkin(); break;
        case Kind::Plate: breastplate(); break;
        case Kind::Robe: robeFront(); break;
        default: break;
        }
        if (o_.kind == Kind::Chain && o_.detail == 1) {
            // Leather collar of the gambeson showing above the mail.
            t_.span(r(3), 12, 19, m_.under, Base);
            t_.span(r(4), 11, 20, m_.under, Shadow);
        }
    }

    void harness()
    {
        // Two straps crossing at the chest (1:1 slopes), a ring where they meet.
        t_.part();
        for (int i = 0; i <= 9; ++i) {
            t_.put(11 + i, r(4 + i), m_.leather, i < 3 ? Light : Base);
            t_.put(20 - i, r(4 + i), m_.leather, Base);
        }
        t_.rect(15, r(8), 16, r(9), m_.metal, Base);
        t_.put(15, r(8), m_.metal, Hi);
        if (o_.detail == 1) {
            // A stitched seam down the tunic's side and a pouch on the belt.
            for (int y = r(5); y <= r(12); y += 2)
                t_.put(south_ ? 19 : 12, y, m_.main, Shadow);
        }
    }

    void jerkin()
    {
        if (south_) {
            // Laced front: a dark seam with lit cross-ties.
            for (int y = r(4); y <= r(14); ++y)
                t_.put(y % 2 == 0 ? 15 : 16, y, m_.main, Dark);
            for (int y = r(5); y <= r(13); y += 2)
                t_.put(y % 2 == 0 ? 16 : 15, y, m_.metal, o_.detail == 0 ? Light : Base);
        } else {
            t_.span(r(9), 11, 20, m_.main, Dark);  // back yoke seam
        }
        if (o_.detail == 1) {
            // Studs in a lattice, two px from the edges.
            for (int y = r(5); y <= r(13); y += 3)
                for (int x = 12; x <= 19; x += 3)
                    if (!south_ || (x != 15 && x != 16))
                        t_.put(x, y, m_.metal, x < 14 ? Hi : Light);
        }
        // Shirt collar.
        t_.span(r(3), 13, 18, m_.under, Light);
    }

    void breastplate()
    {
        // Central ridge catching the light, a glint at the upper left, hard seams below.
        if (south_) {
            for (int y = r(5); y <= r(12); ++y) {
                t_.put(15, y, m_.main, Light);
                t_.put(16, y, m_.main, Base);
            }
            t_.put(12, r(5), m_.main, Hi);
            t_.put(12, r(6), m_.main, Hi);
        } else {
            t_.put(11, r(5), m_.main, Hi);
            for (int y = r(5); y <= r(12); ++y)
                t_.put(15, y, m_.main, Shadow);  // backplate seam
        }
        t_.span(r(12), 10, 21, m_.main, Dark);
        t_.span(r(13), 11, 20, m_.main, Light);
        if (o_.detail == 1) {
            // Trimmed neckline.
            t_.span(r(3), 12, 19, m_.metal, Light);
            t_.put(11, r(3), m_.metal, Base);
            t_.put(20, r(3), m_.metal, Shadow);
            if (o_.extra == Extra::Sash) {
                // A sash from the right shoulder to the left hip.
                for (int i = 0; i <= 10; ++i) {
                    const int x = south_ ? 11 + i : 20 - i;
                    t_.put(x, r(4 + i), m_.under, i < 4 ? Light : Base);
                    t_.put(x + (south_ ? 1 : -1), r(4 + i), m_.under, Shadow);
                }
            }
        }
    }

    void robeFront()
    {
        if (!south_) {
            t_.span(r(3), 12, 19, m_.under, Base);  // hood's edge lying on the back
            return;
        }
        // Trim down the front opening.
        for (int y = r(4); y <= r(16); ++y) {
            t_.put(15, y, m_.under, Light);
            t_.put(16, y, m_.under, Base);
        }
        if (o_.detail == 0 && o_.main.r > 200) {
            // A stole: two bands from the shoulders.
            for (int y = r(3); y <= r(16); ++y) {
                t_.put(12, y, m_.under, Light);
                t_.put(19, y, m_.under, Shadow);
            }
        }
    }

    void robeSkirt()
    {
        // From the hips to the ankles, widening, the hem swaying with the step; kneeling, the
        // robe lies on the thighs and the legs in its cloth go on below it.
        t_.part();
        const int hem = p_.bent && !p_.lying ? p_.hipR.y + 1 : 28;
        for (int y = r(17); y <= hem; ++y) {
            const int grow = (y - r(17)) / 4;
            const int shift = y >= hem - 2 ? sway_ : 0;
            t_.spanCyl(y, 11 - grow + shift, 20 + grow + shift, m_.main);
        }
        // Folds: short shadow lines rising from the hem.
        for (const int fx : {folds_.left, folds_.right}) {
            const int len = fx < 16 ? folds_.leftLen : folds_.rightLen;
            for (int y = hem - len; y < hem; ++y)
                t_.put(fx + (y >= hem - 2 ? sway_ : 0), y, m_.main, Shadow);
        }
        t_.put(15 + sway_, hem - 1, m_.main, Shadow);
        if (south_) {
            for (int y = r(17); y <= hem; ++y) {
                const int shift = y >= hem - 2 ? sway_ : 0;
                t_.put(15 + shift, y, m_.under, Light);
                t_.put(16 + shift, y, m_.under, Base);
            }
        }
        // Hem band.
        for (int x = 9; x <= 22; ++x)
            if (t_.filled(x + sway_, hem))
                t_.put(x + sway_, hem, o_.detail == 0 ? m_.under : m_.main, x < 13 ? Base : Shadow);
    }

    // A hem no lower than the feet's row, for a figure sunk onto its knees; kneeling, it lies on
    // the thighs, a row below the hips.
    int hemAt(int y) const { return std::min(y, p_.bent && !p_.lying ? p_.hipR.y + 1 : 29); }

    void mailSkirt()
    {
        t_.part();
        const int hem = hemAt(r(23));
        // Split at the front and back for walking: the legs show through the slit.
        for (int y = r(17); y <= hem; ++y) {
            const int shift = y >= hem - 1 ? sway_ : 0;
            if (y < hem - 2) {
                mailSpan(y, 10 + shift, 21 + shift, m_.main);
            } else {
                mailSpan(y, 10 + shift, 14 + shift, m_.main);
                mailSpan(y, 17 + shift, 21 + shift, m_.main);
            }
        }
    }

    void tabard()
    {
        t_.part();
        for (int y = r(4); y <= hemAt(r(25)); ++y) {
            const int shift = y >= r(23) ? sway_ : 0;
            t_.spanCyl(y, 12 + shift, 19 + shift, m_.under);
        }
        // Emblem: a cross or a chevron in the trim colour, with its own shadow side.
        if (south_ || o_.detail == 1) {
            if (o_.detail == 1) {
                for (int y = r(6); y <= r(13); ++y)
                    t_.put(15, y, m_.metal, Light), t_.put(16, y, m_.metal, Base);
                t_.span(r(8), 13, 18, m_.metal, Light);
                t_.span(r(9), 13, 18, m_.metal, Base);
            } else {
                for (int i = 0; i < 4; ++i) {
                    t_.put(15 - i, r(7 + i), m_.metal, Light);
                    t_.put(16 + i, r(7 + i), m_.metal, Base);
                    t_.put(15 - i, r(8 + i), m_.metal, Base);
                    t_.put(16 + i, r(8 + i), m_.metal, Shadow);
                }
            }
        }
        // Hem split and folds.
        t_.put(13 + sway_, hemAt(r(25)), m_.under, Shadow);
        t_.put(18 + sway_, hemAt(r(24)), m_.under, Dark);
        t_.put(18 + sway_, hemAt(r(25)), m_.under, Dark);
    }

    void tassets()
    {
        t_.part(true);
        for (const int x0 : {11, 17}) {
            for (int y = r(17); y <= r(19); ++y)
                t_.spanCyl(y, x0, x0 + 3, m_.main);
            t_.span(r(17), x0, x0 + 2, m_.main, Light);
        }
        if (o_.extra == Extra::Flap) {
            // A cloth flap hanging from the belt between the tassets.
            t_.part();
            for (int y = r(17); y <= hemAt(r(24)); ++y)
                t_.spanCyl(y, 14 + (y > r(22) ? sway_ : 0), 17 + (y > r(22) ? sway_ : 0), m_.under);
        }
    }

    // The arm from the shoulder above column shoulderX down to the hand; a hand held away from
    // under the shoulder draws the arm slanting to it.
    void arm(Pt hand, int shoulderX)
    {
        const bool screenLeft = shoulderX < 16;
        t_.part(true);
        const int x0 = shoulderX - 1, x1 = shoulderX + 1;
        const bool robe = o_.kind == Kind::Robe;
        const int sleeve = (o_.kind == Kind::Chain || o_.kind == Kind::Tabard) ? m_.main
                           : (o_.kind == Kind::Plate || robe) ? m_.main
                                                               : m_.under;
        auto across = [&](int y) {
            const int top = r(4), last = hand.y - 1;
            if (last <= top || hand.x == shoulderX)
                return hand.x - shoulderX;
            const int num = (hand.x - shoulderX) * (y - top) * 2, den = (last - top) * 2;
            return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
        };
        for (int y = r(4); y < hand.y; ++y) {
            // Robes flare into wide sleeves over the last rows.
            const bool flare = robe && y >= hand.y - 3;
            const int dx = y == r(4) ? 0 : across(y);
            const int a = (flare ? x0 - 1 : x0) + dx, z = (flare ? x1 + 1 : x1) + dx;
            if (o_.kind == Kind::Chain || o_.kind == Kind::Tabard) {
                mailSpan(y, a, z, sleeve);
            } else {
                t_.spanCyl(y, a, z, sleeve);
            }
        }
        // Rounded shoulder: the outer top pixel stays empty.
        t_.clear(screenLeft ? x0 : x1, r(4));
        t_.span(r(4), screenLeft ? x0 + 1 : x0, screenLeft ? x1 : x1 - 1, sleeve, Light);
        const int h0 = hand.x - 1, h1 = hand.x + 1;
        if (o_.kind == Kind::Plate) {
            // Vambrace seam and elbow glint, where the arm reaches them.
            if (r(11) < hand.y) {
                t_.span(r(10), x0 + across(r(10)), x1 + across(r(10)), sleeve, Dark);
                t_.put(x0 + across(r(11)), r(11), sleeve, Hi);
            }
        } else if (!robe && hand.y - 1 > r(4)) {
            t_.span(hand.y - 1, h0, h1, o_.kind == Kind::Harness ? m_.leather : sleeve, Shadow);
        }
        // The fist, lit on top.
        t_.part(true);
        t_.span(hand.y, h0, h1, m_.gloves, Light);
        t_.spanCyl(hand.y + 1, h0, h1, m_.gloves, -1);
        t_.put(h0 + 1, hand.y, m_.gloves, Base);
    }

    void belt()
    {
        if (o_.extra == Extra::Beltless)
            return;  // blackened plate: no belt, just the seam
        t_.part();
        const int y = r(15);
        const int mat = m_.leather;
        for (int x = torsoLeft(y); x <= torsoRight(y); ++x) {
            t_.put(x, y, mat, x < 13 ? Light : Base);
            t_.put(x, y + 1, mat, Shadow);
        }
        if (o_.kind == Kind::Robe && o_.detail == 1) {
            // A knotted rope with a hanging end.
            for (int x = torsoLeft(y); x <= torsoRight(y); ++x)
                t_.put(x, y + 1, mat, (x & 1) ? Base : Shadow);
            const int kx = south_ ? 13 : 18;
            for (int dy = 2; dy <= 6 && y + dy <= 29; ++dy)
                t_.put(kx, y + dy, mat, dy < 4 ? Base : Shadow);
            return;
        }
        if (south_) {
            t_.rect(15, y, 16, y + 1, m_.metal, Base);
            t_.put(15, y, m_.metal, Hi);
            t_.put(16, y + 1, m_.metal, Shadow);
        }
        if (o_.kind == Kind::Harness && o_.detail == 1) {
            // A pouch on the belt.
            const int px = south_ ? 18 : 12;
            t_.part(true);
            t_.rect(px, y + 1, px + 2, y + 3, m_.leather, Base);
            t_.span(y + 1, px, px + 2, m_.leather, Light);
            t_.put(px + 1, y + 2, m_.metal, Light);
        }
    }

    void pauldrons()
    {
        for (const bool left : {true, false}) {
            t_.part(true);
            auto X = [&](int x) { return left ? x : kTile - 1 - x; };
            const int rows = o_.detail == 1 ? 4 : 3;
            for (int i = 0; i < rows; ++i) {
                const int a = X(i == 0 ? 8 : 6), z = X(11);
                t_.spanCyl(r(3 + i), std::min(a, z), std::max(a, z), m_.main);
            }
            t_.span(r(3), std::min(X(8), X(11)), std::max(X(8), X(11)), m_.main, Light);
            t_.put(X(8), r(4), m_.main, Hi);
            if (!left)
                t_.put(X(8), r(4), m_.main, Light);
            const int lowest = r(3 + rows - 1);
            const int a = X(6), z = X(11);
            t_.span(lowest, std::min(a, z), std::max(a, z), o_.detail == 1 ? m_.metal : m_.main,
                    o_.detail == 1 ? (left ? Light : Base) : Shadow);
        }
    }

    void cloakBehind()
    {
        // The cloak's inner side seen beside the arms and legs.
        t_.part();
        for (int y = r(4); y <= 26; ++y) {
            const int grow = (y - r(4)) / 6;
            const int shift = y >= 24 ? -sway_ : 0;
            t_.spanCyl(y, 7 - grow + shift, 24 + grow + shift, m_.main, -1);
        }
    }

    void cloakOver()
    {
        // From behind the cloak falls from the shoulders over the arms, flaring to the swaying
        // hem; folds rise from the hem, the lit one on the left. Lying, it ends at the hips, so
        // that the legs drawn up beyond it show.
        t_.part(true);
        const int hem = p_.lying ? r(14) : 26;
        for (int y = r(3); y <= hem; ++y) {
            const int rr = y - b_;
            int a = 7;
            if (rr == 3)
                a = 10;
            else if (rr == 4)
                a = 8;
            else if (y >= 18)
                a = 6;
            const int shift = y >= hem - 2 ? -sway_ : 0;
            t_.spanCyl(y, a + shift, kTile - 1 - a + shift, m_.main, rr <= 4 ? 1 : 0);
        }
        for (const int fx : {folds_.left - 1, 15, folds_.right + 1}) {
            const int len = fx == 15 ? 7 : (fx < 15 ? folds_.leftLen : folds_.rightLen) + 1;
            for (int y = hem - len; y <= hem; ++y)
                t_.put(fx + (y >= hem - 2 ? -sway_ : 0), y, m_.main, Shadow);
        }
        for (int y = hem - 6; y <= hem; ++y)
            t_.put(12 + (y >= hem - 2 ? -sway_ : 0), y, m_.main, Light);
        // The hood lies flat between the shoulders, its point down the back: each row 1 px
        // narrower on both sides (1:1), lit on its left edge, a dark rim at its lower edges.
        t_.span(r(4), 12, 19, m_.main, Light);
        for (int i = 0; i < 5 && o_.detail == 0; ++i) {
            const int y = r(5 + i), a = 11 + i, z = 20 - i;
            t_.span(y, a, z, m_.main, Shadow);
            t_.put(a, y, m_.main, Base);
            t_.put(z, y, m_.main, Dark);
        }
        if (o_.detail == 1) {
            // A fur collar over the shoulders.
            t_.part(true);
            t_.span(r(3), 11, 20, m_.under, Light);
            t_.span(r(4), 9, 22, m_.under, Base);
            for (int x = 9; x <= 22; x += 2)
                t_.put(x + 1, r(5), m_.under, Shadow);
        }
    }

    void mantle()
    {
        // Cloak over the shoulders, held by a clasp below the chin.
        t_.part(true);
        for (const bool left : {true, false}) {
            auto X = [&](int x) { return left ? x : kTile - 1 - x; };
            for (int y = r(3); y <= r(6); ++y) {
                const int a = X(y == r(3) ? 8 : 7), z = X(y <= r(4) ? 13 : 11);
                t_.spanCyl(y, std::min(a, z), std::max(a, z), m_.main, y == r(3) ? 1 : 0);
            }
        }
        if (o_.detail == 1) {
            t_.span(r(3), 11, 20, m_.under, Light);
            t_.span(r(4), 10, 21, m_.under, Base);
            for (int x = 10; x <= 21; x += 2)
                t_.put(x, r(5), m_.under, Shadow);
        }
        t_.part(true);
        t_.rect(13, r(6), 14, r(7), m_.metal, Light);
        t_.rect(17, r(6), 18, r(7), m_.metal, Base);
        t_.span(r(6), 15, 16, m_.metal, Shadow);
        t_.put(13, r(6), m_.metal, Hi);
    }

    Tile &t_;
    const Outfit &o_;
    const Mats &m_;
    const Folds &folds_;
    const Pose &p_;
    bool south_;
    int b_;
    int sway_;
};

// The figure in profile, drawn in facing-left columns and mapped through Facing. Torso 12..19
// (chest at 12), the far limbs one tone darker.
class Profile {
public:
    Profile(Tile &t, const Outfit &o, const Mats &m, const Folds &folds, const Pose &p)
        : t_(t), o_(o), m_(m), folds_(folds), p_(p), f_{p.facing}, b_(p.bob)
    {
        // In facing-left columns: near and far hand and foot.
        nearHand_ = p.rightNear ? p.handR : p.handL;
        farHand_ = p.rightNear ? p.handL : p.handR;
        nearFoot_ = p.rightNear ? p.footR : p.footL;
        farFoot_ = p.rightNear ? p.footL : p.footR;
        nearHip_ = p.rightNear ? p.hipR : p.hipL;
        farHip_ = p.rightNear ? p.hipL : p.hipR;
        for (Pt *q : {&nearHand_, &farHand_, &nearFoot_, &farFoot_, &nearHip_, &farHip_})
            q->x = f_(q->x);
        // The hem trails behind in a stride.
        sway_ = p.stride == 0 ? 0 : 1;
    }

    void draw()
    {
        if (o_.kind == Kind::Cloak)
            cloak();
        arm(farHand_, -1);
        if (p_.bent) {
            // Kneeling the legs stand under the body; lying on the back, the knees drawn up
            // come over the hips.
            if (!p_.lying)
                bentLeg(false), bentLeg(true);
            torso();
            if (o_.kind == Kind::Robe)
                robeSkirt();
            if (p_.lying)
                bentLeg(false), bentLeg(true);
        } else {
            leg(farFoot_, -1, false);
            if (o_.kind == Kind::Robe)
                leg(nearFoot_, 0, true);
            torso();
            if (o_.kind == Kind::Robe)
                robeSkirt();
            else
                leg(nearFoot_, 0, true);
        }
        if (o_.kind == Kind::Chain || o_.kind == Kind::Tabard)
            mailSkirt();
        if (o_.kind == Kind::Tabard)
            tabard();
        if (o_.kind == Kind::Plate)
            tasset();
        belt();
        arm(nearHand_, 0);
        if (o_.kind == Kind::Plate)
            pauldron();
        if (o_.kind == Kind::Cloak)
            cloakShoulder();
    }

private:
    int r(int y) const { return y + b_; }

    void spanF(int y, int x0, int x1, int mat, int tone)
    {
        const auto [a, z] = f_.span(x0, x1);
        t_.span(y, a, z, mat, tone);
    }
    void cylF(int y, int x0, int x1, int mat, int shift = 0)
    {
        const auto [a, z] = f_.span(x0, x1);
        t_.spanCyl(y, a, z, mat, shift);
    }
    void putF(int x, int y, int mat, int tone) { t_.put(f_(x), y, mat, tone); }

    bool mail() const { return o_.kind == Kind::Chain || o_.kind == Kind::Tabard; }

    void bodyCyl(int y, int x0, int x1, int mat, int shift = 0)
    {
        cylF(y, x0, x1, mat, shift);
        if (mat == m_.main && mail()) {
            const auto [a, z] = f_.span(x0, x1);
            for (int x = a; x <= z; ++x)
                if (((x + y - b_) & 1) != 0)
                    t_.setTone(x, y, std::max(1, t_.toneAt(x, y) - 1));
        }
    }

    // Interpolated centre column between two points, rounded to the nearest.
    static int lerpX(Pt a, Pt b, int y)
    {
        if (b.y == a.y)
            return a.x;
        const int num = (b.x - a.x) * (y - a.y) * 2;
        const int den = (b.y - a.y) * 2;
        return a.x + (num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den));
    }

    void torso()
    {
        t_.part();
        for (int y = r(3); y <= r(18); ++y) {
            const int rr = y - b_;
            // Chest forward under the chin, the small of the back drawn in above the hips.
            int x0 = 12, x1 = 19;
            if (rr == 3)
                x0 = 13, x1 = 18;
            else if (rr >= 6 && rr <= 9)
                x0 = 11;
            else if (rr >= 13)
                x0 = 13;
            if (rr >= 10 && rr <= 13)
                x1 = 18;
            if (y > r(16)) {
                cylF(y, 13, 19, o_.kind == Kind::Robe ? m_.main : m_.legs);
                continue;
            }
            bodyCyl(y, x0, x1, m_.main, rr == 3 ? 1 : 0);
        }
        switch (o_.kind) {
        case Kind::Harness:
            t_.part();
            for (int i = 0; i <= 5; ++i)
                putF(13 + i, r(4 + i * 2), m_.leather, Base), putF(13 + i, r(5 + i * 2), m_.leather, Base);
            break;
        case Kind::Jerkin:
            for (int y = r(4); y <= r(14); ++y)
                putF(12, y, m_.main, (y & 1) ? Dark : Light);
            if (o_.detail == 1)
                for (int y = r(5); y <= r(13); y += 3)
                    for (int x = 14; x <= 18; x += 3)
                        putF(x, y, m_.metal, Light);
            spanF(r(3), 14, 17, m_.under, Light);
            break;
        case Kind::Plate:
            // Breastplate: a lit front, a glint, a hard seam below.
            putF(13, r(5), m_.main, Hi);
            putF(13, r(6), m_.main, Hi);
            spanF(r(12), 12, 19, m_.main, Dark);
            spanF(r(13), 13, 19, m_.main, Light);
            if (o_.detail == 1)
                spanF(r(3), 13, 18, m_.metal, Light);
            break;
        case Kind::Robe:
            for (int y = r(4); y <= r(16); ++y)
                putF(12, y, m_.under, Light);
            break;
        case Kind::Chain:
            if (o_.detail == 1)
                spanF(r(3), 13, 18, m_.under, Base);
            break;
        default:
            break;
        }
    }

    void arm(Pt hand, int shift)
    {
        const bool robe = o_.kind == Kind::Robe;
        const int sleeve = (o_.kind == Kind::Harness || o_.kind == Kind::Jerkin || o_.kind == Kind::Cloak)
                               ? m_.under
                               : m_.main;
        const Pt shoulder{16, r(4)};
        const Pt elbow{(16 + hand.x + 1) / 2 + (hand.x > 16 ? 1 : 0), r(11)};
        t_.part(true);
        // A hand raised to the elbow's height or above straightens the arm.
        const bool straight = hand.y - 1 <= elbow.y;
        for (int y = shoulder.y; y < hand.y; ++y) {
            const int cx = straight       ? lerpX(shoulder, {hand.x, hand.y - 1}, y)
                           : y <= elbow.y ? lerpX(shoulder, elbow, y)
                                          : lerpX(elbow, {hand.x, hand.y - 1}, y);
            const bool flare = robe && y >= hand.y - 3;
            const int a = cx - 1 - (flare ? 1 : 0), z = cx + 1 + (flare ? 1 : 0);
            if (mail())
                bodyCyl(y, a, z, sleeve, shift);
            else
                cylF(y, a, z, sleeve, shift);
        }
        spanF(shoulder.y, 15, 17, sleeve, Light + shift);
        if (o_.kind == Kind::Plate && !straight)
            spanF(elbow.y, lerpX(shoulder, elbow, elbow.y) - 1, lerpX(shoulder, elbow, elbow.y) + 1, sleeve, Dark);
        else if (!robe && !(o_.kind == Kind::Plate)) {
            // A cuff: the sleeve's last row in shadow where the glove begins.
            const int cx = straight ? hand.x : lerpX(elbow, {hand.x, hand.y - 1}, hand.y - 1);
            spanF(hand.y - 1, cx - 1, cx + 1, sleeve, Shadow + shift);
        }
        t_.part(true);
        spanF(hand.y, hand.x - 1, hand.x + 1, m_.gloves, Light + shift);
        cylF(hand.y + 1, hand.x - 1, hand.x + 1, m_.gloves, shift - 1);
    }

    void leg(Pt foot, int shift, bool nearLeg)
    {
        t_.part(true);
        const Pt hip = nearLeg ? nearHip_ : farHip_;
        // The knee leads towards the foot, a little forward of the straight line.
        const Pt knee{(hip.x + foot.x) / 2 - 1, 24};
        const bool plate = o_.kind == Kind::Plate;
        const int bootTop = foot.y - 3;
        for (int y = hip.y; y <= foot.y - 1; ++y) {
            const int cx = y <= knee.y ? lerpX(hip, knee, y) : lerpX(knee, {foot.x, foot.y - 1}, y);
            const int w = y < knee.y ? 4 : 3;
            const int a = cx - w / 2, z = a + w - 1;
            const bool boot = y >= bootTop;
            cylF(y, a, z, boot ? m_.boots : m_.legs, shift);
            if (plate && y == knee.y) {
                spanF(y, a, z, m_.legs, Light + shift);
                putF(a, y, m_.legs, Hi + shift);
            } else if (!boot && y == knee.y && o_.kind != Kind::Robe) {
                putF(z, y, m_.legs, Shadow + shift);  // the crease behind the knee
            }
            if (boot && y == bootTop)
                spanF(y, a, z, m_.boots, Light + shift);
        }
        // The foot points forward (to the left); a back foot rests on its toes.
        const bool back = foot.x >= 18;
        if (back) {
            spanF(foot.y, foot.x - 3, foot.x - 1, m_.boots, Shadow + shift);
            spanF(foot.y - 1, foot.x - 3, foot.x + 1, m_.boots, Base + shift);
        } else {
            spanF(foot.y, foot.x - 3, foot.x + 1, m_.boots, Dark + 1 + shift);
            spanF(foot.y - 1, foot.x - 3, foot.x + 1, m_.boots, Base + shift);
            putF(foot.x - 3, foot.y - 1, m_.boots, Light + shift);
        }
    }

    // Kneeling or lying: the leg from its hip through its knee to its foot, in the pose's
    // screen columns; the far leg a tone darker.
    void bentLeg(bool nearLeg)
    {
        const bool right = nearLeg == p_.rightNear;
        const Pt hip = right ? p_.hipR : p_.hipL, knee = right ? p_.kneeR : p_.kneeL,
                 foot = right ? p_.footR : p_.footL;
        ::sheetgen::bentLeg(t_, {double(hip.x), double(hip.y), double(knee.x), double(knee.y), double(foot.x), double(foot.y)},
                            1.8, m_.legs, m_.boots, o_.kind == Kind::Plate ? 2 : 3, nearLeg ? 0 : -1, p_.lying);
    }

    void robeSkirt()
    {
        t_.part(true);
        const int hem = 28;
        for (int y = r(17); y <= hem; ++y) {
            const int grow = (y - r(17)) / 3;
            const int shift = y >= hem - 2 ? sway_ : 0;
            cylF(y, 13 - grow + shift, 19 + grow / 2 + shift, m_.main);
        }
        for (int y = hem - folds_.leftLen; y < hem; ++y)
            putF(15 + folds_.profile + (y >= hem - 2 ? sway_ : 0), y, m_.main, Shadow);
        for (int y = hem - folds_.rightLen; y < hem; ++y)
            putF(18 + (y >= hem - 2 ? sway_ : 0), y, m_.main, Shadow);
        const int front = 13 - (hem - r(17)) / 3 + sway_;
        const int backX = 19 + (hem - r(17)) / 6 + sway_;
        spanF(hem, front, backX, o_.detail == 0 ? m_.under : m_.main, Base);
        for (int y = r(17); y < hem; ++y)
            putF(13 - (y - r(17)) / 3 + (y >= hem - 2 ? sway_ : 0), y, m_.under, Light);
    }

    void mailSkirt()
    {
        t_.part();
        const int hem = std::min(r(23), 29);
        for (int y = r(17); y <= hem; ++y) {
            const int shift = y >= hem - 1 ? sway_ : 0;
            bodyCyl(y, 12 + shift, 20 + shift, m_.main);
        }
    }

    void tabard()
    {
        t_.part();
        for (int y = r(4); y <= std::min(r(25), 29); ++y) {
            const int shift = y >= r(23) ? sway_ : 0;
            cylF(y, 12 + shift, 14 + shift, m_.under);
            if (y <= r(16) || y >= r(19))
                cylF(y, 18 + shift, 19 + shift, m_.under, -1);
        }
        putF(13, r(8), m_.metal, Light);
        putF(13, r(9), m_.metal, Base);
    }

    void tasset()
    {
        t_.part(true);
        for (int y = r(17); y <= r(20); ++y)
            cylF(y, 13, 17, m_.main);
        spanF(r(17), 13, 17, m_.main, Light);
        spanF(r(19), 13, 17, m_.main, Dark);
    }

    void belt()
    {
        if (o_.extra == Extra::Beltless)
            return;
        t_.part();
        const int y = r(15);
        spanF(y, 13, 19, m_.leather, Base);
        spanF(y + 1, 13, 19, m_.leather, Shadow);
        putF(13, y, m_.metal, Hi);
        putF(13, y + 1, m_.metal, Base);
        if (o_.kind == Kind::Robe && o_.detail == 1)
            for (int dy = 2; dy <= 6 && y + dy <= 29; ++dy)
                putF(14, y + dy, m_.leather, dy < 4 ? Base : Shadow);
    }

    void pauldron()
    {
        t_.part(true);
        for (int y = r(3); y <= r(6); ++y) {
            const int a = y == r(3) ? 14 : 13, z = y == r(3) ? 18 : 19;
            cylF(y, a, z, m_.main, y == r(3) ? 1 : 0);
        }
        putF(14, r(4), m_.main, Hi);
        spanF(r(6), 13, 19, o_.detail == 1 ? m_.metal : m_.main, o_.detail == 1 ? Light : Shadow);
    }

    void cloak()
    {
        // Hangs from the shoulders down the back and trails one px behind in a stride.
        t_.part();
        const int hem = 26;
        for (int y = r(3); y <= hem; ++y) {
            const int grow = (y - r(3)) / 5;
            const int trail = y >= hem - 3 ? sway_ : 0;
            cylF(y, 17, 20 + grow + trail, m_.main, y == r(3) ? 1 : 0);
        }
        for (int y = hem - 4; y <= hem; ++y)
            putF(21 + (y >= hem - 3 ? sway_ : 0), y, m_.main, Shadow);
    }

    void cloakShoulder()
    {
        t_.part(true);
        for (int y = r(3); y <= r(5); ++y)
            cylF(y, y == r(3) ? 14 : 13, 20, m_.main, y == r(3) ? 1 : 0);
        if (o_.detail == 1) {
            spanF(r(3), 13, 20, m_.under, Light);
            spanF(r(4), 13, 20, m_.under, Base);
        }
        putF(13, r(6), m_.metal, Light);
    }

    Tile &t_;
    const Outfit &o_;
    const Mats &m_;
    const Folds &folds_;
    const Pose &p_;
    Facing f_;
    int b_;
    int sway_ = 0;
    Pt nearHand_, farHand_, nearFoot_, farFoot_, nearHip_, farHip_;
};

}  // namespace

std::uint8_t bodyTeamRoles(int row)
{
    // The tabard is the cloth over the mail; every other outfit's main garment (tunic, jerkin,
    // mail, plate, cloak, robe) covers more of the figure than anything else it wears, in every
    // frame of the walk.
    const Outfit &o = kOutfits[static_cast<std::size_t>(row)];
    return std::uint8_t(1u << (o.kind == Kind::Tabard ? sprite::layout::body::Under : sprite::layout::body::Main));
}

void drawBody(Tile &t, int row, Dir d, const Pose &pose)
{
    const Outfit &o = kOutfits[static_cast<std::size_t>(row)];
    Mats m{};
    m.main = t.material(o.main, sprite::layout::body::Main);
    m.under = t.material(o.under, sprite::layout::body::Under);
    m.legs = t.material(o.legs, sprite::layout::body::Legs);
    m.boots = t.material(o.boots, sprite::layout::body::Boots);
    m.gloves = t.material(o.gloves, sprite::layout::body::Gloves);
    m.leather = t.material(o.leather, sprite::layout::body::Leather);
    m.metal = t.material(o.metal, sprite::layout::body::Metal);
    std::mt19937 rng = variantRng(0, row);
    const Folds folds = drawFolds(rng);
    // Drawn upright; a lean moves the upper body, down to the hips, afterwards.
    Pose p = pose;
    p.chin.x -= pose.lean, p.handR.x -= pose.lean, p.handL.x -= pose.lean;
    t.settleAs(pose.lean, pose.hipR.y, pose.lying, pose.drop);
    if (p.facing == 0) {
        FrontBack fb(t, o, m, folds, p, d == Dir::South);
        fb.draw();
    } else {
        Profile pr(t, o, m, folds, p);
        pr.draw();
    }
    t.finish();
}

}  // namespace sheetgen
