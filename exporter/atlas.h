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
//               line (the character's list line, from 0), direction ("north"...), step (0-2),
//               bodyTile {x, y, w, h}: where the body tile lies in the frame, in pixels
//   animations  { "<line>/<direction>": ["<key>", "<key>", "<key>"], ... } (PixiJS's form)
//   characters  [ {line, characterLine, firstFrames {body, face, weapon, shield}, from, to} ]
//   meta        app, version, image (the PNG's file name), format "RGBA8888", size {w, h},
//               scale ("1", "2" or "4"), page and pages (1-based), and frameTags
//               [{name "<line>/<direction>", from, to, direction "forward"}], one per
//               character and direction

#include "exporter/formats.h"
#include "exporter/render.h"

#include <QByteArray>
#include <QList>
#include <QString>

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

// Where each frame of a list's characters lies on the atlas pages, in pixels: the one answer
// that the pages' drawing, their JSON and every engine format's description take the frames'
// places from. A character's frames are its directions in the order chosen, three steps each,
// side by side: its block. The blocks stand side by side across a page, as many as fit in
// MaxPageSize, then row under row, as many rows as fit, then the next page, in list order. A
// page is as wide as its widest row and as high as its rows; the places a short last row
// leaves are empty. As every row of blocks is one frame high, a frame's index on its page row
// by row is its character's place there times its frames, plus the frame.
class AtlasLayout
{
public:
    // Across: the characters side by side on a page, 0 for as many as fit (what the exporter
    // writes); fewer give narrower pages, 1 the one character a row that older pages had.
    // Throws std::invalid_argument for no or more than four directions, or an Across that does
    // not fit.
    AtlasLayout(qsizetype Count, int Scale, DirectionOrder Directions = defaultDirections(), int Across = 0);

    int scale() const { return Scale; }
    const DirectionOrder &directions() const { return Order; }
    // Returns the number of frames of each character: 3 per direction.
    int framesPerCharacter() const;
    // Returns one frame's size in pixels.
    QSize frameSize() const;
    // Returns the direction and the walking step (0 to 2) of a character's frame Frame.
    sprite::layout::Direction directionOf(int Frame) const;
    static int stepOf(int Frame) { return stepOfFrame(Frame); }
    // Returns the frame of Which's step Step; -1 when the export does not hold Which.
    int frameOf(sprite::layout::Direction Which, int Step) const;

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
    // Returns the frame's key on its page: its index there, row by row.
    int frameKey(qsizetype Line, int Frame) const;

private:
    qsizetype Count;
    int Scale;
    DirectionOrder Order;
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
