#include "atlas.h"

#include <taliworversion.h>

#include "timing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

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

QByteArray tagName(qsizetype Line, spritelayout::Direction Which)
{
    return QByteArray::number(Line) + '/' + spritelayout::directionName(Which);
}

} // namespace

QString pageStem(const QString &Prefix, int Page, int PageCount)
{
    return PageCount == 1 ? Prefix : u"%1-%2"_s.arg(Prefix).arg(Page + 1);
}

AtlasPage renderPage(CharacterRenderer &Renderer, const QList<Composition> &List, int Page,
                     const QString &ImageName)
{
    const int Scale = Renderer.scale();
    const qsizetype PerPage = charactersPerPage(Scale);
    const qsizetype First = qsizetype(Page) * PerPage;
    const qsizetype Count = std::clamp<qsizetype>(List.size() - First, 0, PerPage);
    const int W = Renderer.frameSize().width();
    const int H = Renderer.frameSize().height();
    const int RowHeight = Renderer.rowSize().height();
    const int Tile = spritelayout::TileSize * Scale;
    const auto Durations = walkStepMilliseconds();

    AtlasPage Result;
    Result.Picture = QImage(Renderer.rowSize().width(), int(RowHeight * Count), QImage::Format_RGBA8888);
    // A new picture takes the screen's resolution where there is a screen (96 dpi offscreen, the
    // display's otherwise) and 100 dpi without one, and the PNG records it: one fixed value, so
    // that the window and taliwor-export write the same bytes. 96 dpi, the window's own.
    Result.Picture.setDotsPerMeterX(PageDotsPerMeter);
    Result.Picture.setDotsPerMeterY(PageDotsPerMeter);
    JsonText Frames;
    JsonText Animations;
    JsonText Characters;
    JsonText Tags;
    for (qsizetype Index = 0; Index < Count; ++Index) {
        const qsizetype Line = First + Index;
        const Composition &Value = List[Line];
        const int Top = int(Index) * RowHeight;
        Renderer.renderRow(Value, Result.Picture, QPoint(0, Top));
        const int FirstKey = int(Index) * FramesPerCharacter;
        for (int F = 0; F < FramesPerCharacter; ++F) {
            const int Step = stepOfFrame(F);
            Frames.raw(FirstKey + F == 0 ? "\n        \"" : ",\n        \"").number(FirstKey + F)
                .raw("\": {\"frame\":").rect(F * W, Top, W, H)
                .raw(",\"rotated\":false,\"trimmed\":false,\"spriteSourceSize\":").rect(0, 0, W, H)
                .raw(",\"sourceSize\":").size(W, H)
                .raw(",\"duration\":").number(Durations[size_t(Step)])
                .raw(",\"line\":").number(Line)
                .raw(",\"direction\":\"").raw(spritelayout::directionName(directionOfFrame(F)))
                .raw("\",\"step\":").number(Step)
                .raw(",\"bodyTile\":").rect(BodyOrigin.x() * Scale, BodyOrigin.y() * Scale, Tile, Tile)
                .raw("}");
        }
        for (spritelayout::Direction Which : spritelayout::Directions) {
            const int From = FirstKey + spritelayout::directionOffset(Which);
            const int To = From + spritelayout::StepsPerDirection - 1;
            const QByteArray Name = tagName(Line, Which);
            const bool FirstTag = Index == 0 && Which == spritelayout::Direction::North;
            Animations.raw(FirstTag ? "\n        \"" : ",\n        \"").raw(Name).raw("\": [");
            for (int Key = From; Key <= To; ++Key)
                Animations.raw(Key == From ? "\"" : ",\"").number(Key).raw("\"");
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
        Characters.raw(",\"from\":").number(FirstKey)
            .raw(",\"to\":").number(FirstKey + FramesPerCharacter - 1).raw("}");
    }
    JsonText Json;
    Json.raw("{\n    \"frames\": {").raw(Frames.Bytes).raw("\n    },\n")
        .raw("    \"animations\": {").raw(Animations.Bytes).raw("\n    },\n")
        .raw("    \"characters\": [").raw(Characters.Bytes).raw("\n    ],\n")
        .raw("    \"meta\": {\n        \"app\": \"Taliwor\",\n        \"version\": ").string(QStringLiteral(TALIWOR_VERSION))
        .raw(",\n        \"image\": ").string(ImageName)
        .raw(",\n        \"format\": \"RGBA8888\",\n        \"size\": ").size(Result.Picture.width(), Result.Picture.height())
        .raw(",\n        \"scale\": \"").number(Scale)
        .raw("\",\n        \"page\": ").number(Page + 1)
        .raw(",\n        \"pages\": ").number(pageCount(List.size(), Scale))
        .raw(",\n        \"frameTags\": [").raw(Tags.Bytes).raw("\n        ]\n    }\n}\n");
    Result.Json = std::move(Json.Bytes);
    return Result;
}

} // namespace taliworexport
