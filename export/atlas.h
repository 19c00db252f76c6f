#pragma once

// Atlas pages: the frames of a list of characters on PNG pages of at most 4096 x 4096 pixels,
// each character a block of its 12 frames side by side, the blocks side by side across a page
// and then row under row (AtlasLayout), in list order; and each page's JSON description in the
// common sprite-sheet "hash" form that game engines and their importers read.
//
// The JSON of a page:
//   frames      { "0": {...}, "1": {...}, ... } keyed by the frame's index on the page: the
//               character's index on the page times 12, plus the frame (0 to 11); each with frame {x, y, w, h}, rotated false, trimmed false,
//               spriteSourceSize {x, y, w, h}, sourceSize {w, h}, duration (ms), and ours:
//               line (the character's list line, from 0), direction ("north"...), step (0-2),
//               bodyTile {x, y, w, h}: where the body tile lies in the frame, in pixels
//   animations  { "<line>/<direction>": ["<key>", "<key>", "<key>"], ... } (PixiJS's form)
//   characters  [ {line, characterLine, firstFrames {body, face, weapon, shield}, from, to} ]
//   meta        app, version, image (the PNG's file name), format "RGBA8888", size {w, h},
//               scale ("1", "2" or "4"), page and pages (1-based), and frameTags
//               [{name "<line>/<direction>", from, to, direction "forward"}], one per
//               character and direction

#include "render.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace taliworexport {

// The largest page edge, in pixels: a texture size that every GPU takes.
inline constexpr int MaxPageSize = 4096;

// The resolution every page records, in dots per metre: 96 dpi (96 / 0.0254, rounded).
inline constexpr int PageDotsPerMeter = 3780;

// Where the characters of a list lie on the atlas pages at one scale: a character is a block of
// its 12 frames side by side (FramesPerCharacter x FrameWidth by FrameHeight units); blocks stand
// side by side across a page, as many as fit in MaxPageSize (10 at 1:1, 5 at 2:1, 2 at 4:1),
// then row under row, as many rows as fit (85, 42, 21), then the next page, in list order. A page
// is as wide as its widest row and as high as its rows. Every writer of frame positions (the
// atlas JSON, the engine formats) takes them from here, never from a layout of its own.
class AtlasLayout
{
public:
    // CharactersAcross: the characters side by side on a page, 0 for as many as fit (what the
    // exporter writes); fewer give narrower pages, 1 the one character a row that older pages
    // had. ASSUMPTION: PageScale is an export scale and CharactersAcross is 0 or fits.
    constexpr explicit AtlasLayout(int PageScale, int CharactersAcross = 0)
        : Scale(PageScale),
          Across(CharactersAcross > 0 ? CharactersAcross : MaxPageSize / blockWidth(PageScale))
    {
    }

    constexpr int scale() const { return Scale; }
    // Returns the size in pixels of one character's block of frames.
    constexpr int blockWidth() const { return blockWidth(Scale); }
    constexpr int blockHeight() const { return FrameHeight * Scale; }
    // Returns how many characters stand side by side on a full row.
    constexpr int across() const { return Across; }
    // Returns how many rows of characters a page holds.
    constexpr int down() const { return MaxPageSize / blockHeight(); }
    // Returns how many characters one page holds.
    constexpr int perPage() const { return Across * down(); }
    // Returns how many pages Count characters take (at least 1).
    constexpr int pageCount(qsizetype Count) const
    {
        return Count <= perPage() ? 1 : int((Count + perPage() - 1) / perPage());
    }
    // Returns the list line of the first character on page Page (0-based).
    constexpr qsizetype firstLine(int Page) const { return qsizetype(Page) * perPage(); }
    // Returns how many of Count characters stand on page Page.
    constexpr qsizetype linesOnPage(qsizetype Count, int Page) const
    {
        const qsizetype Left = Count - firstLine(Page);
        return Left <= 0 ? 0 : Left < perPage() ? Left : perPage();
    }
    // Returns the size in pixels of page Page of Count characters.
    constexpr QSize pageSize(qsizetype Count, int Page) const
    {
        const qsizetype On = linesOnPage(Count, Page);
        const qsizetype Rows = (On + Across - 1) / Across;
        return QSize(int(On < Across ? On : Across) * blockWidth(), int(Rows) * blockHeight());
    }
    // Returns the page (0-based) that list line Line stands on.
    constexpr int pageOf(qsizetype Line) const { return int(Line / perPage()); }
    // Returns the index of list line Line among the characters of its page (from 0).
    constexpr qsizetype indexOnPage(qsizetype Line) const { return Line % perPage(); }
    // Returns the top-left corner of list line Line's block on its page, in pixels.
    constexpr QPoint characterOrigin(qsizetype Line) const
    {
        const qsizetype Index = indexOnPage(Line);
        return QPoint(int(Index % Across) * blockWidth(), int(Index / Across) * blockHeight());
    }
    // Returns where frame Frame (0 to 11) of list line Line lies on its page, in pixels.
    constexpr QRect frameRect(qsizetype Line, int Frame) const
    {
        const QPoint Origin = characterOrigin(Line);
        return QRect(Origin.x() + Frame * FrameWidth * Scale, Origin.y(), FrameWidth * Scale, blockHeight());
    }

private:
    static constexpr int blockWidth(int Scale) { return FramesPerCharacter * FrameWidth * Scale; }

    int Scale;
    int Across;
};

// Returns how many characters fit on one page at Scale.
constexpr int charactersPerPage(int Scale)
{
    return AtlasLayout(Scale).perPage();
}

// Returns how many pages Count characters take at Scale (at least 1).
constexpr int pageCount(qsizetype Count, int Scale)
{
    return AtlasLayout(Scale).pageCount(Count);
}

// The file stem of page Page (0-based) of PageCount pages written under Prefix: Prefix itself
// when there is one page, else Prefix-1, Prefix-2, ... (1-based). The PNG and the JSON add
// ".png" and ".json" to it.
QString pageStem(const QString &Prefix, int Page, int PageCount);

// One page: its picture and the JSON that describes it.
struct AtlasPage
{
    QImage Picture;   // Format_RGBA8888
    QByteArray Json;  // UTF-8, indented
};

// Returns the JSON of page Page (0-based) of List laid out by Layout. ImageName is the file name
// written in meta.image.
QByteArray pageJson(const AtlasLayout &Layout, const QList<Composition> &List, int Page,
                    const QString &ImageName);

// Returns a page picture of Size pixels, Format_RGBA8888, its pixels not yet set, recording
// PageDotsPerMeter.
QImage newPagePicture(QSize Size);

// Draws row Row (0-based) of the characters of page Page of List into Picture, the rows of a
// Format_RGBA8888 picture of the page's size, each at its place in Layout; the places of a short
// last row that no character takes are made transparent. Rows touch disjoint pixels, so that
// renderers of their own can draw the rows of one page at once.
// ASSUMPTION: Layout's scale is Renderer's, and Picture has the page's size.
void drawPageRow(CharacterRenderer &Renderer, const QList<Composition> &List,
                 const AtlasLayout &Layout, int Page, int Row, const PixelRows &Picture);

// Returns the number of rows of characters on page Page of Count characters.
constexpr int pageRows(const AtlasLayout &Layout, qsizetype Count, int Page)
{
    return Layout.pageSize(Count, Page).height() / Layout.blockHeight();
}

// Renders page Page (0-based) of List at the renderer's scale, laid out by Layout (by default
// as the exporter writes pages). ImageName is the file name written in meta.image.
AtlasPage renderPage(CharacterRenderer &Renderer, const QList<Composition> &List, int Page,
                     const QString &ImageName);
AtlasPage renderPage(CharacterRenderer &Renderer, const QList<Composition> &List,
                     const AtlasLayout &Layout, int Page, const QString &ImageName);

} // namespace taliworexport
