#pragma once

// Sheet files for the tests of own sheets: pictures encoded as the user's files would be, and a
// PNG that only declares a size.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QtEndian>

#include <iterator>

inline QByteArray encoded(const QImage &Picture, const char *Format = "PNG")
{
    QByteArray Bytes;
    QBuffer Device(&Bytes);
    Device.open(QIODevice::WriteOnly);
    Picture.save(&Device, Format);
    return Bytes;
}

inline QImage filled(int Width, int Height, QRgb Colour, QImage::Format Format = QImage::Format_RGB32)
{
    QImage Picture(Width, Height, Format);
    Picture.fill(Colour);
    return Picture;
}

inline quint32 pngCrc32(const QByteArray &Bytes)
{
    quint32 Crc = 0xFFFFFFFFu;
    for (const char Byte : Bytes) {
        Crc ^= quint8(Byte);
        for (int Bit = 0; Bit < 8; ++Bit)
            Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
    }
    return ~Crc;
}

inline QByteArray pngChunk(const char *Type, const QByteArray &Data)
{
    const QByteArray Body = QByteArray(Type) + Data;
    QByteArray Length(4, '\0');
    qToBigEndian(quint32(Data.size()), Length.data());
    QByteArray Crc(4, '\0');
    qToBigEndian(pngCrc32(Body), Crc.data());
    return Length + Body + Crc;
}

// Returns the filtered rows of Picture as 8-bit RGB (each row's filter byte 0, then its pixels),
// pass by pass in Adam7 order when Interlaced: what a PNG's image data decompresses to.
inline QByteArray filteredRgbRows(const QImage &Picture, bool Interlaced = false)
{
    struct Pass { int X, Y, StepX, StepY; };
    const Pass Whole{0, 0, 1, 1};
    const Pass Adam7[]{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    QByteArray Rows;
    for (const Pass &P : Interlaced ? QList<Pass>(std::begin(Adam7), std::end(Adam7)) : QList<Pass>{Whole}) {
        if (P.X >= Picture.width() || P.Y >= Picture.height())
            continue;
        for (int Y = P.Y; Y < Picture.height(); Y += P.StepY) {
            Rows += '\0';
            for (int X = P.X; X < Picture.width(); X += P.StepX) {
                const QRgb Colour = Picture.pixel(X, Y);
                Rows += char(qRed(Colour));
                Rows += char(qGreen(Colour));
                Rows += char(qBlue(Colour));
            }
        }
    }
    return Rows;
}

// Returns Bytes compressed as one zlib stream.
inline QByteArray zlibStream(const QByteArray &Bytes)
{
    return qCompress(Bytes).mid(4); // without Qt's length in front
}

// Returns a PNG of Width x Height 8-bit RGB pixels whose image data is the zlib stream Data.
inline QByteArray rgbPng(quint32 Width, quint32 Height, const QByteArray &Data, bool Interlaced = false)
{
    QByteArray Header(13, '\0');
    qToBigEndian(Width, Header.data());
    qToBigEndian(Height, Header.data() + 4);
    Header[8] = 8; // bits per sample
    Header[9] = 2; // RGB
    Header[12] = Interlaced ? 1 : 0;
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", Header) + pngChunk("IDAT", Data)
           + pngChunk("IEND", {});
}

// Returns Picture as an interlaced PNG, which Qt does not write.
inline QByteArray interlaced(const QImage &Picture)
{
    return rgbPng(quint32(Picture.width()), quint32(Picture.height()),
                  zlibStream(filteredRgbRows(Picture, true)), true);
}

// Returns a PNG that declares Width x Height RGB pixels in its header and holds a few bytes of
// pixel data: decoding it would need the whole declared picture.
inline QByteArray declaredPng(quint32 Width, quint32 Height)
{
    QByteArray Header(13, '\0');
    qToBigEndian(Width, Header.data());
    qToBigEndian(Height, Header.data() + 4);
    Header[8] = 8; // bits per sample
    Header[9] = 2; // RGB
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", Header)
           + pngChunk("IDAT", QByteArray::fromHex("789c030000000001")) + pngChunk("IEND", {});
}
