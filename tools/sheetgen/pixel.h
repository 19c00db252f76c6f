#pragma once
// A 32 x 32 painting surface that keeps, per pixel, which material and which tone of it was laid,
// and which drawn part it belongs to. Colours are only resolved at the end, after the inner
// contours and the outline have been derived from those parts.

#include "tools/sheetgen/skeleton.h"

#include "sprite/layout/tonerule.h"

#include <QImage>

#include <array>
#include <optional>
#include <utility>
#include <cstdint>
#include <random>
#include <vector>

namespace sheetgen {

using sprite::layout::tonerule::Rgb;
using sprite::layout::tonerule::Ramp;
using sprite::layout::tonerule::ramp;
using enum sprite::layout::tonerule::Tone;

inline constexpr Rgb kOutline{20, 16, 24};  // near-black: pure black is the transparent colour

// The random stream of one variant: sheet index 0..3 and row. Seeded from those two alone, so
// a row draws the same on every run and every machine.
std::mt19937 variantRng(int sheet, int row);

// Deterministic helpers over a raw mt19937 stream.
int roll(std::mt19937 &rng, int n);          // 0 .. n-1
bool chance(std::mt19937 &rng, int percent);

class Tile {
public:
    Tile();

    // Registers a material painted in the tone rule's ramp of Base, as colour role Role of the
    // layer (sprite::layout), and returns its id.
    int material(Rgb base, int role);

    // Starts a new drawn part; later draws cover earlier ones. With contour set, the pixels of
    // earlier parts that border this part turn into their material's dark tone, a coloured line
    // that separates e.g. an arm from the torso behind it.
    void part(bool contour = false);

    void put(int x, int y, int mat, int tone);  // outside the tile: not drawn, counted
    // Puts that fell outside the tile or on its border ring, where the outline is cut off.
    int clipped() const { return clipped_; }
    void erase(int x, int y);    // back to empty, and kept empty by the outline
    void clear(int x, int y);    // back to empty; the outline may still cover it
    void reserve(int x, int y);  // empty pixel the outline must not cover (a gap for a fist)
    bool filled(int x, int y) const;
    int matAt(int x, int y) const;
    int toneAt(int x, int y) const;
    void setTone(int x, int y, int tone);  // re-tone an already filled pixel

    // Horizontal span, shaded like an upright cylinder lit from the left: the left quarter light,
    // the right third shadow.
    void spanCyl(int y, int x0, int x1, int mat, int toneShift = 0);
    void span(int y, int x0, int x1, int mat, int tone);
    void rect(int x0, int y0, int x1, int y1, int mat, int tone);
    void rectCyl(int x0, int y0, int x1, int y1, int mat, int toneShift = 0);
    // Clean line: only for slopes 1:0, 1:1 and 1:2 (callers keep to those).
    void line(int x0, int y0, int x1, int y1, int mat, int tone);

    // Shading of a vertical span as spanCyl shades a horizontal one, seen turned: the top quarter
    // light, the bottom third shadow (a bar lying across the light from the top-left).
    void spanCylV(int x, int y0, int y1, int mat, int toneShift = 0);

    // Moves what is drawn in rows 0..toRow by dx columns (a lean of the upper body); pixels moved
    // off the tile are lost and counted as clipped.
    void lean(int dx, int toRow);
    // Turns what is drawn a quarter turn clockwise (the top goes to the right, the lit left side
    // to the top, so the light stays at the top-left) and moves it `drop` rows down:
    // (x, y) -> (kTile - 1 - y, x + drop). Done before finish(), so that the outline and the
    // contours are made for the turned drawing.
    void turn(int drop);

    // Has finish() first lean the rows 0..leanToRow by leanDx and then, when turned, turn the
    // drawing with `drop`: a layer is drawn standing and settled into the frame's pose at the end.
    void settleAs(int leanDx, int leanToRow, bool turned, int drop)
    {
        leanDx_ = leanDx, leanToRow_ = leanToRow, turned_ = turned, drop_ = drop;
    }

    // Outline with near-black around everything drawn, fill enclosed holes, resolve colours.
    // With selective set, outline pixels above lit material take that material's dark tone.
    void finish(bool selective = false);

    Rgb colour(int x, int y) const;  // after finish(); pure black where nothing is drawn
    // After finish(): the role of the material whose tone the pixel shows and that tone, or
    // {-1, 0} for a pixel of no material (nothing drawn, the near-black outline).
    std::pair<int, int> roleTone(int x, int y) const;
    // Returns the base colour of role `role` in this tile, or nothing when no material of it
    // was registered.
    std::optional<Rgb> roleBase(int role) const;
    void blit(QImage &img, int ox, int oy) const;
    // Writes each pixel's sprite::roles::roleCode (0 for none) into the 8-bit image.
    void blitRoles(QImage &img, int ox, int oy) const;

private:
    struct Cell {
        std::int16_t mat = -1;
        std::uint8_t tone = 0;
        std::uint16_t part = 0;
    };
    Cell &at(int x, int y) { return cells_[static_cast<std::size_t>(y * kTile + x)]; }
    const Cell &at(int x, int y) const { return cells_[static_cast<std::size_t>(y * kTile + x)]; }
    static bool inside(int x, int y) { return x >= 0 && y >= 0 && x < kTile && y < kTile; }

    int clipped_ = 0;
    int leanDx_ = 0, leanToRow_ = -1, drop_ = 0;
    bool turned_ = false;
    std::vector<Ramp> ramps_;
    std::vector<Rgb> bases_;
    std::vector<int> roles_;
    std::vector<bool> partContour_;
    std::array<Cell, kTile * kTile> cells_{};
    std::array<bool, kTile * kTile> reserved_{};
    std::array<Rgb, kTile * kTile> out_{};
    std::array<bool, kTile * kTile> outFilled_{};
    std::array<std::int16_t, kTile * kTile> outMat_{};  // material shown, -1 for none
    std::array<std::uint8_t, kTile * kTile> outTone_{};
};

// Mirror helper for profile views drawn once for facing left: X(x) maps a facing-left column
// to the actual one. Shading is always computed from the resulting screen columns, so light
// stays at the top-left in both profiles.
struct Facing {
    int dir;  // -1 facing left, +1 facing right
    int operator()(int x) const { return dir < 0 ? x : kTile - 1 - x; }
    // A span given in facing-left columns, returned as screen columns lo <= hi.
    std::pair<int, int> span(int x0, int x1) const
    {
        const int a = (*this)(x0), b = (*this)(x1);
        return a <= b ? std::pair{a, b} : std::pair{b, a};
    }
};

}  // namespace sheetgen
