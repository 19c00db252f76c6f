#pragma once

// The atlas pages' PNG encoding. A page of at most 256 colours (transparent black counting as
// one) is written with a palette, one index a pixel (fewer bits when it has 16 colours or fewer):
// a full-width 4:1 row is then 3 KiB, not 9 KiB, and the last different row, four rows back,
// lies inside deflate's 32 KiB window. The colours are counted in bands on every worker (a pixel
// that repeats the one before it, or a row that repeats the row above, is not looked up again).
// Pixel art compresses best unfiltered: a row is stored as it is ("None"), or as "Up" where it
// repeats the row above, which makes it all zeros (every row of an enlarged page repeats Scale
// times). The rows are deflated in bands (PngBandBytes), each band on its own worker, and the
// bands joined into the one zlib stream a PNG holds, so that a page is encoded on every worker at
// once. The bands of a page whose rows repeat (2:1, 4:1) are deflated by our own row search
// (exporter/rowdeflate/), which looks rows back first, from the 32 KiB before them; the others
// (1:1) by libdeflate (about twice as fast as zlib at the same level, and as small or smaller),
// which takes whole buffers only, so such a band starts without a dictionary and its final block
// is turned into one that the next band follows.
// The bytes depend on the picture alone, not on the number of workers: the bands are cut by the
// picture's size, and the palette is ordered by colour.

#include "exporter/workers.h"

#include <QByteArray>
#include <QImage>

#include <memory>
#include <vector>

namespace exporter {

// The rows of a deflate band, counted in RGBA bytes (a quarter of it, or less, once stored with a
// palette). Each band is deflated alone, with nothing before it as a dictionary (but for the
// bands that the row search takes, below): its first 32 KiB find no match behind them, so a
// band is large enough for that loss to stay small (against zlib's bands of 1 MiB with their
// dictionaries, bands of 1 MiB made the benchmark's 1:1 and 2:1 pages 2 to 3 % larger, bands of
// 4 MiB 1.3 %), and small enough that a 1:1 page still makes several.
inline constexpr qsizetype PngBandBytes = 4 << 20;
// The bands of a picture most of whose rows are deflated by the row search (4:1 pages), at
// most: those bands start from the 32 KiB before them, and are the longest pieces of a page.
inline constexpr qsizetype PngSearchBandBytes = 1 << 20;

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
// Decoded, it gives Picture's pixels exactly. Throws std::invalid_argument for another format,
// std::bad_alloc when there is no memory.
// The bands are cut every BandBytes of RGBA rows (at least one row), or every
// PngSearchBandBytes when that is less and most rows get the row search.
QByteArray encodePng(const QImage &Picture, const Workers &Pool, qsizetype BandBytes = PngBandBytes);

// Returns the number of bands a picture of Size pixels is cut in every BandBytes of RGBA rows.
int pngBandCount(QSize Size, qsizetype BandBytes = PngBandBytes);

// The first phase of the encoder alone: the census of a picture's colours and repeated rows, in
// bands that any threads may count at once (each band once), so that an export can count the
// rows of a page as part of the same work as its other pieces. Joined into a PngRows.
class PngCensus
{
public:
    // ASSUMPTION: Picture outlives this object and the PngRows made from it, and does not change
    // while they are used. Throws std::invalid_argument for another format than RGBA8888.
    explicit PngCensus(const QImage &Picture);
    ~PngCensus();
    PngCensus(PngCensus &&) noexcept;
    PngCensus(const PngCensus &) = delete;
    PngCensus &operator=(const PngCensus &) = delete;

    // Returns the number of census bands, and the rows (from the picture's top, End excluded)
    // that band Index counts.
    int bands() const;
    int firstRow(int Index) const;
    int endRow(int Index) const;
    // Counts band Index; distinct bands may be counted on distinct threads at once.
    void count(int Index);

private:
    friend class PngRows;
    struct Counts;
    std::unique_ptr<Counts> Held;
};

// The encoder's phases, for encodePng, for the export that counts and deflates a page's bands
// on its workers as pieces among the others (drawing the next page), and for the benchmark that deflates the same rows
// another way: the census of a picture's colours and repeated rows and the storage chosen from
// it (made at construction, on Pool or from a PngCensus counted before), then its bands, each filtered as the encoder stores them
// and deflated, then the file's chunks around them.
class PngRows
{
public:
    // ASSUMPTION: Picture outlives this object and does not change while it is used. Throws as
    // encodePng does.
    PngRows(const QImage &Picture, const Workers &Pool, qsizetype BandBytes = PngBandBytes);
    // The same from a census whose every band has been counted (the picture it was taken of).
    PngRows(const QImage &Picture, PngCensus &&Counted, qsizetype BandBytes = PngBandBytes);
    ~PngRows();
    PngRows(const PngRows &) = delete;
    PngRows &operator=(const PngRows &) = delete;

    // Returns the number of bands, and the filtered bytes (a filter byte and the stored pixels a
    // row) of band Index, from 0.
    int bands() const;
    std::vector<uchar> band(int Index) const;
    // The same into Into (its room kept for the next band).
    void band(int Index, std::vector<uchar> &Into) const;
    // Deflates band Index; distinct bands may be deflated on distinct threads at once.
    void deflate(int Index);
    // Returns the first row of the picture that deflating band Index reads: its own first row,
    // or one before it when the band starts from the rows before it as its dictionary. The rows
    // above the first that any band not yet deflated reads may be drawn over.
    int firstRowRead(int Index) const;
    // Returns the PNG file, once every band is deflated.
    QByteArray file();

private:
    int bandRowCount() const;
    void choose(PngCensus &&Counted);

    struct Plan;
    const QImage &Picture;
    qsizetype BandBytes;
    std::unique_ptr<Plan> Chosen;
};

} // namespace exporter
