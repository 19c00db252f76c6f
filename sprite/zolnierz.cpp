#include "sprite/zolnierz.h"

#include "omega/omegaimagelist.h"
#include "sprite/roles/sheetroles.h"
#include "sprite/layout/spritelayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

tZolnierz *Soldier = nullptr;

tZolnierz::tZolnierz(TOmegaSprite &Engine, TOmegaImageList &SheetList)
    : TSprite(Engine), Sheets(&SheetList)
{
    SetImage(Sheets->ImageList.Item(BodySheet));
    SetFrameIndex(BodyFrame);
}

tZolnierz::~tZolnierz()
{
    if (Soldier == this)
        Soldier = nullptr;
}

void tZolnierz::SetLayer(quint8 Layer, int Sheet, int FirstFrame)
{
    switch (Layer) {
    case 0:
        BodySheet = Sheet;
        SetImage(Sheets->ImageList.Item(Sheet));
        BodyFrame = FirstFrame;
        break;
    case 1:
        FaceSheet = Sheet;
        FaceFrame = FirstFrame;
        break;
    case 2:
        WeaponSheet = Sheet;
        WeaponFrame = FirstFrame;
        break;
    case 3:
        ShieldSheet = Sheet;
        ShieldFrame = FirstFrame;
        break;
    default:
        break;
    }
}

void tZolnierz::setComposition(const sprite::layout::Composition &Value)
{
    for (sprite::layout::Layer Layer : sprite::layout::Layers)
        SetLayer(quint8(Layer), Value.sheet(Layer), Value.firstFrame(Layer));
    Colours = Value.recolours();
}

sprite::layout::Composition tZolnierz::composition() const
{
    sprite::layout::Composition Value;
    Value.setLayer(sprite::layout::Layer::Body, BodySheet, BodyFrame);
    Value.setLayer(sprite::layout::Layer::Face, FaceSheet, FaceFrame);
    Value.setLayer(sprite::layout::Layer::Weapon, WeaponSheet, WeaponFrame);
    Value.setLayer(sprite::layout::Layer::Shield, ShieldSheet, ShieldFrame);
    Value.setRecolours(Colours);
    return Value;
}

namespace {

// A frame's length counts as reached within a microsecond of it: far less than any frame shows
// (100 ms and more), yet more than the rounding of the float steps the frame loop gives sums to.
constexpr double FrameTolerance = 1e-6;

double frameLength(sprite::layout::Animation Which, int Frame)
{
    return sprite::layout::animationInfo(Which).Frame[size_t(Frame)].DurationMs / 1000.0;
}

} // namespace

void tZolnierz::setAnimation(sprite::layout::Animation Which)
{
    Playing = Which;
    replay();
}

void tZolnierz::replay()
{
    ShownFrame = 0;
    FrameTime = 0;
    if (Playing == sprite::layout::Animation::Walk)
        WalkPhase = 0;
}

void tZolnierz::showFrame(sprite::layout::Animation Which, int Frame)
{
    Playing = Which;
    FrameTime = 0;
    if (Which == sprite::layout::Animation::Walk) {
        ShownFrame = 0;
        WalkPhase = Frame;
    } else {
        ShownFrame = Frame;
    }
}

void tZolnierz::directionChanged()
{
    if (!sprite::layout::animationInfo(Playing).Loops)
        replay();
}

bool tZolnierz::holding() const
{
    const sprite::layout::AnimationInfo &Info = sprite::layout::animationInfo(Playing);
    return !Info.Loops && ShownFrame == Info.Frames - 1;
}

void tZolnierz::Move(float Elapsed)
{
    if (Playing != sprite::layout::Animation::Walk) {
        // The walk's phase stays where it was; the animation goes on by the time its frames show.
        // A frame loop's step is capped, yet a longer one passes as many frames as it covers.
        const sprite::layout::AnimationInfo &Info = sprite::layout::animationInfo(Playing);
        FrameTime += Elapsed;
        while (!holding() && FrameTime + FrameTolerance >= frameLength(Playing, ShownFrame)) {
            FrameTime = std::max(0.0, FrameTime - frameLength(Playing, ShownFrame));
            ShownFrame = (ShownFrame + 1) % Info.Frames;
        }
        // The last frame of a non-looping animation stays; its time is of no more use.
        if (holding())
            FrameTime = 0;
        TSprite::Move(Elapsed);
        return;
    }
    // The reset is decided before the step: a phase just past 2.0 is drawn once at that value.
    if (WalkPhase > 2.0)
        WalkPhase = 0;
    WalkPhase = WalkRate * Elapsed + WalkPhase;
    TSprite::Move(Elapsed);
}

int tZolnierz::frameNumber(int FirstFrame, double Phase, int Dir)
{
    // nearbyint follows the default rounding mode: to nearest, halves to even.
    const int Frame = int(std::nearbyint(FirstFrame + Phase + Dir));
    // A phase that has just passed 2.5 (2.0 exactly plus a capped step) would round to a fourth
    // step, the first tile of the next direction group or even of the next variant; the walk
    // has three steps, so it stays on the third.
    return std::min(Frame, FirstFrame + Dir + 2);
}

void tZolnierz::Draw()
{
    DrawnPhase.reset();
    DrawnFrame.reset();
    if (BodyFrame < 0)
        return;
    if (Playing != sprite::layout::Animation::Walk) {
        if (const auto Group = sprite::layout::directionAtOffset(Direction)) {
            DrawnFrame = DrawnAnimationFrame{Playing, ShownFrame, Direction};
            drawAnimation(*Group);
        }
        return;
    }
    SetFrameIndex(frameNumber(BodyFrame, WalkPhase, Direction));
    // A direction between the groups draws nothing, as no group's order applies to it.
    const auto Group = sprite::layout::directionAtOffset(Direction);
    if (!Group)
        return;
    DrawnPhase = WalkPhase;
    for (sprite::layout::Layer Layer : sprite::layout::layerOrder(*Group))
        drawLayer(Layer);
}

std::array<int, 4> tZolnierz::framesAt(double Phase) const
{
    auto Frame = [&](int Sheet, int FirstFrame) {
        return Sheet < 0 || FirstFrame < 0 ? -1 : frameNumber(FirstFrame, Phase, Direction);
    };
    return {frameNumber(BodyFrame, Phase, Direction), Frame(FaceSheet, FaceFrame),
            Frame(WeaponSheet, WeaponFrame), Frame(ShieldSheet, ShieldFrame)};
}

double tZolnierz::secondsToChange() const
{
    constexpr double Never = std::numeric_limits<double>::infinity();
    if (Playing != sprite::layout::Animation::Walk) {
        if (!DrawnFrame)
            return Never;
        if (!(*DrawnFrame == DrawnAnimationFrame{Playing, ShownFrame, Direction}))
            return 0; // the last Move passed a frame: the next frame shows it
        // A held last frame changes only when the user picks again, which brings its own frame.
        if (holding())
            return Never;
        return std::max(0.0, frameLength(Playing, ShownFrame) - FrameTime);
    }
    // Nothing drawn: only a handler's change can bring the soldier back, and its event brings
    // a frame of its own.
    if (!DrawnPhase)
        return Never;
    const std::array<int, 4> Now = framesAt(WalkPhase);
    if (Now != framesAt(*DrawnPhase))
        return 0; // the last Move changed the tiles: the next frame shows them
    if (WalkRate == 0)
        return Never;
    // A phase past 2.0 goes back to 0 in the next Move; a walk backwards (no control makes one)
    // is left to the frames as they come.
    if (!(WalkRate > 0) || WalkPhase > 2.0)
        return 0;
    // The tiles change when the phase has passed a half: the rounding of an exact half goes to
    // the even frame, so whether the half itself still shows the old tiles is asked of the
    // rounding, just past the half (by far less than a nanosecond's walk, yet enough to show in
    // the sum with the first frame).
    constexpr double JustPast = 1e-9;
    for (const double Half : {0.5, 1.5})
        if (Half >= WalkPhase && framesAt(Half + JustPast) != Now)
            return (Half - WalkPhase) / WalkRate;
    return (2.0 - WalkPhase) / WalkRate;
}

void tZolnierz::drawLayer(sprite::layout::Layer Layer)
{
    switch (Layer) {
    case sprite::layout::Layer::Body:
        drawBody();
        break;
    case sprite::layout::Layer::Face:
        drawFace();
        break;
    case sprite::layout::Layer::Weapon:
        drawWeapon();
        break;
    case sprite::layout::Layer::Shield:
        drawShield();
        break;
    }
}

void tZolnierz::drawBody()
{
    const TImageListItem *Item = Image();
    const RecolouredRow *Row = Item ? recoloured(sprite::layout::Layer::Body, *Item, GetFrameIndex()) : nullptr;
    if (!Row) {
        TSprite::Draw();
        return;
    }
    Item->drawTileFrom(Row->Rows, Row->RowY, int(std::lrint(X)), int(std::lrint(Y)), GetFrameIndex());
}

void tZolnierz::drawFace()
{
    drawLayer(sprite::layout::Layer::Face, FaceSheet, FaceFrame,
              sprite::layout::layerYOffset(sprite::layout::Layer::Face));
}

void tZolnierz::drawWeapon()
{
    drawLayer(sprite::layout::Layer::Weapon, WeaponSheet, WeaponFrame,
              sprite::layout::layerYOffset(sprite::layout::Layer::Weapon));
}

void tZolnierz::drawShield()
{
    drawLayer(sprite::layout::Layer::Shield, ShieldSheet, ShieldFrame,
              sprite::layout::layerYOffset(sprite::layout::Layer::Shield));
}

void tZolnierz::drawLayer(sprite::layout::Layer Layer, int Sheet, int FirstFrame, int YOffset)
{
    // A layer whose sheet is set but whose first frame is -1 (a loaded line that had no variant
    // for it) names no tile, so nothing is drawn for it.
    if (Sheet < 0 || FirstFrame < 0)
        return;
    // Looked up afresh every frame: the layer's sheet may have changed since the last one.
    const TImageListItem *Item = Sheets->ImageList.Item(Sheet);
    if (!Item)
        return;
    const int Frame = frameNumber(FirstFrame, WalkPhase, Direction);
    if (const RecolouredRow *Row = recoloured(Layer, *Item, Frame))
        Item->drawTileFrom(Row->Rows, Row->RowY, int(std::lrint(X)), int(std::lrint(Y)) + YOffset, Frame);
    else
        Item->DrawTile(int(std::lrint(X)), int(std::lrint(Y)) + YOffset, Frame, 0);
}

void tZolnierz::drawAnimation(sprite::layout::Direction Towards)
{
    const sprite::layout::AnimationInfo &Info = sprite::layout::animationInfo(Playing);
    const int Column = sprite::layout::animationPattern(Playing, Towards, ShownFrame);
    const int Left = int(std::lrint(X));
    const int Top = int(std::lrint(Y));
    const std::array<int, sprite::layout::LayerCount> Sheet{BodySheet, FaceSheet, WeaponSheet, ShieldSheet};
    const std::array<int, sprite::layout::LayerCount> FirstFrame{BodyFrame, FaceFrame, WeaponFrame, ShieldFrame};
    for (sprite::layout::Layer Layer : Info.Order[size_t(Towards)]) {
        if (Sheet[size_t(Layer)] < 0 || FirstFrame[size_t(Layer)] < 0)
            continue;
        // The animation sheet of the layer, whose row r dresses the variant of the walk sheet's
        // row r; an item without a picture (an animation the sheets in use lack) draws nothing.
        const TImageListItem *Item = Sheets->ImageList.Item(sprite::layout::sheetIndex(Playing, Layer));
        if (!Item || Item->Picture.isNull())
            continue;
        const int Tile = FirstFrame[size_t(Layer)] / sprite::layout::FramesPerRow * sprite::layout::animationColumns(Playing)
                         + Column;
        const int YOffset = Layer == sprite::layout::Layer::Face ? sprite::layout::faceY(Playing, Towards, ShownFrame)
                                                                 : sprite::layout::layerYOffset(Layer);
        if (const RecolouredRow *Row = recoloured(Layer, *Item, Tile))
            Item->drawTileFrom(Row->Rows, Row->RowY, Left, Top + YOffset, Tile);
        else
            Item->DrawTile(Left, Top + YOffset, Tile, 0);
    }
}

const tZolnierz::RecolouredRow *tZolnierz::recoloured(sprite::layout::Layer Layer,
                                                      const TImageListItem &Item, int Frame)
{
    if (!Colours.anyIn(Layer) || !Item.Roles || Item.Roles->layer() != Layer)
        return nullptr;
    const QImage &Texture = Item.texture();
    const sprite::roles::SheetRoles &Map = *Item.Roles;
    const QRect Tile = Item.tileRect(Frame);
    if (Tile.isEmpty() || Texture.depth() != 32 || Texture.size() != QSize(Map.width(), Map.height())
        || Tile.bottom() >= Texture.height())
        return nullptr;
    RecolouredRow &Row = RecolouredRows[size_t(Layer)];
    if (Row.Item != &Item || Row.Key != Texture.cacheKey() || Row.RowY != Tile.y()
        || !(Row.Colours == Colours) || Row.Rows.isNull()) {
        sprite::roles::RecolourTable Table;
        sprite::roles::makeRecolourTable(Layer, Map.resolvedFor(Tile.y() / sprite::layout::TileSize, Colours),
                                         Table);
        sprite::roles::recolourRows(Texture, Map, Tile.y(), Tile.height(), Table, Row.Rows);
        Row.Item = &Item;
        Row.Key = Texture.cacheKey();
        Row.RowY = Tile.y();
        Row.Colours = Colours;
    }
    return &Row;
}
