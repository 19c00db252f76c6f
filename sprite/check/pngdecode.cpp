#include "sprite/check/pngdecode.h"

#include <QCoreApplication>
#include <QtEndian>

#include <libdeflate.h>

#include <cstring>
#include <memory>
#include <span>
#include <array>
#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace Qt::StringLiterals;

namespace sprite::check::png {

namespace {

struct Pass { int X, Y, StepX, StepY; };
constexpr Pass Adam7[]{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr Pass Progressive{0, 0, 1, 1};

qint64 passSpan(qint64 Size, int Start, int Step)
{
    return Size <= Start ? 0 : (Size - Start + Step - 1) / Step;
}

qint64 rowBytes(const Header &Head, qint64 Width)
{
    return (Width * Head.BitsPerPixel + 7) / 8;
}

quint32 bigEndian32(QByteArrayView Bytes, qsizetype At)
{
    return qFromBigEndian<quint32>(Bytes.data() + At);
}

// Qt's rounding of a 16-bit sample to 8 bits, as its reader's 16-bit picture becomes a 32-bit
// one: to the nearest.
constexpr uint div257(uint X)
{
    return (X * 255 + 32767) / 65535;
}

// The reader's refusal: the words Qt's image reader gives for any PNG its decoder gives up on,
// in the language of Qt's own translations where they are loaded, as the reader gives them.
QString readerError()
{
    return QCoreApplication::translate("QImageReader", "Unable to read image data");
}

// What the walk through the chunks found for the decode.
struct Chunks
{
    std::vector<QByteArrayView> Data; // the image data chunks' contents, in order
    bool HasPalette = false;
    QByteArrayView Palette;           // whole entries only, at most what the depth indexes
    bool HasTransparency = false;
    QByteArrayView Transparency;
    bool ReaderRefuses = false;       // a rule of the PNG reader, not of the structure, broken
};

// Notes a chunk other than IDAT and IEND as libpng, Qt's PNG decoder, takes it: what it refuses
// refuses the file; what it only warns of (a misplaced, repeated or wrong-sized ancillary
// chunk) it ignores, and so does this.
void noteChunk(const Header &Head, QByteArrayView Type, QByteArrayView Data, bool SeenData, Chunks &Found)
{
    if (Type == "IHDR") {
        Found.ReaderRefuses = true;
        return;
    }
    if (Type == "PLTE") {
        if (Found.HasPalette)
            Found.ReaderRefuses = true; // a second palette
        if (Found.HasPalette || SeenData)
            return;
        Found.HasPalette = true;
        if ((Head.Colour & 2) == 0)
            return; // ignored in a grey picture
        if (Data.size() > 3 * 256 || Data.size() % 3 != 0 || Data.isEmpty()) {
            // libpng refuses a palette picture's, and an empty one in any colour picture.
            Found.ReaderRefuses = Found.ReaderRefuses || Head.Colour == 3 || Data.isEmpty();
            Found.HasPalette = Head.Colour != 3 && Found.HasPalette;
            return;
        }
        const qsizetype Most = Head.Colour == 3 ? (qsizetype(1) << Head.Depth) : 256;
        Found.Palette = Data.first(std::min(Data.size() / 3, Most) * 3);
        return;
    }
    if (Type == "tRNS") {
        if (SeenData || Found.HasTransparency)
            return;
        const bool Fits = Head.Colour == 0   ? Data.size() == 2
                          : Head.Colour == 2 ? Data.size() == 6
                          : Head.Colour == 3 ? (Found.HasPalette && Data.size() > 0
                                                && Data.size() <= Found.Palette.size() / 3)
                                             : false;
        if (Head.Colour == 3 && !Found.HasPalette)
            return; // out of place: ignored, and a later one may still count
        if (!Fits)
            return;
        Found.HasTransparency = true;
        Found.Transparency = Data;
        return;
    }
    // Any other chunk whose name says it is critical is one the reader does not know.
    if ((uchar(Type[0]) & 0x20) == 0)
        Found.ReaderRefuses = true;
}

// Walks every chunk after the header: whole, matching its checksum, named in letters, the image
// data one run of chunks of no more than a picture's compressed size, up to IEND. Returns false
// where the zlib check finds a fault.
bool walk(QByteArrayView Bytes, const Header &Head, qint64 Needed, Chunks &Found)
{
    const qint64 MostCompressed = 2 * Needed + 65536;
    bool SeenData = false, DataDone = false;
    qint64 Compressed = 0;
    qsizetype At = 8 + 8 + 13 + 4;
    for (;;) {
        if (Bytes.size() - At < 12)
            return false;
        const quint32 Length = bigEndian32(Bytes, At);
        if (Length > 0x7FFFFFFFu || Bytes.size() - At - 12 < qsizetype(Length))
            return false;
        const QByteArrayView Type = Bytes.sliced(At + 4, 4);
        const QByteArrayView Data = Bytes.sliced(At + 8, Length);
        if (libdeflate_crc32(0, Type.data(), 4 + size_t(Length)) != bigEndian32(Bytes, At + 8 + Length))
            return false;
        At += 12 + qsizetype(Length);
        for (const char Letter : Type)
            if (!((Letter >= 'A' && Letter <= 'Z') || (Letter >= 'a' && Letter <= 'z')))
                Found.ReaderRefuses = true;
        if (Type == "IEND")
            break;
        if (Type != "IDAT") {
            DataDone = DataDone || SeenData;
            noteChunk(Head, Type, Data, SeenData, Found);
            continue;
        }
        if (DataDone)
            return false;
        if (!SeenData && Head.Colour == 3 && !Found.HasPalette)
            Found.ReaderRefuses = true; // a palette picture without its palette
        SeenData = true;
        Compressed += Length;
        if (Compressed > MostCompressed)
            return false;
        Found.Data.push_back(Data);
    }
    return SeenData;
}

// Reverses the filter of one row of Bytes (Filter: 0 none, 1 sub, 2 up, 3 average, 4 Paeth)
// against Above, the row before unfiltered (zeros for a pass's first row). Step: bytes a pixel,
// at least one. Returns false for a filter the format does not have.
bool unfilter(uchar Filter, uchar *Row, const uchar *Above, qsizetype Bytes, int Step)
{
    switch (Filter) {
    case 0:
        return true;
    case 1:
        for (qsizetype I = Step; I < Bytes; ++I)
            Row[I] = uchar(Row[I] + Row[I - Step]);
        return true;
    case 2:
        for (qsizetype I = 0; I < Bytes; ++I)
            Row[I] = uchar(Row[I] + Above[I]);
        return true;
    case 3:
        for (qsizetype I = 0; I < Step && I < Bytes; ++I)
            Row[I] = uchar(Row[I] + (Above[I] >> 1));
        for (qsizetype I = Step; I < Bytes; ++I)
            Row[I] = uchar(Row[I] + ((uint(Row[I - Step]) + Above[I]) >> 1));
        return true;
    case 4:
        for (qsizetype I = 0; I < Step && I < Bytes; ++I)
            Row[I] = uchar(Row[I] + Above[I]);
        for (qsizetype I = Step; I < Bytes; ++I) {
            const int A = Row[I - Step], B = Above[I], C = Above[I - Step];
            const int P = B - C, Q = A - C;
            const int PA = std::abs(P), PB = std::abs(Q), PC = std::abs(P + Q);
            Row[I] = uchar(Row[I] + ((PA <= PB && PA <= PC) ? A : PB <= PC ? B : C));
        }
        return true;
    default:
        return false;
    }
}

// Makes the keyed pixels of one unfiltered row, a pass's row of Count pixels, into Out, every
// Step-th pixel of a picture row. Counts the partly transparent ones into Result.
class RowKeyer
{
public:
    RowKeyer(const Header &Declared, const Chunks &Found, Decoded &Into) : Head(Declared), Result(Into)
    {
        const auto sample16 = [&](int At) { return uint(uchar(Found.Transparency[At])) << 8 | uchar(Found.Transparency[At + 1]); };
        if (Head.Colour == 3) {
            const qsizetype Entries = Found.Palette.size() / 3;
            for (qsizetype I = 0; I < Entries; ++I) {
                const uint Alpha = Found.HasTransparency && I < Found.Transparency.size()
                                       ? uchar(Found.Transparency[I]) : 255u;
                Table[size_t(I)] = Alpha << 24 | uint(uchar(Found.Palette[I * 3])) << 16
                                   | uint(uchar(Found.Palette[I * 3 + 1])) << 8 | uchar(Found.Palette[I * 3 + 2]);
            }
            // An index past the palette draws its first entry, as Qt's reader has it.
            for (qsizetype I = Entries; I < qsizetype(Table.size()); ++I)
                Table[size_t(I)] = Entries > 0 ? Table[0] : 0;
        } else if (Head.Colour == 0 && Head.Depth < 16) {
            // Qt's grey table: i * 255 / (levels - 1); the transparent level, if in range, clear.
            const int Levels = 1 << Head.Depth;
            for (int I = 0; I < Levels; ++I) {
                const uint Grey = uint(I * 255 / (Levels - 1));
                Table[size_t(I)] = 0xFF000000u | Grey << 16 | Grey << 8 | Grey;
            }
            if (Found.HasTransparency && sample16(0) < uint(Levels))
                Table[sample16(0)] = 0;
        }
        if (Found.HasTransparency && Head.Colour == 0) {
            Key[0] = sample16(0);
            Keyed = true;
        } else if (Found.HasTransparency && Head.Colour == 2) {
            Key = {sample16(0), sample16(2), sample16(4)};
            Keyed = true;
        }
    }

    void row(const uchar *In, qint64 Count, QRgb *Out, int Step, int Y, int X0)
    {
        const auto put = [&](qint64 I, uint Alpha, uint Rgb) {
            if (Alpha == 0) {
                Out[I * Step] = 0xFF000000u;
                return;
            }
            if (Alpha != 255) {
                // The first row by row, also when the rows come pass by pass.
                const QPoint Here(int(X0 + I * Step), Y);
                const QPoint First = Result.FirstPartlyTransparent;
                if (Result.PartlyTransparent++ == 0 || Here.y() < First.y()
                    || (Here.y() == First.y() && Here.x() < First.x()))
                    Result.FirstPartlyTransparent = Here;
            }
            Out[I * Step] = 0xFF000000u | Rgb;
        };
        const auto fromTable = [&](qint64 I, uint Index) {
            const uint Entry = Table[Index];
            put(I, Entry >> 24, Entry & 0xFFFFFFu);
        };
        const auto big16 = [&](qint64 At) { return uint(In[At]) << 8 | In[At + 1]; };
        switch (Head.Colour << 8 | Head.Depth) {
        case 6 << 8 | 8:
            for (qint64 I = 0; I < Count; ++I)
                put(I, In[I * 4 + 3], uint(In[I * 4]) << 16 | uint(In[I * 4 + 1]) << 8 | In[I * 4 + 2]);
            return;
        case 2 << 8 | 8:
            if (!Keyed) {
                for (qint64 I = 0; I < Count; ++I)
                    Out[I * Step] = 0xFF000000u | uint(In[I * 3]) << 16 | uint(In[I * 3 + 1]) << 8 | In[I * 3 + 2];
                return;
            }
            for (qint64 I = 0; I < Count; ++I) {
                const uint R = In[I * 3], G = In[I * 3 + 1], B = In[I * 3 + 2];
                put(I, Keyed && R == Key[0] && G == Key[1] && B == Key[2] ? 0 : 255, R << 16 | G << 8 | B);
            }
            return;
        case 3 << 8 | 8:
            for (qint64 I = 0; I < Count; ++I)
                fromTable(I, In[I]);
            return;
        case 4 << 8 | 8:
            for (qint64 I = 0; I < Count; ++I) {
                const uint Grey = In[I * 2];
                put(I, In[I * 2 + 1], Grey << 16 | Grey << 8 | Grey);
            }
            return;
        case 0 << 8 | 8:
            for (qint64 I = 0; I < Count; ++I)
                fromTable(I, In[I]);
            return;
        case 6 << 8 | 16:
            for (qint64 I = 0; I < Count; ++I)
                put(I, div257(big16(I * 8 + 6)),
                    div257(big16(I * 8)) << 16 | div257(big16(I * 8 + 2)) << 8 | div257(big16(I * 8 + 4)));
            return;
        case 2 << 8 | 16:
            for (qint64 I = 0; I < Count; ++I) {
                const uint R = big16(I * 6), G = big16(I * 6 + 2), B = big16(I * 6 + 4);
                put(I, Keyed && R == Key[0] && G == Key[1] && B == Key[2] ? 0 : 255,
                    div257(R) << 16 | div257(G) << 8 | div257(B));
            }
            return;
        case 4 << 8 | 16:
            for (qint64 I = 0; I < Count; ++I) {
                const uint Grey = div257(big16(I * 4));
                put(I, div257(big16(I * 4 + 2)), Grey << 16 | Grey << 8 | Grey);
            }
            return;
        case 0 << 8 | 16:
            for (qint64 I = 0; I < Count; ++I) {
                const uint Sample = big16(I * 2);
                const uint Grey = div257(Sample);
                put(I, Keyed && Sample == Key[0] ? 0 : 255, Grey << 16 | Grey << 8 | Grey);
            }
            return;
        default: {
            // Palette and grey pictures of 1, 2 or 4 bits a pixel, the first pixel in the high bits.
            const int Depth = Head.Depth, PerByte = 8 / Depth, Mask = (1 << Depth) - 1;
            for (qint64 I = 0; I < Count; ++I) {
                const int Shift = 8 - Depth * (int(I % PerByte) + 1);
                fromTable(I, uint(In[I / PerByte] >> Shift) & uint(Mask));
            }
            return;
        }
        }
    }

private:
    const Header &Head;
    Decoded &Result;
    std::array<QRgb, 256> Table{};
    std::array<uint, 3> Key{};
    bool Keyed = false;
};

} // namespace

qint64 filteredBytes(const Header &Head)
{
    const auto rows = [&](qint64 Width, qint64 Height) {
        if (Width <= 0 || Height <= 0)
            return qint64(0);
        return Height * (1 + rowBytes(Head, Width));
    };
    if (!Head.Interlaced)
        return rows(Head.Width, Head.Height);
    qint64 Total = 0;
    for (const Pass &P : Adam7)
        Total += rows(passSpan(Head.Width, P.X, P.StepX), passSpan(Head.Height, P.Y, P.StepY));
    return Total;
}

Decoded decode(QByteArrayView Bytes, const Header &Head)
{
    Decoded Result;
    const qint64 Needed = filteredBytes(Head);
    Chunks Found;
    if (!walk(Bytes, Head, Needed, Found))
        return Result;
    // The image data as one zlib stream: in place when it is one chunk, as most files have it.
    QByteArray Joined;
    QByteArrayView Stream = Found.Data.front();
    if (Found.Data.size() > 1) {
        qsizetype Total = 0;
        for (const QByteArrayView Part : Found.Data)
            Total += Part.size();
        Joined.reserve(Total);
        for (const QByteArrayView Part : Found.Data)
            Joined.append(Part);
        Stream = Joined;
    }
    // The picture's own memory holds the filtered rows of a progressive file as well: they are
    // inflated into its end, and each row, unfiltered in a scratch row, is keyed into its place
    // from the start. A picture row (OB bytes) never reaches a filtered row (F bytes) not yet
    // read: with H rows the data starts at max(0, H * (OB - F)), and for every row r,
    // (r + 1) * OB <= that + (r + 1) * F. An interlaced file's passes fill the picture out of
    // order and have memory of their own.
    const qint64 PictureBytes = qint64(Head.Width) * 4 * Head.Height;
    const qint64 Size = Head.Interlaced ? PictureBytes : std::max(PictureBytes, Needed);
    const auto release = [](void *Memory) { std::free(Memory); };
    std::unique_ptr<uchar, decltype(release)> Memory(static_cast<uchar *>(std::malloc(size_t(Size))), release);
    std::unique_ptr<uchar[]> Passes;
    if (Head.Interlaced)
        Passes.reset(new (std::nothrow) uchar[size_t(Needed)]);
    if (!Memory || (Head.Interlaced && !Passes)) {
        Result.Result = Decoded::Outcome::NotImage;
        Result.Error = readerError();
        return Result;
    }
    uchar *const Rows = Head.Interlaced ? Passes.get() : Memory.get() + (Size - Needed);
    // Inflated whole into exactly the picture's filtered rows: data that wants more, less, or
    // goes on after its stream's end is the zlib check's to name.
    {
        const std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> Inflater(
            libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
        if (!Inflater)
            return Result;
        size_t In = 0, Out = 0;
        if (libdeflate_zlib_decompress_ex(Inflater.get(), Stream.data(), size_t(Stream.size()), Rows,
                                          size_t(Needed), &In, &Out)
                != LIBDEFLATE_SUCCESS
            || In != size_t(Stream.size()) || Out != size_t(Needed))
            return Result;
    }
    Joined.clear();
    if (Found.ReaderRefuses) {
        Result.Result = Decoded::Outcome::NotImage;
        Result.Error = readerError();
        return Result;
    }
    RowKeyer Keyer(Head, Found, Result);
    const int Step = std::max(1, Head.BitsPerPixel / 8);
    const qsizetype LongestRow = qsizetype(rowBytes(Head, Head.Width));
    std::vector<uchar> Above(std::size_t(LongestRow), 0), Current(std::size_t(LongestRow), 0);
    const uchar *At = Rows;
    for (const Pass &P : Head.Interlaced ? std::span<const Pass>(Adam7) : std::span<const Pass>(&Progressive, 1)) {
        const qint64 Width = passSpan(Head.Width, P.X, P.StepX);
        const qint64 Height = passSpan(Head.Height, P.Y, P.StepY);
        if (Width == 0 || Height == 0)
            continue;
        const qsizetype PassRow = qsizetype(rowBytes(Head, Width));
        std::fill(Above.begin(), Above.end(), uchar(0));
        for (qint64 Row = 0; Row < Height; ++Row) {
            const uchar Filter = *At++;
            std::memcpy(Current.data(), At, size_t(PassRow));
            At += PassRow;
            if (!unfilter(Filter, Current.data(), Above.data(), PassRow, Step)) {
                // libpng refuses a filter the format does not have.
                Result = Decoded{};
                Result.Result = Decoded::Outcome::NotImage;
                Result.Error = readerError();
                return Result;
            }
            const int Y = int(P.Y + Row * P.StepY);
            auto *Line = reinterpret_cast<QRgb *>(Memory.get() + qint64(Y) * Head.Width * 4);
            Keyer.row(Current.data(), Width, Line + P.X, P.StepX, Y, P.X);
            std::swap(Above, Current);
        }
    }
    // The filtered rows of a 16-bit file outgrow the picture: the rest goes back.
    if (Size > PictureBytes) {
        if (void *Smaller = std::realloc(Memory.get(), size_t(PictureBytes))) {
            (void)Memory.release();
            Memory.reset(static_cast<uchar *>(Smaller));
        }
    }
    uchar *const Pixels = Memory.get();
    QImage Picture(Pixels, int(Head.Width), int(Head.Height), qsizetype(Head.Width) * 4, QImage::Format_RGB32,
                   release, Pixels);
    if (Picture.isNull()) {
        Result = Decoded{};
        Result.Result = Decoded::Outcome::NotImage;
        Result.Error = readerError();
        return Result;
    }
    (void)Memory.release(); // the picture's now
    Result.Result = Decoded::Outcome::Picture;
    Result.Picture = std::move(Picture);
    return Result;
}

} // namespace sprite::check::png
