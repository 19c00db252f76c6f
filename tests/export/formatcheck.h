#pragma once

// What the engine format tests share: a list of characters that differ, and frames compared
// as an engine shows them.

#include "sprite/layout/composition.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRect>

// Returns the JSON object in FileName; an empty one where the file cannot be read or is not JSON.
inline QJsonObject readJson(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError Error{};
    const QJsonDocument Document = QJsonDocument::fromJson(File.readAll(), &Error);
    return Error.error == QJsonParseError::NoError ? Document.object() : QJsonObject();
}

// A list of Count characters that differ from line to line, every layer used.
inline QList<sprite::layout::Composition> differingList(int Count)
{
    QList<sprite::layout::Composition> List;
    for (int Line = 0; Line < Count; ++Line)
        List << sprite::layout::Composition::fromFirstFrames(Line % 22 * 12, Line % 3 == 0 ? -1 : Line % 29 * 12,
                                             Line % 33 * 12, Line % 5 == 0 ? -1 : Line % 26 * 12);
    return List;
}

// Returns Picture's pixels as RGBA8888, every fully transparent pixel made (0, 0, 0, 0): what is
// left out is the same whatever colour a reader gives it (Godot's import colours the border
// around a figure), and nothing but the pixels is compared (no colour space a reader read).
inline QImage shown(const QImage &Picture)
{
    const QImage In = Picture.convertToFormat(QImage::Format_RGBA8888);
    QImage Out(In.size(), QImage::Format_RGBA8888);
    for (int Y = 0; Y < Out.height(); ++Y) {
        const uchar *From = In.constScanLine(Y);
        uchar *Pixel = Out.scanLine(Y);
        for (int X = 0; X < Out.width(); ++X, Pixel += 4, From += 4) {
            const bool Clear = From[3] == 0;
            for (int C = 0; C < 4; ++C)
                Pixel[C] = Clear ? 0 : From[C];
        }
    }
    return Out;
}

// Returns the PNG colour type in the header of the file FileName: 2 RGB, 3 indexed, 6 RGBA; -1
// when it cannot be read.
inline int pngColourType(const QString &FileName)
{
    QFile File(FileName);
    const QByteArray Head = File.open(QIODevice::ReadOnly) ? File.read(26) : QByteArray();
    return Head.size() == 26 ? uchar(Head[25]) : -1;
}

// Returns the part At of Picture, as shown().
inline QImage cut(const QImage &Picture, QRect At)
{
    return shown(Picture.copy(At));
}
