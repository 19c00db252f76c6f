// Shield tiles: 26 shields on the figure's left forearm. The painted face shows from the front
// and facing left (the near arm), the strapped back from behind and facing right (the far arm).

#include "tools/sheetgen/sheetart.h"

#include <algorithm>
#include <cstdlib>

namespace sheetgen {

namespace {

// Draws one shield tile from a table of designs. drawShield picks the design by row and the pose
// by direction and step, and hands both to a Painter, which registers the colours in its
// constructor. draw() then hangs the outline on the left hand and fills it, and the crest, the
// face or back and the rim go on in that order, later pixels covering earlier ones. The helpers
// share the centre column, top row and half-widths that draw() works out, so none of them can run
// before these are set.
enum class Shape { Heater, Kite, Round, Buckler, Crested };
enum class Charge { Plain, Chevron, Cross, Pale, Bend, Saltire, Fess, Bordure, Quarters, Roundel, Planks, Studs };

// Plain and Planks never paint the charge colour. The boss has no colour of its own and takes the
// rim's.
struct Shield {
    Shape shape;
    Rgb field;
    Rgb charge;
    Rgb rim;
    Charge pattern;
    bool boss;  // a raised metal boss at the centre
};

constexpr Rgb kSteelS{172, 178, 194};
constexpr Rgb kIronS{112, 114, 128};
constexpr Rgb kGoldS{220, 176, 70};
constexpr Rgb kBronzeS{184, 126, 62};
constexpr Rgb kRedS{176, 44, 44};
constexpr Rgb kBlueS{50, 84, 170};
constexpr Rgb kGreenS{52, 126, 70};
constexpr Rgb kWhiteS{226, 222, 208};
constexpr Rgb kDarkS{66, 62, 78};
constexpr Rgb kPurpleS{110, 62, 146};
constexpr Rgb kYellowS{226, 190, 70};
constexpr Rgb kWoodS{150, 102, 60};
constexpr Rgb kLeatherS{128, 82, 50};

const std::array<Shield, 26> kShields{{
    {Shape::Heater, kRedS, kGoldS, kSteelS, Charge::Chevron, false},
    {Shape::Heater, kBlueS, kWhiteS, kSteelS, Charge::Cross, false},
    {Shape::Heater, kGreenS, kYellowS, kIronS, Charge::Pale, false},
    {Shape::Heater, kDarkS, kRedS, kSteelS, Charge::Bend, false},
    {Shape::Heater, kWhiteS, kRedS, kIronS, Charge::Saltire, false},
    {Shape::Heater, kYellowS, kDarkS, kIronS, Charge::Fess, false},
    {Shape::Heater, kPurpleS, kSteelS, kSteelS, Charge::Roundel, false},
    {Shape::Heater, kSteelS, kGoldS, kGoldS, Charge::Bordure, false},
    {Shape::Kite, kRedS, kWhiteS, kIronS, Charge::Quarters, false},
    {Shape::Kite, kBlueS, kGoldS, kGoldS, Charge::Bend, false},
    {Shape::Kite, kGreenS, kWhiteS, kSteelS, Charge::Chevron, false},
    {Shape::Kite, kWhiteS, kBlueS, kSteelS, Charge::Cross, false},
    {Shape::Kite, kLeatherS, kBronzeS, kBronzeS, Charge::Studs, false},
    {Shape::Round, kWoodS, kWoodS, kIronS, Charge::Planks, true},
    {Shape::Round, kRedS, kWhiteS, kIronS, Charge::Pale, true},
    {Shape::Round, kSteelS, kSteelS, kIronS, Charge::Plain, true},
    {Shape::Round, kBronzeS, kGoldS, kBronzeS, Charge::Bordure, true},
    {Shape::Round, kBlueS, kYellowS, kIronS, Charge::Roundel, false},
    {Shape::Round, kGreenS, kWhiteS, kBronzeS, Charge::Saltire, true},
    {Shape::Round, kDarkS, kGoldS, kGoldS, Charge::Studs, true},
    {Shape::Buckler, kSteelS, kSteelS, kIronS, Charge::Plain, true},
    {Shape::Buckler, kBronzeS, kBronzeS, kBronzeS, Charge::Bordure, true},
    {Shape::Crested, kRedS, kGoldS, kGoldS, Charge::Pale, false},
    {Shape::Crested, kBlueS, kWhiteS, kGoldS, Charge::Chevron, false},
    {Shape::Crested, kDarkS, kSteelS, kSteelS, Charge::Cross, false},
    {Shape::Crested, kWhiteS, kGreenS, kGoldS, Charge::Bend, false},
}};
// One row of the sheet per entry: the sheet table's row count and this table must agree.
static_assert(std::tuple_size_v<std::remove_cvref_t<decltype(kShields)>>
              == kSheets[size_t(sprite::layout::Layer::Shield)].Rows);

// Half-widths of a shape's rows, top to bottom, for the full (front) width.
std::vector<int> rows(Shape s)
{
    // A half-width w covers 2w + 1 pixels, centre column included: 5 is 11 px wide and 0 a single
    // pixel, the point of a heater or kite.
    switch (s) {
    case Shape::Heater: return {5, 5, 5, 5, 5, 5, 5, 4, 4, 3, 2, 1, 0};
    case Shape::Kite: return {3, 4, 5, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0};
    case Shape::Round: return {2, 4, 4, 5, 5, 5, 5, 5, 4, 4, 2};
    case Shape::Buckler: return {1, 2, 3, 3, 3, 2, 1};
    case Shape::Crested: return {5, 5, 5, 5, 5, 5, 5, 4, 4, 3, 2, 1, 0};
    }
    return {};
}

class Painter {
public:
    Painter(Tile &t, const Shield &s, const Pose &p, Dir d) : t_(t), s_(s), d_(d), p_(p)
    {
        field_ = t.material(s.field, sprite::layout::shield::Field);
        charge_ = t.material(s.charge, sprite::layout::shield::Charge);
        rim_ = t.material(s.rim, sprite::layout::shield::Rim);
        // The inside is bare wood, stained by the paint that wraps round the edge.
        const Rgb wood{120, 84, 54};
        back_ = t.material({(wood.r * 3 + s.field.r) / 4, (wood.g * 3 + s.field.g) / 4, (wood.b * 3 + s.field.b) / 4}, sprite::layout::shield::Back);
        strap_ = t.material({86, 58, 42}, sprite::layout::shield::Strap);
    }

    void draw()
    {
        const bool face = sprite::layout::drawnOver(p_.animation, d_, sprite::layout::Layer::Shield, sprite::layout::Layer::Body);
        const bool profile = p_.facing != 0;
        const Pt hand = p_.handL;
        std::vector<int> hw = rows(s_.shape);
        if (profile)
            for (int &w : hw)
                w = (w * 2 + 1) / 3;  // seen at an angle: narrower
        const int h = static_cast<int>(hw.size());
        // The forearm crosses the shield above its middle; in profile the shield is held a
        // little forward of the hand.
        cx_ = hand.x + (profile ? p_.facing : 0);
        top_ = hand.y - (s_.shape == Shape::Buckler ? 4 : (h * 2) / 3);
        if (profile && face && !p_.lying)
            top_ = std::max(top_, 8 + p_.bob);  // keep the chin free; lying, it lies over it
        hw_ = hw;
        t_.part();
        for (int i = 0; i < h; ++i)
            for (int x = cx_ - hw[static_cast<std::size_t>(i)]; x <= cx_ + hw[static_cast<std::size_t>(i)]; ++x)
                t_.put(x, top_ + i, face ? field_ : back_, tone(x, i));
        if (s_.shape == Shape::Crested)
            crest(face);
        if (face)
            paintFace();
        else
            paintBack();
        rim(face);
        t_.finish();
    }

private:
    // Rows outside the shield take the width of the nearest end row, which is why inside() tests i
    // itself. hw_ must not be empty.
    int halfWidth(int i) const { return hw_[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(hw_.size()) - 1))]; }

    bool inside(int x, int i) const
    {
        return i >= 0 && i < static_cast<int>(hw_.size()) && std::abs(x - cx_) <= halfWidth(i);
    }

    // Gently convex face lit from the top-left: bands across the shield's own width, the top
    // rows one step brighter. Not darkened at every edge.
    int tone(int x, int i) const
    {
        // Keeps the division below valid on rows of half-width 0.
        const int w = std::max(1, halfWidth(i));
        const int rel = (x - cx_) * 6 / w;  // -6 .. 6
        // At half-width 5, columns -5 to -3 are Light, -2 to 2 Base and 3 to 5 Shadow.
        int t = rel <= -3 ? Light : rel >= 3 ? Shadow : Base;
        // Raises Shadow to Base and Base to Light but never reaches Hi. The step relies on the
        // tones being consecutive integers, darkest first.
        if (i <= 1 && t < Light)
            ++t;
        return t;
    }

    // Uses the tone the field has at the same pixel, so the shading runs on unbroken across the
    // pattern.
    void charge(int x, int i) { t_.put(x, top_ + i, charge_, tone(x, i)); }

    void paintFace()
    {
        const int h = static_cast<int>(hw_.size());
        // One row above the true middle: row 5 of a 13-row heater, whose middle is row 6.
        const int mid = h / 2 - 1;
        for (int i = 0; i < h; ++i) {
            const int w = halfWidth(i);
            for (int x = cx_ - w; x <= cx_ + w; ++x) {
                const int dx = x - cx_;
                bool on = false;
                switch (s_.pattern) {
                // Three rows thick and falling outwards: rows 3 to 5 in the centre column, rows 5
                // to 7 two columns out.
                case Charge::Chevron: on = i - 3 >= std::abs(dx) && i - 5 <= std::abs(dx); break;
                case Charge::Cross: on = std::abs(dx) <= 0 || (i == mid || i == mid - 1); break;
                case Charge::Pale: on = dx > 0; break;
                // Three columns wide, moving right one column per row from upper left to lower
                // right, and centred on row 5 whatever the shape.
                case Charge::Bend: on = std::abs(dx + 5 - i) <= 1; break;
                case Charge::Saltire: on = std::abs(dx) == std::abs(i - mid) || std::abs(dx) == std::abs(i - mid) - 1; break;
                case Charge::Fess: on = i >= mid - 1 && i <= mid + 1; break;
                // Sits one pixel inside the side edges and on row 1, so the rim painted later
                // leaves it visible.
                case Charge::Bordure: on = std::abs(dx) == w - 1 || i == 1; break;
                // Colours the upper right and lower left quarters; the centre column counts as
                // left.
                case Charge::Quarters: on = (dx > 0) != (i > mid); break;
                // A diamond of radius 2 with its centre pixel left in the field colour.
                case Charge::Roundel: on = std::abs(dx) + std::abs(i - mid) <= 2 && !(std::abs(dx) == 0 && i == mid); break;
                case Charge::Studs: on = ((dx + i) % 3 == 0) && std::abs(dx) < w - 1 && i % 3 == 1; break;
                case Charge::Planks: break;
                case Charge::Plain: break;
                }
                if (on)
                    charge(x, i);
            }
            // Seams fall at offsets -4, -1, 2 and 5. Adding 12 keeps the left operand positive,
            // since % gives a negative remainder for negative offsets: -4 % 3 is -1, but 8 % 3 is
            // 2.
            if (s_.pattern == Charge::Planks)
                for (int x = cx_ - w; x <= cx_ + w; ++x)
                    if ((x - cx_ + 12) % 3 == 2)
                        t_.put(x, top_ + i, field_, Shadow);
        }
        // Repaints the stud grid in bright tones so it stands out from the shaded field, reaching
        // one column further out than the loop above. At half-width 5, row 4 has studs at offsets
        // -4, -1 and 2.
        if (s_.pattern == Charge::Studs)
            for (int i = 1; i < h - 1; i += 3)
                for (int x = cx_ - halfWidth(i) + 1; x <= cx_ + halfWidth(i) - 1; ++x)
                    if ((x - cx_ + i + 30) % 3 == 0)
                        t_.put(x, top_ + i, charge_, x < cx_ ? Hi : Light);
        if (s_.boss) {
            const int bi = s_.shape == Shape::Buckler ? 3 : h / 2;
            const bool profile = p_.facing != 0;
            t_.part();
            // Three rows by three columns from the front; in profile the left column is dropped.
            for (int i = bi - 1; i <= bi + 1; ++i)
                for (int x = cx_ - (profile ? 0 : 1); x <= cx_ + 1; ++x)
                    t_.put(x, top_ + i, rim_, i == bi - 1 ? Light : Base);
            t_.put(cx_, top_ + bi - 1, rim_, Hi);
            t_.put(cx_ + 1, top_ + bi + 1, rim_, Shadow);
        } else if (p_.facing == 0) {
            // A glint on the upper left of the paint.
            t_.put(cx_ - halfWidth(1) + 1, top_ + 1, t_.matAt(cx_ - halfWidth(1) + 1, top_ + 1), Hi);
        }
    }

    void paintBack()
    {
        // The inside: planks with dark seams, two leather straps round the forearm.
        const int h = static_cast<int>(hw_.size());
        // Seams at offsets -5, -2, 1 and 4, one column left of those on a planked face.
        for (int i = 0; i < h; ++i)
            for (int x = cx_ - halfWidth(i); x <= cx_ + halfWidth(i); ++x)
                if ((x - cx_ + 12) % 3 == 1)
                    t_.put(x, top_ + i, back_, Dark);
        t_.part();
        // One strap at the hand and one four rows above, kept off the first and last rows. A
        // heater gets rows 4 and 8; on the buckler the upper one would land on row 0 and is moved
        // to 1. The clamp ranges need at least 4 rows.
        const int s1 = std::clamp(p_.handL.y - top_ - 4, 1, h - 3), s2 = std::clamp(p_.handL.y - top_, 2, h - 2);
        for (const int i : {s1, s2})
            for (int x = cx_ - halfWidth(i) + 1; x <= cx_ + halfWidth(i) - 1; ++x)
                t_.put(x, top_ + i, strap_, x < cx_ ? Base : Shadow);
    }

    void rim(bool face)
    {
        // Metal edging one px inside the outline, brighter on the top and left.
        const int h = static_cast<int>(hw_.size());
        for (int i = 0; i < h; ++i)
            for (int x = cx_ - halfWidth(i); x <= cx_ + halfWidth(i); ++x) {
                // Testing all four neighbours also edges the steps in the outline: row 1 of a
                // round shield, half-width 4, gets rim at offsets 3 and 4 because row 0 ends at 2.
                const bool edge = !inside(x - 1, i) || !inside(x + 1, i) || !inside(x, i - 1) || !inside(x, i + 1);
                if (!edge)
                    continue;
                // crest() has already painted this row in its own material and tone.
                if (s_.shape == Shape::Crested && i == 0)
                    continue;
                int t = (x < cx_ || i == 0) ? Light : Shadow;
                // The inside's edging is one tone darker: Light becomes Base, Shadow becomes Dark.
                if (!face)
                    t -= 1;
                t_.put(x, top_ + i, rim_, t);
            }
    }

    void crest(bool face)
    {
        // Two horns and a central peak rising from the top edge.
        const int mat = face ? rim_ : back_;
        // Already narrowed in profile, so the horns stay on the shield's corners.
        const int w = halfWidth(0);
        t_.put(cx_ - w, top_ - 1, mat, Light);
        t_.put(cx_ + w, top_ - 1, mat, Base);
        t_.put(cx_, top_ - 1, mat, Light);
        t_.put(cx_, top_ - 2, mat, Hi);
        // Covers the fill on row 0, joining the horns and peak into one piece.
        t_.span(top_, cx_ - w, cx_ + w, mat, face ? Light : Base);
    }

    Tile &t_;
    const Shield &s_;
    Dir d_;
    const Pose &p_;
    int field_ = 0, charge_ = 0, rim_ = 0, back_ = 0, strap_ = 0;
    // Centre column and the tile row of shield row 0; helpers count rows from top_.
    int cx_ = 0, top_ = 0;
    std::vector<int> hw_;
};

}  // namespace

std::uint8_t shieldTeamRoles(int row)
{
    // The field faces the viewer from the front and the side; walking away a figure shows the
    // shield's back, so it is painted in the side's colour too. On a buckler a bordure covers
    // nearly all of the small face that shows from the side, so it goes with the field.
    const Shield &s = kShields[static_cast<std::size_t>(row)];
    const bool bordure = s.shape == Shape::Buckler && s.pattern == Charge::Bordure;
    return std::uint8_t(1u << sprite::layout::shield::Field | 1u << sprite::layout::shield::Back
                        | (bordure ? 1u << sprite::layout::shield::Charge : 0u));
}

void drawShield(Tile &t, int row, Dir d, const Pose &pose)
{
    t.settleAs(0, -1, pose.lying, pose.drop);
    Painter p(t, kShields[static_cast<std::size_t>(row)], pose, d);
    p.draw();
}

}  // namespace sheetgen
