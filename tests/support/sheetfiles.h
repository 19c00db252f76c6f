#pragma once

// Sheet files for the tests of own sheets: pictures encoded as the user's files would be, and a
// PNG that only declares a size.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QtEndian>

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
