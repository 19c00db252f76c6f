#pragma once

// The soldier's animations: the walk of the four walk sheets, and the stand, strike, hit and fall
// of the animation sheets beside them. One table says, for each animation, its names, its frames
// a direction, how long each frame shows, whether it loops, the order of the layers in each
// direction and where the face tile stands in each frame. The sheet generator draws the frames
// from it (with the skeleton's poses in tools/sheetgen), the preview plays it and every export
// format writes it, so that the art, the window and the engines agree. Plain C++ with no Qt.
//
// An animation sheet has the walk sheets' tile size and row-per-variant rule: row r of
// "<layer>_<sheet suffix>.png" dresses the same variant as row r of the layer's walk sheet, and
// its columns are the four direction groups in Directions order, Frames tiles each.

#include "sprite/layout/spritelayout.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sprite::layout {

enum class Animation : std::uint8_t { Walk = 0, Idle = 1, Attack = 2, Hurt = 3, Death = 4 };
inline constexpr int AnimationCount = 5;
inline constexpr std::array<Animation, AnimationCount> Animations{
    Animation::Walk, Animation::Idle, Animation::Attack, Animation::Hurt, Animation::Death};

// The most frames any animation has in one direction.
inline constexpr int MaxAnimationFrames = 4;

struct AnimationFrame
{
    int DurationMs = 0; // how long the frame shows, in ms
    // Drawing units the face tile stands below the body tile's top, per direction (Directions
    // order). The walk's is -FaceLift throughout; a figure that sinks or lies down brings its
    // head lower. Always within [-FaceLift, 0], so that every frame fits the walk's frame box
    // (one tile wide, a tile and FaceLift high) and an export's frames keep one size.
    std::array<int, DirectionCount> FaceY{-FaceLift, -FaceLift, -FaceLift, -FaceLift};
};

struct AnimationInfo
{
    Animation Which;
    const char *Name;            // the command line's and the engines' name: "walk", "idle"...
    const char16_t *SheetSuffix; // the animation sheets' name after "<layer>_"; empty for the walk
    int Frames;                  // frames in each direction
    bool Loops;                  // plays round and round; otherwise once, holding its last frame
    std::array<AnimationFrame, MaxAnimationFrames> Frame;
    // The layers of each direction, the first drawn lowest, as LayerOrder is for the walk.
    std::array<std::array<Layer, LayerCount>, DirectionCount> Order;
};

namespace detail {
constexpr AnimationFrame standing(int DurationMs)
{
    return AnimationFrame{DurationMs};
}
constexpr AnimationFrame lowered(int DurationMs, int FaceY)
{
    return AnimationFrame{DurationMs, {FaceY, FaceY, FaceY, FaceY}};
}
} // namespace detail

// The timings are whole tenths of a second, so that an engine playing at 10 frames a second (the
// walk's rate) shows each frame exactly, and one at 12 within a frame. A frame of 100 ms is what
// the eye reads as a snap (the strike, the blow landing); 200 ms is a pose the eye takes in (a
// wind-up, a stagger); the last frame of the fall stays up until the animation is played again.
inline constexpr std::array<AnimationInfo, AnimationCount> AnimationTable{{
    // The walk: three steps whose lengths the soldier's own walk rate gives (the window's timing,
    // which tZolnierz keeps and the exporter measures); the durations here are those lengths.
    {Animation::Walk, "walk", u"", 3, true,
     {detail::standing(100), detail::standing(200), detail::standing(100), {}},
     LayerOrder},
    // Breathing in and out, half a second each: slow enough to read as rest, not as a shiver.
    {Animation::Idle, "idle", u"spoczynek", 2, true,
     {detail::standing(500), detail::standing(500), {}, {}},
     LayerOrder},
    // Wind-up, strike, follow-through, recover: the strike is the shortest frame, so the blow
    // reads as fast against the slower preparation and return. From behind the weapon is raised
    // over the shoulder on the viewer's side of the head and swept out past the body's side, so
    // it is drawn over the body and the head there; the other directions keep the walk's order.
    {Animation::Attack, "attack", u"cios", 4, false,
     {detail::standing(200), detail::standing(100), detail::standing(100), detail::standing(200)},
     {{{Layer::Shield, Layer::Body, Layer::Face, Layer::Weapon}, LayerOrder[1], LayerOrder[2], LayerOrder[3]}}},
    // The blow lands (a snap back) and the figure steadies itself.
    {Animation::Hurt, "hurt", u"trafienie", 2, false,
     {detail::standing(100), detail::standing(300), {}, {}},
     LayerOrder},
    // A stagger, the knees give way, lying on the ground: the head comes down with the body.
    {Animation::Death, "death", u"upadek", 3, false,
     {detail::standing(200), detail::lowered(200, -8), detail::lowered(600, 0), {}},
     LayerOrder},
}};

constexpr const AnimationInfo &animationInfo(Animation Which)
{
    return AnimationTable[size_t(Which)];
}

// Returns the animation named Name ("walk", "idle"...), or nothing.
constexpr std::optional<Animation> animationNamed(std::string_view Name)
{
    for (const AnimationInfo &Info : AnimationTable)
        if (Name == Info.Name)
            return Info.Which;
    return std::nullopt;
}

// Returns the frame of Which's sheet that shows frame Frame (from 0) towards Towards: the
// direction groups stand in Directions order, Frames tiles each.
constexpr int animationPattern(Animation Which, Direction Towards, int Frame)
{
    return int(Towards) * animationInfo(Which).Frames + Frame;
}

// Returns how many tiles a row of Which's sheets holds.
constexpr int animationColumns(Animation Which)
{
    return DirectionCount * animationInfo(Which).Frames;
}

// Returns the total duration of one play of Which in one direction, in ms.
constexpr int animationDurationMs(Animation Which)
{
    int Total = 0;
    for (int Frame = 0; Frame < animationInfo(Which).Frames; ++Frame)
        Total += animationInfo(Which).Frame[size_t(Frame)].DurationMs;
    return Total;
}

// Where the sheets are in the image list that the soldier and the exporter draw from: the four
// walk sheets first (0 body to 3 shield, as always), then each further animation's four layers
// in Layers order, in AnimationTable order.
inline constexpr int SheetCount = LayerCount * AnimationCount;
constexpr int sheetIndex(Animation Which, Layer Of)
{
    return int(Which) * LayerCount + int(Of);
}

// Returns whether layer Upper is drawn after (over) layer Lower in Which's frames towards
// Towards.
constexpr bool drawnOver(Animation Which, Direction Towards, Layer Upper, Layer Lower)
{
    return drawnOver(animationInfo(Which).Order[size_t(Towards)], Upper, Lower);
}

// The face tile's offset below the body tile in Which's frame Frame towards Towards.
constexpr int faceY(Animation Which, Direction Towards, int Frame)
{
    return animationInfo(Which).Frame[size_t(Frame)].FaceY[size_t(Towards)];
}

namespace detail {
constexpr bool tableHolds()
{
    for (size_t At = 0; At < AnimationTable.size(); ++At) {
        const AnimationInfo &Info = AnimationTable[At];
        if (size_t(Info.Which) != At || Info.Frames < 1 || Info.Frames > MaxAnimationFrames)
            return false;
        for (int Frame = 0; Frame < MaxAnimationFrames; ++Frame) {
            const AnimationFrame &F = Info.Frame[size_t(Frame)];
            if ((Frame < Info.Frames) != (F.DurationMs > 0))
                return false;
            for (int Y : F.FaceY)
                if (Y < -FaceLift || Y > 0)
                    return false;
        }
    }
    return animationInfo(Animation::Walk).Frames == StepsPerDirection;
}
static_assert(tableHolds(), "every animation has 1 to MaxAnimationFrames timed frames in the frame box");
} // namespace detail

} // namespace sprite::layout
