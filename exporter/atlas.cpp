#include "exporter/atlas.h"

#include "sprite/layout/taliworversion.h"

#include "exporter/timing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstring>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace exporter {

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

QByteArray tagName(qsizetype Line, sprite::layout::Direction Which)
{
    return QByteArray::number(Line) + '/' + sprite::layout::directionName(Which);
}

} // namespace

QString pageStem(const QString &Prefix, int Page, int PageCount)
{
    return PageCount == 1 ? Prefix : u"%1-%2"_s.arg(Prefix).arg(Page + 1);
}

int charactersPerPage(int Scale)
{
    return AtlasLayout(0, Scale).perPage();
}

int pageCount(qsizetype Count, int Scale)
{
    return AtlasLayout(Count, Scale).pages();
}

AtlasLayout::AtlasLayout(qsizetype Count_, int Scale_, DirectionOrder Directions, int Across_)
    : Count(Count_), Scale(Scale_), Order(std::move(Directions))
{
    if (Order.isEmpty() || Order.size() > sprite::layout::DirectionCount)
        throw std::invalid_argument("an export holds one to four directions");
    const int Fit = MaxPageSize / blockSize().width();
    if (Across_ > Fit)
        throw std::invalid_argument("the characters side by side must fit on a page");
    Across = Across_ > 0 ? Across_ : Fit;
}

int AtlasLayout::framesPerCharacter() const
{
    return int(Order.size()) * sprite::layout::StepsPerDirection;
}

QSize AtlasLayout::frameSize() const
{
    return QSize(FrameWidth, FrameHeight) * Scale;
}

QSize AtlasLayout::blockSize() const
{
    return QSize(framesPerCharacter() * frameSize().width(), frameSize().height());
}

int AtlasLayout::down() const
{
    return MaxPageSize / frameSize().height();
}

sprite::layout::Direction AtlasLayout::directionOf(int Frame) const
{
    return Order[Frame / sprite::layout::StepsPerDirection];
}

int AtlasLayout::frameOf(sprite::layout::Direction Which, int Step) const
{
    const qsizetype At = Order.indexOf(Which);
    return At < 0 ? -1 : int(At) * sprite::layout::StepsPerDirection + Step;
}

int AtlasLayout::pages() const
{
    return Count <= perPage() ? 1 : int((Count + perPage() - 1) / perPage());
}

int AtlasLayout::pageOf(qsizetype Line) const
{
    return int(Line / perPage());
}

qsizetype AtlasLayout::firstLine(int Page) const
{
    return qsizetype(Page) * perPage();
}

qsizetype AtlasLayout::lineCount(int Page) const
{
    return std::clamp<qsizetype>(Count - firstLine(Page), 0, perPage());
}

int AtlasLayout::rows(int Page) const
{
    return int((lineCount(Page) + Across - 1) / Across);
}

QSize AtlasLayout::pageSize(int Page) const
{
    const qsizetype On = lineCount(Page);
    return QSize(int(std::min<qsizetype>(On, Across)) * blockSize().width(), rows(Page) * blockSize().height());
}

QPoint AtlasLayout::characterOrigin(qsizetype Line) const
{
    const qsizetype Index = Line - firstLine(pageOf(Line));
    return QPoint(int(Index % Across) * blockSize().width(), int(Index / Across) * blockSize().height());
}

QRect AtlasLayout::frameRect(qsizetype Line, int Frame) const
{
    return QRect(characterOrigin(Line) + QPoint(Frame * frameSize().width(), 0), frameSize());
}

int AtlasLayout::frameKey(qsizetype Line, int Frame) const
{
    return int(Line - firstLine(pageOf(Line))) * framesPerCharacter() + Frame;
}

QImage newPagePicture(QSize Size)
{
    QImage Picture(Size, QImage::Format_RGBA8888);
    // A new picture takes the screen's resolution where there is a screen (96 dpi offscreen, the
    // display's otherwise) and 100 dpi without one, and the PNG records it: one fixed value, so
    // that the window and taliwor-export write the same bytes. 96 dpi, the window's own.
    Picture.setDotsPerMeterX(PageDotsPerMeter);
    Picture.setDotsPerMeterY(PageDotsPerMeter);
    return Picture;
}

void drawPageRow(CharacterRenderer &Renderer, const QList<sprite::layout::Composition> &List,
                 const AtlasLayout &Layout, int Page, int Row, const PixelRows &Picture)
{
    const qsizetype First = Layout.firstLine(Page) + qsizetype(Row) * Layout.across();
    const qsizetype End = std::min(First + Layout.across(), Layout.firstLine(Page) + Layout.lineCount(Page));
    for (qsizetype Line = First; Line < End; ++Line)
        Renderer.renderRow(List[Line], Layout.directions(), Picture, Layout.characterOrigin(Line));
    // The places a short last row leaves empty: transparent, as uncovered pixels are.
    const int Drawn = int(End - First) * Layout.blockSize().width();
    if (Drawn < Picture.Size.width()) {
        const int Top = Row * Layout.blockSize().height();
        for (int Y = Top; Y < Top + Layout.blockSize().height(); ++Y)
            std::memset(Picture.row(Y) + qsizetype(Drawn) * 4, 0, size_t(Picture.Size.width() - Drawn) * 4);
    }
}

AtlasPage renderPage(CharacterRenderer &Renderer, const QList<sprite::layout::Composition> &List, int Page,
                     const QString &ImageName)
{
    return renderPage(Renderer, List, AtlasLayout(List.size(), Renderer.scale()), Page, ImageName);
}

QByteArray pageJson(const AtlasLayout &Layout, const QList<sprite::layout::Composition> &List, int Page,
                    const QString &ImageName)
{
    const int Scale = Layout.scale();
    const qsizetype First = Layout.firstLine(Page);
    const qsizetype Count = Layout.lineCount(Page);
    const int PerCharacter = Layout.framesPerCharacter();
    const int W = Layout.frameSize().width();
    const int H = Layout.frameSize().height();
    const int Tile = sprite::layout::TileSize * Scale;
    const auto Durations = walkStepMilliseconds();

    const QSize PageSize = Layout.pageSize(Page);
    JsonText Frames;
    JsonText Animations;
    JsonText Characters;
    JsonText Tags;
    for (qsizetype Index = 0; Index < Count; ++Index) {
        const qsizetype Line = First + Index;
        const sprite::layout::Composition &Value = List[Line];
        for (int F = 0; F < PerCharacter; ++F) {
            const int Step = stepOfFrame(F);
            const QRect At = Layout.frameRect(Line, F);
            const int Key = Layout.frameKey(Line, F);
            Frames.raw(Index == 0 && F == 0 ? "\"" : ",\"").number(Key)
                .raw("\":{\"frame\":").rect(At.x(), At.y(), W, H)
                .raw(",\"rotated\":false,\"trimmed\":false,\"spriteSourceSize\":").rect(0, 0, W, H)
                .raw(",\"sourceSize\":").size(W, H)
                .raw(",\"duration\":").number(Durations[size_t(Step)])
                .raw(",\"line\":").number(Line)
                .raw(",\"direction\":\"").raw(sprite::layout::directionName(Layout.directionOf(F)))
                .raw("\",\"step\":").number(Step)
                .raw(",\"bodyTile\":").rect(BodyOrigin.x() * Scale, BodyOrigin.y() * Scale, Tile, Tile)
                .raw("}");
        }
        for (qsizetype D = 0; D < Layout.directions().size(); ++D) {
            const sprite::layout::Direction Which = Layout.directions()[D];
            const int FromFrame = int(D) * sprite::layout::StepsPerDirection;
            const int From = Layout.frameKey(Line, FromFrame);
            const int To = Layout.frameKey(Line, FromFrame + sprite::layout::StepsPerDirection - 1);
            const QByteArray Name = tagName(Line, Which);
            const bool FirstTag = Index == 0 && D == 0;
            Animations.raw(FirstTag ? "\"" : ",\"").raw(Name).raw("\":[");
            for (int Step = 0; Step < sprite::layout::StepsPerDirection; ++Step)
                Animations.raw(Step == 0 ? "\"" : ",\"").number(Layout.frameKey(Line, FromFrame + Step)).raw("\"");
            Animations.raw("]");
            Tags.raw(FirstTag ? "{\"name\":\"" : ",{\"name\":\"").raw(Name)
                .raw("\",\"from\":").number(From).raw(",\"to\":").number(To)
                .raw(",\"direction\":\"forward\"}");
        }
        const auto Frames4 = Value.firstFrames();
        Characters.raw(Index == 0 ? "{\"line\":" : ",{\"line\":").number(Line)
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
            for (const sprite::layout::RoleColour &Each : Value.recolours().list()) {
                const QString Token = sprite::layout::tokenText(Each);
                const qsizetype Equals = Token.indexOf(u'=');
                Characters.raw(FirstToken ? "" : ",").string(Token.first(Equals)).raw(":").string(Token.sliced(Equals + 1));
                FirstToken = false;
            }
            Characters.raw("}");
        }
        Characters.raw(",\"from\":").number(Layout.frameKey(Line, 0))
            .raw(",\"to\":").number(Layout.frameKey(Line, PerCharacter - 1)).raw("}");
    }
    JsonText Json;
    Json.raw("{\"frames\":{").raw(Frames.Bytes).raw("},")
        .raw("\"animations\":{").raw(Animations.Bytes).raw("},")
        .raw("\"characters\":[").raw(Characters.Bytes).raw("],")
        .raw("\"meta\":{\"app\":\"Taliwor\",\"version\":").string(QStringLiteral(TALIWOR_VERSION))
        .raw(",\"image\":").string(ImageName)
        .raw(",\"format\":\"RGBA8888\",\"size\":").size(PageSize.width(), PageSize.height())
        .raw(",\"scale\":\"").number(Scale)
        .raw("\",\"page\":").number(Page + 1)
        .raw(",\"pages\":").number(Layout.pages())
        .raw(",\"frameTags\":[").raw(Tags.Bytes).raw("]}}\n");
    return std::move(Json.Bytes);
}

AtlasPage renderPage(CharacterRenderer &Renderer, const QList<sprite::layout::Composition> &List,
                     const AtlasLayout &Layout, int Page, const QString &ImageName, bool WithJson)
{
    AtlasPage Result;
    Result.Picture = newPagePicture(Layout.pageSize(Page));
    const PixelRows Target = PixelRows::of(Result.Picture);
    for (int Row = 0; Row < Layout.rows(Page); ++Row)
        drawPageRow(Renderer, List, Layout, Page, Row, Target);
    if (WithJson)
        Result.Json = pageJson(Layout, List, Page, ImageName);
    return Result;
}

} // namespace exporter
