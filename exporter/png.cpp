#include "exporter/png.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace exporter {

namespace {

// The rows of a census band, counted in RGBA bytes: small enough that a page makes many more
// bands than there are workers.
constexpr qsizetype CensusBytes = 1 << 20;
// Deflate's window, and the farthest back a match reaches (zlib's MAX_DIST, which libdeflate
// keeps too: its window less the longest match and the shortest).
constexpr qsizetype Window = 32768;
constexpr qsizetype Reach = Window - 262;
// libdeflate's level for a band: its lazy search.
constexpr int Level = 6;
// libdeflate's level for a band whose rows repeat in pairs or more (a page at 2:1): a different
// row's best matches lie two rows back, behind a row of zeros, and level 6's shorter search
// leaves the page a tenth larger than zlib's level 6 did; level 7 makes it as small.
constexpr int PairLevel = 7;
// The share of a band's rows that repeat the row above from which it gets PairLevel: half the
// rows of a 2:1 page, three in four of a 4:1 one, a few in a hundred at 1:1.
constexpr int PairShareDivisor = 4;
// The search for a band where rows stored whole though they repeat are frequent (a page at 4:1,
// whose runs of repeated rows outreach the window): zlib's level 9, with a long chain and the
// longest nice length, so that it finds those rows' matches one to three rows back through the
// long chains that runs of transparent pixels make. On the benchmark's 4:1 pages it makes them
// 7 % smaller than libdeflate's level 9, in 1.3 times its time; libdeflate's near-optimal
// levels make them smaller still only in 10 to 20 times the time. Such a band starts from the
// 32 KiB before it as its dictionary, which zlib takes and libdeflate does not.
constexpr int SearchLevel = 9;
constexpr int SearchGood = 8, SearchLazy = 16, SearchNice = 258, SearchChain = 4096;
// The share of a band's rows kept whole though they repeat from which it gets that search: 4:1
// pages have one in four, 1:1 and 2:1 pages a few in a hundred.
constexpr int SearchShareDivisor = 8;
constexpr uchar FilterNone = 0;
constexpr uchar FilterUp = 2;
// The most entries a PNG palette holds.
constexpr int PaletteMost = 256;

// A pixel's four bytes (red, green, blue, alpha as they lie in memory) as one value, only ever
// compared for equality and hashed: its byte order is the machine's.
quint32 pixelAt(const uchar *Pixel)
{
    quint32 Value;
    std::memcpy(&Value, Pixel, 4);
    return Value;
}

// Up to PaletteMost distinct pixel values, each with a number: open addressing in four times as
// many slots, so that a search ends after a slot or two.
class ColourTable
{
public:
    ColourTable() { Numbers.fill(-1); }

    // Returns Colour's number, -1 when it is not in the table.
    int find(quint32 Colour) const
    {
        for (unsigned Slot = slotOf(Colour);; Slot = (Slot + 1) % Slots) {
            if (Numbers[Slot] < 0)
                return -1;
            if (Keys[Slot] == Colour)
                return Numbers[Slot];
        }
    }
    // ASSUMPTION: Colour is not in the table and it holds fewer than PaletteMost colours.
    void add(quint32 Colour, int Number)
    {
        unsigned Slot = slotOf(Colour);
        while (Numbers[Slot] >= 0)
            Slot = (Slot + 1) % Slots;
        Keys[Slot] = Colour;
        Numbers[Slot] = qint16(Number);
    }

private:
    static constexpr unsigned Slots = PaletteMost * 4;
    static unsigned slotOf(quint32 Colour) { return (Colour * 0x9E3779B1u) >> 22; } // 10 bits
    std::array<quint32, Slots> Keys{};
    std::array<qint16, Slots> Numbers;
};

// Distinct colours in order of first appearance, up to a palette's worth: one more makes Many.
struct ColourSet
{
    std::vector<quint32> Colours;
    bool Many = false;

    void add(quint32 Colour)
    {
        if (Many || Seen.find(Colour) >= 0)
            return;
        if (Colours.size() == size_t(PaletteMost)) {
            Many = true;
            return;
        }
        Seen.add(Colour, int(Colours.size()));
        Colours.push_back(Colour);
    }

private:
    ColourTable Seen;
};

// What a band's rows hold: their colours; and whether they hold only fully transparent black and
// opaque colours other than black (Keyed), as the exporter's pages do, so that RGB with black as
// the one transparent colour (a tRNS chunk) says the same in three bytes a pixel instead of four.
struct Census
{
    ColourSet Colours;
    bool Keyed = true;
};

// Returns the census of rows First to End - 1 of Picture, and marks in Repeats (a flag a row of
// the picture) the rows that repeat the row above. Such a row adds nothing, and a pixel that
// repeats the one before it is known already (pixel art has long runs).
Census censusOf(const QImage &Picture, int First, int End, std::vector<uchar> &Repeats)
{
    Census Result;
    const size_t RowBytes = size_t(Picture.width()) * 4;
    bool Counting = true;
    const auto meet = [&](const uchar *Pixel) {
        const bool Black = (Pixel[0] | Pixel[1] | Pixel[2]) == 0;
        if (Black ? Pixel[3] != 0 : Pixel[3] != 255)
            Result.Keyed = false;
        Result.Colours.add(pixelAt(Pixel));
    };
    for (int Y = First; Y < End; ++Y) {
        const uchar *Row = Picture.constScanLine(Y);
        Repeats[size_t(Y)] = Y > 0 && std::memcmp(Row, Picture.constScanLine(Y - 1), RowBytes) == 0;
        if (Repeats[size_t(Y)] || !Counting)
            continue;
        quint32 Last = pixelAt(Row);
        meet(Row);
        for (const uchar *Pixel = Row + 4; Pixel < Row + RowBytes; Pixel += 4) {
            const quint32 Colour = pixelAt(Pixel);
            if (Colour != Last) {
                Last = Colour;
                meet(Pixel);
            }
        }
        if (Result.Colours.Many && !Result.Keyed)
            Counting = false; // nothing more to learn of the colours: RGBA
    }
    return Result;
}

// How a row is stored: as the row above (filter Up, all zeros), or whole (filter None) because it
// differs from the row above or, though it repeats it, to keep the run's pixels within reach.
enum RowKind : uchar { Repeated, Different, Kept };

// Returns each row's RowKind for rows of RowLength filtered bytes. Each row that differs from the
// one above is stored whole, and so are some repeats: in a run of equal rows that outreaches
// zlib's reach, the row after the run could find none of the run's pixels behind the zeros, so
// the run's first repeat is stored whole, and a later one whenever the row after it would be out
// of reach of the last one stored. Only where two rows fit in the reach: wider rows could not
// find each other.
std::vector<uchar> rowKinds(const std::vector<uchar> &Repeats, qsizetype RowLength)
{
    const int Height = int(Repeats.size());
    std::vector<uchar> Kinds(Repeats.size(), Repeated);
    for (int Run = 0; Run < Height;) {
        int End = Run + 1;
        while (End < Height && Repeats[size_t(End)])
            ++End;
        Kinds[size_t(Run)] = Different;
        if (End < Height && (End - Run) * RowLength > Reach && 2 * RowLength <= Reach) {
            int Stored = Run;
            for (int Y = Run + 1; Y < End; ++Y)
                if (Y == Run + 1 || (Y + 1 - Stored) * RowLength > Reach) {
                    Kinds[size_t(Y)] = Kept;
                    Stored = Y;
                }
        }
        Run = End;
    }
    return Kinds;
}

// How the rows are stored: an index into the palette (Bits 1, 2, 4 or 8 a pixel), or Channels
// bytes a pixel (3: RGB, 4: RGBA); and each row's RowKind.
struct Storage
{
    int Channels = 4;
    int Bits = 8;
    bool Indexed = false;
    ColourTable Palette;          // when Indexed: each colour's index
    std::vector<quint32> Colours; // when Indexed: the palette, in its order
    std::vector<uchar> Kinds;

    qsizetype rowBytes(int Width) const
    {
        return Indexed ? (qsizetype(Width) * Bits + 7) / 8 : qsizetype(Width) * Channels;
    }
};

// Appends one row of palette indices, packed Bits a pixel from the high bits of each byte on.
void putIndices(const uchar *Row, int Width, const Storage &How, std::vector<uchar> &Out)
{
    const ColourTable &Palette = How.Palette;
    quint32 Last = pixelAt(Row);
    int Index = Palette.find(Last);
    if (How.Bits == 8) {
        const size_t Start = Out.size();
        Out.resize(Start + size_t(Width));
        uchar *To = Out.data() + Start;
        for (int X = 0; X < Width; ++X) {
            const quint32 Colour = pixelAt(Row + 4 * X);
            if (Colour != Last) {
                Last = Colour;
                Index = Palette.find(Colour);
            }
            To[X] = uchar(Index);
        }
        return;
    }
    const int PerByte = 8 / How.Bits;
    uint Byte = 0;
    int Held = 0;
    for (int X = 0; X < Width; ++X) {
        const quint32 Colour = pixelAt(Row + 4 * X);
        if (Colour != Last) {
            Last = Colour;
            Index = Palette.find(Colour);
        }
        Byte = (Byte << How.Bits) | uint(Index);
        if (++Held == PerByte) {
            Out.push_back(uchar(Byte));
            Byte = 0;
            Held = 0;
        }
    }
    if (Held > 0)
        Out.push_back(uchar(Byte << (How.Bits * (PerByte - Held))));
}

// Appends the filtered rows First to End - 1 of Picture to Out, stored as How says.
void filterRows(const QImage &Picture, int First, int End, const Storage &How, std::vector<uchar> &Out)
{
    const size_t RowBytes = size_t(Picture.width()) * 4;
    for (int Y = First; Y < End; ++Y) {
        const uchar *Row = Picture.constScanLine(Y);
        if (How.Kinds[size_t(Y)] == Repeated) {
            Out.push_back(FilterUp);
            Out.insert(Out.end(), size_t(How.rowBytes(Picture.width())), uchar(0));
        } else {
            Out.push_back(FilterNone);
            if (How.Indexed) {
                putIndices(Row, Picture.width(), How, Out);
            } else if (How.Channels == 4) {
                Out.insert(Out.end(), Row, Row + RowBytes);
            } else {
                for (const uchar *Pixel = Row; Pixel < Row + RowBytes; Pixel += 4)
                    Out.insert(Out.end(), Pixel, Pixel + 3);
            }
        }
    }
}

// A page's census: the colours of its rows that differ from the row above (up to a palette's
// worth), whether they are all keyed, and which rows repeat the row above.
struct PageCensus
{
    std::vector<quint32> Colours;
    bool Many = false;
    bool Keyed = true;
    std::vector<uchar> Repeats;
};

// Returns the rows of a band of about Bytes raw bytes, counted in RGBA.
int bandRows(const QImage &Picture, qsizetype Bytes)
{
    return int(std::max<qsizetype>(1, Bytes / (qsizetype(Picture.width()) * 4 + 1)));
}

// The census, band by band on the workers, then joined in band order.
PageCensus takeCensus(const QImage &Picture, const Workers &Pool)
{
    const int Height = Picture.height();
    const int CensusRows = bandRows(Picture, CensusBytes);
    const int CensusBands = (Height + CensusRows - 1) / CensusRows;
    std::vector<Census> Counted(static_cast<size_t>(CensusBands));
    PageCensus Page;
    Page.Repeats.assign(size_t(Height), 0);
    Pool.forEach(CensusBands, [&](qsizetype Index, int) {
        const int First = int(Index) * CensusRows;
        Counted[size_t(Index)] = censusOf(Picture, First, std::min(Height, First + CensusRows), Page.Repeats);
    });
    ColourSet All;
    for (const Census &Band : Counted) {
        Page.Keyed = Page.Keyed && Band.Keyed;
        All.Many = All.Many || Band.Colours.Many;
        for (quint32 Colour : Band.Colours.Colours)
            All.add(Colour);
    }
    Page.Many = All.Many;
    Page.Colours = std::move(All.Colours);
    return Page;
}

// Chooses how the rows are stored: with a palette when the census counted no more than one, else
// RGB when every pixel is keyed, else RGBA; and each row's kind.
Storage chooseStorage(PageCensus &&Counted, int Width)
{
    Storage How;
    if (!Counted.Many) {
        // The palette: the colours that are not opaque first, so that tRNS holds only them, then
        // the opaque ones, each part ordered by red, green, blue and alpha. Any order of the
        // indices deflates to the same size (renaming the bytes one for one keeps every repeat a
        // repeat and every frequency), so the order is the one that depends on the colours
        // alone, however the picture is cut into bands.
        const auto sortKey = [](quint32 Colour) {
            uchar B[4];
            std::memcpy(B, &Colour, 4);
            return quint64(B[3] == 255) << 32 | quint64(B[0]) << 24 | quint64(B[1]) << 16 | quint64(B[2]) << 8 | B[3];
        };
        How.Colours = std::move(Counted.Colours);
        std::sort(How.Colours.begin(), How.Colours.end(), [&](quint32 A, quint32 B) { return sortKey(A) < sortKey(B); });
        for (size_t Index = 0; Index < How.Colours.size(); ++Index)
            How.Palette.add(How.Colours[Index], int(Index));
        How.Indexed = true;
        const size_t Count = How.Colours.size();
        How.Bits = Count <= 2 ? 1 : Count <= 4 ? 2 : Count <= 16 ? 4 : 8;
    } else {
        How.Channels = Counted.Keyed ? 3 : 4;
    }
    How.Kinds = rowKinds(Counted.Repeats, How.rowBytes(Width) + 1);
    return How;
}

// One band's deflated bytes, ending where the next band's begin (a byte boundary) or, for the
// last band, with the final block; with the Adler-32 of its raw bytes.
struct Band
{
    std::vector<uchar> Deflated;
    quint32 Adler = 1;
    qsizetype Length = 0;
};

// Returns the Adler-32 of Raw, rows of RowLength filtered bytes whose kinds are Kinds. A repeated
// row's zeros are not read: n zeros leave Adler-32's first sum as it is and add n times it to the
// second, which is what adler32_combine does with the checksum of n zeros alone, (n << 16) | 1.
// Three rows in four of a 4:1 page are such rows.
quint32 adlerOfRows(const std::vector<uchar> &Raw, qsizetype RowLength, const uchar *Kinds)
{
    constexpr uLong Modulus = 65521;
    const size_t Zeros = size_t(RowLength - 1);
    const uLong OfZeros = uLong(Zeros % Modulus) << 16 | 1;
    uLong Adler = 1;
    size_t Read = 0; // bytes of Raw in Adler
    size_t Unread = 0; // bytes of rows stored whole not yet read: read together
    for (size_t Row = 0; Row * size_t(RowLength) < Raw.size(); ++Row) {
        if (Kinds[Row] != Repeated) {
            Unread += size_t(RowLength);
            continue;
        }
        // The filter byte with the rows stored whole before it, then the zeros.
        Adler = libdeflate_adler32(quint32(Adler), Raw.data() + Read, Unread + 1);
        Adler = adler32_combine(Adler, OfZeros, z_off_t(Zeros));
        Read += Unread + size_t(RowLength);
        Unread = 0;
    }
    return libdeflate_adler32(quint32(Adler), Raw.data() + Read, Unread);
}

// libdeflate ends what it deflates with a final block; a band that is not the last must instead
// lead into the next one's first block. The final block's header bit is cleared, and its end
// brought to a byte boundary with an empty stored block (as zlib's sync flush ends a band),
// where the next band's stream begins. Where the final block begins and where its last code ends
// are found by inflating the band with zlib, stopping at each block's end.
void continueIntoNext(std::vector<uchar> &Deflated)
{
    z_stream Stream{};
    if (inflateInit2(&Stream, -15) != Z_OK)
        throw std::bad_alloc();
    const std::unique_ptr<z_stream, decltype(&inflateEnd)> Ending(&Stream, inflateEnd);
    // Inflated bytes are thrown away: inflate keeps the window it needs itself.
    constexpr uInt Scratch = 1 << 16;
    const std::unique_ptr<uchar[]> Junk(new uchar[Scratch]);
    Stream.next_in = Deflated.data();
    Stream.avail_in = uInt(Deflated.size());
    // The header bit of the block being inflated: the first block's is the stream's first bit.
    size_t HeaderByte = 0;
    uchar HeaderBit = 1;
    // The bits of the last byte that the final block's last code leaves unused.
    int Unused = -1;
    for (;;) {
        Stream.next_out = Junk.get();
        Stream.avail_out = Scratch;
        const int Status = inflate(&Stream, Z_BLOCK);
        if (Status == Z_STREAM_END)
            break;
        if (Status != Z_OK && Status != Z_BUF_ERROR)
            throw std::runtime_error("a PNG band did not inflate");
        if (Status == Z_BUF_ERROR && Stream.avail_in == 0)
            throw std::runtime_error("a PNG band ended before its final block");
        if (Stream.data_type & 128) {
            // At a block's end: the next header begins after the bits of the last byte read
            // that are still unused, or with the next byte; after the final block, nothing does.
            const int Left = Stream.data_type & 7;
            if (Stream.data_type & 64) {
                Unused = Left;
                continue;
            }
            const size_t Next = size_t(Stream.next_in - Deflated.data());
            HeaderByte = Left ? Next - 1 : Next;
            HeaderBit = uchar(Left ? 0x100 >> Left : 1);
        }
    }
    if (Stream.avail_in != 0 || Unused < 0 || !(Deflated[HeaderByte] & HeaderBit))
        throw std::runtime_error("a PNG band's stream did not end as deflate's final block");
    Deflated[HeaderByte] &= uchar(~HeaderBit);
    if (Unused == 0)
        return; // the last code ends a byte
    // An empty stored block: three header bits of zeros after the last code (the unused bits are
    // zeros; with fewer than three a byte more), then its lengths from the next byte boundary.
    if (Unused < 3)
        Deflated.push_back(0);
    Deflated.insert(Deflated.end(), {uchar(0x00), uchar(0x00), uchar(0xff), uchar(0xff)});
}

struct Deflater
{
    z_stream Stream{};
    Deflater()
    {
        if (deflateInit2(&Stream, SearchLevel, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::bad_alloc();
        if (deflateTune(&Stream, SearchGood, SearchLazy, SearchNice, SearchChain) != Z_OK)
            throw std::logic_error("zlib refused the search's lengths");
    }
    ~Deflater() { deflateEnd(&Stream); }
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;
};

// Deflates Raw with zlib's long search, from the 32 KiB of filtered rows before First, ended by a
// sync flush (a byte boundary) or, for the last band, by the final block.
std::vector<uchar> searchBand(const QImage &Picture, int First, const Storage &How, const std::vector<uchar> &Raw, bool Last)
{
    const qsizetype RowLength = How.rowBytes(Picture.width()) + 1;
    Deflater D;
    if (First > 0) {
        const int From = std::max(0, First - int((Window + RowLength - 1) / RowLength));
        std::vector<uchar> Before;
        filterRows(Picture, From, First, How, Before);
        const size_t Take = std::min(Before.size(), size_t(Window));
        if (deflateSetDictionary(&D.Stream, Before.data() + Before.size() - Take, uInt(Take)) != Z_OK)
            throw std::bad_alloc();
    }
    const size_t Room = deflateBound(&D.Stream, uLong(Raw.size())) + 16;
    const std::unique_ptr<uchar[]> Output(new uchar[Room]);
    D.Stream.next_in = const_cast<uchar *>(Raw.data());
    D.Stream.avail_in = uInt(Raw.size());
    D.Stream.next_out = Output.get();
    D.Stream.avail_out = uInt(Room);
    const int Status = deflate(&D.Stream, Last ? Z_FINISH : Z_SYNC_FLUSH);
    if (Status != (Last ? Z_STREAM_END : Z_OK) || D.Stream.avail_in != 0)
        throw std::runtime_error("zlib could not deflate a PNG band");
    return std::vector<uchar>(Output.get(), Output.get() + (Room - D.Stream.avail_out));
}

// Deflates Raw with libdeflate at Chosen, ended so that the next band follows, or by the final
// block for the last band.
std::vector<uchar> deflateWhole(const std::vector<uchar> &Raw, int Chosen, bool Last)
{
    libdeflate_compressor *const Compressor = libdeflate_alloc_compressor(Chosen);
    if (!Compressor)
        throw std::bad_alloc();
    const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> Freeing(Compressor, libdeflate_free_compressor);
    // Room for the worst case, left unwritten: it is many times what a band deflates to, and
    // clearing it would cost more than the page faults of the bytes deflate writes.
    const size_t Room = libdeflate_deflate_compress_bound(Compressor, Raw.size());
    const std::unique_ptr<uchar[]> Output(new uchar[Room]);
    const size_t Made = libdeflate_deflate_compress(Compressor, Raw.data(), Raw.size(), Output.get(), Room);
    if (Made == 0)
        throw std::runtime_error("libdeflate could not deflate a PNG band");
    std::vector<uchar> Deflated;
    Deflated.reserve(Made + 6);
    Deflated.assign(Output.get(), Output.get() + Made);
    if (!Last)
        continueIntoNext(Deflated);
    return Deflated;
}

Band deflateBand(const QImage &Picture, int First, int End, const Storage &How, bool Last)
{
    const qsizetype RowLength = How.rowBytes(Picture.width()) + 1;
    std::vector<uchar> Raw;
    Raw.reserve(size_t((End - First) * RowLength));
    filterRows(Picture, First, End, How, Raw);
    Band Result;
    Result.Length = qsizetype(Raw.size());
    Result.Adler = adlerOfRows(Raw, RowLength, How.Kinds.data() + First);
    const auto Kinds = How.Kinds.begin();
    const auto Kept = std::count(Kinds + First, Kinds + End, uchar(RowKind::Kept));
    const auto Repeats = std::count(Kinds + First, Kinds + End, uchar(RowKind::Repeated));
    if (Kept * SearchShareDivisor >= End - First)
        Result.Deflated = searchBand(Picture, First, How, Raw, Last);
    else
        Result.Deflated = deflateWhole(Raw, Repeats * PairShareDivisor >= End - First ? PairLevel : Level, Last);
    return Result;
}

// The bands, each deflated on a worker: cut by the rows' size in RGBA, so that every kind of
// storage cuts a picture alike, whatever the number of workers.
std::vector<Band> deflateBands(const QImage &Picture, const Storage &How, qsizetype BandBytes, const Workers &Pool)
{
    const int Height = Picture.height();
    const int BandRows = bandRows(Picture, BandBytes);
    const int Bands = (Height + BandRows - 1) / BandRows;
    std::vector<Band> Made(static_cast<size_t>(Bands));
    Pool.forEach(Bands, [&](qsizetype Index, int) {
        const int First = int(Index) * BandRows;
        Made[size_t(Index)] = deflateBand(Picture, First, std::min(Height, First + BandRows), How, Index == Bands - 1);
    });
    return Made;
}

void putBigEndian(QByteArray &Out, quint32 Value)
{
    const char Bytes[4] = {char(Value >> 24), char(Value >> 16), char(Value >> 8), char(Value)};
    Out.append(Bytes, 4);
}

void putChunk(QByteArray &Out, const char Type[4], const uchar *Data, size_t Length)
{
    putBigEndian(Out, quint32(Length));
    const qsizetype Start = Out.size();
    Out.append(Type, 4);
    if (Length > 0)
        Out.append(reinterpret_cast<const char *>(Data), qsizetype(Length));
    putBigEndian(Out, libdeflate_crc32(0, Out.constData() + Start, Length + 4));
}

// The file: signature, IHDR, pHYs, PLTE and tRNS as the storage has them, one IDAT a band, IEND.
QByteArray pngChunks(const QImage &Picture, const Storage &How, std::vector<Band> &Made)
{
    qsizetype Size = 8 + 25 + 21 + 12 + 3 * 256 + 12 + 256 + 12;
    for (const Band &Each : Made)
        Size += qsizetype(Each.Deflated.size()) + 12 + 6;
    QByteArray Out;
    Out.reserve(Size);
    Out.append("\x89PNG\r\n\x1a\n", 8);
    uchar Header[13];
    const quint32 Dimensions[2] = {quint32(Picture.width()), quint32(Picture.height())};
    for (int Field = 0; Field < 2; ++Field)
        for (int Byte = 0; Byte < 4; ++Byte)
            Header[Field * 4 + Byte] = uchar(Dimensions[Field] >> (24 - 8 * Byte));
    Header[8] = uchar(How.Indexed ? How.Bits : 8); // bits per sample (per index)
    Header[9] = How.Indexed ? 3 : How.Channels == 3 ? 2 : 6; // indexed, RGB or RGBA
    Header[10] = 0; // deflate
    Header[11] = 0; // adaptive filtering, a filter byte per row
    Header[12] = 0; // not interlaced
    putChunk(Out, "IHDR", Header, sizeof Header);
    if (Picture.dotsPerMeterX() > 0 && Picture.dotsPerMeterY() > 0) {
        // The picture's resolution, in pixels per metre (unit 1), as Qt's writer records it.
        uchar Physical[9];
        const quint32 Dots[2] = {quint32(Picture.dotsPerMeterX()), quint32(Picture.dotsPerMeterY())};
        for (int Field = 0; Field < 2; ++Field)
            for (int Byte = 0; Byte < 4; ++Byte)
                Physical[Field * 4 + Byte] = uchar(Dots[Field] >> (24 - 8 * Byte));
        Physical[8] = 1;
        putChunk(Out, "pHYs", Physical, sizeof Physical);
    }
    if (How.Indexed) {
        // PLTE: red, green, blue of each entry; tRNS: the alpha of the entries up to the last
        // one that is not opaque (the rest are opaque), none when all are.
        std::vector<uchar> Entries;
        std::vector<uchar> Alphas;
        for (quint32 Colour : How.Colours) {
            uchar B[4];
            std::memcpy(B, &Colour, 4);
            Entries.insert(Entries.end(), B, B + 3);
            if (B[3] != 255)
                Alphas.push_back(B[3]);
        }
        putChunk(Out, "PLTE", Entries.data(), Entries.size());
        if (!Alphas.empty())
            putChunk(Out, "tRNS", Alphas.data(), Alphas.size());
    } else if (How.Channels == 3) {
        // Black, as 16-bit red, green and blue samples, is the transparent colour.
        const uchar Black[6] = {0, 0, 0, 0, 0, 0};
        putChunk(Out, "tRNS", Black, sizeof Black);
    }
    // The zlib stream: its header (deflate, 32 KiB window, the default level), the bands in
    // order, and the Adler-32 of all the raw bytes; one IDAT a band.
    uLong Adler = Made.front().Adler;
    for (size_t Index = 1; Index < Made.size(); ++Index)
        Adler = adler32_combine(Adler, Made[Index].Adler, z_off_t(Made[Index].Length));
    for (size_t Index = 0; Index < Made.size(); ++Index) {
        std::vector<uchar> &Data = Made[Index].Deflated;
        if (Index == 0)
            Data.insert(Data.begin(), {uchar(0x78), uchar(0x9C)});
        if (Index + 1 == Made.size())
            for (int Byte = 0; Byte < 4; ++Byte)
                Data.push_back(uchar(Adler >> (24 - 8 * Byte)));
        putChunk(Out, "IDAT", Data.data(), Data.size());
        std::vector<uchar>().swap(Data);
    }
    putChunk(Out, "IEND", nullptr, 0);
    return Out;
}

} // namespace

struct PngRows::Plan
{
    Storage How;
};

PngRows::PngRows(const QImage &Picture_, const Workers &Pool, qsizetype BandBytes_)
    : Picture(Picture_), BandBytes(std::max<qsizetype>(1, BandBytes_))
{
    if (Picture.format() != QImage::Format_RGBA8888 || Picture.isNull())
        throw std::invalid_argument("the PNG encoder takes an RGBA8888 picture");
    Chosen = std::make_unique<Plan>(Plan{chooseStorage(takeCensus(Picture, Pool), Picture.width())});
}

PngRows::~PngRows() = default;

int PngRows::bands() const
{
    const int BandRows = bandRows(Picture, BandBytes);
    return (Picture.height() + BandRows - 1) / BandRows;
}

std::vector<uchar> PngRows::band(int Index) const
{
    const int BandRows = bandRows(Picture, BandBytes);
    const int First = Index * BandRows;
    std::vector<uchar> Raw;
    filterRows(Picture, First, std::min(Picture.height(), First + BandRows), Chosen->How, Raw);
    return Raw;
}

QByteArray PngRows::encode(const Workers &Pool) const
{
    std::vector<Band> Made = deflateBands(Picture, Chosen->How, BandBytes, Pool);
    return pngChunks(Picture, Chosen->How, Made);
}

QByteArray encodePng(const QImage &Picture, const Workers &Pool, qsizetype BandBytes)
{
    return PngRows(Picture, Pool, BandBytes).encode(Pool);
}

} // namespace exporter
