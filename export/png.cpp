#include "png.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

namespace taliworexport {

namespace {

// The raw bytes (a row's filter byte and its pixels) a band aims at: enough for zlib to find its
// matches, small enough that a page makes many more bands than there are workers.
constexpr qsizetype BandBytes = 1 << 20;
// Deflate's window: a band's dictionary is this much of the filtered rows before it.
constexpr qsizetype Window = 32768;
constexpr int Level = 6;
constexpr uchar FilterNone = 0;
constexpr uchar FilterUp = 2;

// One band's deflated bytes, ended by a sync flush (a byte boundary) or, for the last band, by
// the final block; with the Adler-32 of its raw bytes.
struct Band
{
    std::vector<uchar> Deflated;
    uLong Adler = 0;
    qsizetype Length = 0;
};

// Returns whether rows First to End - 1 of Picture hold only fully transparent black and opaque
// colours other than black, as the exporter's pages do: then RGB with black as the one
// transparent colour (a tRNS chunk) says the same in three bytes a pixel instead of four.
bool keyedRows(const QImage &Picture, int First, int End)
{
    for (int Y = First; Y < End; ++Y) {
        const auto *Row = reinterpret_cast<const uchar *>(Picture.constScanLine(Y));
        for (int X = 0; X < Picture.width(); ++X, Row += 4) {
            const bool Black = (Row[0] | Row[1] | Row[2]) == 0;
            if (Black ? Row[3] != 0 : Row[3] != 255)
                return false;
        }
    }
    return true;
}

// Appends the filtered rows First to End - 1 of Picture to Out, Channels (3: RGB, 4: RGBA)
// bytes a pixel.
void filterRows(const QImage &Picture, int First, int End, int Channels, std::vector<uchar> &Out)
{
    const size_t RowBytes = size_t(Picture.width()) * 4;
    for (int Y = First; Y < End; ++Y) {
        const uchar *Row = Picture.constScanLine(Y);
        if (Y > 0 && std::memcmp(Row, Picture.constScanLine(Y - 1), RowBytes) == 0) {
            Out.push_back(FilterUp);
            Out.insert(Out.end(), size_t(Picture.width()) * size_t(Channels), uchar(0));
        } else {
            Out.push_back(FilterNone);
            if (Channels == 4) {
                Out.insert(Out.end(), Row, Row + RowBytes);
            } else {
                for (const uchar *Pixel = Row; Pixel < Row + RowBytes; Pixel += 4)
                    Out.insert(Out.end(), Pixel, Pixel + 3);
            }
        }
    }
}

struct Deflater
{
    z_stream Stream{};
    Deflater()
    {
        if (deflateInit2(&Stream, Level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::bad_alloc();
    }
    ~Deflater() { deflateEnd(&Stream); }
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;
};

Band deflateBand(const QImage &Picture, int First, int End, int Channels, bool Last)
{
    const qsizetype RowLength = qsizetype(Picture.width()) * Channels + 1;
    std::vector<uchar> Raw;
    Raw.reserve(size_t((End - First) * RowLength));
    filterRows(Picture, First, End, Channels, Raw);
    Band Result;
    Result.Length = qsizetype(Raw.size());
    Result.Adler = adler32(adler32(0, nullptr, 0), Raw.data(), uInt(Raw.size()));

    Deflater D;
    if (First > 0) {
        const int From = std::max(0, First - int((Window + RowLength - 1) / RowLength));
        std::vector<uchar> Before;
        filterRows(Picture, From, First, Channels, Before);
        const size_t Take = std::min(Before.size(), size_t(Window));
        if (deflateSetDictionary(&D.Stream, Before.data() + Before.size() - Take, uInt(Take)) != Z_OK)
            throw std::bad_alloc();
    }
    Result.Deflated.resize(deflateBound(&D.Stream, uLong(Raw.size())) + 16);
    D.Stream.next_in = Raw.data();
    D.Stream.avail_in = uInt(Raw.size());
    D.Stream.next_out = Result.Deflated.data();
    D.Stream.avail_out = uInt(Result.Deflated.size());
    const int Status = deflate(&D.Stream, Last ? Z_FINISH : Z_SYNC_FLUSH);
    if (Status != (Last ? Z_STREAM_END : Z_OK) || D.Stream.avail_in != 0)
        throw std::runtime_error("zlib could not deflate a PNG band");
    Result.Deflated.resize(Result.Deflated.size() - D.Stream.avail_out);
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
    putBigEndian(Out, quint32(crc32(0, reinterpret_cast<const uchar *>(Out.constData() + Start), uInt(Length + 4))));
}

} // namespace

QByteArray encodePng(const QImage &Picture, const Workers &Pool)
{
    if (Picture.format() != QImage::Format_RGBA8888 || Picture.isNull())
        throw std::invalid_argument("the PNG encoder takes an RGBA8888 picture");
    const int Height = Picture.height();
    // Bands by the rows' size in RGBA, so that both kinds cut a picture alike.
    const int BandRows = int(std::max<qsizetype>(1, BandBytes / (qsizetype(Picture.width()) * 4 + 1)));
    const int Bands = (Height + BandRows - 1) / BandRows;
    std::vector<char> Keyed(size_t(Bands), 0);
    Pool.forEach(Bands, [&](qsizetype Index, int) {
        const int First = int(Index) * BandRows;
        Keyed[size_t(Index)] = keyedRows(Picture, First, std::min(Height, First + BandRows));
    });
    const int Channels = std::all_of(Keyed.begin(), Keyed.end(), [](char K) { return K != 0; }) ? 3 : 4;
    std::vector<Band> Made;
    Made.resize(size_t(Bands));
    Pool.forEach(Bands, [&](qsizetype Index, int) {
        const int First = int(Index) * BandRows;
        Made[size_t(Index)] = deflateBand(Picture, First, std::min(Height, First + BandRows), Channels,
                                          Index == Bands - 1);
    });

    QByteArray Out("\x89PNG\r\n\x1a\n", 8);
    uchar Header[13];
    const quint32 Size[2] = {quint32(Picture.width()), quint32(Height)};
    for (int Field = 0; Field < 2; ++Field)
        for (int Byte = 0; Byte < 4; ++Byte)
            Header[Field * 4 + Byte] = uchar(Size[Field] >> (24 - 8 * Byte));
    Header[8] = 8;  // bits per sample
    Header[9] = Channels == 3 ? 2 : 6; // RGB or RGBA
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
    if (Channels == 3) {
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

} // namespace taliworexport
