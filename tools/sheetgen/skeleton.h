#pragma once
// The walking skeleton that every layer is drawn against, so that body, head, weapon and shield
// tiles of the same direction and step line up when stacked. All points are in body-tile pixels:
// x to the right, y down, (0,0) the tile's top-left pixel. The face layer is drawn kFaceLift px
// higher, so a point at body row y is head-tile row y + kFaceLift.

#include "sprite/layout/animation.h"
#include "sprite/layout/spritelayout.h"

#include <array>
#include <cstdint>

namespace sheetgen {

inline constexpr int kTile = sprite::layout::TileSize;                // tile edge in px
inline constexpr int kColumns = sprite::layout::FramesPerRow;         // tiles per sheet row
inline constexpr int kSteps = sprite::layout::StepsPerDirection;
inline constexpr int kFaceLift = sprite::layout::FaceLift;            // px the face layer sits above the others

// Direction groups in column order.
using Dir = sprite::layout::Direction;
inline constexpr std::array<Dir, 4> kDirs = sprite::layout::Directions;

struct Pt {
    int x = 0;
    int y = 0;
};

// Which way a held weapon points from the fist, on the screen: its blade, head or shaft. Up is
// the walk's way; a weapon held across (Left, Right) or down is the same drawing laid along that
// axis with its lit side kept on the top or the left, so the light stays at the top-left.
enum class Axis : std::uint8_t { Up, Down, Left, Right };

// How the weapon is held in a frame. With `set` false the walk's rule chooses (upright or leaning
// out, with the stride); otherwise `axis`, and `tilt` (-1, 0, +1) leans it 1 px per 2 px along
// the axis: for Up and Down towards +x with +1, for Left and Right towards +y (down) with +1.
struct Hold {
    bool set = false;
    Axis axis = Axis::Up;
    int tilt = 0;
};

// One pose of the walk. Step 0 has the left foot forward (right arm forward), step 1 the feet
// together, step 2 the right foot forward (left arm forward).
struct Pose {
    int bob;    // px the upper body sinks: 1 in a stride, 0 with the feet together
    Pt chin;    // lowest filled row of the chin; x: its left pixel seen from front or back, its
                // foremost pixel in profile
    Pt handR;   // the figure's right hand, which holds the weapon
    Pt handL;   // the figure's left hand, which carries the shield
    Pt hipR;
    Pt hipL;
    Pt footR;   // centre of the sole's lowest row
    Pt footL;
    bool rightNear;  // profile: the right side faces the viewer (east). Front/back: false.
    int facing;      // -1 facing left, +1 facing right, 0 front or back view
    // The stride: -1 the left foot forward (walk step 0), 0 the feet together, +1 the right foot
    // forward. The hem sways and a profile weapon leans with it.
    int stride = 0;
    // Drawing units the face tile stands below the body tile (sprite::layout::faceY): the head
    // is drawn into its tile so that its chin meets the body's at `chin` on the screen.
    int faceY = -kFaceLift;
    Hold weapon;  // how the right hand holds a blade, an axe, a mace, a hammer or a flail
    Hold thrust;  // how it holds a wand or a staff
    // Columns the upper body (the rows down to the hips) and the head stand moved sideways: a
    // recoil or a stagger. chin, handR and handL above already include it.
    int lean = 0;
    // Lying on the ground: every layer is drawn standing in this pose (the points above are in
    // those standing drawing coordinates) and then turned a quarter turn clockwise and moved
    // `drop` rows down (Tile::turn); onScreen() gives where a point lands. The face tile stands
    // on the body tile then (faceY 0), so the head turns with the body.
    bool lying = false;
    int drop = 0;
    // Bent legs (kneeling, lying): each leg runs from its hip through its knee to its foot, the
    // last rows of the shin in the boot, instead of hanging straight down. In the same drawing
    // coordinates as the hips and feet.
    bool bent = false;
    Pt kneeR;
    Pt kneeL;
    // From behind, the fists are drawn over a cloak, so that the hands that hold the weapon and
    // the shield show. The walk keeps its drawing, the fists under the cloak.
    bool fistsOverCloak = false;
    // The animation the pose is a frame of, whose drawing order says which layers lie over
    // the body.
    sprite::layout::Animation animation = sprite::layout::Animation::Walk;
};

// Where a point of the pose's drawing shows in the frame's tile.
constexpr Pt onScreen(const Pose &p, Pt drawn)
{
    return p.lying ? Pt{kTile - 1 - drawn.y, drawn.x + p.drop} : drawn;
}

// A fist is the 3 x 2 block from (hand.x - 1, hand.y) to (hand.x + 1, hand.y + 1); a held grip runs
// vertically through column hand.x. Layers drawn over the body leave the fist's pixels empty so the
// body's own hand shows in front of the grip.
inline constexpr int kFistHalfWidth = 1;
inline constexpr int kFistHeight = 2;

namespace detail {

constexpr int mirrorX(int x) { return kTile - 1 - x; }
constexpr Pt mirror(Pt p) { return {mirrorX(p.x), p.y}; }

// Front and back views are symmetric about x = 15.5. Values below are for the figure's right side
// on the screen's left (south); north swaps the sides.
constexpr Pose frontBack(bool south, int step)
{
    const int s = step - 1;                // -1 left foot forward, +1 right foot forward
    const int bob = s == 0 ? 0 : 1;
    // Forward means towards the viewer from the front and away from the viewer from behind; a
    // part nearer the viewer sits lower on the screen.
    const int towards = south ? 1 : -1;
    const bool rightArmForward = s < 0;
    const bool leftArmForward = s > 0;
    auto armDy = [&](bool forward) { return s == 0 ? 0 : (forward ? towards : -towards); };
    // The foot nearer the viewer steps down to row 30 (its outline on 31), the far one is lifted
    // to row 28.
    auto footY = [&](bool forward) {
        if (s == 0)
            return 29;
        const bool near = forward == south;
        return near ? 30 : 28;
    };
    // The figure's right side is on the screen's left seen from the front, on its right from behind.
    auto sideX = [&](int xOnScreenLeft, bool rightSide) {
        return rightSide == south ? xOnScreenLeft : mirrorX(xOnScreenLeft);
    };
    Pose p{};
    p.bob = bob;
    p.chin = {15, 5 + bob};
    p.handR = {sideX(8, true), 17 + bob + armDy(rightArmForward)};
    p.handL = {sideX(8, false), 17 + bob + armDy(leftArmForward)};
    p.hipR = {sideX(13, true), 18 + bob};
    p.hipL = {sideX(13, false), 18 + bob};
    p.footR = {sideX(12, true), footY(s > 0)};
    p.footL = {sideX(12, false), footY(s < 0)};
    p.rightNear = false;
    p.facing = 0;
    return p;
}

// Profile facing left (west); east is its mirror image with the same hands, so the weapon hand is
// the far one facing west and the near one facing east.
constexpr Pose west(int step)
{
    const int s = step - 1;
    const int bob = s == 0 ? 0 : 1;
    Pose p{};
    p.bob = bob;
    p.chin = {11, 5 + bob};
    // The weapon arm swings fully; the shield arm stays forward and swings less.
    constexpr std::array<Pt, 3> weaponHand{{{10, 16}, {15, 18}, {20, 17}}};
    constexpr std::array<Pt, 3> shieldHand{{{16, 17}, {14, 17}, {12, 16}}};
    p.handR = {weaponHand[step].x, weaponHand[step].y + bob};
    p.handL = {shieldHand[step].x, shieldHand[step].y + bob};
    p.hipR = {16, 18 + bob};
    p.hipL = {15, 18 + bob};
    // Forward foot grounded ahead, back foot behind on its toe; together: side by side.
    constexpr std::array<Pt, 3> leftFoot{{{10, 29}, {15, 29}, {20, 29}}};
    constexpr std::array<Pt, 3> rightFoot{{{20, 29}, {16, 28}, {10, 29}}};
    p.footL = leftFoot[step];
    p.footR = rightFoot[step];
    p.rightNear = false;
    p.facing = -1;
    return p;
}

constexpr Pose east(int step)
{
    Pose p = west(step);
    p.chin = mirror(p.chin);
    p.handR = mirror(p.handR);
    p.handL = mirror(p.handL);
    p.hipR = mirror(p.hipR);
    p.hipL = mirror(p.hipL);
    p.footR = mirror(p.footR);
    p.footL = mirror(p.footL);
    p.rightNear = true;
    p.facing = 1;
    return p;
}

constexpr Pose make(Dir d, int step)
{
    switch (d) {
    case Dir::North: return frontBack(false, step);
    case Dir::South: return frontBack(true, step);
    case Dir::West: return west(step);
    case Dir::East: return east(step);
    }
    return {};
}

constexpr Pose walk(Dir d, int step)
{
    Pose p = make(d, step);
    p.stride = step - 1;
    return p;
}

// The pose with the upper body (chin, hands, hips) N px lower.
constexpr Pose sunk(Pose p, int n)
{
    p.bob += n;
    for (Pt *q : {&p.chin, &p.handR, &p.handL, &p.hipR, &p.hipL})
        q->y += n;
    return p;
}

using sprite::layout::Animation;

constexpr Pose leaned(Pose p, int dx)
{
    p.lean += dx;
    for (Pt *q : {&p.chin, &p.handR, &p.handL})
        q->x += dx;
    return p;
}

constexpr Hold hold(Axis axis, int tilt) { return Hold{true, axis, tilt}; }

// The mirror image of a west-facing hold, for east.
constexpr Hold mirrored(Hold h)
{
    if (h.axis == Axis::Left)
        h.axis = Axis::Right;
    else if (h.axis == Axis::Right)
        h.axis = Axis::Left;
    else
        h.tilt = -h.tilt;
    return h;
}

// Where the weapon hand goes in the strike, and how a blade, an axe, a mace, a hammer or a flail
// is held then (swing); a wand or a staff is held as `thrust` says. In body-tile pixels for the
// direction group's own view: west faces left (east is its mirror image), south faces the
// viewer with the weapon hand on the screen's left, north turns its back with it on the right.
struct StrikeFrame {
    Pt hand;
    Hold swing;
    Hold thrust;
};
// Wind-up (raised behind, the weapon over the shoulder), strike (the arm out in front at
// shoulder height, the weapon level with it), follow-through (the arm down in front, the weapon
// pointing at the ground ahead), recover (back to the stand). A wand or staff is raised, then
// levelled at the foe and held there while the arm comes down: a thrust or a cast.
inline constexpr std::array<StrikeFrame, 4> kStrikeWest{{
    {{20, 11}, hold(Axis::Up, 1), hold(Axis::Up, 1)},
    {{9, 11}, hold(Axis::Left, 0), hold(Axis::Left, 0)},
    {{10, 17}, hold(Axis::Left, 1), hold(Axis::Left, 0)},
    {{15, 18}, {}, {}},
}};
// Seen from the front the blow comes down across the body, from the weapon side's shoulder to
// the other hip; a wand or staff is raised and then held up before the chest, towards the foe.
inline constexpr std::array<StrikeFrame, 4> kStrikeSouth{{
    {{7, 10}, hold(Axis::Up, -1), hold(Axis::Up, -1)},
    {{11, 13}, hold(Axis::Right, 0), hold(Axis::Up, 0)},
    {{14, 19}, hold(Axis::Down, 1), hold(Axis::Up, 0)},
    {{8, 17}, {}, {}},
}};
// From behind, where the body hides what is in front of it, the blow sweeps out past the weapon
// side instead, so that it shows.
inline constexpr std::array<StrikeFrame, 4> kStrikeNorth{{
    {{24, 10}, hold(Axis::Up, 1), hold(Axis::Up, 1)},
    {{22, 12}, hold(Axis::Right, 0), hold(Axis::Right, 0)},
    {{23, 18}, hold(Axis::Down, 1), hold(Axis::Right, 0)},
    {{23, 17}, {}, {}},
}};

// Where the shield hand goes meanwhile, in the same views (the stand's place in the last frame):
// raised before the body to guard as the weapon is drawn back, pulled in against the body as
// the blow goes out, and on its way back down with the follow-through, so that the body turns
// into the blow instead of one arm moving alone.
inline constexpr std::array<Pt, 3> kGuardWest{{{12, 14}, {16, 16}, {15, 17}}};
inline constexpr std::array<Pt, 3> kGuardSouth{{{22, 14}, {21, 15}, {22, 16}}};
inline constexpr std::array<Pt, 3> kGuardNorth{{{9, 14}, {10, 15}, {9, 16}}};

// The legs of the fall, for the pose's bent legs: knee and foot of the screen-left (A) and the
// screen-right (B) leg seen from the front or behind (a leg's x, as its hip's, names the column
// beside the middle of its four, towards the figure's middle), of the near (A) and the far (B)
// leg in profile facing west.
struct Legs {
    Pt kneeA, footA, kneeB, footB;
};
// Kneeling (the hips at row 26): from the front the thighs come towards the viewer down to the
// knees on the ground, the shins hidden behind them; from behind the shins lie on the ground
// towards the viewer, soles up; in profile the near knee is up, its foot planted before it, and
// the far knee is on the ground with its shin lying back.
inline constexpr Legs kKneelSouth{{12, 28}, {12, 28}, {19, 28}, {19, 28}};
inline constexpr Legs kKneelNorth{{13, 28}, {13, 30}, {18, 28}, {18, 30}};
inline constexpr Legs kKneelWest{{11, 26}, {11, 29}, {14, 29}, {20, 29}};
// Lying on the back (the hips at row 28, in standing drawing coordinates, before the turn onto
// the ground): the knees drawn up, which the turn brings up on the screen above the hips, the
// feet back on the ground beside the hips.
inline constexpr Legs kLieFrontBack{{8, 26}, {13, 29}, {11, 25}, {18, 29}};
inline constexpr Legs kLieWest{{11, 25}, {18, 29}, {13, 26}, {20, 29}};

// The pose with its legs bent as `legs` says for direction d; east mirrors west's.
constexpr Pose bentLegs(Pose p, const Legs &legs, Dir d)
{
    p.bent = true;
    if (d == Dir::West || d == Dir::East) {
        // Facing west the near leg is the left one.
        const bool east = d == Dir::East;
        auto X = [&](Pt q) { return east ? mirror(q) : q; };
        Pt &nearKnee = east ? p.kneeR : p.kneeL, &nearFoot = east ? p.footR : p.footL;
        Pt &farKnee = east ? p.kneeL : p.kneeR, &farFoot = east ? p.footL : p.footR;
        nearKnee = X(legs.kneeA), nearFoot = X(legs.footA), farKnee = X(legs.kneeB), farFoot = X(legs.footB);
        return p;
    }
    // Seen from the front the right leg is on the screen's left, from behind the left one.
    const bool south = d == Dir::South;
    (south ? p.kneeR : p.kneeL) = legs.kneeA, (south ? p.footR : p.footL) = legs.footA;
    (south ? p.kneeL : p.kneeR) = legs.kneeB, (south ? p.footL : p.footR) = legs.footB;
    return p;
}

// The pose of frame `frame` of animation `a` towards d.
constexpr Pose animationPose(Animation a, Dir d, int frame)
{
    const std::size_t f = static_cast<std::size_t>(frame);
    const bool profile = d == Dir::West || d == Dir::East;
    // Backwards: away from where the figure faces; seen from the front or behind, to its side.
    const int back = d == Dir::West ? 1 : d == Dir::East ? -1 : d == Dir::South ? 1 : -1;
    Pose p = walk(d, 1);
    switch (a) {
    case Animation::Walk:
        p = walk(d, frame);
        break;
    case Animation::Idle:
        // Breathing: the shoulders, the arms and the head sink by one pixel and rise again.
        p = sunk(p, frame);
        break;
    case Animation::Attack: {
        const StrikeFrame &s = (profile ? kStrikeWest : d == Dir::South ? kStrikeSouth : kStrikeNorth)[f];
        const bool mirrorStrike = d == Dir::East;
        if (f + 1 < kStrikeWest.size()) {
            const Pt guard = (profile ? kGuardWest : d == Dir::South ? kGuardSouth : kGuardNorth)[f];
            p.handL = {mirrorStrike ? mirrorX(guard.x) : guard.x, guard.y};
            p.handR = {mirrorStrike ? mirrorX(s.hand.x) : s.hand.x, s.hand.y};
            p.weapon = mirrorStrike ? mirrored(s.swing) : s.swing;
            p.thrust = mirrorStrike ? mirrored(s.thrust) : s.thrust;
            // The whole body goes into the blow: it sinks a pixel as the arm comes down and one
            // more as the blow goes through.
            if (f >= 1) {
                const int n = f == 2 ? 2 : 1;
                p = sunk(p, n), p.handR.y -= n;
            }
        }
        break;
    }
    case Animation::Hurt:
        // The blow snaps the upper body back and down and jerks the arms up; then it steadies,
        // still a pixel back.
        if (frame == 0) {
            p = leaned(sunk(p, 1), 2 * back);
            p.handR.y -= 2, p.handL.y -= 2;
        } else {
            p = leaned(p, back);
        }
        break;
    case Animation::Death:
        if (frame == 0) {
            p = leaned(sunk(p, 1), 2 * back);  // the stagger
        } else if (frame == 1) {
            // The knees give way: the body sinks onto them, the weapon's point drops to the
            // ground ahead.
            p = sunk(p, 8);
            p.handR.y -= 3, p.handL.y -= 3;  // resting on the knees
            p.weapon = profile ? (d == Dir::West ? hold(Axis::Left, 1) : hold(Axis::Right, 1)) : hold(Axis::Up, 0);
            p.thrust = p.weapon;
            p = bentLegs(p, profile ? kKneelWest : d == Dir::South ? kKneelSouth : kKneelNorth, d);
        } else {
            // Lying: the kneeling figure sunk further, so that head to heel it is as long as
            // the tile is wide, turned onto the ground.
            p = sunk(p, 10);
            // The arms lie bent at the sides, the hands at the chest (seen from the front or
            // behind, on it), the weapon along the body.
            p.handR.y = p.handL.y = p.bob + 10;
            if (!profile) {
                const bool south = d == Dir::South;
                p.handR.x = south ? 11 : mirrorX(11);
                p.handL.x = south ? mirrorX(11) : 11;
            }
            p.weapon = hold(Axis::Up, 0);
            p.thrust = p.weapon;
            p.lying = true;
            // Onto the ground: as low as the widest figure lets it lie.
            p.drop = profile ? 6 : 4;
            p = bentLegs(p, profile ? kLieWest : kLieFrontBack, d);
        }
        break;
    }
    p.faceY = sprite::layout::faceY(a, d, frame);
    p.fistsOverCloak = a != Animation::Walk;
    p.animation = a;
    return p;
}

constexpr std::array<std::array<Pose, sprite::layout::MaxAnimationFrames>, 4> animationPoses(Animation a)
{
    std::array<std::array<Pose, sprite::layout::MaxAnimationFrames>, 4> poses{};
    for (std::size_t g = 0; g < poses.size(); ++g)
        for (int f = 0; f < sprite::layout::animationInfo(a).Frames; ++f)
            poses[g][static_cast<std::size_t>(f)] = animationPose(a, kDirs[g], f);
    return poses;
}

}  // namespace detail

// kAnimationPoses[animation][direction group][frame]: the skeleton of every frame of every
// animation, the walk's three steps first.
inline constexpr std::array<std::array<std::array<Pose, sprite::layout::MaxAnimationFrames>, 4>,
                            sprite::layout::AnimationCount>
    kAnimationPoses{detail::animationPoses(sprite::layout::Animation::Walk),
           detail::animationPoses(sprite::layout::Animation::Idle),
           detail::animationPoses(sprite::layout::Animation::Attack),
           detail::animationPoses(sprite::layout::Animation::Hurt),
           detail::animationPoses(sprite::layout::Animation::Death)};

// kPoses[direction group][step]: the walk's.
inline constexpr const auto &kPoses = kAnimationPoses[0];

constexpr const Pose &pose(sprite::layout::Animation a, Dir d, int frame)
{
    return kAnimationPoses[static_cast<std::size_t>(a)][static_cast<std::size_t>(d)][static_cast<std::size_t>(frame)];
}
// The walk's step 0..2.
constexpr const Pose &pose(Dir d, int step) { return pose(sprite::layout::Animation::Walk, d, step); }

// The four sheets in image-list order.
inline constexpr const auto &kSheets = sprite::layout::BuiltInSheets;

// Bands that layer drawings keep to, in their own tile's rows.
inline constexpr int kHeadTop = 6;      // no head pixel above this row of the face tile
inline constexpr int kHeadBottom = 26;  // nor below this one

}  // namespace sheetgen
