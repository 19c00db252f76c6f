#pragma once

// Atlas pages: the frames of a list of characters on PNG pages of at most 4096 x 4096 pixels,
// each character a block of its frames side by side, the blocks side by side across a page and
// then row under row (AtlasLayout), in list order; and each page's JSON description in the
// common sprite-sheet "hash" form that game engines and their importers read.
//
// The JSON of a page:
//   frames      { "0": {...}, "1": {...}, ... } keyed by the frame's index on the page, row by
//               row (the character's place on the page times its frames, plus the frame); each with frame {x, y, w, h}, rotated false, trimmed false,
//               spriteSourceSize {x, y, w, h}, sourceSize {w, h}, duration (ms), and ours:
//               line (the character's list line, from 0), direction ("north"...), step (the
//               frame of its animation in that direction, from 0: the walk's 0-2),
//               bodyTile {x, y, w, h}: where the body tile lies in the frame, in pixels, and,
//               unless the export holds the walk alone, animation ("walk", "idle"...)
//   animations  { "<line>/<direction>": ["<key>", "<key>", "<key>"], ... } (PixiJS's form): the
//               walk's; each other animation's "<line>/<animation>/<direction>" with its frames;
//               with the pingpong walk, "<line>/walk-pingpong/<direction>" with the keys of
//               steps 0, 1, 2, 1
//   characters  [ {line, characterLine, firstFrames {body, face, weapon, shield}, from, to} ]
//   meta        app, version, image (the PNG's file name), format "RGBA8888", size {w, h},
//               scale ("1", "2" or "4"), page and pages (1-based), and frameTags
//               [{name "<line>/<direction>", from, to, direction "forward"}], one per
//               character and direction of the walk; then, for each other animation,
//               {name "<line>/<animation>/<direction>", from, to, direction "forward"} and, for
//               one that does not loop, repeat "1" (Aseprite's count of plays; none: for ever);
//               with the pingpong walk, {name "<line>/walk-pingpong/<direction>", the walk's
//               from and to, direction "pingpong"}. Per character: its animations in the order
//               chosen, each in the directions' order, the pingpong tags after the walk's

#include "exporter/formats.h"
#include "exporter/render.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

namespace exporter {

// The largest page edge, in pixels: a texture size that every GPU takes.
inline constexpr int MaxPageSize = 4096;

// The resolution every page records, in dots per metre: 96 dpi (96 / 0.0254, rounded).
inline constexpr int PageDotsPerMeter = 3780;

// Returns how many characters with all four directions fit on one page at Scale: 10 side by
// side and 85 rows at 1:1, 5 and 42 at 2:1, 2 and 21 at 4:1.
int charactersPerPage(int Scale);

// Returns how many pages Count characters with all four directions take at Scale (at least 1).
int pageCount(qsizetype Count, int Scale);

// The file stem of page Page (0-based) of PageCount pages written under Prefix: Prefix itself
// when there is one page, else Prefix-1, Prefix-2, ... (1-based). The PNG and the JSON add
// ".png" and ".json" to it.
QString pageStem(const QString &Prefix, int Page, int PageCount);

// One frame of a character's block: the animation, the direction and the frame of the
// animation in that direction (from 0; the walk's step), and its place in the block, in frames:
// the column, and the row, which is the animation's place among those chosen.
struct BlockFrame
{
    sprite::layout::Animation Which = sprite::layout::Animation::Walk;
    sprite::layout::Direction Towards = sprite::layout::Direction::North;
    int Step = 0;
    QPoint Cell;
};

// Where each frame of a list's characters lies on the atlas pages, in pixels: the one answer
// that the pages' drawing, their JSON and every engine format's description take the frames'
// places from. A character's frames are its block: one row per animation chosen, in the order
// chosen, each row the animation's directions in the order chosen, its frames each (the walk's
// three steps), side by side; the block is as wide as its widest row, and what a shorter row
// leaves is transparent. With the walk alone (the default), a block is the one row of the walk
// that pages always had. The blocks stand side by side across a page, as many as fit in
// MaxPageSize, then row under row, as many rows as fit, then the next page, in list order. A
// page is as wide as its widest row and as high as its rows; the places a short last row
// leaves are empty. A frame's index on its page is its character's place there times its
// frames, plus the frame's index in the block (row by row of the block).
class AtlasLayout
{
public:
    // Across: the characters side by side on a page, 0 for as many as fit (what the exporter
    // writes); fewer give narrower pages, 1 the one character a row that older pages had.
    // Throws std::invalid_argument for no or more than four directions, no animation or one
    // twice, or an Across that does not fit.
    AtlasLayout(qsizetype Count, int Scale, DirectionOrder Directions = defaultDirections(), int Across = 0);
    AtlasLayout(qsizetype Count, int Scale, DirectionOrder Directions, AnimationChoice Animations, int Across = 0);

    int scale() const { return Scale; }
    const DirectionOrder &directions() const { return Order; }
    const AnimationChoice &animations() const { return Chosen; }
    // Whether the block is the walk's row alone, as pages were before there were animations.
    bool walkAlone() const { return Chosen.Animations == AnimationList{sprite::layout::Animation::Walk}; }
    // Returns the number of frames of each character: each animation's frames per direction
    // times the directions.
    int framesPerCharacter() const;
    // Returns one frame's size in pixels.
    QSize frameSize() const;
    // Returns what frame Frame of a character's block shows, and where.
    const BlockFrame &frameAt(int Frame) const { return Block[size_t(Frame)]; }
    // Returns the direction of a character's frame Frame.
    sprite::layout::Direction directionOf(int Frame) const { return frameAt(Frame).Towards; }
    // Returns the walking step (0 to 2) of frame Frame of a block of the walk alone.
    static int stepOf(int Frame) { return stepOfFrame(Frame); }
    // Returns the frame of Which's walking step Step; -1 when the export does not hold Which or
    // the walk.
    int frameOf(sprite::layout::Direction Which, int Step) const;
    // Returns the frame of Which's frame Step towards Towards; -1 when the export does not hold
    // them.
    int frameOf(sprite::layout::Animation Which, sprite::layout::Direction Towards, int Step) const;
    // Returns the frames of the block's row Row (an animation's), in order.
    QList<int> rowFrames(int Row) const;
    // Returns the number of frame rows of a block: one per animation.
    int blockRows() const { return int(Chosen.Animations.size()); }

    // Returns how many characters stand side by side on a full row, how many rows a page holds,
    // and how many characters a page holds.
    int across() const { return Across; }
    int down() const;
    int perPage() const { return Across * down(); }
    // Returns the size of one character's block of frames in pixels.
    QSize blockSize() const;

    int pages() const;
    // Returns the page (0-based) that holds Line's frames.
    int pageOf(qsizetype Line) const;
    // Returns the first line on Page and how many lines it holds.
    qsizetype firstLine(int Page) const;
    qsizetype lineCount(int Page) const;
    // Returns the size of Page's picture in pixels.
    QSize pageSize(int Page) const;
    // Returns the number of rows of characters on Page.
    int rows(int Page) const;
    // Returns the top-left corner of Line's block on its page.
    QPoint characterOrigin(qsizetype Line) const;
    // Returns where frame Frame of Line lies on its page.
    QRect frameRect(qsizetype Line, int Frame) const;
    // Returns the frame's key on its page: its index there.
    int frameKey(qsizetype Line, int Frame) const;

private:
    qsizetype Count;
    int Scale;
    DirectionOrder Order;
    AnimationChoice Chosen;
    std::vector<BlockFrame> Block;
    int BlockColumns = 0; // frames across the widest row
    int Across = 1;
};

// One page: its picture and the JSON that describes it.
struct AtlasPage
{
    QImage Picture;   // Format_RGBA8888
    QByteArray Json;  // UTF-8, compact: no indentation or blanks, one line
};

// Returns a page picture of Size pixels, Format_RGBA8888, its pixels not yet set, recording
// PageDotsPerMeter.
QImage newPagePicture(QSize Size);

// Returns the JSON of page Page (0-based) of List laid out by Layout. ImageName is the file name
// written in meta.image.
QByteArray pageJson(const AtlasLayout &Layout, const QList<sprite::layout::Composition> &List, int Page,
                    const QString &ImageName);

// Draws row Row (0-based) of the characters of page Page of List into Picture, the rows of a
// Format_RGBA8888 picture of the page's size, each at its place in Layout; the places of a short
// last row that no character takes are made transparent. Rows touch disjoint pixels, so that
// renderers of their own can draw the rows of one page at once.
// ASSUMPTION: Layout's scale is Renderer's, and Picture has the page's size.
void drawPageRow(CharacterRenderer &Renderer, const QList<sprite::layout::Composition> &List,
                 const AtlasLayout &Layout, int Page, int Row, const PixelRows &Picture);

// Renders page Page (0-based) of List at the renderer's scale, with all four directions, as the
// exporter lays pages out. ImageName is the file name written in meta.image.
AtlasPage renderPage(CharacterRenderer &Renderer, const QList<sprite::layout::Composition> &List, int Page,
                     const QString &ImageName);
// The same in the layout Layout (of List, at the renderer's scale); without WithJson the JSON is
// left empty.
AtlasPage renderPage(CharacterRenderer &Renderer, const QList<sprite::layout::Composition> &List,
                     const AtlasLayout &Layout, int Page, const QString &ImageName,
                     bool WithJson = true);

} // namespace exporter
