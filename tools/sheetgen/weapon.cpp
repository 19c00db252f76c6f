// Weapon tiles: 33 weapons held in the figure's right hand. Each weapon is laid out in its own
// frame: u counts rows up from the fist's top row (u = 0, the fist's lower row is u = -1), v
// columns across the grip; the frame is sheared 1 px per 2 rows when the weapon leans.

#include "tools/sheetgen/sheetart.h"

#include <algorithm>

namespace sheetgen {

namespace {

enum class Type {
    Sword, Sabre, Rapier, Falchion, GreatSword, Axe, DoubleAxe, Mace, MorningStar, Hammer, Maul,
    Pick, Flail, Wand, Staff
};
enum class Head { None, Crystal, Orb, Crook, Knob, Star, Skull, Ring };

struct Weapon {
    Type type;
    Rgb metal;   // blade or head
    Rgb grip;    // grip leather or haft wood
    Rgb accent;  // guard, pommel, gem
    int length;  // blade or haft rows above the guard
    Head head;   // staffs and wands
    int form;    // 0 the plain form of its type; 1 and 2 the type's other forms (long quillons,
                 // a leaf blade or ricasso gem; bearded or crescent axe; spiked heads)
};

constexpr Rgb kSteelW{178, 184, 200};
constexpr Rgb kIronW{134, 136, 154};  // kept lighter than dark armour so it never vanishes on it
constexpr Rgb kBronzeW{188, 128, 62};
constexpr Rgb kGoldW{222, 180, 72};
constexpr Rgb kLeatherW{112, 70, 44};
constexpr Rgb kRedGrip{150, 48, 44};
constexpr Rgb kBlueGrip{58, 72, 150};
constexpr Rgb kWood{136, 92, 54};
constexpr Rgb kDarkWood{98, 66, 46};
constexpr Rgb kPaleWood{182, 146, 96};
constexpr Rgb kBrassW{196, 156, 64};
constexpr Rgb kRuby{200, 40, 56};
constexpr Rgb kSapphire{60, 110, 220};
constexpr Rgb kEmerald{50, 170, 90};
constexpr Rgb kAmethyst{150, 80, 200};
constexpr Rgb kBone{216, 206, 176};

const std::array<Weapon, 33> kWeapons{{
    // Swords.
    {Type::Sword, kSteelW, kLeatherW, kBrassW, 8, Head::None, 0},    // short sword
    {Type::Sword, kSteelW, kRedGrip, kSteelW, 10, Head::None, 0},    // arming sword
    {Type::Sword, kSteelW, kBlueGrip, kGoldW, 12, Head::None, 1},    // long sword
    {Type::Sword, kBronzeW, kLeatherW, kBronzeW, 8, Head::None, 2},  // bronze leaf blade
    {Type::Sabre, kSteelW, kLeatherW, kGoldW, 11, Head::None, 0},
    {Type::Rapier, kSteelW, kRedGrip, kGoldW, 12, Head::None, 0},
    {Type::Falchion, kIronW, kDarkWood, kIronW, 9, Head::None, 0},
    {Type::Sword, {170, 120, 210}, {60, 50, 80}, kAmethyst, 11, Head::None, 1},  // enchanted blade
    // Great swords.
    {Type::GreatSword, kSteelW, kLeatherW, kSteelW, 13, Head::None, 0},
    {Type::GreatSword, kIronW, kRedGrip, kBrassW, 13, Head::None, 1},
    {Type::GreatSword, {206, 210, 226}, kBlueGrip, kGoldW, 12, Head::None, 2},
    // Axes.
    {Type::Axe, kSteelW, kWood, kSteelW, 10, Head::None, 0},        // hand axe
    {Type::Axe, kIronW, kDarkWood, kIronW, 12, Head::None, 1},      // bearded axe
    {Type::DoubleAxe, kSteelW, kWood, kBrassW, 12, Head::None, 0},
    {Type::Axe, kBronzeW, kPaleWood, kBronzeW, 11, Head::None, 2},  // crescent axe
    {Type::DoubleAxe, kIronW, kDarkWood, kRuby, 13, Head::None, 1}, // battle axe
    // Maces.
    {Type::Mace, kSteelW, kLeatherW, kSteelW, 9, Head::None, 0},
    {Type::Mace, kGoldW, kRedGrip, kRuby, 9, Head::None, 1},
    {Type::MorningStar, kIronW, kDarkWood, kIronW, 10, Head::None, 0},
    {Type::MorningStar, kSteelW, kWood, kSteelW, 9, Head::None, 1},
    // Hammers.
    {Type::Hammer, kSteelW, kWood, kSteelW, 10, Head::None, 0},
    {Type::Maul, kIronW, kDarkWood, kIronW, 11, Head::None, 0},
    {Type::Pick, kSteelW, kPaleWood, kBrassW, 10, Head::None, 0},
    // Flails.
    {Type::Flail, kIronW, kWood, kIronW, 5, Head::None, 0},
    {Type::Flail, kSteelW, kDarkWood, kSteelW, 5, Head::None, 1},  // spiked ball
    {Type::Flail, kBronzeW, kLeatherW, kBronzeW, 4, Head::None, 2},
    // Wands.
    {Type::Wand, kPaleWood, kPaleWood, kSapphire, 6, Head::Crystal, 0},
    {Type::Wand, kBone, kBone, kRuby, 6, Head::Orb, 0},
    {Type::Wand, kGoldW, kDarkWood, {250, 230, 120}, 7, Head::Star, 0},
    // Staffs.
    {Type::Staff, kWood, kWood, kEmerald, 13, Head::Crystal, 0},
    {Type::Staff, kDarkWood, kDarkWood, kAmethyst, 12, Head::Orb, 0},
    {Type::Staff, kPaleWood, kPaleWood, kPaleWood, 13, Head::Crook, 0},
    {Type::Staff, kDarkWood, kDarkWood, kBone, 12, Head::Skull, 0},
}};
// One row of the sheet per entry: the sheet table's row count and this table must agree.
static_assert(std::tuple_size_v<std::remove_cvref_t<decltype(kWeapons)>>
              == kSheets[size_t(sprite::layout::Layer::Weapon)].Rows);

class Painter {
public:
    Painter(Tile &t, const Weapon &w, const Pose &p, Dir d) : t_(t), w_(w), hand_(p.handR)
    {
        metal_ = t.material(w.metal, sprite::layout::weapon::Metal);
        grip_ = t.material(w.grip, sprite::layout::weapon::Grip);
        accent_ = t.material(w.accent, sprite::layout::weapon::Accent);
        // Out: the side the weapon's business end faces, away from the body or forwards.
        if (p.facing != 0) {
            out_ = p.facing;
            // Forward with the swing and while passing the body, so the blade clears the face;
            // leaning back on the back swing.
            tilt_ = p.stride > 0 ? -p.facing : p.facing;
        } else {
            out_ = d == Dir::South ? -1 : 1;
            tilt_ = 0;
        }
        over_ = sprite::layout::drawnOver(p.animation, d, sprite::layout::Layer::Weapon, sprite::layout::Layer::Body);
        // Seen from the front or behind a weapon leans out from the body, so that from behind
        // it shows beside the shoulder; long weapons stand upright, the sabre's own curve and
        // the flail's flying ball do the leaning. A lean that would push the weapon out of the
        // tile is dropped (see draw).
        const bool upright = w.type == Type::GreatSword || w.type == Type::Staff ||
                             w.type == Type::Sabre || w.type == Type::Flail;
        if (p.facing == 0 && !upright)
            tilt_ = out_;
        stride_ = p.stride;
        facing_ = p.facing;
        // A frame of another animation may hold it otherwise: swung, or levelled for a cast.
        const Hold &h = (w.type == Type::Wand || w.type == Type::Staff) ? p.thrust : p.weapon;
        if (h.set) {
            axis_ = h.axis;
            tilt_ = h.tilt;
            held_ = true;
        }
    }

    void draw()
    {
        const Tile blank = t_;
        paint();
        if (t_.clipped() > 0 && tilt_ != 0) {
            // Leaning, the weapon would leave the tile: hold it upright instead.
            t_ = blank;
            tilt_ = 0;
            paint();
        }
        if (over_) {
            // The body's fist shows in front of the grip.
            for (int y = hand_.y; y < hand_.y + kFistHeight; ++y)
                for (int x = hand_.x - kFistHalfWidth; x <= hand_.x + kFistHalfWidth; ++x)
                    t_.erase(x, y);
        }
        t_.finish();
    }

private:
    void paint()
    {
        switch (w_.type) {
        case Type::Sword:
        case Type::Sabre:
        case Type::Rapier:
        case Type::Falchion:
        case Type::GreatSword: sword(); break;
        case Type::Axe:
        case Type::DoubleAxe: axe(); break;
        case Type::Mace:
        case Type::MorningStar: mace(); break;
        case Type::Hammer:
        case Type::Maul:
        case Type::Pick: hammer(); break;
        case Type::Flail: flail(); break;
        case Type::Wand: wand(); break;
        case Type::Staff: staff(); break;
        }
    }

    // Held across, the fist is only two rows high: the grip runs straight through it for two
    // pixels each side before the lean sets in, so that it enters and leaves the fist.
    int shear(int u) const
    {
        if (!across())
            return tilt_ * (u / 2);
        const int past = std::max(0, std::abs(u) - 1) / 2;
        return tilt_ * (u < 0 ? -past : past);
    }
    // The weapon's frame on the screen. Up: u up from the fist's top row, v across to the right.
    // Down: u down from its lower row. Right and Left: u along the fist's top row away from its
    // middle, v down, so the side lit in the upright drawing (v < 0) is the top.
    bool across() const { return axis_ == Axis::Left || axis_ == Axis::Right; }
    int xAt(int u, int v) const
    {
        switch (axis_) {
        case Axis::Up:
        case Axis::Down: return hand_.x + v + shear(u);
        case Axis::Right: return hand_.x + u;
        case Axis::Left: return hand_.x - u;
        }
        return hand_.x;
    }
    int yAt(int u, int v = 0) const
    {
        switch (axis_) {
        case Axis::Up: return hand_.y - u;
        case Axis::Down: return hand_.y + 1 + u;
        case Axis::Right:
        case Axis::Left: return hand_.y + v + shear(u);
        }
        return hand_.y;
    }
    // How far u may run from the fist before the weapon's end would touch the tile's edge.
    int room() const
    {
        switch (axis_) {
        case Axis::Up: return hand_.y;
        case Axis::Down: return kTile - 2 - hand_.y;
        case Axis::Right: return kTile - 1 - hand_.x;
        case Axis::Left: return hand_.x;
        }
        return hand_.y;
    }

    // How far the weapon may reach back past the fist (u < 0) before touching the tile's edge.
    int roomBehind() const
    {
        switch (axis_) {
        case Axis::Up: return kTile - 2 - hand_.y;
        case Axis::Down: return hand_.y;
        case Axis::Right: return hand_.x - 1;
        case Axis::Left: return kTile - 2 - hand_.x;
        }
        return hand_.y;
    }

    void px(int u, int v, int mat, int tone) { t_.put(xAt(u, v), yAt(u, v), mat, tone); }
    // A span across the frame at row u, shaded from its lit to its dark side on the screen:
    // left to right, or top to bottom when held across.
    void cyl(int u, int v0, int v1, int mat, int shift = 0)
    {
        if (across())
            t_.spanCylV(xAt(u, 0), yAt(u, std::min(v0, v1)), yAt(u, std::max(v0, v1)), mat, shift);
        else
            t_.spanCyl(yAt(u), xAt(u, std::min(v0, v1)), xAt(u, std::max(v0, v1)), mat, shift);
    }
    // The same with v counted towards the out side.
    void cylOut(int u, int o0, int o1, int mat, int shift = 0) { cyl(u, o0 * out_, o1 * out_, mat, shift); }
    void pxOut(int u, int o, int mat, int tone) { px(u, o * out_, mat, tone); }

    void grip(int from, int to)
    {
        for (int u = from; u <= to; ++u)
            px(u, 0, grip_, (u & 1) ? Base : Shadow);
    }

    void haft(int from, int to)
    {
        for (int u = from; u <= to; ++u)
            px(u, 0, grip_, u > to - 2 ? Light : Base);
    }

    void sword()
    {
        const Type ty = w_.type;
        const bool great = ty == Type::GreatSword;
        const int gripTop = great ? 2 : 1;
        const int guard = gripTop + 1;
        // Pommel and grip.
        grip(great ? -4 : -2, gripTop);
        const int pommel = great ? -5 : -3;
        cyl(pommel, -1, 1, accent_);
        px(pommel, 0, accent_, Light);
        if (great)
            px(pommel - 1, 0, accent_, Shadow);
        // Guard.
        const int gw = great ? 3 : (ty == Type::Rapier ? 2 : 2);
        cyl(guard, -gw, gw, accent_);
        px(guard, -gw, accent_, Light);
        if (great || w_.form == 1) {
            px(guard + 1, -gw, accent_, Light);
            px(guard + 1, gw, accent_, Shadow);
        }
        if (ty == Type::Rapier) {
            // Knuckle bow from the guard down past the fist, on the out side.
            for (int u = -2; u <= guard - 1; ++u)
                pxOut(u, 2, accent_, Base);
            pxOut(-3, 1, accent_, Shadow);
        }
        const int top = std::min(guard + w_.length, room() - 1);
        for (int u = guard + 1; u <= top; ++u) {
            const int fromTip = top - u;
            int v0 = -1, v1 = 1;
            if (ty == Type::Rapier) {
                v0 = v1 = 0;
            } else if (ty == Type::Sabre) {
                // A narrow blade curving out: runs of 4, 3, 2 and 1 rows per column, so the
                // curve steepens cleanly towards the tip.
                const int i = u - guard - 1;
                const int bend = i < 4 ? 0 : i < 7 ? 1 : i < 9 ? 2 : 3;
                v0 = bend, v1 = fromTip == 0 ? bend : bend + 1;
                if (out_ < 0)
                    v0 = -v0, v1 = -v1;
            } else if (ty == Type::Falchion) {
                v0 = -1, v1 = fromTip >= 2 && fromTip <= 5 ? 2 : 1;
                if (out_ < 0)
                    std::swap(v0, v1), v0 = -v0, v1 = -v1;
                if (fromTip == 0)
                    v0 = out_ < 0 ? -2 : 0, v1 = out_ < 0 ? 0 : 2;
            } else if (w_.form == 2 && fromTip >= 2 && fromTip <= 4) {
                v0 = -2, v1 = 2;  // leaf-shaped blade swells below the tip
            } else if (fromTip == 0) {
                v0 = v1 = 0;
            }
            if (v0 > v1)
                std::swap(v0, v1);
            cyl(u, v0, v1, metal_);
            if (v1 - v0 >= 2) {
                px(u, (v0 + v1) / 2, metal_, fromTip > 2 ? Light : Base);  // fuller ridge
                if (fromTip >= 3 && fromTip <= 4)
                    px(u, v0, metal_, Hi);
            }
        }
        if (great && w_.form == 2)
            for (int u = guard + 2; u <= guard + 3; ++u)
                px(u, 0, accent_, Light);  // a gem set in the ricasso
    }

    void axe()
    {
        const int top = std::min(w_.length, room() - 2);
        haft(-4, top);
        px(-5, 0, grip_, Shadow);
        const bool dbl = w_.type == Type::DoubleAxe;
        // Reach of the blade beyond the haft, row by row from the head's top: a flared edge, a
        // bearded one hanging lower, or a crescent with horns.
        static constexpr std::array<int, 7> kFlared{2, 3, 4, 4, 4, 3, 2};
        static constexpr std::array<int, 8> kBearded{2, 3, 4, 4, 3, 3, 3, 2};
        static constexpr std::array<int, 7> kCrescent{4, 3, 2, 2, 2, 3, 4};
        const int *reach = kFlared.data();
        int rows = 7;
        if (w_.form == 1)
            reach = kBearded.data(), rows = 8;
        else if (w_.form == 2)
            reach = kCrescent.data();
        for (int side : {1, -1}) {
            if (side < 0 && !dbl) {
                // The poll behind the haft.
                cylOut(top - 2, -1, -2, metal_);
                cylOut(top - 3, -1, -2, metal_);
                continue;
            }
            for (int i = 0; i < rows; ++i) {
                const int u = top - i;
                const int n = reach[i];
                const int o0 = w_.form == 2 && i > 0 && i < rows - 1 ? n - 1 : 1;
                cylOut(u, side * o0, side * n, metal_);
                // The honed edge catches the light; a dark line where the cheek meets it.
                pxOut(u, side * n, metal_, i < rows / 2 ? Hi : Light);
                if (n - 1 > o0)
                    pxOut(u, side * (n - 1), metal_, i < rows / 2 ? Light : Base);
            }
            if (w_.form == 2)
                for (int i = 1; i < rows - 1; ++i)
                    pxOut(top - i, side * 1, metal_, Shadow);  // the crescent's web
        }
        px(top + 1, 0, dbl ? accent_ : grip_, Light);  // cap
        px(top - 3, 0, metal_, Dark);                  // the eye the haft passes through
    }

    void mace()
    {
        const int top = std::min(w_.length + 3, room() - 2);
        grip(-3, 1);
        haft(2, top - 5);
        px(-4, 0, accent_, Base);
        if (w_.type == Type::Mace) {
            // Flanged head: three lit flanges round a core, a collar, a knob.
            for (int u = top - 4; u <= top - 1; ++u) {
                const int r = (u == top - 4) ? 1 : 2;
                cyl(u, -r, r, metal_);
                px(u, -1, metal_, u == top - 1 ? Light : Shadow);
                px(u, 1, metal_, Dark);
            }
            px(top - 2, -2, metal_, Hi);
            px(top - 1, -2, metal_, Light);
            px(top, 0, w_.form == 1 ? accent_ : metal_, Light);
            if (w_.form == 1) {
                px(top - 2, 0, accent_, Hi);  // a set stone
                px(top + 1, 0, accent_, Base);
            }
            px(top - 5, 0, metal_, Shadow);  // collar
        } else {
            // A spiked ball.
            for (int u = top - 4; u <= top; ++u) {
                const int r = (u == top || u == top - 4) ? 1 : 2;
                cyl(u, -r, r, metal_);
            }
            px(top - 1, -1, metal_, Hi);
            px(top, -1, metal_, Light);
            for (const auto &[u, v] : std::array<std::pair<int, int>, 4>{{{top + 1, 0}, {top - 2, -3}, {top - 2, 3}, {top - 5, 0}}})
                px(u, v, metal_, u > top - 2 || v < 0 ? Light : Shadow);
            if (w_.form == 1) {
                px(top + 1, -2, metal_, Light);
                px(top + 1, 2, metal_, Base);
                px(top - 5, -2, metal_, Shadow);
                px(top - 5, 2, metal_, Shadow);
            }
        }
    }

    void hammer()
    {
        const int top = std::min(w_.length + 2, room() - 2);
        grip(-3, 1);
        haft(2, top - 1);
        px(-4, 0, grip_, Shadow);
        const bool maul = w_.type == Type::Maul;
        const bool pick = w_.type == Type::Pick;
        const int h = maul ? 4 : 3;
        for (int u = top - h + 1; u <= top; ++u) {
            if (pick)
                cylOut(u, -2, 1, metal_);
            else
                cyl(u, maul ? -3 : -2, maul ? 3 : 2, metal_);
        }
        // Striking faces lit on their left, a band strapping the head to the haft.
        const int left = pick ? std::min(-2 * out_, out_) : (maul ? -3 : -2);
        for (int u = top - h + 1; u <= top; ++u)
            px(u, left, metal_, u == top ? Hi : Light);
        const int band = w_.accent.r == w_.metal.r ? metal_ : accent_;
        for (int u = top - h + 1; u <= top; ++u)
            px(u, 0, band, u == top ? Light : Shadow);
        if (pick) {
            // The spike on the out side, tapering down at 1:1.
            cylOut(top - 1, 2, 3, metal_);
            pxOut(top - 2, 4, metal_, Base);
            pxOut(top - 3, 5, metal_, Shadow);
        }
        px(top + 1, 0, metal_, Light);
    }

    void flail()
    {
        grip(-3, 1);
        // At least the ring clear of the fist, where the chain has little room.
        const int top = std::max(1, std::min(w_.length, room() - 10));
        haft(2, top);
        px(-4, 0, grip_, Shadow);
        px(top + 1, 0, metal_, Light);  // the ring the chain hangs from
        // The ball flies on its chain, up and out from the ring at 1:1: away from the body
        // seen from the front or behind, and in profile trailing the swing (behind on the
        // forward swing and while passing, ahead on the back swing).
        int dir = out_;
        if (facing_ != 0)
            dir = stride_ > 0 ? facing_ : -facing_;
        px(top + 2, dir, metal_, Light);
        px(top + 3, 2 * dir, metal_, Shadow);
        px(top + 4, 3 * dir, metal_, Light);
        const int bu = top + 6, bv = 4 * dir;
        cyl(bu + 1, bv - 1, bv + 1, metal_);
        cyl(bu, bv - 1, bv + 1, metal_);
        cyl(bu - 1, bv - 1, bv + 1, metal_);
        px(bu + 1, bv - 1, metal_, Hi);
        px(bu, bv + 1, metal_, Shadow);
        if (w_.form >= 1) {
            px(bu - 2, bv, metal_, Shadow);
            px(bu, bv - 2, metal_, Light);
            px(bu, bv + 2, metal_, Shadow);
        }
        if (w_.form == 2)
            px(bu, bv, accent_, Dark);
    }

    void gem(int u, Head head)
    {
        switch (head) {
        case Head::Crystal:
            px(u + 3, 0, accent_, Hi);
            cyl(u + 2, -1, 1, accent_);
            cyl(u + 1, -1, 1, accent_);
            px(u + 2, -1, accent_, Hi);
            px(u, 0, accent_, Shadow);
            break;
        case Head::Orb:
            cyl(u, -1, 1, accent_);
            cyl(u + 1, -1, 1, accent_);
            cyl(u + 2, -1, 1, accent_);
            px(u + 2, -1, accent_, Hi);
            px(u + 3, 0, accent_, Light);
            px(u - 1, 0, accent_, Shadow);
            break;
        case Head::Star:
            px(u + 3, 0, accent_, Hi);
            cyl(u + 2, -1, 1, accent_);
            cyl(u + 1, -2, 2, accent_);
            px(u, -1, accent_, Base);
            px(u, 1, accent_, Shadow);
            px(u + 1, 0, accent_, Hi);
            break;
        case Head::Skull:
            cyl(u + 3, -1, 1, accent_);
            cyl(u + 2, -2, 2, accent_);
            cyl(u + 1, -2, 2, accent_);
            px(u + 1, -1, accent_, Dark);
            px(u + 1, 1, accent_, Dark);
            cyl(u, -1, 1, accent_);
            break;
        default: break;
        }
    }

    void wand()
    {
        const int top = std::min(w_.length, room() - 5);
        for (int u = -2; u <= top; ++u)
            px(u, 0, grip_, u >= top - 1 ? Light : (u < 2 ? Shadow : Base));
        px(2, 0, metal_, Light);  // ferrule
        gem(top + 1, w_.head);
    }

    void staff()
    {
        const int top = std::min(w_.length, room() - 5);
        for (int u = -std::min(10, roomBehind()); u <= top; ++u)
            px(u, 0, grip_, (u % 5 == 0) ? Shadow : Base);
        if (w_.head == Head::Crook) {
            // A shepherd's hook curling out and down.
            // Up and over at 1:1, then straight down: no L-shaped corner in the 1-px line.
            const std::array<std::pair<int, int>, 6> hook{{{top + 1, 0}, {top + 2, 1}, {top + 3, 2}, {top + 2, 3}, {top + 1, 3}, {top, 3}}};
            for (const auto &[u, o] : hook)
                pxOut(u, o, grip_, u >= top + 2 ? Light : Base);
            pxOut(top - 1, 3, grip_, Shadow);
        } else {
            // Prongs holding the stone.
            px(top + 1, -1, grip_, Light);
            px(top + 1, 1, grip_, Shadow);
            gem(top + 1, w_.head);
        }
    }

    Tile &t_;
    const Weapon &w_;
    Pt hand_;
    int metal_ = 0, grip_ = 0, accent_ = 0;
    int out_ = 1;
    int tilt_ = 0;
    bool over_ = false;
    int stride_ = 0;
    int facing_ = 0;
    Axis axis_ = Axis::Up;
    bool held_ = false;  // held as the frame's pose says, not by the walk's rule
};

}  // namespace

void drawWeapon(Tile &t, int row, Dir d, const Pose &pose)
{
    t.settleAs(0, -1, pose.lying, pose.drop);
    Painter p(t, kWeapons[static_cast<std::size_t>(row)], pose, d);
    p.draw();
}

}  // namespace sheetgen
