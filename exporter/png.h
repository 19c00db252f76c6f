#pragma once

// The atlas pages' PNG encoding. A page of at most 256 colours (transparent black counting as
// one) is written with a palette, one index a pixel (fewer bits when it has 16 colours or fewer):
// a full-width 4:1 row is then 3 KiB, not 9 KiB, and the last different row, four rows back,
// lies inside deflate's 32 KiB window. The colours are counted in bands on every worker (a pixel
// that repeats the one before it, or a row that repeats the row above, is not looked up again).
// Pixel art compresses best unfiltered: a row is stored as it is ("None"), or as "Up" where it
// repeats the row above, which makes it all zeros (every row of an enlarged page repeats Scale
// times). The rows are deflated by zlib at level 6 in bands of about 1 MiB of RGBA, each band on
// its own worker with the 32 KiB before it as its dictionary, and the bands joined into the one
// zlib stream a PNG holds (as pigz does), so that a page is encoded on every worker at once. The
// bytes depend on the picture alone, not on the number of workers: the bands are cut by the
// picture's size, and the palette is ordered by colour.

#include "exporter/workers.h"

#include <QByteArray>
#include <QImage>

namespace exporter {

// Returns Picture (Format_RGBA8888, at least 1 x 1) as the bytes of a PNG file, not interlaced,
// no chunk beyond IHDR, PLTE, pHYs (Picture's resolution, when it has one), tRNS, IDAT and IEND,
// of the first kind that holds its pixels:
// - at most 256 distinct pixel values: indexed (colour type 3), 1, 2, 4 or 8 bits an index as
//   the count allows; the palette holds the colours that are not opaque first (their alphas in
//   tRNS, which is left out when all are opaque), then the opaque ones, each part ordered by
//   red, green, blue and alpha;
// - every pixel either transparent black or an opaque colour other than black, as on the
//   exporter's pages: 8-bit RGB with black as the transparent colour (tRNS);
// - else 8-bit RGBA.
// Decoded, it gives Picture's pixels exactly. Throws std::invalid_argument for another format, std::bad_alloc when zlib
// has no memory.
QByteArray encodePng(const QImage &Picture, const Workers &Pool);

} // namespace exporter
