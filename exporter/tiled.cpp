#include "exporter/tiled.h"

#include "exporter/timing.h"

#include <QBuffer>
#include <QXmlStreamWriter>

#include <map>

using namespace Qt::StringLiterals;

namespace exporter {

QByteArray tiledTileset(const AtlasLayout &Layout, int Page, const QString &Name, const QString &ImageName)
{
    const QSize Frame = Layout.frameSize();
    const QSize Picture = Layout.pageSize(Page);
    const int Columns = Picture.width() / Frame.width();
    const int Rows = Picture.height() / Frame.height();
    const auto tileOf = [&](QRect At) { return At.y() / Frame.height() * Columns + At.x() / Frame.width(); };
    const auto Durations = walkStepMilliseconds();

    struct Walk
    {
        qsizetype Line;
        sprite::layout::Direction Which;
        int FirstFrame;
    };
    // Tiled keeps a tileset's tiles in the order of their ids.
    std::map<int, Walk> Animated;
    for (qsizetype Line = Layout.firstLine(Page); Line < Layout.firstLine(Page) + Layout.lineCount(Page); ++Line)
        for (sprite::layout::Direction Which : Layout.directions()) {
            const int First = Layout.frameOf(Which, 0);
            Animated.emplace(tileOf(Layout.frameRect(Line, First)), Walk{Line, Which, First});
        }

    QByteArray Bytes;
    QBuffer Device(&Bytes);
    Device.open(QIODevice::WriteOnly);
    QXmlStreamWriter Xml(&Device);
    Xml.setAutoFormatting(true);
    Xml.setAutoFormattingIndent(1);
    Xml.writeStartDocument();
    Xml.writeStartElement(u"tileset"_s);
    Xml.writeAttribute(u"version"_s, u"1.8"_s);
    Xml.writeAttribute(u"name"_s, Name);
    Xml.writeAttribute(u"tilewidth"_s, QString::number(Frame.width()));
    Xml.writeAttribute(u"tileheight"_s, QString::number(Frame.height()));
    Xml.writeAttribute(u"tilecount"_s, QString::number(Columns * Rows));
    Xml.writeAttribute(u"columns"_s, QString::number(Columns));
    Xml.writeStartElement(u"image"_s);
    Xml.writeAttribute(u"source"_s, ImageName);
    Xml.writeAttribute(u"width"_s, QString::number(Picture.width()));
    Xml.writeAttribute(u"height"_s, QString::number(Picture.height()));
    Xml.writeEndElement();
    for (const auto &[Tile, Shown] : Animated) {
        Xml.writeStartElement(u"tile"_s);
        Xml.writeAttribute(u"id"_s, QString::number(Tile));
        Xml.writeStartElement(u"properties"_s);
        Xml.writeStartElement(u"property"_s);
        Xml.writeAttribute(u"name"_s, u"direction"_s);
        Xml.writeAttribute(u"value"_s, QString::fromLatin1(sprite::layout::directionName(Shown.Which)));
        Xml.writeEndElement();
        Xml.writeStartElement(u"property"_s);
        Xml.writeAttribute(u"name"_s, u"line"_s);
        Xml.writeAttribute(u"type"_s, u"int"_s);
        Xml.writeAttribute(u"value"_s, QString::number(Shown.Line));
        Xml.writeEndElement();
        Xml.writeEndElement();
        Xml.writeStartElement(u"animation"_s);
        for (int Step = 0; Step < sprite::layout::StepsPerDirection; ++Step) {
            Xml.writeStartElement(u"frame"_s);
            Xml.writeAttribute(u"tileid"_s, QString::number(tileOf(Layout.frameRect(Shown.Line, Shown.FirstFrame + Step))));
            Xml.writeAttribute(u"duration"_s, QString::number(Durations[size_t(Step)]));
            Xml.writeEndElement();
        }
        Xml.writeEndElement();
        Xml.writeEndElement();
    }
    Xml.writeEndElement();
    Xml.writeEndDocument();
    return Bytes;
}

} // namespace exporter
