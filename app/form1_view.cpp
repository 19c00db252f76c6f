#include "app/form1.h"
#include "sprite/layout/previewgeometry.h"
#include "sprite/zolnierz.h"

void TForm1::RadioGroup1Click(QObject *)
{
    // The soldier walks on the spot: only the frames shown and the stacking of its layers change.
    // A non-looping animation plays again towards the new direction.
    if (const auto Direction = sprite::layout::preview::directionOfItem(RadioGroup1->ItemIndex())) {
        if (Soldier->Direction != *Direction)
            Soldier->directionChanged();
        Soldier->Direction = *Direction;
    }
}

void TForm1::RadioGroup2Click(QObject *)
{
    if (const auto Scale = sprite::layout::preview::scaleOfItem(RadioGroup2->ItemIndex())) {
        OmegaScreen1->ScaleX = *Scale;
        OmegaScreen1->ScaleY = *Scale;
    }
    // The magnification is anchored at the surface's top-left corner, so the soldier is moved
    // back near the middle, with whatever scale the screen now holds.
    const TImageListItem *Body = Soldier->Image();
    Soldier->SetX(float(sprite::layout::preview::centredPosition(OmegaSurface1->Width, Body->TileWidth,
                                                  OmegaScreen1->ScaleX, sprite::layout::preview::MarginX)));
    Soldier->SetY(float(sprite::layout::preview::centredPosition(OmegaSurface1->Height, Body->TileHeight,
                                                  OmegaScreen1->ScaleY, sprite::layout::preview::MarginY)));
}
