#pragma once

// The one decode of a sheet's PNG file: its image data inflated whole by libdeflate, unfiltered
// and made the sheet's keyed picture in one pass. Internal to the sheet check, which has checked
// the file's signature and header before, and which asks zlib what is wrong with the data when
// this decode does not take it (so that a damaged file is refused by the same rule as always).

#include <QByteArrayView>
#include <QImage>
#include <QPoint>
#include <QString>

namespace sprite::check::png {

// What the header chunk of a PNG file declares, as the check read it.
struct Header
{
    quint32 Width = 0;
    quint32 Height = 0;
    int Depth = 0;  // bits per sample
    int Colour = 0; // PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int BitsPerPixel = 0;
    bool Interlaced = false;
};

// Returns the bytes of filtered rows that the image data of a picture with Header decompresses
// to: each row's filter byte and its packed pixels, pass by pass when interlaced (Adam7).
qint64 filteredBytes(const Header &Head);

struct Decoded
{
    enum class Outcome {
        Picture,  // Picture holds the keyed picture
        Damaged,  // the structure or the image data is not whole: the zlib check names the fault
        NotImage, // whole, but no picture a PNG reader draws (Error says why, as Qt's reader)
    };
    Outcome Result = Outcome::Damaged;
    // RGB32, every fully transparent pixel pure black and every other opaque in its colour; the
    // colour of a 16-bit sample is rounded as Qt rounds a 16-bit picture to 8 bits.
    QImage Picture;
    qsizetype PartlyTransparent = 0; // pixels with an 8-bit alpha of 1 to 254
    QPoint FirstPartlyTransparent;
    QString Error;
};

// Decodes Bytes, a whole PNG file whose signature and header (Head, of a sheet's size) have been
// checked. Every chunk must be whole and match its checksum, the image data one run of chunks
// holding one zlib stream of exactly the picture's filtered rows, as the zlib check demands;
// where anything of that fails, Outcome::Damaged and nothing else is said.
Decoded decode(QByteArrayView Bytes, const Header &Head);

} // namespace sprite::check::png
