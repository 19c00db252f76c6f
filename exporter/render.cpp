#include "exporter/render.h"

#include "sprite/roles/sheetroles.h"
#include "sprite/sheets.h"
#include "sprite/zolnierz.h"

#include "omega/omegaimagelist.h"
#include "omega/omegascreen.h"
#include "omega/omegasprite.h"
#include "omega/omegasurface.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace exporter {

namespace {

// The window that the renderer's surface presents into: it keeps the last picture.
class PictureTaker : public TOmegaWindow
{
public:
    QSize ClientSize() const override { return Size; }
    void present(const QImage &Picture) override { Last = Picture; }

    QSize Size;
    QImage Last;
};

} // namespace

// Destroyed in reverse order: the surface and the sprite engine (with the soldier) before the
// image list, the screen last, as the main window keeps them.
struct CharacterRenderer::Rig
{
    TOmegaScreen Screen;
    TOmegaImageList Sheets;
    TOmegaSprite Engine;
    TOmegaSurface Surface;
    PictureTaker Window;
    tZolnierz *Soldier = nullptr; // owned by Engine
    int Scale = 1;
};

CharacterRenderer::CharacterRenderer(int Scale, const TOmegaImageList *Sheets)
    : CharacterRenderer(Scale, Sheets, false)
{
}

CharacterRenderer::CharacterRenderer(int Scale, const TOmegaImageList *Sheets, bool ShareTextures)
    : Parts(std::make_unique<Rig>())
{
    if (!isExportScale(Scale))
        throw std::invalid_argument("the export scale is 1, 2 or 4");
    Rig &R = *Parts;
    R.Scale = Scale;
    if (Sheets) {
        for (int Index = 0; Index < Sheets->ImageList.Count(); ++Index) {
            const TImageListItem &From = Sheets->ImageList[Index];
            TImageListItem &Item = R.Sheets.Add();
            Item.Name = From.Name;
            Item.Picture = From.Picture;
            Item.TileWidth = From.TileWidth;
            Item.TileHeight = From.TileHeight;
            Item.TransparentColor = From.TransparentColor;
            Item.Transparent = From.Transparent;
            Item.Roles = From.Roles;
            Item.TextureOnFirstUse = From.TextureOnFirstUse;
            // A sibling's sheets are another renderer's, whose textures were made from exactly
            // these pictures and keys: one copy of their pixels serves every renderer.
            if (ShareTextures && !From.texture().isNull())
                Item.setPreparedPicture(From.texture());
        }
    } else {
        sprite::loadSheets(R.Sheets);
    }
    // One character's row of frames is one picture of the screen, drawn at the export scale.
    R.Screen.Width = FramesPerCharacter * FrameWidth * Scale;
    R.Screen.Height = FrameHeight * Scale;
    R.Screen.ScaleX = float(Scale);
    R.Screen.ScaleY = float(Scale);
    R.Sheets.SetOmegaScreen(&R.Screen);
    R.Screen.InitDevice();
    R.Surface.SetOmegaScreen(&R.Screen);
    R.Surface.SetWindowHandle(&R.Window);
    R.Surface.Width = R.Screen.Width;
    R.Surface.Height = R.Screen.Height;
    R.Window.Size = QSize(R.Screen.Width, R.Screen.Height);
    R.Soldier = R.Engine.Create<tZolnierz>(R.Sheets);
}

CharacterRenderer::~CharacterRenderer() = default;

std::unique_ptr<CharacterRenderer> CharacterRenderer::sibling() const
{
    return std::unique_ptr<CharacterRenderer>(new CharacterRenderer(Parts->Scale, &Parts->Sheets, true));
}

int CharacterRenderer::scale() const
{
    return Parts->Scale;
}

QSize CharacterRenderer::frameSize() const
{
    return QSize(FrameWidth, FrameHeight) * Parts->Scale;
}

QSize CharacterRenderer::rowSize() const
{
    return QSize(FramesPerCharacter * FrameWidth, FrameHeight) * Parts->Scale;
}

sprite::layout::SheetRowCounts CharacterRenderer::sheetRows() const
{
    return sprite::sheetRowCounts(Parts->Sheets);
}

void CharacterRenderer::renderRow(const sprite::layout::Composition &Value, QImage &Target, QPoint TopLeft)
{
    static const DirectionOrder All = defaultDirections();
    renderRow(Value, All, Target, TopLeft);
}

void CharacterRenderer::renderRow(const sprite::layout::Composition &Value, const DirectionOrder &Directions,
                                  QImage &Target, QPoint TopLeft)
{
    if (Target.format() != QImage::Format_RGBA8888)
        throw std::invalid_argument("the row must lie inside an RGBA8888 picture");
    renderRow(Value, Directions, PixelRows::of(Target), TopLeft);
}

void CharacterRenderer::renderRow(const sprite::layout::Composition &Value, const DirectionOrder &Directions,
                                  const PixelRows &Target, QPoint TopLeft)
{
    if (Directions.isEmpty() || Directions.size() > sprite::layout::DirectionCount)
        throw std::invalid_argument("a row holds one to four directions");
    QList<FrameShown> Frames;
    for (sprite::layout::Direction Towards : Directions)
        for (int Step = 0; Step < sprite::layout::StepsPerDirection; ++Step)
            Frames.append({sprite::layout::Animation::Walk, Towards, Step});
    renderFrames(Value, Frames, Target, TopLeft);
}

void CharacterRenderer::renderFrames(const sprite::layout::Composition &Value, const QList<FrameShown> &Frames,
                                     const PixelRows &Target, QPoint TopLeft)
{
    const QSize Drawn(int(Frames.size()) * frameSize().width(), frameSize().height());
    if (!QRect(QPoint(0, 0), Target.Size).contains(QRect(TopLeft, Drawn)))
        throw std::invalid_argument("the row must lie inside an RGBA8888 picture");
    for (const FrameShown &Frame : Frames)
        if (Frame.Step < 0 || Frame.Step >= sprite::layout::animationInfo(Frame.Which).Frames)
            throw std::invalid_argument("a frame of an animation is one of its frames");
    Rig &R = *Parts;
    tZolnierz &S = *R.Soldier;
    S.setComposition(Value);
    // The screen holds FramesPerCharacter frames: the frames are drawn in passes of as many.
    for (qsizetype First = 0; First < Frames.size(); First += FramesPerCharacter) {
        const int Count = int(std::min<qsizetype>(FramesPerCharacter, Frames.size() - First));
        R.Surface.BeginDraw();
        // Black, the sheets' own key: no drawn pixel can have it, so what stays black is uncovered.
        R.Screen.Clear(0, 0, 0, 255);
        for (int Index = 0; Index < Count; ++Index) {
            const FrameShown &Frame = Frames[First + Index];
            const int X = Index * FrameWidth + BodyOrigin.x();
            S.Direction = quint8(sprite::layout::directionOffset(Frame.Towards));
            S.showFrame(Frame.Which, Frame.Step);
            S.SetX(float(X));
            S.SetY(float(BodyOrigin.y()));
            R.Engine.DrawAll();
        }
        R.Surface.EndDraw();

        const QImage &Picture = R.Window.Last;
        Q_ASSERT(Picture.size() == rowSize() && Picture.format() == QImage::Format_RGB32);
        const int Width = Count * frameSize().width();
        const int Left = TopLeft.x() + int(First) * frameSize().width();
        for (int Y = 0; Y < Drawn.height(); ++Y) {
            const auto *In = reinterpret_cast<const quint32 *>(Picture.constScanLine(Y));
            uchar *Out = Target.row(TopLeft.y() + Y) + qsizetype(Left) * 4;
            // Red, green, blue and alpha in memory order, made as one little-endian word a pixel,
            // so that the compiler turns the loop into vector code.
            // ASSUMPTION: a little-endian machine.
            quint32 *To = reinterpret_cast<quint32 *>(Out);
            for (int X = 0; X < Width; ++X) {
                const quint32 Pixel = In[X] & 0x00FFFFFFu;
                To[X] = (Pixel >> 16) | (Pixel & 0xFF00u) | ((Pixel & 0xFFu) << 16) | (Pixel == 0 ? 0u : 0xFF000000u);
            }
        }
    }
}

bool CharacterRenderer::animationAvailable(sprite::layout::Animation Which) const
{
    return missingSheet(Which).isEmpty();
}

QString CharacterRenderer::missingSheet(sprite::layout::Animation Which) const
{
    return missingAnimationSheet(Parts->Sheets, Which);
}

QString missingAnimationSheet(const TOmegaImageList &Sheets, sprite::layout::Animation Which)
{
    if (sprite::animationAvailable(Sheets, Which))
        return {};
    for (const sprite::layout::Layer Each : sprite::layout::Layers) {
        const TImageListItem *Item = Sheets.ImageList.Item(sprite::layout::sheetIndex(Which, Each));
        if (!Item || Item->Picture.isNull())
            return sprite::animationSheetName(Which, Each) + QStringLiteral(".png");
    }
    return {};
}

QImage CharacterRenderer::renderRow(const sprite::layout::Composition &Value)
{
    QImage Row(rowSize(), QImage::Format_RGBA8888);
    renderRow(Value, Row, QPoint(0, 0));
    return Row;
}

QImage CharacterRenderer::renderFrame(const sprite::layout::Composition &Value, FrameShown Frame)
{
    QImage Picture(frameSize(), QImage::Format_RGBA8888);
    renderFrames(Value, {Frame}, PixelRows::of(Picture), QPoint(0, 0));
    return Picture;
}

QImage CharacterRenderer::renderFrame(const sprite::layout::Composition &Value, int Frame)
{
    if (Frame < 0 || Frame >= FramesPerCharacter)
        throw std::invalid_argument("a character has frames 0 to 11");
    return renderRow(Value).copy(QRect(QPoint(Frame * frameSize().width(), 0), frameSize()));
}

} // namespace exporter
