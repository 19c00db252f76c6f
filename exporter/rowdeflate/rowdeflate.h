#pragma once

// A deflate encoder for the filtered rows of an enlarged page (exporter/png.cpp), whose rows
// repeat Scale times and whose pixels repeat Scale times along a row: most of their bytes are
// runs of zeros (rows stored as "Up"), copies of the row above (rows kept whole) and copies of a
// row two to four rows back. A general search (zlib's, libdeflate's) walks hash chains that the
// runs of transparent pixels make long before it meets those distances; this one tries them
// first (the byte and the pixel before, one to four rows back), then a hash chain for the rest
// (frames beside each other, a figure shifted by a pixel) over the rows not stored as "Up",
// without the positions inside runs of one byte. It takes the longest match at each position
// (greedy) and writes the matches in blocks with their own Huffman codes (RFC 1951, block type 2).
//
// Every match is checked against the bytes, so the stream inflates to Data exactly whatever the
// bytes are; the rows' structure only makes it small and quick.

#include <cstddef>
#include <vector>

namespace exporter::rowdeflate {

// Returns the raw deflate stream (no zlib header) of Data[Start, Size): the bytes before Start
// (at most the last 32 KiB are used) are the dictionary, what came before in the same stream.
// RowLength is the length of a row in bytes (with its filter byte; at least 1), PixelBytes that
// of a pixel (1 to 8); rows are counted from Data[0]. ChainDepth is the most positions of the hash
// chain a position tries (the longer, the smaller and the slower). With Last, the last block is the final one;
// else the stream ends on a byte boundary after an empty stored block (as zlib's sync flush
// ends), so that another stream may follow it. Throws std::bad_alloc when it has no memory.
std::vector<unsigned char> deflateRows(const unsigned char *Data, size_t Start, size_t Size, size_t RowLength, int PixelBytes,
                                       int ChainDepth, bool Last);

} // namespace exporter::rowdeflate
