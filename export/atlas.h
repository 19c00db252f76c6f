#pragma once

// Atlas pages: the frames of a list of characters on PNG pages of at most 4096 x 4096 pixels,
// one character per row of 12 frames, in list order, and each page's JSON description in the
// common sprite-sheet "hash" form that game engines and their importers read.
//
// The JSON of a page:
//   frames      { "0": {...}, "1": {...}, ... } keyed by the frame's index on the page, row by
//               row; each with frame {x, y, w, h}, rotated false, trimmed false,
//               spriteSourceSize {x, y, w, h}, sourceSize {w, h}, duration (ms), and ours:
//               line (the character's list line, from 0), direction ("north"...), step (0-2),
//               bodyTile {x, y, w, h}: where the body tile lies in the frame, in pixels
//   animations  { "<line>/<direction>": ["<key>", "<key>", "<key>"], ... } (PixiJS's form)
//   characters  [ {line, characterLine, firstFrames {body, face, weapon, shield}, from, to} ]
//   meta        app, version, image (the PNG's file name), format "RGBA8888", size {w, h},
//               scale ("1", "2" or "4"), page and pages (1-based), and frameTags
//               [{name "<line>/<direction>", from, to, direction "forward"}], one per
//               character and direction

#include "formats.h"
#include "render.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace taliworexport {

// The largest page edge, in pixels: a texture size that every GPU takes.
inline constexpr int MaxPageSize = 4096;

// The resolution every page records, in dots per metre: 96 dpi (96 / 0.0254, rounded).
inline constexpr int PageDotsPerMeter = 3780;

// Returns how many characters fit on one page at Scale.
constexpr int charactersPerPage(int Scale)
{
    return MaxPageSize / (FrameHeight * Scale);
}

// Returns how many pages Count characters take at Scale (at least 1).
constexpr int pageCount(qsizetype Count, int Scale)
{
    const qsizetype PerPage = charactersPerPage(Scale);
    return Count <= PerPage ? 1 : int((Count + PerPage - 1) / PerPage);
}

// The file stem of page Page (0-based) of PageCount pages written under Prefix: Prefix itself
// when there is one page, else Prefix-1, Prefix-2, ... (1-based). The PNG and the JSON add
// ".png" and ".json" to it.
QString pageStem(const QString &Prefix, int Page, int PageCount);

// Where each frame of a list's characters lies on the atlas pages, in pixels: the one answer
// that the pages' drawing, their JSON and every engine format's description take the frames'
// places from. A character's frames are its directions in the order chosen, three steps each.
// ASSUMPTION: a character's frames lie side by side, in frame order, on one page.
class AtlasLayout
{
public:
    AtlasLayout(qsizetype Count, int Scale, DirectionOrder Directions = defaultDirections());

    int scale() const { return Scale; }
    const DirectionOrder &directions() const { return Order; }
    // Returns the number of frames of each character: 3 per direction.
    int framesPerCharacter() const;
    // Returns one frame's size in pixels.
    QSize frameSize() const;
    // Returns the direction and the walking step (0 to 2) of a character's frame Frame.
    spritelayout::Direction directionOf(int Frame) const;
    static int stepOf(int Frame) { return stepOfFrame(Frame); }
    // Returns the frame of Which's step Step; -1 when the export does not hold Which.
    int frameOf(spritelayout::Direction Which, int Step) const;

    int pages() const;
    // Returns the page (0-based) that holds Line's frames.
    int pageOf(qsizetype Line) const;
    // Returns the first line on Page and how many lines it holds.
    qsizetype firstLine(int Page) const;
    qsizetype lineCount(int Page) const;
    // Returns the size of Page's picture in pixels.
    QSize pageSize(int Page) const;
    // Returns where frame Frame of Line lies on its page.
    QRect frameRect(qsizetype Line, int Frame) const;
    // Returns the frame's key on its page: its index there, row by row.
    int frameKey(qsizetype Line, int Frame) const;

private:
    qsizetype Count;
    int Scale;
    DirectionOrder Order;
};

// One page: its picture and the JSON that describes it.
struct AtlasPage
{
    QImage Picture;   // Format_RGBA8888
    QByteArray Json;  // UTF-8, indented
};

// Renders page Page (0-based) of List at the renderer's scale: the characters of lines
// Page x charactersPerPage() onwards. ImageName is the file name written in meta.image.
AtlasPage renderPage(CharacterRenderer &Renderer, const QList<Composition> &List, int Page,
                     const QString &ImageName);
// The same in the layout Layout (of List, at the renderer's scale); without WithJson the JSON is
// left empty.
AtlasPage renderPage(CharacterRenderer &Renderer, const QList<Composition> &List,
                     const AtlasLayout &Layout, int Page, const QString &ImageName,
                     bool WithJson = true);

} // namespace taliworexport
