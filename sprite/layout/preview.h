#pragma once

// The preview's own constants, shared by the window, its re-centring arithmetic and the tests
// that look at its pixels. Plain C++ with no Qt.

#include <cstdint>

namespace sprite::layout::preview {

// The colour every frame of the preview is cleared to: dark blue, as red, green, blue and the
// clear's alpha (which the 32-bit back buffer does not keep).
inline constexpr std::uint8_t BackgroundRed = 0;
inline constexpr std::uint8_t BackgroundGreen = 0;
inline constexpr std::uint8_t BackgroundBlue = 128;
inline constexpr std::uint8_t BackgroundAlpha = 0;
// The same colour as a pixel of the back buffer or a screenshot: opaque 0xAARRGGBB (a QRgb).
inline constexpr std::uint32_t BackgroundArgb = 0xFF000000u | (std::uint32_t(BackgroundRed) << 16)
                                                | (std::uint32_t(BackgroundGreen) << 8)
                                                | std::uint32_t(BackgroundBlue);

// The soldier stands this many drawing units left of and above the position that would centre
// its body tile in the preview.
inline constexpr int MarginX = 16;
inline constexpr int MarginY = 8;

} // namespace sprite::layout::preview
