// libFuzzer target: the pages' row search (exporter/rowdeflate/), fed arbitrary bytes as rows.
// Its first five bytes choose the row length (1 to 4,096), the pixel's bytes (1 to 8), the hash
// chain's depth (0 to 527), whether the stream is the last, and where the dictionary ends; the rest are the bytes. Whatever they
// are, zlib must inflate the stream, from that dictionary, to exactly the bytes after it; a
// stream that is not the last must end on an empty stored block and let another follow. Any
// other outcome, an exception or a sanitizer report is a crash.

#include "exporter/rowdeflate/rowdeflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

[[noreturn]] void fail(const char *What)
{
    std::fprintf(stderr, "fuzz_rowdeflate: %s\n", What);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size < 5)
        return 0;
    const size_t RowLength = 1 + (size_t(Data[0]) | size_t(Data[1]) << 8) % 4096;
    const int PixelBytes = 1 + Data[2] % 8;
    const int Depth = Data[2] / 8 * 17;
    const bool Last = Data[3] & 1;
    const unsigned char *Bytes = Data + 5;
    const size_t Length = Size - 5;
    const size_t Start = (size_t(Data[3] >> 1) << 8 | Data[4]) % (Length + 1);
    std::vector<unsigned char> Stream;
    try {
        Stream = exporter::rowdeflate::deflateRows(Bytes, Start, Length, RowLength, PixelBytes, Depth, Last);
    } catch (...) {
        fail("an exception left the row search");
    }
    if (!Last) {
        static const unsigned char Flush[4] = {0x00, 0x00, 0xff, 0xff};
        if (Stream.size() < 4 || std::memcmp(Stream.data() + Stream.size() - 4, Flush, 4) != 0)
            fail("a stream that is not the last does not end on an empty stored block");
        Stream.insert(Stream.end(), {0x03, 0x00}); // a final empty block follows
    }
    z_stream Inflater{};
    if (inflateInit2(&Inflater, -15) != Z_OK)
        fail("zlib did not start");
    const size_t Dictionary = std::min<size_t>(Start, 32768);
    if (Dictionary > 0 && inflateSetDictionary(&Inflater, Bytes + Start - Dictionary, uInt(Dictionary)) != Z_OK)
        fail("zlib took no dictionary");
    std::vector<unsigned char> Back(Length - Start + 1);
    Inflater.next_in = Stream.data();
    Inflater.avail_in = uInt(Stream.size());
    Inflater.next_out = Back.data();
    Inflater.avail_out = uInt(Back.size());
    const int Status = inflate(&Inflater, Z_FINISH);
    const size_t Made = Back.size() - Inflater.avail_out;
    const uInt Left = Inflater.avail_in;
    inflateEnd(&Inflater);
    if (Status != Z_STREAM_END)
        fail("zlib could not inflate the stream");
    if (Left != 0)
        fail("the stream goes on after its final block");
    if (Made != Length - Start || !std::equal(Back.begin(), Back.begin() + std::ptrdiff_t(Made), Bytes + Start))
        fail("the stream inflates to other bytes");
    return 0;
}
