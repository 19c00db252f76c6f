#pragma once

// Rendering one character's frames for export, through the preview's own drawing path: the
// omega screen and surface, the image list's textures and tZolnierz's layer stacking, on a
// screen of the renderer's own. Widget-free.

#include "exporter/formats.h"

#include "sprite/layout/animation.h"
#include "sprite/layout/composition.h"
#include "sprite/layout/spritelayout.h"

#include <QImage>
#include <QPoint>
#include <QSize>

#include <memory>

class TImageListItem;
class TOmegaImageList;

namespace exporter {

// An exported frame, in drawing units (pixels at 1:1): one tile wide, and one tile plus the
// face's lift high, so that the lifted head is not cut off.
inline constexpr int FrameWidth = sprite::layout::TileSize;
inline constexpr int FrameHeight = sprite::layout::TileSize + sprite::layout::FaceLift;
// Where the body tile's top-left corner lies in a frame, in drawing units.
inline constexpr QPoint BodyOrigin{0, sprite::layout::FaceLift};
// A character's frames: 3 steps in each of the 4 directions, in the sheets' column order
// (north, south, west, east).
inline constexpr int FramesPerCharacter = sprite::layout::FramesPerRow;

// Returns whether Scale is one the exporter renders at: 1, 2 or 4.
constexpr bool isExportScale(int Scale)
{
    return Scale == 1 || Scale == 2 || Scale == 4;
}

// Returns the direction of frame Frame (0 to 11) of a character.
constexpr sprite::layout::Direction directionOfFrame(int Frame)
{
    return sprite::layout::Direction(Frame / sprite::layout::StepsPerDirection);
}
// Returns the walking step (0 to 2) of frame Frame of a character.
constexpr int stepOfFrame(int Frame)
{
    return Frame % sprite::layout::StepsPerDirection;
}

// The rows of a Format_RGBA8888 picture to draw into, taken once from the picture (bits() and
// bytesPerLine()) so that threads drawing disjoint parts of it at once never call its detaching
// accessors, whose count of detaches is kept without a lock.
struct PixelRows
{
    uchar *Bits = nullptr;
    qsizetype BytesPerLine = 0;
    QSize Size;

    // ASSUMPTION: Picture is Format_RGBA8888; it is detached here, on the calling thread.
    static PixelRows of(QImage &Picture)
    {
        return {Picture.bits(), Picture.bytesPerLine(), Picture.size()};
    }
    uchar *row(int Y) const { return Bits + qsizetype(Y) * BytesPerLine; }
};

// One frame of one of the table's animations: which, towards where, and its frame in that
// direction (from 0; the walk's step).
struct FrameShown
{
    sprite::layout::Animation Which = sprite::layout::Animation::Walk;
    sprite::layout::Direction Towards = sprite::layout::Direction::North;
    int Step = 0;
};

// Returns the file name of the first layer's sheet of Which that Sheets lacks (no item at its
// sheetIndex(), or one without a picture): "korpus_cios.png"; empty when Which is available
// (always for the walk).
QString missingAnimationSheet(const TOmegaImageList &Sheets, sprite::layout::Animation Which);

// Draws characters' frames as the preview shows them, at a scale of 1, 2 or 4 (nearest
// neighbour). A pixel that no layer covers, and pure black, the sheets' key, come out fully
// transparent; every other pixel has exactly the preview's colour, opaque.
class CharacterRenderer
{
public:
    // Draws from the pictures of Sheets' items (copied, with their tile sizes and keys, into a
    // list of the renderer's own: Sheets stays attached to whatever screen it is attached to),
    // or from the built-in sheets when Sheets is null.
    // Throws std::invalid_argument for another scale, EOmegaFatal for a sheet without picture.
    explicit CharacterRenderer(int Scale, const TOmegaImageList *Sheets = nullptr);
    ~CharacterRenderer();
    CharacterRenderer(const CharacterRenderer &) = delete;
    CharacterRenderer &operator=(const CharacterRenderer &) = delete;

    // Returns a renderer of its own that draws from copies of this one's sheets at its scale:
    // one for each thread that draws at the same time.
    std::unique_ptr<CharacterRenderer> sibling() const;

    int scale() const;
    // Returns the size of one frame in pixels: FrameWidth x FrameHeight times the scale.
    QSize frameSize() const;
    // Returns the size of one character's row of frames in pixels.
    QSize rowSize() const;
    // Returns the number of variant rows of each layer's sheet (by the layer's number), for
    // checking a list against the sheets drawn from.
    sprite::layout::SheetRowCounts sheetRows() const;

    // Draws the 12 frames of Value side by side into Target (Format_RGBA8888) with the first
    // frame's top-left corner at TopLeft, in Target's pixels. Throws std::invalid_argument
    // when Target has another format or the row does not lie inside it.
    void renderRow(const sprite::layout::Composition &Value, QImage &Target, QPoint TopLeft);
    // Draws the frames of Value's directions Directions (at most the four, each once), in that
    // order, three steps each, side by side as renderRow() does.
    void renderRow(const sprite::layout::Composition &Value, const DirectionOrder &Directions, QImage &Target,
                   QPoint TopLeft);
    // The same into the rows of a picture; throws std::invalid_argument when the row does not
    // lie inside them.
    void renderRow(const sprite::layout::Composition &Value, const DirectionOrder &Directions, const PixelRows &Target,
                   QPoint TopLeft);
    // Draws the frames Frames of Value side by side into Target as renderRow() does: the walk's
    // as the soldier walks, every other animation's from its sheets (item sheetIndex() of each
    // layer, in the animation's layer order for the direction, the face at faceY() below the
    // body tile), with Value's recolours as the walk has them. Throws std::invalid_argument
    // when the frames do not lie inside Target or a frame is not one of its animation's.
    // ASSUMPTION: every animation of Frames is available (animationAvailable()).
    void renderFrames(const sprite::layout::Composition &Value, const QList<FrameShown> &Frames,
                      const PixelRows &Target, QPoint TopLeft);
    // Returns frame Frame of Value alone, as a Format_RGBA8888 picture.
    QImage renderFrame(const sprite::layout::Composition &Value, FrameShown Frame);

    // Returns whether the sheets drawn from hold all four layers of Which (always for the walk).
    bool animationAvailable(sprite::layout::Animation Which) const;
    // Returns the file name of the first layer's sheet of Which that the sheets drawn from lack
    // ("korpus_cios.png"); empty when it is available.
    QString missingSheet(sprite::layout::Animation Which) const;

    // Returns the 12 frames of Value side by side, as one Format_RGBA8888 picture.
    QImage renderRow(const sprite::layout::Composition &Value);
    // Returns frame Frame (0 to 11) of Value alone, as a Format_RGBA8888 picture.
    QImage renderFrame(const sprite::layout::Composition &Value, int Frame);

private:
    // ShareTextures: Sheets' textures are current (a renderer's own), and the copies take them as
    // their prepared pictures instead of making textures of their own.
    CharacterRenderer(int Scale, const TOmegaImageList *Sheets, bool ShareTextures);

    struct Rig;
    std::unique_ptr<Rig> Parts;
};

} // namespace exporter
