#include "exporter/atlas.h"

#include "sprite/layout/taliworversion.h"

#include "exporter/timing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <charconv>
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
    // In plain decimal form, as QByteArray::number writes it; without a buffer of its own for each
    // number (a page's JSON holds hundreds of thousands of them).
    JsonText &number(qint64 Value)
    {
        char Digits[24];
        const auto Made = std::to_chars(Digits, Digits + sizeof Digits, Value);
        Bytes.append(Digits, qsizetype(Made.ptr - Digits));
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

QByteArray tagName(qsizetype Line, const char *Animation, sprite::layout::Direction Which)
{
    return QByteArray::number(Line) + '/' + Animation + '/' + sprite::layout::directionName(Which);
}

// The frame's duration in ms: the walk's steps as the soldier walks them (Walk), the other
// animations' from the table.
int frameDuration(const BlockFrame &Shown, const std::array<int, sprite::layout::StepsPerDirection> &Walk)
{
    if (Shown.Which == sprite::layout::Animation::Walk)
        return Walk[size_t(Shown.Step)];
    return sprite::layout::animationInfo(Shown.Which).Frame[size_t(Shown.Step)].DurationMs;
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
    : AtlasLayout(Count_, Scale_, std::move(Directions), defaultAnimations(), Across_)
{
}

AtlasLayout::AtlasLayout(qsizetype Count_, int Scale_, DirectionOrder Directions, AnimationChoice Animations,
                         int Across_)
    : Count(Count_), Scale(Scale_), Order(std::move(Directions)), Chosen(std::move(Animations))
{
    if (Order.isEmpty() || Order.size() > sprite::layout::DirectionCount)
        throw std::invalid_argument("an export holds one to four directions");
    if (Chosen.Animations.isEmpty())
        throw std::invalid_argument("an export holds one animation or more");
    for (int Row = 0; Row < int(Chosen.Animations.size()); ++Row) {
        const sprite::layout::Animation Which = Chosen.Animations[Row];
        if (Chosen.Animations.indexOf(Which) != Row)
            throw std::invalid_argument("an export holds each animation once");
        const int Frames = sprite::layout::animationInfo(Which).Frames;
        for (qsizetype D = 0; D < Order.size(); ++D)
            for (int Step = 0; Step < Frames; ++Step)
                Block.push_back({Which, Order[D], Step, QPoint(int(D) * Frames + Step, Row)});
        BlockColumns = std::max(BlockColumns, int(Order.size()) * Frames);
    }
    const int Fit = MaxPageSize / blockSize().width();
    if (Across_ > Fit)
        throw std::invalid_argument("the characters side by side must fit on a page");
    Across = Across_ > 0 ? Across_ : Fit;
}

int AtlasLayout::framesPerCharacter() const
{
    return int(Block.size());
}

QSize AtlasLayout::frameSize() const
{
    return QSize(FrameWidth, FrameHeight) * Scale;
}

QSize AtlasLayout::blockSize() const
{
    return QSize(BlockColumns * frameSize().width(), blockRows() * frameSize().height());
}

int AtlasLayout::down() const
{
    return MaxPageSize / blockSize().height();
}

int AtlasLayout::frameOf(sprite::layout::Direction Which, int Step) const
{
    return frameOf(sprite::layout::Animation::Walk, Which, Step);
}

int AtlasLayout::frameOf(sprite::layout::Animation Which, sprite::layout::Direction Towards, int Step) const
{
    for (size_t Frame = 0; Frame < Block.size(); ++Frame)
        if (Block[Frame].Which == Which && Block[Frame].Towards == Towards && Block[Frame].Step == Step)
            return int(Frame);
    return -1;
}

QList<int> AtlasLayout::rowFrames(int Row) const
{
    QList<int> Frames;
    for (size_t Frame = 0; Frame < Block.size(); ++Frame)
        if (Block[Frame].Cell.y() == Row)
            Frames << int(Frame);
    return Frames;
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
    const QPoint Cell = frameAt(Frame).Cell;
    return QRect(characterOrigin(Line) + QPoint(Cell.x() * frameSize().width(), Cell.y() * frameSize().height()),
                 frameSize());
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
    const int BlockWidth = Layout.blockSize().width();
    for (qsizetype Line = First; Line < End; ++Line) {
        const QPoint Origin = Layout.characterOrigin(Line);
        if (Layout.walkAlone()) {
            Renderer.renderRow(List[Line], Layout.directions(), Picture, Origin);
            continue;
        }
        for (int Strip = 0; Strip < Layout.blockRows(); ++Strip) {
            QList<FrameShown> Frames;
            for (int Frame : Layout.rowFrames(Strip)) {
                const BlockFrame &Shown = Layout.frameAt(Frame);
                Frames.append({Shown.Which, Shown.Towards, Shown.Step});
            }
            const QPoint RowOrigin = Origin + QPoint(0, Strip * Layout.frameSize().height());
            Renderer.renderFrames(List[Line], Frames, Picture, RowOrigin);
            // What a row shorter than the block's widest leaves: transparent.
            const int Drawn = int(Frames.size()) * Layout.frameSize().width();
            for (int Y = 0; Y < Layout.frameSize().height(); ++Y)
                std::memset(Picture.row(RowOrigin.y() + Y) + qsizetype(RowOrigin.x() + Drawn) * 4, 0,
                            size_t(BlockWidth - Drawn) * 4);
        }
    }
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
            const BlockFrame &Shown = Layout.frameAt(F);
            const int Step = Shown.Step;
            const QRect At = Layout.frameRect(Line, F);
            const int Key = Layout.frameKey(Line, F);
            Frames.raw(Index == 0 && F == 0 ? "\"" : ",\"").number(Key)
                .raw("\":{\"frame\":").rect(At.x(), At.y(), W, H)
                .raw(",\"rotated\":false,\"trimmed\":false,\"spriteSourceSize\":").rect(0, 0, W, H)
                .raw(",\"sourceSize\":").size(W, H)
                .raw(",\"duration\":").number(frameDuration(Shown, Durations))
                .raw(",\"line\":").number(Line)
                .raw(",\"direction\":\"").raw(sprite::layout::directionName(Shown.Towards))
                .raw("\",\"step\":").number(Step)
                .raw(",\"bodyTile\":").rect(BodyOrigin.x() * Scale, BodyOrigin.y() * Scale, Tile, Tile);
            if (!Layout.walkAlone())
                Frames.raw(",\"animation\":\"").raw(sprite::layout::animationInfo(Shown.Which).Name).raw("\"");
            Frames.raw("}");
        }
        bool FirstTag = Index == 0;
        // One list of frame keys and one tag: Keys in the order played, the tag from the first
        // frame to the last of the animation's direction.
        const auto addTag = [&](const QByteArray &Name, const QList<int> &Keys, int From, int To,
                                const char *Direction, bool Once) {
            Animations.raw(FirstTag ? "\"" : ",\"").raw(Name).raw("\":[");
            for (qsizetype K = 0; K < Keys.size(); ++K)
                Animations.raw(K == 0 ? "\"" : ",\"").number(Keys[K]).raw("\"");
            Animations.raw("]");
            Tags.raw(FirstTag ? "{\"name\":\"" : ",{\"name\":\"").raw(Name)
                .raw("\",\"from\":").number(From).raw(",\"to\":").number(To)
                .raw(",\"direction\":\"").raw(Direction).raw("\"");
            if (Once)
                Tags.raw(",\"repeat\":\"1\"");
            Tags.raw("}");
            FirstTag = false;
        };
        for (const sprite::layout::Animation Which : Layout.animations().Animations) {
            const sprite::layout::AnimationInfo &Info = sprite::layout::animationInfo(Which);
            const bool Walk = Which == sprite::layout::Animation::Walk;
            for (const sprite::layout::Direction Towards : Layout.directions()) {
                QList<int> Keys;
                for (int Step = 0; Step < Info.Frames; ++Step)
                    Keys << Layout.frameKey(Line, Layout.frameOf(Which, Towards, Step));
                addTag(Walk ? tagName(Line, Towards) : tagName(Line, Info.Name, Towards), Keys, Keys.front(),
                       Keys.back(), "forward", !Info.Loops);
            }
            if (Walk && Layout.animations().WalkPingPong)
                for (const sprite::layout::Direction Towards : Layout.directions()) {
                    QList<int> Keys;
                    for (const int Step : WalkPingPongSteps)
                        Keys << Layout.frameKey(Line, Layout.frameOf(Which, Towards, Step));
                    addTag(tagName(Line, WalkPingPongName, Towards), Keys, Keys.front(), Keys[2], "pingpong", false);
                }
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
