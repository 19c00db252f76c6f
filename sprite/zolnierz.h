#pragma once

#include "sprite/layout/animation.h"
#include "sprite/layout/composition.h"
#include "sprite/layout/roles.h"
#include "omega/omegasprite.h"
#include "sprite/layout/spritelayout.h"

#include <QImage>
#include <QtGlobal>

#include <array>
#include <optional>

class TImageListItem;
class TOmegaImageList;

// The walking soldier: up to four layers (body, face, weapon, shield), each a 32 x 32 tile of its
// own sheet, stacked in an order that depends on the walking direction. Besides the walk it plays
// any other animation of sprite/layout/animation.h from that animation's sheets, frame by frame
// for the lengths its table gives.
class tZolnierz : public TSprite
{
public:
    tZolnierz(TOmegaSprite &Engine, TOmegaImageList &Sheets);
    // Clears Soldier when it is this one, so that nothing points at a freed soldier.
    ~tZolnierz() override;

    // Puts variant FirstFrame of sheet Sheet on layer Layer (0 body, 1 face, 2 weapon,
    // 3 shield); any other layer number changes nothing. ASSUMPTION: Sheet names an item of the
    // image list; the picker passes only such indices.
    void SetLayer(quint8 Layer, int Sheet, int FirstFrame);

    // Puts every layer of Value on the soldier through SetLayer, body first, and its recolours.
    void setComposition(const sprite::layout::Composition &Value);
    // Returns the soldier's four layers and its recolours as a composition.
    sprite::layout::Composition composition() const;

    void Move(float Elapsed) override;
    void Draw() override;
    // The walk changes the tiles drawn when the phase passes 0.5 and 1.5, and when a Move
    // starts the cycle again after the phase has passed 2.0.
    double secondsToChange() const override;

    // Returns the frame shown for a layer whose variant starts at FirstFrame: FirstFrame + Phase
    // + Direction, rounded to the nearest integer with exact halves to the even one, and never
    // past the direction group's third step.
    static int frameNumber(int FirstFrame, double Phase, int Direction);

    // Plays Which from its first frame (the walk: from phase 0). The same animation again starts
    // it again, as replay() does.
    void setAnimation(sprite::layout::Animation Which);
    sprite::layout::Animation animation() const { return Playing; }
    // Starts the animation played again from its first frame.
    void replay();
    // Shows frame Frame (from 0) of Which until the next Move, as the exporter draws its frames
    // one by one: the walk's frame is its step, through the phase that rounds to it.
    // ASSUMPTION: Frame is one of Which's frames.
    void showFrame(sprite::layout::Animation Which, int Frame);
    // Starts a non-looping animation again, as a change of direction does; a looping one (the
    // walk included) goes on where it is.
    void directionChanged();
    // The frame of the animation played (not the walk) shown now, from 0, and how long it has
    // shown, in seconds.
    int animationFrame() const { return ShownFrame; }
    double frameSeconds() const { return FrameTime; }
    // True when a non-looping animation shows its last frame, which it then holds.
    bool holding() const;

    double WalkRate = 5.0;  // phase units per second
    double WalkPhase = 0.0; // 0 up to at most 2.5; the step shown is its rounding
    int BodySheet = 0;
    int FaceSheet = -1; // negative: no face layer
    int WeaponSheet = -1;
    int ShieldSheet = -1;
    int BodyFrame = 0; // negative: nothing of the soldier is drawn
    int FaceFrame = -1;
    int WeaponFrame = -1;
    int ShieldFrame = -1;
    quint8 Direction = 0; // frame offset in a row: 0 north, 3 south, 6 west, 9 east
    TOmegaImageList *Sheets = nullptr; // not owned
    // The figure's recolours. A layer whose sheet has roles draws its recoloured roles in the
    // tones the tone rule makes from their new colours; every other pixel, every layer of a
    // sheet without roles and the whole figure without recolours draw as the sheets hold them.
    sprite::layout::Recolours Colours;

private:
    // The frame numbers that Draw gives the four layers at Phase; -1 for a layer not drawn.
    std::array<int, 4> framesAt(double Phase) const;
    // One layer's recoloured variant row, kept while its sheet, picture, row and recolours stay.
    struct RecolouredRow
    {
        const TImageListItem *Item = nullptr;
        qint64 Key = 0; // the texture's cacheKey()
        int RowY = -1;  // pixel row of the texture where Rows starts
        sprite::layout::Recolours Colours;
        QImage Rows;
    };
    // Returns Layer's recoloured row holding tile Frame of Item, made again where needed; null
    // when the layer draws from the texture as it is.
    const RecolouredRow *recoloured(sprite::layout::Layer Layer, const TImageListItem &Item, int Frame);
    std::array<RecolouredRow, sprite::layout::LayerCount> RecolouredRows;

    void drawLayer(sprite::layout::Layer Layer);
    void drawBody();
    void drawFace();
    void drawWeapon();
    void drawShield();
    void drawLayer(sprite::layout::Layer Layer, int Sheet, int FirstFrame, int YOffset);

    // The phase of the last Draw that drew something.
    std::optional<double> DrawnPhase;

    // Another animation than the walk: its frame from the sheets of sheetIndex(Playing, layer).
    void drawAnimation(sprite::layout::Direction Towards);
    sprite::layout::Animation Playing = sprite::layout::Animation::Walk;
    int ShownFrame = 0;
    double FrameTime = 0;
    // The frame of the last Draw of another animation that drew something (its frame, its
    // direction offset), so that secondsToChange knows what the picture shows.
    struct DrawnAnimationFrame
    {
        sprite::layout::Animation Which;
        int Frame;
        quint8 Direction;
        friend bool operator==(const DrawnAnimationFrame &, const DrawnAnimationFrame &) = default;
    };
    std::optional<DrawnAnimationFrame> DrawnFrame;
};

// The one soldier, created when the main window is first shown. The sprite engine owns it.
extern tZolnierz *Soldier;
