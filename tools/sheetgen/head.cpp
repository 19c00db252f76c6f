// Face tiles: 29 heads, each with its own hairstyle, hair colour and silhouette. A head fills
// rows 7..21 of its tile (top of the hair to the chin) and beards or long hair reach row 24, so
// that with the 1-px bob and the outline it keeps to rows 6..26.

#include "tools/sheetgen/sheetart.h"

#include <algorithm>

namespace sheetgen {

namespace {

enum class Fringe { Straight, Parted, Sweep, Spiky, Cover, Bald };
enum class Top { None, Spikes, Mohawk, Bun, Topknot, Crest };
enum class Tail { None, Pony, Pigtails, Braids, LongBraid };
enum class Beard { None, Goatee, Full, Stubble, Moustache, Big };

struct Head {
    Rgb skin;
    Rgb hair;
    Fringe fringe;
    int hairTop;    // top row of the hair (7 full, 8 cropped close)
    int hairline;   // lowest row of the hair over the forehead
    int sideEnd;    // lowest row of the hair beside the face
    int backEnd;    // lowest row of the hair seen from behind
    int volume;     // px the hair stands out beside the skull
    Top top;
    Tail tail;
    Beard beard;
    Rgb band;       // headband colour; r < 0 for none
    Rgb eyes;
};

constexpr Rgb kFair{238, 200, 164};
constexpr Rgb kLight{224, 172, 130};
constexpr Rgb kTan{192, 136, 94};
constexpr Rgb kBrownSkin{150, 100, 68};
constexpr Rgb kDarkSkin{112, 74, 54};
constexpr Rgb kNone{-1, -1, -1};
constexpr Rgb kEyeDark{44, 32, 46};
constexpr Rgb kEyeBlue{48, 76, 140};
constexpr Rgb kEyeGreen{52, 110, 70};

const std::array<Head, 29> kHeads{{
    {kLight, {122, 78, 44}, Fringe::Straight, 7, 10, 14, 20, 0, Top::None, Tail::None, Beard::None, kNone, kEyeDark},
    {kFair, {224, 188, 96}, Fringe::Spiky, 7, 11, 14, 20, 1, Top::Spikes, Tail::None, Beard::None, kNone, kEyeBlue},
    {kTan, {64, 56, 84}, Fringe::Parted, 7, 10, 23, 24, 1, Top::None, Tail::None, Beard::None, kNone, kEyeDark},
    {kFair, {152, 68, 40}, Fringe::Sweep, 7, 11, 15, 20, 0, Top::None, Tail::Pony, Beard::None, kNone, kEyeGreen},
    {kBrownSkin, {84, 56, 42}, Fringe::Straight, 9, 10, 13, 19, 0, Top::Bun, Tail::None, Beard::None, kNone, kEyeDark},
    {kLight, {184, 46, 42}, Fringe::Bald, 8, 9, 0, 19, 0, Top::Mohawk, Tail::None, Beard::Stubble, kNone, kEyeDark},
    {kFair, {232, 226, 204}, Fringe::Straight, 7, 11, 19, 20, 1, Top::None, Tail::None, Beard::None, kNone, kEyeBlue},
    {kDarkSkin, {62, 54, 70}, Fringe::Straight, 7, 10, 16, 21, 2, Top::None, Tail::None, Beard::None, kNone, kEyeDark},
    {kFair, {204, 112, 52}, Fringe::Parted, 7, 10, 15, 20, 0, Top::None, Tail::Braids, Beard::None, kNone, kEyeGreen},
    {kTan, {86, 58, 42}, Fringe::Sweep, 7, 12, 15, 20, 1, Top::None, Tail::None, Beard::None, kNone, kEyeDark},
    {kLight, {164, 164, 172}, Fringe::Bald, 9, 9, 16, 18, 0, Top::None, Tail::None, Beard::Big, kNone, kEyeDark},
    {kFair, {228, 228, 234}, Fringe::Parted, 7, 10, 23, 24, 0, Top::None, Tail::None, Beard::Full, kNone, kEyeBlue},
    {kBrownSkin, {60, 54, 72}, Fringe::Straight, 8, 10, 14, 20, 0, Top::None, Tail::None, Beard::Goatee, kNone, kEyeDark},
    {kLight, {226, 196, 112}, Fringe::Straight, 7, 11, 14, 20, 0, Top::None, Tail::Pigtails, Beard::None, {70, 120, 200}, kEyeBlue},
    {kTan, {150, 70, 44}, Fringe::Straight, 7, 9, 14, 23, 0, Top::None, Tail::None, Beard::Moustache, kNone, kEyeDark},
    {kFair, {198, 108, 50}, Fringe::Spiky, 7, 11, 18, 22, 1, Top::None, Tail::None, Beard::None, kNone, kEyeGreen},
    {kDarkSkin, {60, 52, 64}, Fringe::Bald, 8, 9, 0, 18, 0, Top::Topknot, Tail::None, Beard::None, kNone, kEyeDark},
    {kLight, {160, 118, 72}, Fringe::Parted, 7, 10, 22, 24, 0, Top::None, Tail::None, Beard::None, {60, 130, 70}, kEyeGreen},
    {kTan, {120, 76, 44}, Fringe::Spiky, 7, 12, 17, 22, 0, Top::Spikes, Tail::None, Beard::None, {190, 40, 40}, kEyeDark},
    {kLight, {92, 62, 44}, Fringe::Straight, 7, 12, 16, 18, 1, Top::None, Tail::None, Beard::None, kNone, kEyeBlue},
    {kFair, {132, 78, 160}, Fringe::Sweep, 7, 11, 24, 24, 2, Top::None, Tail::None, Beard::None, kNone, kEyeGreen},
    {kBrownSkin, {150, 150, 160}, Fringe::Straight, 8, 10, 14, 19, 0, Top::None, Tail::None, Beard::Stubble, kNone, kEyeDark},
    {kLight, {66, 58, 82}, Fringe::Cover, 7, 11, 17, 21, 1, Top::None, Tail::Pony, Beard::None, kNone, kEyeDark},
    {kTan, {176, 44, 40}, Fringe::Parted, 7, 10, 15, 21, 0, Top::None, Tail::LongBraid, Beard::None, kNone, kEyeGreen},
    {kDarkSkin, {110, 70, 46}, Fringe::Spiky, 7, 10, 14, 20, 2, Top::None, Tail::None, Beard::Full, kNone, kEyeDark},
    {kFair, {210, 120, 56}, Fringe::Straight, 8, 9, 14, 19, 0, Top::None, Tail::None, Beard::Big, {120, 90, 60}, kEyeBlue},
    {kFair, {56, 62, 100}, Fringe::Cover, 7, 11, 18, 21, 1, Top::None, Tail::None, Beard::None, kNone, kEyeBlue},
    {kBrownSkin, {146, 66, 46}, Fringe::Sweep, 7, 11, 20, 23, 2, Top::None, Tail::None, Beard::None, {220, 190, 90}, kEyeDark},
    {kLight, {80, 148, 92}, Fringe::Spiky, 7, 11, 16, 19, 1, Top::Crest, Tail::None, Beard::None, kNone, kEyeDark},
}};
// One row of the sheet per entry: the sheet table's row count and this table must agree.
static_assert(std::tuple_size_v<std::remove_cvref_t<decltype(kHeads)>>
              == kSheets[size_t(sprite::layout::Layer::Face)].Rows);

// Skull rows (bob 0) and their columns, seen from the front or behind: centred on x 15.5.
constexpr int kSkullTop = 9;
constexpr int kChin = 21;
std::pair<int, int> skullFront(int y)
{
    switch (y) {
    case 9: return {11, 20};
    case 10: return {10, 21};
    case 19: return {11, 20};
    case 20: return {12, 19};
    case 21: return {13, 18};
    default: return {10, 21};
    }
}

// In profile, facing left: the face at column 10, the back of the head at 21.
std::pair<int, int> skullSide(int y)
{
    switch (y) {
    case 9: return {12, 19};
    case 10: return {11, 20};
    case 18:
    case 19: return {10, 20};
    case 20: return {11, 19};
    case 21: return {11, 17};
    default: return {10, 21};
    }
}

// The head is drawn for a chin at head-tile row kChin and shifted down to the pose's chin, so
// it follows the bob. Its columns are drawn for these chin columns.
static_assert(pose(Dir::South, 1).chin.x == 15 && pose(Dir::North, 1).chin.x == 15);
static_assert(pose(Dir::West, 1).chin.x == 11 && pose(Dir::East, 1).chin.x == 20);

class Painter {
public:
    Painter(Tile &t, const Head &h, const Pose &p, Dir d, std::mt19937 &rng)
        : t_(t), h_(h), b_(p.chin.y - p.faceY - kChin), d_(d), f_{p.facing}
    {
        // The expression is the variant's own: drawn from its random stream, the same in
        // every tile of the row.
        mouth_ = roll(rng, 3);
        slantBrows_ = chance(rng, 40);
        skin_ = t.material(h.skin, sprite::layout::face::Skin);
        hair_ = t.material(h.hair, sprite::layout::face::Hair);
        eye_ = t.material(h.eyes, sprite::layout::face::Eyes);
        band_ = h.band.r >= 0 ? t.material(h.band, sprite::layout::face::Band) : -1;
    }

    void draw()
    {
        if (d_ == Dir::West || d_ == Dir::East)
            profile();
        else
            frontBack(d_ == Dir::South);
        t_.finish(true);
    }

private:
    int r(int y) const { return y + b_; }

    // Hair shading: a rounded mass lit from the top-left. Tones fall off with the distance from
    // a light spot above-left of the crown, in hard bands; the edges facing the light stay lit,
    // so the mass is not darkened evenly all round.
    int hairTone(int x, int y, int cx) const
    {
        const int lx = cx - 3, ly = r(h_.hairTop) + 2;
        const int d2 = (x - lx) * (x - lx) + (y - ly) * (y - ly);
        if (d2 <= 10)
            return Light;
        if (d2 >= 72 || x >= cx + 5)
            return Shadow;
        return Base;
    }

    void hairPx(int x, int y, int cx) { t_.put(x, y, hair_, hairTone(x, y, cx)); }

    // Skin across one row of the head, in screen columns: a narrow lit edge on the left, a
    // narrow shadow on the right that widens along the jaw, flat in between.
    void skinSpan(int y, int a, int z)
    {
        const int row = y - b_;
        for (int x = a; x <= z; ++x) {
            int tone = Base;
            if (x <= a + 1 && row <= 18)
                tone = Light;
            else if (x >= z - (row >= 19 ? 2 : 1))
                tone = Shadow;
            t_.put(x, y, skin_, tone);
        }
    }

    void frontBack(bool south)
    {
        const int v = h_.volume;
        // Skull.
        t_.part();
        for (int y = kSkullTop; y <= kChin; ++y) {
            const auto [a, z] = skullFront(y);
            skinSpan(r(y), a, z);
        }
        // Ears.
        for (int y = 15; y <= 16; ++y) {
            t_.put(9, r(y), skin_, Base);
            t_.put(22, r(y), skin_, Shadow);
        }
        if (south)
            face();

        // Hair mass.
        t_.part();
        const int cx = 15;
        if (!south && h_.tail == Tail::LongBraid) {
            for (int y = 18; y <= 24; ++y)
                for (int x = 15; x <= 16; ++x)
                    t_.put(x, r(y), hair_, ((y + x) & 1) ? Base : Shadow);
            t_.span(r(24), 15, 16, band_ >= 0 ? band_ : hair_, Light);
        }
        for (int y = h_.hairTop; y <= 24; ++y) {
            int a, z;
            if (y >= kSkullTop && y <= kChin) {
                std::tie(a, z) = skullFront(y);
            } else if (y < kSkullTop) {
                a = y == 7 ? 13 : 11;  // a domed crown
                z = kTile - 1 - a;
            } else {
                a = 10, z = 21;
            }
            if (y >= 10)
                a -= v, z += v;
            else if (y >= 8 && v > 0)
                a -= v - 1, z += v - 1;
            if (h_.fringe == Fringe::Bald) {
                // Only a fringe of hair around the back and sides, or none at all.
                if (y < 12 || h_.sideEnd == 0)
                    continue;
                if (south) {
                    if (y > h_.sideEnd)
                        continue;
                    t_.put(a, r(y), hair_, Base);
                    t_.put(z, r(y), hair_, Shadow);
                } else if (y <= h_.backEnd) {
                    for (int x = a; x <= z; ++x)
                        hairPx(x, r(y), cx);
                }
                continue;
            }
            if (!south) {
                if (y > h_.backEnd)
                    continue;
                // Below the jaw long hair hangs straight down the back, rounded at its ends.
                if (y >= 19 && h_.backEnd > kChin) {
                    a = 10 - v, z = 21 + v;
                    const int fromEnd = h_.backEnd - y;  // 0 on the last row
                    if (fromEnd <= 1)
                        a += 2 - fromEnd, z -= 2 - fromEnd;
                }
                for (int x = a; x <= z; ++x)
                    hairPx(x, r(y), cx);
                continue;
            }
            // The fringe: each column down to its own lowest row (locks and sweeps reach lower).
            for (int x = a; x <= z; ++x)
                if (y <= fringeRow(x - 10))
                    hairPx(x, r(y), cx);
            if (y <= h_.sideEnd && y > h_.hairTop + 1) {
                // Below the jaw long hair hangs straight instead of following the chin in.
                int w = 1 + v + (h_.sideEnd >= 18 ? 1 : 0);
                int lo = y >= 19 ? 10 - v : a;
                if (y > kChin && y >= h_.sideEnd - 1)
                    lo += 1, w = std::max(1, w - 1);  // rounded ends
                for (int i = 0; i < w; ++i) {
                    hairPx(lo + i, r(y), cx);
                    hairPx(kTile - 1 - lo - i, r(y), cx);
                }
            }
        }
        if (!south && h_.backEnd >= 22 && h_.fringe != Fringe::Bald) {
            // Long hair from behind: a parting line and two shorter strands either side, one
            // tone darker than the hair they lie in.
            for (int y = 14; y <= h_.backEnd - 1; ++y)
                t_.put(16, r(y), hair_, Shadow);
            for (const int x : {12, 19})
                for (int y = 17; y <= h_.backEnd - 2; ++y)
                    if (t_.matAt(x, r(y)) == hair_)
                        t_.put(x, r(y), hair_, std::max(0, t_.toneAt(x, r(y)) - 1));
        }
        if (h_.fringe != Fringe::Bald) {
            // A glint on the crown, where the light falls first.
            t_.put(12, r(h_.hairTop + 2), hair_, Hi);
            t_.put(13, r(h_.hairTop + 1), hair_, Hi);
        }
        topFeature(false, cx);
        tails(south);
        if (south)
            beard();
        if (band_ >= 0 && h_.tail != Tail::LongBraid)
            bandFront();
    }

    // Lowest hair row over the forehead at column offset i (0 at x 10) seen from the front.
    int fringeRow(int i) const
    {
        const int l = h_.hairline;
        switch (h_.fringe) {
        case Fringe::Straight: return l;
        case Fringe::Parted: return (i == 5 || i == 6) ? l - 1 : (i <= 1 || i >= 10) ? l + 1 : l;
        case Fringe::Sweep: return l + std::clamp(i / 2 - 1, 0, 3);  // 1:2 slope down to the right
        case Fringe::Spiky: return l + ((i & 1) ? 1 : 0);
        case Fringe::Cover: return i >= 6 ? l + std::min(5, (i - 5) * 2) : l;
        case Fringe::Bald: return 0;
        }
        return l;
    }

    void face()
    {
        // Eyes 2 px tall, brows in the hair colour, a nose shadow, a mouth.
        const int ey = 15;
        const bool coverRight = h_.fringe == Fringe::Cover;
        for (const int x : {13, 18}) {
            if (coverRight && x == 18)
                continue;
            t_.put(x, r(ey), eye_, Dark);
            t_.put(x, r(ey + 1), eye_, Base);
            t_.put(x == 13 ? 12 : 19, r(ey + 1), skin_, Hi);
        }
        // Brows level, or rising at 1:1 towards the outer ends.
        t_.put(13, r(ey - 2), hair_, Shadow);
        t_.put(12, r(ey - 2 - (slantBrows_ ? 1 : 0)), hair_, Shadow);
        if (!coverRight) {
            t_.put(18, r(ey - 2), hair_, Shadow);
            t_.put(19, r(ey - 2 - (slantBrows_ ? 1 : 0)), hair_, Shadow);
        }
        t_.put(16, r(17), skin_, Shadow);
        switch (mouth_) {
        case 0:  // level
            t_.span(r(19), 15, 16, skin_, Dark);
            break;
        case 1:  // a smile: the corners a row up
            t_.span(r(19), 15, 16, skin_, Dark);
            t_.put(14, r(18), skin_, Shadow);
            t_.put(17, r(18), skin_, Shadow);
            break;
        default:  // small and set to one side
            t_.put(16, r(19), skin_, Dark);
            t_.put(15, r(19), skin_, Shadow);
            break;
        }
        t_.span(r(kChin), 13, 18, skin_, Shadow);
        // Shadow under the fringe.
        if (h_.fringe != Fringe::Bald)
            for (int x = 11; x <= 20; ++x)
                if (!t_.filled(x, r(fringeRow(x - 10) + 1)) || t_.matAt(x, r(fringeRow(x - 10) + 1)) == skin_)
                    t_.put(x, r(fringeRow(x - 10) + 1), skin_, x < 14 ? Base : Shadow);
    }

    void beard()
    {
        if (h_.beard == Beard::None)
            return;
        t_.part();
        const int bot = h_.beard == Beard::Big ? 24 : h_.beard == Beard::Full ? 23 : 22;
        switch (h_.beard) {
        case Beard::Stubble:
            // A shaved jaw: one flat band of the hair's shadow round the mouth and chin, so the
            // stubble follows the hair's colour.
            for (int y = 19; y <= kChin; ++y) {
                const auto [a, z] = skullFront(y);
                for (int x = a + 1; x <= z - 1; ++x)
                    t_.put(x, r(y), hair_, Shadow);
            }
            t_.span(r(19), 15, 16, skin_, Dark);
            break;
        case Beard::Moustache:
            t_.span(r(18), 13, 18, hair_, Base);
            t_.put(13, r(19), hair_, Shadow);
            t_.put(18, r(19), hair_, Shadow);
            t_.put(13, r(18), hair_, Light);
            break;
        case Beard::Goatee:
            t_.span(r(18), 14, 17, hair_, Base);
            t_.rectCyl(14, r(20), 17, r(22), hair_);
            t_.put(15, r(23), hair_, Shadow);
            t_.put(16, r(23), hair_, Shadow);
            break;
        default:
            for (int y = 17; y <= bot; ++y) {
                int a, z;
                if (y <= kChin) {
                    std::tie(a, z) = skullFront(y);
                    if (y == 17)
                        a += 1, z -= 1;
                } else {
                    const int k = y - kChin;
                    a = 11 + k;
                    z = 20 - k;
                    if (h_.beard == Beard::Big)
                        a -= 1, z += 1;
                }
                for (int x = a; x <= z; ++x)
                    hairPx(x, r(y), 15);
            }
            // The mouth shows through.
            t_.span(r(19), 15, 16, skin_, Dark);
            t_.span(r(18), 14, 17, hair_, Light);
            if (h_.beard == Beard::Big)
                for (int y = 21; y <= bot; ++y)
                    t_.put(15 + ((y & 1) ? 1 : 0), r(y), hair_, Shadow);
            break;
        }
    }

    void topFeature(bool side, int cx)
    {
        t_.part();
        auto X = [&](int x) { return side ? f_(x) : x; };
        switch (h_.top) {
        case Top::Spikes:
            // Three tufts rising from the crown.
            // Tufts: single points on the top row; the outline between them cuts the crown into
            // spikes.
            for (int x = 11; x <= 20; ++x)
                t_.clear(X(x), r(7));
            for (const int x : {12, 15, 18})
                hairPx(X(x), r(7), cx);
            for (int x = 11; x <= 20; ++x)
                if (t_.filled(X(x), r(9)))
                    hairPx(X(x), r(8), cx);
            break;
        case Top::Mohawk:
            // A crest standing two rows above the shaved crown, running down the back.
            for (int y = 7; y <= 18; ++y) {
                if (side) {
                    // Seen from the side: a crest standing over the crown, then a strip
                    // down the back of the head.
                    int a = 14, z = 19;
                    if (y == 9)
                        a = 17, z = 20;
                    else if (y >= 10 && y <= 16)
                        z = skullSide(y).second, a = z - 1;
                    else if (y > 16)
                        continue;
                    for (int x = a; x <= z; ++x)
                        hairPx(X(x), r(y), cx);
                } else if (y <= 12) {
                    const int w = y < 9 ? 1 : 0;
                    for (int x = 15 - w; x <= 16 + w; ++x)
                        hairPx(x, r(y), cx);
                }
            }
            break;
        case Top::Bun:
        case Top::Topknot: {
            const bool knot = h_.top == Top::Topknot;
            const int bx = side ? 15 : 14;
            // A bun four wide, a knot two wide, both centred over the crown.
            for (int y = 7; y <= 8; ++y)
                for (int x = bx + (knot ? 1 : 0); x <= bx + (knot ? 2 : 3); ++x)
                    hairPx(X(x), r(y), cx);
            if (band_ < 0) {
                const int tie = t_.material({170, 60, 50}, sprite::layout::face::Band);
                t_.span(r(9), std::min(X(bx + 1), X(bx + 2)), std::max(X(bx + 1), X(bx + 2)), tie, Base);
            }
            break;
        }
        case Top::Crest:
            for (int y = 7; y <= 9; ++y)
                for (int x = 13; x <= 18; ++x)
                    if ((x + y) % 3 != 0)
                        hairPx(X(x), r(y), cx);
            break;
        case Top::None:
            break;
        }
    }

    void tails(bool south)
    {
        t_.part();
        switch (h_.tail) {
        case Tail::Pony:
            if (!south)
                for (int y = 16; y <= 24; ++y)
                    t_.spanCyl(r(y), 15, y >= 22 ? 15 : 16, hair_);
            break;
        case Tail::Pigtails:
            for (const int x : {8, 22}) {
                for (int y = 13; y <= 20; ++y)
                    t_.spanCyl(r(y), x, x + 1, hair_);
                t_.span(r(13), x, x + 1, band_ >= 0 ? band_ : hair_, Base);
            }
            break;
        case Tail::Braids:
            for (const int x : {9, 21}) {
                for (int y = 16; y <= 24; ++y)
                    t_.put(x + ((y & 1) ? 1 : 0) - (x > 16 ? 1 : 0), r(y), hair_, (y & 1) ? Base : Shadow);
                for (int y = 16; y <= 24; ++y)
                    t_.put(x + ((y & 1) ? 0 : 1) - (x > 16 ? 1 : 0), r(y), hair_, Light);
            }
            break;
        default:
            break;
        }
    }

    void bandFront()
    {
        t_.part();
        const int y = h_.hairTop + 2;
        for (int x = 9; x <= 22; ++x)
            if (t_.filled(x, r(y)))
                t_.put(x, r(y), band_, x < 13 ? Light : x > 18 ? Shadow : Base);
    }

    void profile()
    {
        // Drawn facing left, mapped through f_.
        const int v = h_.volume;
        auto put = [&](int x, int y, int mat, int tone) { t_.put(f_(x), y, mat, tone); };
        auto cyl = [&](int y, int x0, int x1, int mat) {
            const auto [a, z] = f_.span(x0, x1);
            t_.spanCyl(y, a, z, mat);
        };
        const int cx = 16;
        auto hair = [&](int x, int y) { t_.put(f_(x), y, hair_, hairTone(f_(x), y, cx)); };

        // Long hair and tails hang behind the head and shoulders.
        t_.part();
        if (h_.tail == Tail::Pony || h_.tail == Tail::LongBraid) {
            const bool braid = h_.tail == Tail::LongBraid;
            for (int y = 12; y <= 24; ++y) {
                const int x = y < 16 ? 22 : 21 + (y >= 21 ? 1 : 0);
                hair(x, r(y));
                if (!braid || (y & 1))
                    hair(x + 1, r(y));
            }
        }
        t_.part();
        for (int y = kSkullTop; y <= kChin; ++y) {
            const auto [a, z] = skullSide(y);
            const auto [sa, sz] = f_.span(a, z);
            skinSpan(r(y), sa, sz);
        }
        // Nose, eye, ear, mouth.
        put(9, r(16), skin_, Base);
        put(9, r(17), skin_, Shadow);
        put(12, r(15), eye_, Dark);
        put(12, r(16), eye_, Base);
        put(12, r(13), hair_, Shadow);
        put(13, r(13), hair_, Shadow);
        // The ear: a soft fold, kept lighter than the eye so it never reads as a second one.
        put(17, r(15), skin_, Shadow);
        put(17, r(16), skin_, Shadow);
        put(18, r(15), skin_, Light);
        put(18, r(16), skin_, Base);
        put(11, r(19), skin_, Dark);
        put(12, r(20), skin_, Shadow);

        t_.part();
        const bool bald = h_.fringe == Fringe::Bald;
        for (int y = h_.hairTop; y <= 24; ++y) {
            int a, z;
            if (y >= kSkullTop && y <= kChin)
                std::tie(a, z) = skullSide(y);
            else if (y < kSkullTop)
                a = y == 7 ? 13 : 12, z = y == 7 ? 19 : 20;
            else
                a = 16, z = 21;
            if (y >= 9)
                z += v;
            if (bald) {
                // A ring of hair behind the ear, rounded at its top; shaved heads have none.
                if (h_.sideEnd == 0 || y < 13 || y > h_.backEnd)
                    continue;
                for (int x = y == 13 ? 20 : 19; x <= z; ++x)
                    hair(x, r(y));
                continue;
            }
            // The hair covers the crown down to the hairline, behind the ear down to its length.
            int front = a;
            if (y > h_.hairline)
                front = (y <= 14) ? 15 : 18;
            // A swept fringe or a lock over one eye falls over the brow at 1:1.
            if ((h_.fringe == Fringe::Sweep || h_.fringe == Fringe::Cover) && y <= h_.hairline + 2 &&
                y > h_.hairline)
                front = a + 1 + (y - h_.hairline);
            if (y > kChin) {
                // Below the chin the hair lies on the back, clear of the neck.
                if (y > std::max(h_.backEnd, h_.sideEnd))
                    continue;
                front = 19;
            } else if (y > std::max(h_.backEnd, h_.sideEnd) && y > h_.hairline) {
                continue;
            }
            if (y > h_.hairline && y > 16 && y > h_.sideEnd && y > h_.backEnd)
                continue;
            for (int x = front; x <= z; ++x)
                hair(x, r(y));
        }
        if (!bald) {
            // Sideburn before the ear, a glint on the crown, a strand line.
            if (h_.sideEnd >= 14)
                for (int y = h_.hairline + 1; y <= 15; ++y)
                    hair(15, r(y));
            put(13, r(h_.hairTop + 1), hair_, Hi);
            put(12, r(h_.hairTop + 2), hair_, Hi);
            if (h_.backEnd >= 22)
                for (int y = 15; y <= h_.backEnd - 1; ++y)
                    put(19, r(y), hair_, Shadow);
        }
        topFeature(true, cx);
        if (h_.tail == Tail::Pigtails) {
            t_.part();
            for (int y = 13; y <= 20; ++y)
                cyl(r(y), 19, 20, hair_);
            put(19, r(13), band_ >= 0 ? band_ : hair_, Base);
            put(20, r(13), band_ >= 0 ? band_ : hair_, Shadow);
        }
        if (h_.tail == Tail::Braids) {
            t_.part();
            for (int y = 16; y <= 24; ++y)
                put(17 + ((y & 1) ? 1 : 0), r(y), hair_, (y & 1) ? Base : Shadow);
        }
        beardSide(put, hair);
        if (band_ >= 0 && h_.tail != Tail::LongBraid) {
            t_.part();
            const int y = h_.hairTop + 2;
            for (int x = 9; x <= 23; ++x)
                if (t_.filled(f_(x), r(y)))
                    put(x, r(y), band_, x < 14 ? Light : Base);
        }
    }

    template <class Put, class Hair>
    void beardSide(Put put, Hair hair)
    {
        t_.part();
        switch (h_.beard) {
        case Beard::None: break;
        case Beard::Stubble:
            for (int y = 19; y <= kChin; ++y)
                for (int x = 11; x <= 16; ++x)
                    if (t_.matAt(f_(x), r(y)) == skin_)
                        put(x, r(y), hair_, Shadow);
            put(11, r(19), skin_, Dark);
            break;
        case Beard::Moustache:
            put(10, r(18), hair_, Base);
            put(11, r(18), hair_, Base);
            put(12, r(18), hair_, Shadow);
            break;
        case Beard::Goatee:
            put(10, r(18), hair_, Base);
            for (int y = 20; y <= 22; ++y)
                for (int x = 11; x <= 13; ++x)
                    hair(x, r(y));
            break;
        default: {
            const int bot = h_.beard == Beard::Big ? 24 : 23;
            for (int y = 17; y <= bot; ++y) {
                int a = y <= 19 ? 10 : 11, z = 16;
                if (y > kChin)
                    a = 11 + (y - kChin) / 2, z = 15 - (y - kChin) + (h_.beard == Beard::Big ? 1 : 0);
                for (int x = a; x <= z; ++x)
                    hair(x, r(y));
            }
            put(10, r(19), skin_, Dark);
            break;
        }
        }
    }

    Tile &t_;
    const Head &h_;
    int b_;
    Dir d_;
    Facing f_;
    int skin_ = 0, hair_ = 0, eye_ = 0, band_ = -1;
    int mouth_ = 0;
    bool slantBrows_ = false;
};

}  // namespace

void drawHead(Tile &t, int row, Dir d, const Pose &pose)
{
    std::mt19937 rng = variantRng(1, row);
    // Drawn for the upright chin; the lean moves the whole head.
    t.settleAs(pose.lean, kTile - 1, pose.lying, pose.drop);
    Painter p(t, kHeads[static_cast<std::size_t>(row)], pose, d, rng);
    p.draw();
}

}  // namespace sheetgen
