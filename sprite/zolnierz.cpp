#include "zolnierz.h"

#include <omegaimagelist.h>
#include <spritelayout.h>

#include <algorithm>
#include <cmath>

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

void tZolnierz::setComposition(const Composition &Value)
{
    for (spritelayout::Layer Layer : spritelayout::Layers)
        SetLayer(quint8(Layer), Value.sheet(Layer), Value.firstFrame(Layer));
}

Composition tZolnierz::composition() const
{
    Composition Value;
    Value.setLayer(spritelayout::Layer::Body, BodySheet, BodyFrame);
    Value.setLayer(spritelayout::Layer::Face, FaceSheet, FaceFrame);
    Value.setLayer(spritelayout::Layer::Weapon, WeaponSheet, WeaponFrame);
    Value.setLayer(spritelayout::Layer::Shield, ShieldSheet, ShieldFrame);
    return Value;
}

void tZolnierz::Move(float Elapsed)
{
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
    if (BodyFrame < 0)
        return;
    SetFrameIndex(frameNumber(BodyFrame, WalkPhase, Direction));
    // A direction between the groups draws nothing, as no group's order applies to it.
    const auto Group = spritelayout::directionAtOffset(Direction);
    if (!Group)
        return;
    for (spritelayout::Layer Layer : spritelayout::layerOrder(*Group))
        drawLayer(Layer);
}

void tZolnierz::drawLayer(spritelayout::Layer Layer)
{
    switch (Layer) {
    case spritelayout::Layer::Body:
        drawBody();
        break;
    case spritelayout::Layer::Face:
        drawFace();
        break;
    case spritelayout::Layer::Weapon:
        drawWeapon();
        break;
    case spritelayout::Layer::Shield:
        drawShield();
        break;
    }
}

void tZolnierz::drawBody()
{
    TSprite::Draw();
}

void tZolnierz::drawFace()
{
    drawLayer(FaceSheet, FaceFrame, spritelayout::layerYOffset(spritelayout::Layer::Face));
}

void tZolnierz::drawWeapon()
{
    drawLayer(WeaponSheet, WeaponFrame, spritelayout::layerYOffset(spritelayout::Layer::Weapon));
}

void tZolnierz::drawShield()
{
    drawLayer(ShieldSheet, ShieldFrame, spritelayout::layerYOffset(spritelayout::Layer::Shield));
}

void tZolnierz::drawLayer(int Sheet, int FirstFrame, int YOffset)
{
    // A layer whose sheet is set but whose first frame is -1 (a loaded line that had no variant
    // for it) names no tile, so nothing is drawn for it.
    if (Sheet < 0 || FirstFrame < 0)
        return;
    // Looked up afresh every frame: the layer's sheet may have changed since the last one.
    const TImageListItem *Item = Sheets->ImageList.Item(Sheet);
    if (!Item)
        return;
    Item->DrawTile(int(std::lrint(X)), int(std::lrint(Y)) + YOffset,
                   frameNumber(FirstFrame, WalkPhase, Direction), 0);
}
