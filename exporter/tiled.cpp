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

    // One tile's animation: the frames in the order played, with their durations in ms.
    struct Played
    {
        qsizetype Line;
        sprite::layout::Direction Which;
        QString Animation; // empty: the walk of an export of the walk alone, named as always
        QList<std::pair<int, int>> Frames; // (character's frame, ms)
    };
    // Tiled keeps a tileset's tiles in the order of their ids. Each animation of a direction
    // goes on the tile of its first frame; the pingpong walk, which starts where the walk does,
    // on the tile of the walk's second step.
    std::map<int, Played> Animated;
    const AnimationChoice &Chosen = Layout.animations();
    for (qsizetype Line = Layout.firstLine(Page); Line < Layout.firstLine(Page) + Layout.lineCount(Page); ++Line)
        for (const sprite::layout::Animation Shown : Chosen.Animations) {
            const sprite::layout::AnimationInfo &Info = sprite::layout::animationInfo(Shown);
            const bool IsWalk = Shown == sprite::layout::Animation::Walk;
            for (sprite::layout::Direction Which : Layout.directions()) {
                Played Each{Line, Which, Layout.walkAlone() ? QString() : QString::fromLatin1(Info.Name), {}};
                for (int Step = 0; Step < Info.Frames; ++Step)
                    Each.Frames.append({Layout.frameOf(Shown, Which, Step),
                                        IsWalk ? Durations[size_t(Step)] : Info.Frame[size_t(Step)].DurationMs});
                Animated.emplace(tileOf(Layout.frameRect(Line, Each.Frames.front().first)), Each);
                if (IsWalk && Chosen.WalkPingPong) {
                    Played Back{Line, Which, QString::fromLatin1(WalkPingPongName), {}};
                    for (const int Step : WalkPingPongSteps)
                        Back.Frames.append({Layout.frameOf(Shown, Which, Step), Durations[size_t(Step)]});
                    Animated.emplace(tileOf(Layout.frameRect(Line, Layout.frameOf(Shown, Which, 1))), Back);
                }
            }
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
        if (!Shown.Animation.isEmpty()) {
            Xml.writeStartElement(u"property"_s);
            Xml.writeAttribute(u"name"_s, u"animation"_s);
            Xml.writeAttribute(u"value"_s, Shown.Animation);
            Xml.writeEndElement();
        }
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
        for (const auto &[Played, Ms] : Shown.Frames) {
            Xml.writeStartElement(u"frame"_s);
            Xml.writeAttribute(u"tileid"_s, QString::number(tileOf(Layout.frameRect(Shown.Line, Played))));
            Xml.writeAttribute(u"duration"_s, QString::number(Ms));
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
