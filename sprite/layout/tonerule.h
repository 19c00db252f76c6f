#pragma once

// The tone rule: how the five tones of a material, dark to bright, are made from its base
// colour. The sheet generator paints every material with it and the program recolours with it,
// so a part recoloured to its own base colour comes out exactly as the generator painted it.
// Integer maths only: every machine makes the same bytes.

#include <array>
#include <cstdint>

namespace sprite::layout::tonerule {

// 8-bit channels; values outside 0..255 are clamped where a colour is made.
struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

// Tones of one material, dark to bright.
enum Tone : std::uint8_t { Dark = 0, Shadow = 1, Base = 2, Light = 3, Hi = 4 };
inline constexpr int ToneCount = 5;

struct Ramp {
    std::array<Rgb, ToneCount> t;
};

// Returns the ramp around Base: shadows darker and cooler (towards blue), lights brighter and
// warmer (towards yellow); the base tone is Base itself. No tone is pure black, the sheets'
// transparent key, nor near it: a colour whose channels sum to less than 30 is lifted to at
// least (10, 8, 16). The tones' brightness never falls from dark to bright.
Ramp ramp(Rgb Base);
Ramp ramp(int r, int g, int b);

// Returns C lifted off black as the ramp lifts its tones.
Rgb notBlack(Rgb C);

// Returns the brightness of C as 299 r + 587 g + 114 b (Rec. 601 luma, times 1000).
constexpr int brightness(Rgb C) { return 299 * C.r + 587 * C.g + 114 * C.b; }

} // namespace sprite::layout::tonerule
