#include "atlas.h"

#include <taliworversion.h>

#include "timing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstring>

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

    // Appends Text unescaped, so it suits JSON syntax, finished pieces and names that need no
    // escaping; other text goes through string().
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
        // The writer takes a whole document, so the string is wrapped in a one-element array and
        // the two brackets are cut off again: ["a"] becomes "a", quotes included.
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

// Line is the index in the whole list, not on the page, so the names of different characters stay
// distinct across pages. The same name labels the animation and the frame tag.
QByteArray tagName(qsizetype Line, spritelayout::Direction Which)
{
    return QByteArray::number(Line) + '/' + spritelayout::directionName(Which);
}

} // namespace

// Page counts from 0 and the name from 1: page 0 of 3 turns "walk" into "walk-1", while a single
// page keeps the bare prefix.
QString pageStem(const QString &Prefix, int Page, int PageCount)
{
    return PageCount == 1 ? Prefix : u"%1-%2"_s.arg(Prefix).arg(Page + 1);
}

QByteArray pageJson(const AtlasLayout &Layout, const QList<Composition> &List, int Page,
                    const QString &ImageName)
{
    const int Scale = Layout.scale();
    const qsizetype First = Layout.firstLine(Page);
    const qsizetype Count = Layout.linesOnPage(List.size(), Page);
    const QSize PageSize = Layout.pageSize(List.size(), Page);
    const int Tile = spritelayout::TileSize * Scale;
    const auto Durations = walkStepMilliseconds();

    JsonText Frames;
    JsonText Animations;
    JsonText Characters;
    JsonText Tags;
    for (qsizetype Index = 0; Index < Count; ++Index) {
        const qsizetype Line = First + Index;
        const Composition &Value = List[Line];
        const int FirstKey = int(Index) * FramesPerCharacter;
        for (int F = 0; F < FramesPerCharacter; ++F) {
            const int Step = stepOfFrame(F);
            const QRect At = Layout.frameRect(Line, F);
            Frames.raw(FirstKey + F == 0 ? "\n        \"" : ",\n        \"").number(FirstKey + F)
                .raw("\": {\"frame\":").rect(At.x(), At.y(), At.width(), At.height())
                .raw(",\"rotated\":false,\"trimmed\":false,\"spriteSourceSize\":").rect(0, 0, At.width(), At.height())
                .raw(",\"sourceSize\":").size(At.width(), At.height())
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
            .raw("},\"from\":").number(FirstKey)
            .raw(",\"to\":").number(FirstKey + FramesPerCharacter - 1).raw("}");
    }
    JsonText Json;
    Json.raw("{\n    \"frames\": {").raw(Frames.Bytes).raw("\n    },\n")
        .raw("    \"animations\": {").raw(Animations.Bytes).raw("\n    },\n")
        .raw("    \"characters\": [").raw(Characters.Bytes).raw("\n    ],\n")
        .raw("    \"meta\": {\n        \"app\": \"Taliwor\",\n        \"version\": ").string(QStringLiteral(TALIWOR_VERSION))
        .raw(",\n        \"image\": ").string(ImageName)
        .raw(",\n        \"format\": \"RGBA8888\",\n        \"size\": ").size(PageSize.width(), PageSize.height())
        .raw(",\n        \"scale\": \"").number(Scale)
        .raw("\",\n        \"page\": ").number(Page + 1)
        .raw(",\n        \"pages\": ").number(Layout.pageCount(List.size()))
        .raw(",\n        \"frameTags\": [").raw(Tags.Bytes).raw("\n        ]\n    }\n}\n");
    return std::move(Json.Bytes);
}

QImage newPagePicture(QSize Size)
{
    // QImage leaves the pixels of a new picture uninitialised, so whoever draws the page must
    // write them all, empty places included.
    QImage Picture(Size, QImage::Format_RGBA8888);
    // A new picture takes the screen's resolution where there is a screen (96 dpi offscreen, the
    // display's otherwise) and 100 dpi without one, and the PNG records it: one fixed value, so
    // that the window and taliwor-export write the same bytes. 96 dpi, the window's own.
    Picture.setDotsPerMeterX(PageDotsPerMeter);
    Picture.setDotsPerMeterY(PageDotsPerMeter);
    return Picture;
}

void drawPageRow(CharacterRenderer &Renderer, const QList<Composition> &List,
                 const AtlasLayout &Layout, int Page, int Row, const PixelRows &Picture)
{
    const qsizetype First = Layout.firstLine(Page) + qsizetype(Row) * Layout.across();
    const qsizetype End = std::min(First + Layout.across(), Layout.firstLine(Page) + Layout.linesOnPage(List.size(), Page));
    for (qsizetype Line = First; Line < End; ++Line)
        Renderer.renderRow(List[Line], Picture, Layout.characterOrigin(Line));
    // The places a short last row leaves empty: transparent, as uncovered pixels are.
    const int Drawn = int(End - First) * Layout.blockWidth();
    if (Drawn < Picture.Size.width()) {
        const int Top = Row * Layout.blockHeight();
        for (int Y = Top; Y < Top + Layout.blockHeight(); ++Y)
            std::memset(Picture.row(Y) + qsizetype(Drawn) * 4, 0, size_t(Picture.Size.width() - Drawn) * 4);
    }
}

AtlasPage renderPage(CharacterRenderer &Renderer, const QList<Composition> &List,
                     const AtlasLayout &Layout, int Page, const QString &ImageName)
{
    AtlasPage Result;
    Result.Picture = newPagePicture(Layout.pageSize(List.size(), Page));
    const int Rows = pageRows(Layout, List.size(), Page);
    const PixelRows Target = PixelRows::of(Result.Picture);
    for (int Row = 0; Row < Rows; ++Row)
        drawPageRow(Renderer, List, Layout, Page, Row, Target);
    Result.Json = pageJson(Layout, List, Page, ImageName);
    return Result;
}

AtlasPage renderPage(CharacterRenderer &Renderer, const QList<Composition> &List, int Page,
                     const QString &ImageName)
{
    return renderPage(Renderer, List, AtlasLayout(Renderer.scale()), Page, ImageName);
}

} // namespace taliworexport
