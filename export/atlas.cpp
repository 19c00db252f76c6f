#include "atlas.h"

#include <taliworversion.h>

#include "timing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstring>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace taliworexport {

namespace {

// The page's JSON is written as text: a Qt JSON object sorts its keys ("0", "1", "10", ...)
// where the frames belong in page order, and building thousands of them costs more than
// the rest of the export beside the PNG encoding.
class JsonText
{
public:
    QByteArray Bytes;

    JsonText &raw(QByteArrayView Text)
    {
        Bytes += Text;
        return *this;
    }
    JsonText &number(qint64 Value)
    {
        Bytes += QByteArray::number(Value);
        return *this;
    }
    // A JSON string, escaped as Qt's writer escapes it.
    JsonText &string(const QString &Text)
    {
        const QByteArray Array = QJsonDocument(QJsonArray{Text}).toJson(QJsonDocument::Compact);
        Bytes += QByteArrayView(Array).sliced(1, Array.size() - 2);
        return *this;
    }
    JsonText &rect(int X, int Y, int W, int H)
    {
        return raw("{\"x\":").number(X).raw(",\"y\":").number(Y).raw(",\"w\":").number(W)
            .raw(",\"h\":").number(H).raw("}");
    }
    JsonText &size(int W, int H)
    {
        return raw("{\"w\":").number(W).raw(",\"h\":").number(H).raw("}");
    }
};

// Copies the pixels From of Source to Target with their top-left corner at To.
void copyFrame(const QImage &Source, QRect From, QImage &Target, QPoint To)
{
    for (int Y = 0; Y < From.height(); ++Y)
        std::memcpy(Target.scanLine(To.y() + Y) + qsizetype(To.x()) * 4,
                    Source.constScanLine(From.y() + Y) + qsizetype(From.x()) * 4, size_t(From.width()) * 4);
}

QByteArray tagName(qsizetype Line, spritelayout::Direction Which)
{
    return QByteArray::number(Line) + '/' + spritelayout::directionName(Which);
}

} // namespace

QString pageStem(const QString &Prefix, int Page, int PageCount)
{
    return PageCount == 1 ? Prefix : u"%1-%2"_s.arg(Prefix).arg(Page + 1);
}

AtlasLayout::AtlasLayout(qsizetype Count_, int Scale_, DirectionOrder Directions)
    : Count(Count_), Scale(Scale_), Order(std::move(Directions))
{
    if (Order.isEmpty() || Order.size() > spritelayout::DirectionCount)
        throw std::invalid_argument("an export holds one to four directions");
}

int AtlasLayout::framesPerCharacter() const
{
    return int(Order.size()) * spritelayout::StepsPerDirection;
}

QSize AtlasLayout::frameSize() const
{
    return QSize(FrameWidth, FrameHeight) * Scale;
}

spritelayout::Direction AtlasLayout::directionOf(int Frame) const
{
    return Order[Frame / spritelayout::StepsPerDirection];
}

int AtlasLayout::frameOf(spritelayout::Direction Which, int Step) const
{
    const qsizetype At = Order.indexOf(Which);
    return At < 0 ? -1 : int(At) * spritelayout::StepsPerDirection + Step;
}

int AtlasLayout::pages() const
{
    return pageCount(Count, Scale);
}

int AtlasLayout::pageOf(qsizetype Line) const
{
    return int(Line / charactersPerPage(Scale));
}

qsizetype AtlasLayout::firstLine(int Page) const
{
    return qsizetype(Page) * charactersPerPage(Scale);
}

qsizetype AtlasLayout::lineCount(int Page) const
{
    return std::clamp<qsizetype>(Count - firstLine(Page), 0, charactersPerPage(Scale));
}

QSize AtlasLayout::pageSize(int Page) const
{
    // One character a row.
    return QSize(framesPerCharacter() * frameSize().width(), int(lineCount(Page)) * frameSize().height());
}

QRect AtlasLayout::frameRect(qsizetype Line, int Frame) const
{
    const int Row = int(Line - firstLine(pageOf(Line)));
    return QRect(QPoint(Frame * frameSize().width(), Row * frameSize().height()), frameSize());
}

int AtlasLayout::frameKey(qsizetype Line, int Frame) const
{
    return int(Line - firstLine(pageOf(Line))) * framesPerCharacter() + Frame;
}

AtlasPage renderPage(CharacterRenderer &Renderer, const QList<Composition> &List, int Page,
                     const QString &ImageName)
{
    return renderPage(Renderer, List, AtlasLayout(List.size(), Renderer.scale()), Page, ImageName);
}

AtlasPage renderPage(CharacterRenderer &Renderer, const QList<Composition> &List,
                     const AtlasLayout &Layout, int Page, const QString &ImageName, bool WithJson)
{
    const int Scale = Renderer.scale();
    const qsizetype First = Layout.firstLine(Page);
    const qsizetype Count = Layout.lineCount(Page);
    const int PerCharacter = Layout.framesPerCharacter();
    const int W = Layout.frameSize().width();
    const int H = Layout.frameSize().height();
    const int Tile = spritelayout::TileSize * Scale;
    const auto Durations = walkStepMilliseconds();

    AtlasPage Result;
    Result.Picture = QImage(Layout.pageSize(Page), QImage::Format_RGBA8888);
    // Where the layout leaves room between frames nothing is drawn, so that room is cleared;
    // a page the frames cover whole is not filled twice.
    const qint64 Covered = qint64(Count) * PerCharacter * W * H;
    if (Covered != qint64(Result.Picture.width()) * Result.Picture.height())
        Result.Picture.fill(Qt::transparent);
    // A new picture takes the screen's resolution where there is a screen (96 dpi offscreen, the
    // display's otherwise) and 100 dpi without one, and the PNG records it: one fixed value, so
    // that the window and taliwor-export write the same bytes. 96 dpi, the window's own.
    Result.Picture.setDotsPerMeterX(PageDotsPerMeter);
    Result.Picture.setDotsPerMeterY(PageDotsPerMeter);
    JsonText Frames;
    JsonText Animations;
    JsonText Characters;
    JsonText Tags;
    QImage Strip;
    for (qsizetype Index = 0; Index < Count; ++Index) {
        const qsizetype Line = First + Index;
        const Composition &Value = List[Line];
        // Drawn straight into the page where the layout puts the frames side by side, else
        // into a strip that each frame is copied from.
        const QPoint Origin = Layout.frameRect(Line, 0).topLeft();
        bool SideBySide = true;
        for (int F = 1; F < PerCharacter; ++F)
            SideBySide = SideBySide && Layout.frameRect(Line, F).topLeft() == Origin + QPoint(F * W, 0);
        if (SideBySide) {
            Renderer.renderRow(Value, Layout.directions(), Result.Picture, Origin);
        } else {
            if (Strip.isNull())
                Strip = QImage(PerCharacter * W, H, QImage::Format_RGBA8888);
            Renderer.renderRow(Value, Layout.directions(), Strip, QPoint(0, 0));
            for (int F = 0; F < PerCharacter; ++F)
                copyFrame(Strip, QRect(F * W, 0, W, H), Result.Picture, Layout.frameRect(Line, F).topLeft());
        }
        if (!WithJson)
            continue;
        for (int F = 0; F < PerCharacter; ++F) {
            const int Step = stepOfFrame(F);
            const QRect At = Layout.frameRect(Line, F);
            const int Key = Layout.frameKey(Line, F);
            Frames.raw(Index == 0 && F == 0 ? "\n        \"" : ",\n        \"").number(Key)
                .raw("\": {\"frame\":").rect(At.x(), At.y(), W, H)
                .raw(",\"rotated\":false,\"trimmed\":false,\"spriteSourceSize\":").rect(0, 0, W, H)
                .raw(",\"sourceSize\":").size(W, H)
                .raw(",\"duration\":").number(Durations[size_t(Step)])
                .raw(",\"line\":").number(Line)
                .raw(",\"direction\":\"").raw(spritelayout::directionName(Layout.directionOf(F)))
                .raw("\",\"step\":").number(Step)
                .raw(",\"bodyTile\":").rect(BodyOrigin.x() * Scale, BodyOrigin.y() * Scale, Tile, Tile)
                .raw("}");
        }
        for (qsizetype D = 0; D < Layout.directions().size(); ++D) {
            const spritelayout::Direction Which = Layout.directions()[D];
            const int FromFrame = int(D) * spritelayout::StepsPerDirection;
            const int From = Layout.frameKey(Line, FromFrame);
            const int To = Layout.frameKey(Line, FromFrame + spritelayout::StepsPerDirection - 1);
            const QByteArray Name = tagName(Line, Which);
            const bool FirstTag = Index == 0 && D == 0;
            Animations.raw(FirstTag ? "\n        \"" : ",\n        \"").raw(Name).raw("\": [");
            for (int Step = 0; Step < spritelayout::StepsPerDirection; ++Step)
                Animations.raw(Step == 0 ? "\"" : ",\"").number(Layout.frameKey(Line, FromFrame + Step)).raw("\"");
            Animations.raw("]");
            Tags.raw(FirstTag ? "\n            {\"name\":\"" : ",\n            {\"name\":\"").raw(Name)
                .raw("\",\"from\":").number(From).raw(",\"to\":").number(To)
                .raw(",\"direction\":\"forward\"}");
        }
        const auto Frames4 = Value.firstFrames();
        Characters.raw(Index == 0 ? "\n        {\"line\":" : ",\n        {\"line\":").number(Line)
            .raw(",\"characterLine\":").string(Value.toCharacterLine())
            .raw(",\"firstFrames\":{\"body\":").number(Frames4[0])
            .raw(",\"face\":").number(Frames4[1])
            .raw(",\"weapon\":").number(Frames4[2])
            .raw(",\"shield\":").number(Frames4[3])
            .raw("}");
        // Only a recoloured character has the field, so a list without recolours exports the
        // same bytes as before there were any.
        if (!Value.recolours().empty()) {
            Characters.raw(",\"recolours\":{");
            bool FirstToken = true;
            for (const colourroles::RoleColour &Each : Value.recolours().list()) {
                const QString Token = colourroles::tokenText(Each);
                const qsizetype Equals = Token.indexOf(u'=');
                Characters.raw(FirstToken ? "" : ",").string(Token.first(Equals)).raw(":").string(Token.sliced(Equals + 1));
                FirstToken = false;
            }
            Characters.raw("}");
        }
        Characters.raw(",\"from\":").number(Layout.frameKey(Line, 0))
            .raw(",\"to\":").number(Layout.frameKey(Line, PerCharacter - 1)).raw("}");
    }
    if (!WithJson)
        return Result;
    JsonText Json;
    Json.raw("{\n    \"frames\": {").raw(Frames.Bytes).raw("\n    },\n")
        .raw("    \"animations\": {").raw(Animations.Bytes).raw("\n    },\n")
        .raw("    \"characters\": [").raw(Characters.Bytes).raw("\n    ],\n")
        .raw("    \"meta\": {\n        \"app\": \"Taliwor\",\n        \"version\": ").string(QStringLiteral(TALIWOR_VERSION))
        .raw(",\n        \"image\": ").string(ImageName)
        .raw(",\n        \"format\": \"RGBA8888\",\n        \"size\": ").size(Result.Picture.width(), Result.Picture.height())
        .raw(",\n        \"scale\": \"").number(Scale)
        .raw("\",\n        \"page\": ").number(Page + 1)
        .raw(",\n        \"pages\": ").number(Layout.pages())
        .raw(",\n        \"frameTags\": [").raw(Tags.Bytes).raw("\n        ]\n    }\n}\n");
    Result.Json = std::move(Json.Bytes);
    return Result;
}

} // namespace taliworexport
