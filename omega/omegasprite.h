#pragma once

#include <memory>
#include <utility>
#include <vector>

class TImageListItem;
class TOmegaSprite;

// A drawable, movable thing owned by a sprite engine. The constructor enters it into the
// engine's list; the engine frees it. Create sprites with new (or TOmegaSprite::Create), never
// on the stack.
class TSprite
{
public:
    explicit TSprite(TOmegaSprite &Engine);
    TSprite(const TSprite &) = delete;
    TSprite &operator=(const TSprite &) = delete;
    virtual ~TSprite();

    // Called by the engine's MoveAll with the seconds since the previous frame.
    virtual void Move(float Elapsed);
    // Called by the engine's DrawAll: draws the selected tile of Image at (X, Y) rounded to the
    // nearest integer (an exact half to the even neighbour).
    virtual void Draw();
    // Returns the seconds of movement (the sum of the Elapsed values given to Move) after which
    // Draw would draw otherwise than the last Draw did: 0 when it would already, infinity when
    // movement alone never changes it. The base sprite's Move changes nothing: infinity. The
    // frame loop sleeps this long; a sprite may answer early, never late.
    virtual double secondsToChange() const;

    // Makes Item the sheet that Draw uses; the sprite becomes one tile large.
    void SetImage(TImageListItem *Item);
    TImageListItem *Image() const { return CurrentImage; }
    void SetFrameIndex(int Frame) { FrameIndex = Frame; }
    int GetFrameIndex() const { return FrameIndex; }

    void SetX(float Value) { X = Value; }
    void SetY(float Value) { Y = Value; }
    float GetX() const { return X; }
    float GetY() const { return Y; }
    int Z() const { return ZOrder; }
    // Moves the sprite to its place in the engine's drawing order; equal Z keeps entry order.
    void SetZ(int Value);

    int Width = 0;
    int Height = 0;

protected:
    // Top-left corner, in the screen's drawing units.
    float X = 0;
    float Y = 0;

private:
    TOmegaSprite &Owner;
    TImageListItem *CurrentImage = nullptr;
    int FrameIndex = 0;
    int ZOrder = 0;
};

// The sprite engine: keeps its sprites in ascending Z order, draws and moves them all, and frees
// them, the last first, when it is destroyed.
class TOmegaSprite
{
public:
    TOmegaSprite() = default;
    TOmegaSprite(const TOmegaSprite &) = delete;
    TOmegaSprite &operator=(const TOmegaSprite &) = delete;
    ~TOmegaSprite();

    template<class Sprite, class... Args>
    Sprite *Create(Args &&...Arguments)
    {
        return new Sprite(*this, std::forward<Args>(Arguments)...);
    }

    void DrawAll();
    void MoveAll(float Elapsed);
    // Returns the least secondsToChange() of the sprites; infinity without sprites.
    double secondsToChange() const;
    int Count() const { return int(Sprites.size()); }
    TSprite *Sprite(int Index) const { return Sprites.at(size_t(Index)); }

private:
    friend class TSprite;
    void enter(TSprite *Sprite);
    void leave(TSprite *Sprite);

    std::vector<TSprite *> Sprites; // ascending Z; equal Z in order of entry
};
