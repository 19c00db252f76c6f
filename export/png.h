#pragma once

// The atlas pages' PNG encoding. Pixel art compresses best unfiltered: a row is stored as it is
// ("None"), or as "Up" where it repeats the row above, which makes it all zeros (every row of an
// enlarged page repeats Scale times). The rows are deflated by zlib at level 6 in bands of
// about 1 MiB, each band on its own worker with the 32 KiB before it as its dictionary, and the
// bands joined into the one zlib stream a PNG holds (as pigz does), so that a page is encoded on
// every worker at once. The bytes depend on the picture alone, not on the number of workers.

#include "workers.h"

#include <QByteArray>
#include <QImage>

namespace taliworexport {

// Returns Picture (Format_RGBA8888, at least 1 x 1) as the bytes of a PNG file, 8 bits a
// sample, not interlaced, no chunk beyond IHDR, pHYs (Picture's resolution, when it has one), tRNS, IDAT and IEND: RGB with black as the
// transparent colour (tRNS) when every pixel is either transparent black or an opaque colour
// other than black, as on the exporter's pages; RGBA otherwise. Decoded, it gives Picture's
// pixels exactly (a transparent pixel as transparent black). Throws std::invalid_argument for another
// format, std::bad_alloc when zlib has no memory.
QByteArray encodePng(const QImage &Picture, const Workers &Pool);

} // namespace taliworexport
