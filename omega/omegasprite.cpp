#include "omega/omegasprite.h"

#include "omega/omegaimagelist.h"

#include <algorithm>
#include <cmath>
#include <limits>

TSprite::TSprite(TOmegaSprite &Engine) : Owner(Engine)
{
    // ZOrder is still 0 here, so a new sprite enters at Z 0.
    Owner.enter(this);
}

TSprite::~TSprite()
{
    Owner.leave(this);
}

void TSprite::Move(float) {}

void TSprite::Draw()
{
    if (CurrentImage)
        CurrentImage->DrawTile(int(std::lrint(X)), int(std::lrint(Y)), FrameIndex, 0);
}

double TSprite::secondsToChange() const
{
    return std::numeric_limits<double>::infinity();
}

void TSprite::SetImage(TImageListItem *Item)
{
    CurrentImage = Item;
    if (Item) {
        Width = Item->TileWidth;
        Height = Item->TileHeight;
    }
}

void TSprite::SetZ(int Value)
{
    // Out before ZOrder changes, so the list stays sorted; even an unchanged Value puts the sprite
    // last among its equals.
    Owner.leave(this);
    ZOrder = Value;
    Owner.enter(this);
}

TOmegaSprite::~TOmegaSprite()
{
    while (!Sprites.empty())
        delete Sprites.back(); // the destructor takes it out of the list
}

void TOmegaSprite::enter(TSprite *Sprite)
{
    // Finds the place past equal Z: entering 5 into 0, 5, 9 inserts before the 9.
    const auto After = std::upper_bound(Sprites.begin(), Sprites.end(), Sprite->Z(),
                                        [](int Z, const TSprite *Other) { return Z < Other->Z(); });
    Sprites.insert(After, Sprite);
}

void TOmegaSprite::leave(TSprite *Sprite)
{
    std::erase(Sprites, Sprite);
}

void TOmegaSprite::DrawAll()
{
    for (TSprite *Sprite : Sprites)
        Sprite->Draw();
}

void TOmegaSprite::MoveAll(float Elapsed)
{
    // Move must not create, delete or re-sort this engine's sprites: that would invalidate the
    // loop's iterators.
    for (TSprite *Sprite : Sprites)
        Sprite->Move(Elapsed);
}

double TOmegaSprite::secondsToChange() const
{
    double Least = std::numeric_limits<double>::infinity();
    for (const TSprite *Sprite : Sprites)
        Least = std::min(Least, Sprite->secondsToChange());
    return Least;
}
