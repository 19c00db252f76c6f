#include "exporter/png.h"

#include "exporter/rowdeflate/rowdeflate.h"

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
// A band whose rows repeat in pairs or more (a page at 2:1 or 4:1) is deflated by the row search
// (exporter/rowdeflate/), from the 32 KiB before it as its dictionary: a different row's best
// matches lie two or more rows back, behind rows of zeros, where it looks first and a general
// search (libdeflate's level 6 left the benchmark's 2:1 pages 10 % larger) finds them late.
// The share of a band's rows that repeat the row above from which it gets that search: half the
// rows of a 2:1 page, three in four of a 4:1 one, a few in a hundred at 1:1.
constexpr int PairShareDivisor = 4;
// The depth of its hash chain for such a band: on the benchmark's 2:1 pages, 64 makes them 1 %
// smaller than libdeflate's level 7 did, in 0.65 of its time (48: 0.6 % larger).
constexpr int PairDepth = 64;
// The depth for a band where rows stored whole though they repeat are frequent (a page at 4:1,
// whose runs of repeated rows outreach the window): the next different row finds the one it
// follows three rows back, in the row kept whole, and its shifted pieces only through the chain.
// On the benchmark's 4:1 pages, 512 makes them 1 % larger than zlib's level 9 with a chain of
// 4,096 did, in a fifth of its time (256: 2.4 % larger; libdeflate's level 9 left them 7 %
// larger, its near-optimal levels took 10 to 20 times as long).
constexpr int SearchDepth = 512;
// The share of a band's rows kept whole though they repeat from which it gets SearchDepth: 4:1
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
                const size_t Start = Out.size();
                Out.resize(Start + RowBytes / 4 * 3);
                uchar *To = Out.data() + Start;
                for (const uchar *Pixel = Row; Pixel < Row + RowBytes; Pixel += 4, To += 3) {
                    To[0] = Pixel[0];
                    To[1] = Pixel[1];
                    To[2] = Pixel[2];
                }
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

// Returns the census of the bands Counted (the rows of each band, in order) with Repeats, the
// flags of every row: the colours joined in band order, so that they do not depend on which
// thread counted which band.
PageCensus joinCensus(const std::vector<Census> &Counted, std::vector<uchar> &&Repeats)
{
    PageCensus Page;
    Page.Repeats = std::move(Repeats);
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
quint32 adlerOfRows(const uchar *Raw, size_t Size, qsizetype RowLength, const uchar *Kinds)
{
    constexpr uLong Modulus = 65521;
    const size_t Zeros = size_t(RowLength - 1);
    const uLong OfZeros = uLong(Zeros % Modulus) << 16 | 1;
    uLong Adler = 1;
    size_t Read = 0; // bytes of Raw in Adler
    size_t Unread = 0; // bytes of rows stored whole not yet read: read together
    for (size_t Row = 0; Row * size_t(RowLength) < Size; ++Row) {
        if (Kinds[Row] != Repeated) {
            Unread += size_t(RowLength);
            continue;
        }
        // The filter byte with the rows stored whole before it, then the zeros.
        Adler = libdeflate_adler32(quint32(Adler), Raw + Read, Unread + 1);
        Adler = adler32_combine(Adler, OfZeros, z_off_t(Zeros));
        Read += Unread + size_t(RowLength);
        Unread = 0;
    }
    return libdeflate_adler32(quint32(Adler), Raw + Read, Unread);
}

// Reads a deflate stream's bits, least significant first, as deflate packs them, from a 64-bit
// buffer kept at least 56 bits full (eight bytes loaded at once where the stream has them), so
// that a length and its distance with their extra bits (48 bits at most) are read from one fill.
// Bits past the end read as zeros; taking them fails.
class BitReader
{
public:
    BitReader(const uchar *Data_, size_t Size_) : Data(Data_), Size(Size_) { fill(); }

    size_t position() const { return Next * 8 - size_t(Count); }
    // The next bits, at least 56 of them, without taking them.
    quint64 bits() const { return Buffer; }
    // Takes Taken bits (at most what bits() holds), then fills the buffer again.
    void take(int Taken)
    {
        held(Taken);
        refill();
    }
    // Takes Taken bits (at most what bits() holds) without filling the buffer again.
    void held(int Taken)
    {
        Buffer >>= Taken;
        Count -= Taken;
    }
    // Fills the buffer again: at least 56 bits.
    void refill()
    {
        fill();
        if (Next > Size && position() > Size * 8) [[unlikely]]
            throw std::runtime_error("a PNG band's deflate stream ends inside a block");
    }
    quint32 read(int Taken)
    {
        const quint32 Value = quint32(Buffer & ((quint64(1) << Taken) - 1));
        take(Taken);
        return Value;
    }
    // Goes Skipped bits on, any number of them.
    void skip(size_t Skipped)
    {
        const size_t To = position() + Skipped;
        if (To > Size * 8)
            throw std::runtime_error("a PNG band's deflate stream ends inside a block");
        Next = To / 8;
        Buffer = 0;
        Count = 0;
        fill();
        take(int(To % 8));
    }
    void toByte() { take(int((8 - position() % 8) % 8)); }

private:
    void fill()
    {
        if (Count > 56)
            return;
        if (Next + 8 <= Size) {
            quint64 Loaded;
            std::memcpy(&Loaded, Data + Next, 8); // ASSUMPTION: a little-endian machine
            Buffer |= Loaded << Count;
            Next += size_t(63 - Count) / 8;
            Count |= 56;
            return;
        }
        for (; Count <= 56; Count += 8, ++Next)
            Buffer |= quint64(Next < Size ? Data[Next] : 0) << Count;
    }

    const uchar *Data;
    size_t Size;
    size_t Next = 0; // the first byte not in the buffer
    quint64 Buffer = 0;
    int Count = 0; // bits in the buffer
};

// A canonical Huffman code as deflate builds it from its code lengths, decoded through one table
// of 2^Longest entries: each entry the symbol, and the bits it takes with its extra bits (0: no
// code ends there).
class HuffmanTable
{
public:
    // Extra holds the number of extra bits of each symbol from ExtraFrom on (ExtraCount of them).
    void build(const uchar *Lengths, int Symbols, const int *Extra = nullptr, int ExtraFrom = 0, int ExtraCount = 0)
    {
        Longest = 0;
        for (int Symbol = 0; Symbol < Symbols; ++Symbol)
            Longest = std::max(Longest, int(Lengths[Symbol]));
        if (Longest == 0) {
            Entries.assign(1, 0); // a code without symbols (no distances): never read
            Mask = 0;
            return;
        }
        Entries.assign(size_t(1) << Longest, 0);
        Mask = (quint32(1) << Longest) - 1;
        int Count[16] = {};
        for (int Symbol = 0; Symbol < Symbols; ++Symbol)
            ++Count[Lengths[Symbol]];
        Count[0] = 0;
        int Next[16] = {};
        int Code = 0;
        for (int Bits = 1; Bits <= 15; ++Bits) {
            Code = (Code + Count[Bits - 1]) << 1;
            Next[Bits] = Code;
        }
        for (int Symbol = 0; Symbol < Symbols; ++Symbol) {
            const int Length = Lengths[Symbol];
            if (Length == 0)
                continue;
            // Deflate sends a code's bits from its most significant one on: reversed here.
            int Reversed = 0;
            for (int Bit = 0, Value = Next[Length]++; Bit < Length; ++Bit)
                Reversed |= ((Value >> Bit) & 1) << (Length - 1 - Bit);
            const int Taken = Length + (Symbol >= ExtraFrom && Symbol < ExtraFrom + ExtraCount ? Extra[Symbol - ExtraFrom] : 0);
            for (size_t At = size_t(Reversed); At < Entries.size(); At += size_t(1) << Length)
                Entries[At] = quint32(Symbol) << 8 | quint32(Taken);
        }
    }
    // Returns the next symbol and takes its code and extra bits.
    int decode(BitReader &Bits) const
    {
        const int Symbol = decodeHeld(Bits);
        Bits.refill();
        return Symbol;
    }
    // The same without filling the bit buffer again: at most 28 bits taken.
    int decodeHeld(BitReader &Bits) const
    {
        const quint32 Entry = Entries[size_t(Bits.bits() & Mask)];
        if ((Entry & 255) == 0)
            throw std::runtime_error("a PNG band's deflate stream holds a code it did not define");
        Bits.held(int(Entry & 255));
        return int(Entry >> 8);
    }

private:
    std::vector<quint32> Entries;
    quint32 Mask = 0;
    int Longest = 0;
};

// Where a deflate stream's final block begins and where it ends, in bits from the stream's start.
struct FinalBlock
{
    size_t Header = 0;
    size_t End = 0;
};

// Walks Deflated's blocks without inflating them (the symbols are decoded, nothing is copied)
// and returns where its final block lies. Throws std::runtime_error for a stream that is not
// deflate's.
FinalBlock findFinalBlock(const std::vector<uchar> &Deflated)
{
    static constexpr int LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static constexpr int DistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    static constexpr int LengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    BitReader Bits(Deflated.data(), Deflated.size());
    HuffmanTable Literals;
    HuffmanTable Distances;
    for (;;) {
        const size_t Header = Bits.position();
        const bool Final = Bits.read(1);
        const int Type = int(Bits.read(2));
        if (Type == 0) {
            Bits.toByte();
            const quint32 Length = Bits.read(16);
            if ((Bits.read(16) ^ 0xffff) != Length)
                throw std::runtime_error("a PNG band's stored block has a wrong length");
            Bits.skip(size_t(Length) * 8);
        } else {
            uchar Lengths[288 + 32] = {};
            int LiteralCount = 288;
            int DistanceCount = 32;
            if (Type == 1) {
                std::fill(Lengths, Lengths + 144, uchar(8));
                std::fill(Lengths + 144, Lengths + 256, uchar(9));
                std::fill(Lengths + 256, Lengths + 280, uchar(7));
                std::fill(Lengths + 280, Lengths + 288, uchar(8));
                std::fill(Lengths + 288, Lengths + 320, uchar(5));
            } else if (Type == 2) {
                LiteralCount = int(Bits.read(5)) + 257;
                DistanceCount = int(Bits.read(5)) + 1;
                const int CodeCount = int(Bits.read(4)) + 4;
                uchar CodeLengths[19] = {};
                for (int Index = 0; Index < CodeCount; ++Index)
                    CodeLengths[LengthOrder[Index]] = uchar(Bits.read(3));
                HuffmanTable Codes;
                Codes.build(CodeLengths, 19);
                for (int Index = 0; Index < LiteralCount + DistanceCount;) {
                    const int Symbol = Codes.decode(Bits);
                    int Repeat = 1;
                    uchar Value = uchar(Symbol);
                    if (Symbol == 16) {
                        if (Index == 0)
                            throw std::runtime_error("a PNG band's code lengths repeat nothing");
                        Value = Lengths[Index - 1 < LiteralCount ? Index - 1 : 288 + Index - 1 - LiteralCount];
                        Repeat = 3 + int(Bits.read(2));
                    } else if (Symbol == 17) {
                        Value = 0;
                        Repeat = 3 + int(Bits.read(3));
                    } else if (Symbol == 18) {
                        Value = 0;
                        Repeat = 11 + int(Bits.read(7));
                    }
                    if (Index + Repeat > LiteralCount + DistanceCount)
                        throw std::runtime_error("a PNG band's code lengths run over");
                    for (; Repeat > 0; --Repeat, ++Index)
                        Lengths[Index < LiteralCount ? Index : 288 + Index - LiteralCount] = Value;
                }
            } else {
                throw std::runtime_error("a PNG band's deflate stream holds a block of no known type");
            }
            // A length's and a distance's extra bits are taken with their codes.
            Literals.build(Lengths, LiteralCount, LengthExtra, 257, 29);
            Distances.build(Lengths + 288, DistanceCount, DistanceExtra, 0, 30);
            // From one fill of 56 bits or more: up to three literals (15 bits each at most), the
            // last of which may be a length with its extra bits (20 at most); its distance with
            // its extra bits (28 at most) from the next fill.
            for (;;) {
                Bits.refill();
                int Symbol = Literals.decodeHeld(Bits);
                for (int More = 2; Symbol < 256 && More > 0; --More)
                    Symbol = Literals.decodeHeld(Bits);
                if (Symbol < 256)
                    continue;
                if (Symbol == 256)
                    break;
                if (Symbol > 285)
                    throw std::runtime_error("a PNG band's deflate stream holds no such length");
                Bits.refill();
                if (Distances.decodeHeld(Bits) > 29)
                    throw std::runtime_error("a PNG band's deflate stream holds no such distance");
            }
            Bits.refill();
        }
        if (Final)
            return {Header, Bits.position()};
    }
}

// libdeflate ends what it deflates with a final block; a band that is not the last must instead
// lead into the next one's first block. The final block's header bit is cleared, and its end
// brought to a byte boundary with an empty stored block (as zlib's sync flush ends a band),
// where the next band's stream begins. Where the final block begins and where its last code ends
// are found by walking the band's blocks (inflating them with zlib took a fifth of a 2:1 export).
void continueIntoNext(std::vector<uchar> &Deflated)
{
    const FinalBlock Last = findFinalBlock(Deflated);
    if ((Last.End + 7) / 8 != Deflated.size())
        throw std::runtime_error("a PNG band's stream did not end with deflate's final block");
    Deflated[Last.Header / 8] &= uchar(~(1u << (Last.Header % 8)));
    const int Unused = int((8 - Last.End % 8) % 8);
    if (Unused == 0)
        return; // the last code ends a byte
    // An empty stored block: three header bits of zeros after the last code (the unused bits are
    // zeros; with fewer than three a byte more), then its lengths from the next byte boundary.
    if (Unused < 3)
        Deflated.push_back(0);
    Deflated.insert(Deflated.end(), {uchar(0x00), uchar(0x00), uchar(0xff), uchar(0xff)});
}

// What a thread keeps between the bands it deflates: the filtered rows' buffer, the output's
// room and a libdeflate compressor for each level, so that a band does not fault in fresh
// megabytes (a sixth of a 1:1 export went to the kernel's page faults). Kept until the thread
// ends: a few megabytes on each worker of an export.
struct BandScratch
{
    std::vector<uchar> Raw;
    std::unique_ptr<uchar[]> Output;
    size_t Room = 0;
    struct FreeCompressor
    {
        void operator()(libdeflate_compressor *Compressor) const { libdeflate_free_compressor(Compressor); }
    };
    std::array<std::unique_ptr<libdeflate_compressor, FreeCompressor>, 13> Compressors; // by level

    libdeflate_compressor &compressor(int Chosen)
    {
        auto &Kept = Compressors[size_t(Chosen)];
        if (!Kept) {
            Kept.reset(libdeflate_alloc_compressor(Chosen));
            if (!Kept)
                throw std::bad_alloc();
        }
        return *Kept;
    }
    uchar *output(size_t Bytes)
    {
        if (Bytes > Room) {
            Output.reset(new uchar[Bytes]);
            Room = Bytes;
        }
        return Output.get();
    }
};

BandScratch &bandScratch()
{
    thread_local BandScratch Scratch;
    return Scratch;
}

// Deflates Raw with libdeflate at Chosen, ended so that the next band follows, or by the final
// block for the last band.
std::vector<uchar> deflateWhole(const std::vector<uchar> &Raw, int Chosen, bool Last)
{
    BandScratch &Scratch = bandScratch();
    libdeflate_compressor &Compressor = Scratch.compressor(Chosen);
    // Room for the worst case, left unwritten: it is many times what a band deflates to, and
    // clearing it would cost more than the page faults of the bytes deflate writes.
    const size_t Room = libdeflate_deflate_compress_bound(&Compressor, Raw.size());
    uchar *const Output = Scratch.output(Room);
    const size_t Made = libdeflate_deflate_compress(&Compressor, Raw.data(), Raw.size(), Output, Room);
    if (Made == 0)
        throw std::runtime_error("libdeflate could not deflate a PNG band");
    std::vector<uchar> Deflated;
    Deflated.reserve(Made + 6);
    Deflated.assign(Output, Output + Made);
    if (!Last)
        continueIntoNext(Deflated);
    return Deflated;
}

// Returns whether rows First to End - 1 are deflated by the row search, and how deep, from the
// share of their kinds.
struct BandSearch
{
    bool Rows = false;
    bool Search = false;
};
BandSearch bandSearchOf(int First, int End, const Storage &How)
{
    const auto Kinds = How.Kinds.begin();
    const auto Kept = std::count(Kinds + First, Kinds + End, uchar(RowKind::Kept));
    const auto Repeats = std::count(Kinds + First, Kinds + End, uchar(RowKind::Repeated));
    BandSearch Result;
    Result.Search = Kept * SearchShareDivisor >= End - First;
    Result.Rows = Result.Search || Repeats * PairShareDivisor >= End - First;
    return Result;
}

// Returns the first row that deflating rows First to End - 1 reads: the row search starts from
// the 32 KiB of rows before the band, filtered into the same buffer before it.
int firstRowOf(int Width, int First, int End, const Storage &How)
{
    const qsizetype RowLength = How.rowBytes(Width) + 1;
    return bandSearchOf(First, End, How).Rows ? std::max(0, First - int((Window + RowLength - 1) / RowLength)) : First;
}

Band deflateBand(const QImage &Picture, int First, int End, const Storage &How, bool Last)
{
    const qsizetype RowLength = How.rowBytes(Picture.width()) + 1;
    const auto [Rows, Search] = bandSearchOf(First, End, How);
    const int From = firstRowOf(Picture.width(), First, End, How);
    std::vector<uchar> &Raw = bandScratch().Raw;
    Raw.clear();
    Raw.reserve(size_t((End - From) * RowLength));
    filterRows(Picture, From, End, How, Raw);
    const size_t Before = size_t(First - From) * size_t(RowLength);
    Band Result;
    Result.Length = qsizetype(Raw.size() - Before);
    Result.Adler = adlerOfRows(Raw.data() + Before, Raw.size() - Before, RowLength, How.Kinds.data() + First);
    if (Rows)
        Result.Deflated = rowdeflate::deflateRows(Raw.data(), Before, Raw.size(), size_t(RowLength), How.Indexed ? 1 : How.Channels,
                                                  Search ? SearchDepth : PairDepth, Last);
    else
        Result.Deflated = deflateWhole(Raw, Level, Last);
    return Result;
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

int pngBandCount(QSize Size, qsizetype BandBytes)
{
    const int BandRows = int(std::max<qsizetype>(1, std::max<qsizetype>(1, BandBytes) / (qsizetype(Size.width()) * 4 + 1)));
    return (Size.height() + BandRows - 1) / BandRows;
}

struct PngRows::Plan
{
    Storage How;
    std::vector<Band> Made;
};

struct PngCensus::Counts
{
    const QImage &Picture;
    int Rows = 1; // a census band's
    std::vector<Census> Counted;
    std::vector<uchar> Repeats;
};

PngCensus::PngCensus(const QImage &Picture)
{
    if (Picture.format() != QImage::Format_RGBA8888 || Picture.isNull())
        throw std::invalid_argument("the PNG encoder takes an RGBA8888 picture");
    const int Rows = bandRows(Picture, CensusBytes);
    Held = std::make_unique<Counts>(Counts{Picture, Rows, std::vector<Census>(size_t((Picture.height() + Rows - 1) / Rows)),
                                           std::vector<uchar>(size_t(Picture.height()), 0)});
}

PngCensus::~PngCensus() = default;
PngCensus::PngCensus(PngCensus &&) noexcept = default;

int PngCensus::bands() const
{
    return int(Held->Counted.size());
}

int PngCensus::firstRow(int Index) const
{
    return Index * Held->Rows;
}

int PngCensus::endRow(int Index) const
{
    return std::min(Held->Picture.height(), (Index + 1) * Held->Rows);
}

void PngCensus::count(int Index)
{
    Held->Counted[size_t(Index)] = censusOf(Held->Picture, firstRow(Index), endRow(Index), Held->Repeats);
}

PngRows::PngRows(const QImage &Picture_, const Workers &Pool, qsizetype BandBytes_)
    : Picture(Picture_), BandBytes(std::max<qsizetype>(1, BandBytes_))
{
    PngCensus Counted(Picture);
    Pool.forEach(Counted.bands(), [&](qsizetype Index, int) { Counted.count(int(Index)); });
    choose(std::move(Counted));
}

PngRows::PngRows(const QImage &Picture_, PngCensus &&Counted, qsizetype BandBytes_)
    : Picture(Picture_), BandBytes(std::max<qsizetype>(1, BandBytes_))
{
    choose(std::move(Counted));
}

void PngRows::choose(PngCensus &&Counted)
{
    Chosen = std::make_unique<Plan>(
        Plan{chooseStorage(joinCensus(Counted.Held->Counted, std::move(Counted.Held->Repeats)), Picture.width()), {}});
    // A picture whose bands mostly get the row search (a 4:1 page) is cut finer: those bands
    // take the 32 KiB before them as their dictionary, so they lose nothing by it, and smaller
    // bands leave fewer workers waiting at a page's end.
    const std::vector<uchar> &Kinds = Chosen->How.Kinds;
    if (std::count(Kinds.begin(), Kinds.end(), uchar(RowKind::Kept)) * SearchShareDivisor >= qsizetype(Kinds.size()))
        BandBytes = std::min(BandBytes, PngSearchBandBytes);
    Chosen->Made.resize(size_t(bands()));
}

PngRows::~PngRows() = default;

int PngRows::bands() const
{
    return pngBandCount(Picture.size(), BandBytes);
}

int PngRows::bandRowCount() const
{
    return bandRows(Picture, BandBytes);
}

std::vector<uchar> PngRows::band(int Index) const
{
    std::vector<uchar> Raw;
    band(Index, Raw);
    return Raw;
}

void PngRows::band(int Index, std::vector<uchar> &Into) const
{
    const int First = Index * bandRowCount();
    Into.clear();
    filterRows(Picture, First, std::min(Picture.height(), First + bandRowCount()), Chosen->How, Into);
}

void PngRows::deflate(int Index)
{
    const int First = Index * bandRowCount();
    Chosen->Made[size_t(Index)] = deflateBand(Picture, First, std::min(Picture.height(), First + bandRowCount()),
                                              Chosen->How, Index == bands() - 1);
}

int PngRows::firstRowRead(int Index) const
{
    const int First = Index * bandRowCount();
    return firstRowOf(Picture.width(), First, std::min(Picture.height(), First + bandRowCount()), Chosen->How);
}

QByteArray PngRows::file()
{
    return pngChunks(Picture, Chosen->How, Chosen->Made);
}

QByteArray encodePng(const QImage &Picture, const Workers &Pool, qsizetype BandBytes)
{
    PngRows Rows(Picture, Pool, BandBytes);
    Pool.forEach(Rows.bands(), [&](qsizetype Index, int) { Rows.deflate(int(Index)); });
    return Rows.file();
}

} // namespace exporter
