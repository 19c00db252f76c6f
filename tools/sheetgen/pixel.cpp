#include "tools/sheetgen/pixel.h"

#include "sprite/roles/sheetroles.h"

#include <algorithm>
#include <cstdlib>

namespace sheetgen {

std::mt19937 variantRng(int sheet, int row)
{
    // Sheet 2, row 5 adds 2005 to the constant. Row numbers must stay below 1000, or a row would
    // share its seed with one of the next sheet.
    return std::mt19937(static_cast<std::uint32_t>(0x5eed0000u + static_cast<unsigned>(sheet) * 1000u + static_cast<unsigned>(row)));
}

// With n of 1 or less the result is 0 and no number is drawn, so the stream does not advance;
// changing that would shift every later roll.
int roll(std::mt19937 &rng, int n)
{
    // Plain modulo of the raw 32-bit output: the tiny bias is irrelevant, the portability is not.
    return n <= 1 ? 0 : static_cast<int>(rng() % static_cast<std::uint32_t>(n));
}

bool chance(std::mt19937 &rng, int percent) { return roll(rng, 100) < percent; }

// Part 0 exists from the start, without contour, so that a put() before the first part() call has
// a valid part number.
Tile::Tile() { partContour_.push_back(false); }

int Tile::material(Rgb base, int role)
{
    // The three lists grow together, so the returned id indexes all of them. The same base and
    // role registered twice yield two ids.
    ramps_.push_back(ramp(base));
    bases_.push_back(base);
    roles_.push_back(role);
    return static_cast<int>(ramps_.size()) - 1;
}

void Tile::part(bool contour) { partContour_.push_back(contour); }

void Tile::put(int x, int y, int mat, int tone)
{
    if (!inside(x, y)) {
        ++clipped_;
        return;
    }
    if (x == 0 || y == 0 || x == kTile - 1 || y == kTile - 1)
        ++clipped_;  // drawn, but its outline would fall off the tile
    Cell &c = at(x, y);
    c.mat = static_cast<std::int16_t>(mat);
    // Clamping lets callers shift tones freely, while finish() can still use the value as a ramp
    // index.
    c.tone = static_cast<std::uint8_t>(std::clamp(tone, 0, 4));
    c.part = static_cast<std::uint16_t>(partContour_.size() - 1);
}

void Tile::erase(int x, int y)
{
    if (!inside(x, y))
        return;
    // The reserved mark stays when the pixel is painted again, but finish() consults it only for
    // empty cells, so the new paint shows.
    at(x, y) = Cell{};
    reserved_[static_cast<std::size_t>(y * kTile + x)] = true;
}

void Tile::clear(int x, int y)
{
    if (inside(x, y))
        at(x, y) = Cell{};
}

void Tile::reserve(int x, int y)
{
    // A filled pixel gets no mark, so reserving has to happen while the pixel is empty; a later
    // clear() would leave it open to the outline.
    if (inside(x, y) && !filled(x, y))
        reserved_[static_cast<std::size_t>(y * kTile + x)] = true;
}

bool Tile::filled(int x, int y) const { return inside(x, y) && at(x, y).mat >= 0; }
int Tile::matAt(int x, int y) const { return inside(x, y) ? at(x, y).mat : -1; }
int Tile::toneAt(int x, int y) const { return inside(x, y) ? at(x, y).tone : -1; }

void Tile::setTone(int x, int y, int tone)
{
    if (filled(x, y))
        at(x, y).tone = static_cast<std::uint8_t>(std::clamp(tone, 0, 4));
}

void Tile::span(int y, int x0, int x1, int mat, int tone)
{
    if (x0 > x1)
        std::swap(x0, x1);
    for (int x = x0; x <= x1; ++x)
        put(x, y, mat, tone);
}

void Tile::spanCyl(int y, int x0, int x1, int mat, int toneShift)
{
    if (x0 > x1)
        std::swap(x0, x1);
    const int w = x1 - x0 + 1;
    for (int x = x0; x <= x1; ++x) {
        // Scales the column to twelfths, so the bands keep their proportions at any width. Eight
        // pixels give 0, 1, 3, 4, 6, 7, 9, 10: two Light, four Base, two Shadow. Two pixels give 0
        // and 6, so both stay Base.
        const int rel = (x - x0) * 12 / w;  // 0..11 across the span
        int tone = Base;
        if (w >= 3 && rel < 3)
            tone = Light;
        else if (w >= 2 && rel >= 8)
            tone = Shadow;
        put(x, y, mat, tone + toneShift);
    }
}

void Tile::spanCylV(int x, int y0, int y1, int mat, int toneShift)
{
    if (y0 > y1)
        std::swap(y0, y1);
    const int h = y1 - y0 + 1;
    for (int y = y0; y <= y1; ++y) {
        const int rel = (y - y0) * 12 / h;
        int tone = Base;
        if (h >= 3 && rel < 3)
            tone = Light;
        else if (h >= 2 && rel >= 8)
            tone = Shadow;
        put(x, y, mat, tone + toneShift);
    }
}

void Tile::lean(int dx, int toRow)
{
    if (dx == 0)
        return;
    const auto cells = cells_;
    const auto reserved = reserved_;
    for (int y = 0; y <= std::min(toRow, kTile - 1); ++y)
        for (int x = 0; x < kTile; ++x) {
            const std::size_t to = static_cast<std::size_t>(y * kTile + x);
            const int from = x - dx;
            if (from < 0 || from >= kTile) {
                cells_[to] = Cell{};
                reserved_[to] = false;
                continue;
            }
            cells_[to] = cells[static_cast<std::size_t>(y * kTile + from)];
            reserved_[to] = reserved[static_cast<std::size_t>(y * kTile + from)];
        }
    for (int y = 0; y <= std::min(toRow, kTile - 1); ++y)
        for (int x = 0; x < kTile; ++x) {
            const int to = x + dx;
            if ((to < 1 || to > kTile - 2) && cells[static_cast<std::size_t>(y * kTile + x)].mat >= 0)
                ++clipped_;
        }
}

void Tile::turn(int drop)
{
    const auto cells = cells_;
    const auto reserved = reserved_;
    cells_.fill(Cell{});
    reserved_.fill(false);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            const std::size_t from = static_cast<std::size_t>(y * kTile + x);
            const int nx = kTile - 1 - y, ny = x + drop;
            if (ny < 0 || ny >= kTile) {
                if (cells[from].mat >= 0)
                    ++clipped_;
                continue;
            }
            if (cells[from].mat >= 0 && (ny == 0 || ny == kTile - 1 || nx == 0 || nx == kTile - 1))
                ++clipped_;
            cells_[static_cast<std::size_t>(ny * kTile + nx)] = cells[from];
            reserved_[static_cast<std::size_t>(ny * kTile + nx)] = reserved[from];
        }
}

void Tile::rect(int x0, int y0, int x1, int y1, int mat, int tone)
{
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
        span(y, x0, x1, mat, tone);
}

void Tile::rectCyl(int x0, int y0, int x1, int y1, int mat, int toneShift)
{
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
        spanCyl(y, x0, x1, mat, toneShift);
}

void Tile::line(int x0, int y0, int x1, int y1, int mat, int tone)
{
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // Bresenham's error term, where one pass may step in both axes. From (0,0) to (4,2) it starts
    // at 2 and plots (0,0), (1,1), (2,1), (3,2), (4,2). Equal end points plot one pixel.
    int err = dx + dy;
    for (;;) {
        put(x0, y0, mat, tone);
        if (x0 == x1 && y0 == y1)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Tile::finish(bool selective)
{
    static constexpr int kNx[4] = {1, -1, 0, 0};
    static constexpr int kNy[4] = {0, 0, 1, -1};

    lean(leanDx_, leanToRow_);
    if (turned_)
        turn(drop_);

    // Inner contours: earlier parts darken where a contoured later part lies against them.
    std::vector<int> darken;
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            const Cell &c = at(x, y);
            if (c.mat < 0 || !partContour_[c.part])
                continue;
            for (int k = 0; k < 4; ++k) {
                const int nx = x + kNx[k], ny = y + kNy[k];
                if (filled(nx, ny) && at(nx, ny).part < c.part)
                    darken.push_back(ny * kTile + nx);
            }
        }
    for (int i : darken)
        cells_[static_cast<std::size_t>(i)].tone = Dark;

    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * kTile + x);
            const Cell &c = at(x, y);
            outMat_[i] = -1;
            outTone_[i] = 0;
            if (c.mat >= 0) {
                out_[i] = ramps_[static_cast<std::size_t>(c.mat)].t[c.tone];
                outFilled_[i] = true;
                outMat_[i] = c.mat;
                outTone_[i] = c.tone;
                continue;
            }
            outFilled_[i] = false;
            if (reserved_[i])
                continue;
            int below = -1, any = -1;
            for (int k = 0; k < 4; ++k) {
                const int nx = x + kNx[k], ny = y + kNy[k];
                if (!filled(nx, ny))
                    continue;
                any = k;
                if (k == 2 || k == 0)
                    below = k;
            }
            if (any < 0)
                continue;
            outFilled_[i] = true;
            out_[i] = kOutline;
            if (selective && below >= 0) {
                const Cell &n = at(x + kNx[below], y + kNy[below]);
                if (n.tone >= Light) {
                    out_[i] = ramps_[static_cast<std::size_t>(n.mat)].t[Dark];
                    outMat_[i] = n.mat;
                    outTone_[i] = Dark;
                }
            }
        }

    // Pure black must never be enclosed by the drawing: it would punch a see-through hole.
    std::array<bool, kTile * kTile> open{};
    std::vector<int> stack;
    for (int i = 0; i < kTile; ++i) {
        for (const int p : {i, (kTile - 1) * kTile + i, i * kTile, i * kTile + kTile - 1})
            if (!outFilled_[static_cast<std::size_t>(p)] && !open[static_cast<std::size_t>(p)]) {
                open[static_cast<std::size_t>(p)] = true;
                stack.push_back(p);
            }
    }
    while (!stack.empty()) {
        const int p = stack.back();
        stack.pop_back();
        const int x = p % kTile, y = p / kTile;
        for (int k = 0; k < 4; ++k) {
            const int nx = x + kNx[k], ny = y + kNy[k];
            if (!inside(nx, ny))
                continue;
            const std::size_t q = static_cast<std::size_t>(ny * kTile + nx);
            if (!outFilled_[q] && !open[q]) {
                open[q] = true;
                stack.push_back(static_cast<int>(q));
            }
        }
    }
    for (std::size_t i = 0; i < open.size(); ++i)
        if (!outFilled_[i] && !open[i]) {
            outFilled_[i] = true;
            out_[i] = kOutline;
        }
}

Rgb Tile::colour(int x, int y) const
{
    // Coordinates are not checked here or in roleTone(); both need 0 to kTile - 1.
    const std::size_t i = static_cast<std::size_t>(y * kTile + x);
    return outFilled_[i] ? out_[i] : Rgb{};
}

std::pair<int, int> Tile::roleTone(int x, int y) const
{
    const std::size_t i = static_cast<std::size_t>(y * kTile + x);
    if (!outFilled_[i] || outMat_[i] < 0)
        return {-1, 0};
    return {roles_[static_cast<std::size_t>(outMat_[i])], outTone_[i]};
}

std::optional<Rgb> Tile::roleBase(int role) const
{
    // The first material registered for the role decides, whether or not any pixel was painted
    // with it.
    for (std::size_t m = 0; m < roles_.size(); ++m)
        if (roles_[m] == role)
            return bases_[m];
    return std::nullopt;
}

void Tile::blitRoles(QImage &img, int ox, int oy) const
{
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            const auto [role, tone] = roleTone(x, y);
            img.scanLine(oy + y)[ox + x] = role < 0 ? 0 : sprite::roles::roleCode(role, tone);
        }
}

void Tile::blit(QImage &img, int ox, int oy) const
{
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            const Rgb c = colour(x, y);
            img.setPixel(ox + x, oy + y, qRgb(c.r, c.g, c.b));
        }
}

}  // namespace sheetgen
