#include "sprite/layout/tonerule.h"

#include <algorithm>

namespace sprite::layout::tonerule {

namespace {

int clampByte(int v) { return std::clamp(v, 0, 255); }

// Integer HSV: hue in tenths of a degree (0..3599), saturation and value 0..255.
struct Hsv {
    int h = 0;
    int s = 0;
    int v = 0;
};

Hsv toHsv(Rgb c)
{
    const int mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    const int d = mx - mn;
    Hsv o;
    o.v = mx;
    o.s = mx == 0 ? 0 : d * 255 / mx;
    if (d == 0)
        return o;
    int h = 0;
    if (mx == c.r)
        h = 600 * (c.g - c.b) / d;
    else if (mx == c.g)
        h = 1200 + 600 * (c.b - c.r) / d;
    else
        h = 2400 + 600 * (c.r - c.g) / d;
    o.h = (h + 3600) % 3600;
    return o;
}

Rgb toRgb(Hsv c)
{
    const int s = std::clamp(c.s, 0, 255), v = std::clamp(c.v, 0, 255);
    const int h = ((c.h % 3600) + 3600) % 3600;
    const int sector = h / 600, f = h % 600; // f: 0..599 within the sector
    const int p = v * (255 - s) / 255;
    const int q = v * (255 * 600 - s * f) / (255 * 600);
    const int t = v * (255 * 600 - s * (600 - f)) / (255 * 600);
    switch (sector) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
    }
}

// Moves hue h by at most `by` tenths of a degree towards `target`, the short way round.
int hueTowards(int h, int target, int by)
{
    int diff = ((target - h) % 3600 + 3600) % 3600; // 0..3599 going up
    if (diff > 1800)
        diff -= 3600; // going down is shorter
    const int step = std::clamp(diff, -by, by);
    return (h + step + 3600) % 3600;
}

// One tone: hue moved towards blue (shadows) or yellow (lights), saturation and value scaled
// in percent, value lifted by `add`. Greys get a faint tint so that even steel shifts.
Rgb tone(Rgb base, bool cool, int hueBy, int satPct, int valPct, int add)
{
    Hsv c = toHsv(base);
    if (c.s < 16) {
        c.h = cool ? 2300 : 450;
        c.s = std::max(c.s, cool ? 24 : 14);
    }
    c.h = hueTowards(c.h, cool ? 2400 : 600, hueBy);
    c.s = c.s * satPct / 100;
    c.v = c.v * valPct / 100 + add;
    return notBlack(toRgb(c));
}

} // namespace

Rgb notBlack(Rgb c)
{
    if (c.r + c.g + c.b < 30)
        return {std::max(c.r, 10), std::max(c.g, 8), std::max(c.b, 16)};
    return c;
}

Ramp ramp(Rgb c)
{
    // A base outside the byte range is clamped before the tones are made from it, so that no
    // channel of a made tone leaves 0..255.
    c = {clampByte(c.r), clampByte(c.g), clampByte(c.b)};
    Ramp r;
    r.t[Dark] = tone(c, true, 220, 118, 46, 4);
    r.t[Shadow] = tone(c, true, 120, 112, 72, 2);
    r.t[Base] = notBlack(c);
    r.t[Light] = tone(c, false, 70, 84, 112, 14);
    r.t[Hi] = tone(c, false, 110, 58, 118, 34);
    // Near white the lights have no room above the base, and near black the darks none below
    // it: a tone that would come out on the wrong side of its neighbour towards the base takes
    // that neighbour's colour, so the tones never change their order of brightness.
    for (int Up = Light; Up <= Hi; ++Up)
        if (brightness(r.t[size_t(Up)]) < brightness(r.t[size_t(Up - 1)]))
            r.t[size_t(Up)] = r.t[size_t(Up - 1)];
    for (int Down = Shadow; Down >= Dark; --Down)
        if (brightness(r.t[size_t(Down)]) > brightness(r.t[size_t(Down + 1)]))
            r.t[size_t(Down)] = r.t[size_t(Down + 1)];
    return r;
}

Ramp ramp(int r, int g, int b) { return ramp(Rgb{r, g, b}); }

} // namespace sprite::layout::tonerule
