#pragma once

// The animated GIF of one character's walk, through giflib: each direction in turn (north,
// south, west, east), two cycles of its three steps each, at the renderer's scale, looping
// forever (the NETSCAPE2.0 extension). The delays are the walk's own, in hundredths of a
// second. Another animation of the table likewise (animationGif), with the table's delays, and
// played once when the table says it does not loop. Uncovered pixels take the transparent index. The colours are exact when the figure
// has at most 255; past that, libimagequant picks 256 entries (one transparent), without
// dithering. Each frame stores only the rectangle in which it differs from what the canvas shows
// before it, pixels already shown there as transparent ones; a frame whose successor takes some
// of its pixels away is cleared to the background after it is shown (its rectangle grown to hold
// them), any other is left in place, and the last is cleared whole for the loop. So every frame
// shown is exactly the rendered one, in about the bytes gifsicle -O3 gives.

#include "exporter/render.h"

#include <QList>

#include <stdexcept>

class QIODevice;

namespace exporter {

// Each direction's cycle is shown this many times before the next direction.
inline constexpr int GifCyclesPerDirection = 2;

// A GIF that could not be made or written; what() says why, in English.
class EGifError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One frame of the GIF: palette indices, row by row, and its delay.
struct GifFrame
{
    QByteArray Indices; // width x height bytes
    int DelayHundredths = 0;
};

// The frames of one character's walk as palette images, and their palette.
struct GifAnimation
{
    QSize Size;
    QList<QRgb> Palette;      // opaque colours (alpha 255) but for the transparent entry
    int TransparentIndex = -1; // -1: no pixel is transparent
    bool Quantised = false;    // true: more than 255 colours were reduced
    bool Loops = true;         // false: played once, the last frame held (no loop extension)
    QList<GifFrame> Frames;
};

// Returns the walk of Value in the frame order above, at Renderer's scale; with Directions,
// those directions in that order.
GifAnimation walkAnimation(CharacterRenderer &Renderer, const sprite::layout::Composition &Value);
GifAnimation walkAnimation(CharacterRenderer &Renderer, const sprite::layout::Composition &Value,
                           const DirectionOrder &Directions);

// Returns Which of Value in Directions, in that order, at Renderer's scale: the walk as
// walkAnimation() has it; another animation's frames each with its duration from the table (in
// hundredths), each direction's frames GifCyclesPerDirection times for one that loops and once
// for one that does not, which then plays once (Loops false).
GifAnimation animationGif(CharacterRenderer &Renderer, const sprite::layout::Composition &Value,
                          const DirectionOrder &Directions, sprite::layout::Animation Which);

// Writes Animation to Device as a GIF89a, each frame its changed rectangle: looping forever
// (the NETSCAPE2.0 extension with a count of 0) when Animation.Loops, else without the
// extension, which viewers play once, holding the last frame.
// Throws EGifError when giflib or the device fails.
void writeGif(const GifAnimation &Animation, QIODevice &Device);

} // namespace exporter
