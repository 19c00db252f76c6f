#pragma once

// The one home of the layout that the sheets, the soldier, the picker and the exporter share:
// the tile size, the frames of a row, the face's lift and the order in which the four layers
// are stacked for each walking direction. Plain C++ with no Qt, so that the sheet generator,
// whose output the sprite library embeds, can use it without depending on that library.

#include <array>
#include <cstdint>
#include <optional>

namespace sprite::layout {

// A tile is this many drawing units (pixels at 1:1) wide and high; a sheet's variant row is one
// tile high.
inline constexpr int TileSize = 32;
// A variant row holds this many frames: four direction groups of three walking steps.
inline constexpr int StepsPerDirection = 3;
inline constexpr int DirectionCount = 4;
inline constexpr int FramesPerRow = StepsPerDirection * DirectionCount;
// The face tile stands this many drawing units above the body tile, so the head sits on the
// shoulders.
inline constexpr int FaceLift = 16;

// The layers, numbered as the soldier, the sheet table and the character line number them.
enum class Layer : std::uint8_t { Body = 0, Face = 1, Weapon = 2, Shield = 3 };
inline constexpr int LayerCount = 4;
inline constexpr std::array<Layer, LayerCount> Layers{Layer::Body, Layer::Face, Layer::Weapon,
                                                      Layer::Shield};

// The walking directions in the order of the sheets' column groups.
enum class Direction : std::uint8_t { North = 0, South = 1, West = 2, East = 3 };
inline constexpr std::array<Direction, DirectionCount> Directions{
    Direction::North, Direction::South, Direction::West, Direction::East};

// Returns the frame offset of Which's group in a row: 0 north, 3 south, 6 west, 9 east.
constexpr int directionOffset(Direction Which)
{
    return int(Which) * StepsPerDirection;
}

// Returns the direction whose group starts at frame offset Offset; nothing for any other offset.
constexpr std::optional<Direction> directionAtOffset(int Offset)
{
    if (Offset < 0 || Offset >= FramesPerRow || Offset % StepsPerDirection != 0)
        return std::nullopt;
    return Direction(Offset / StepsPerDirection);
}

// Returns the English name of Which, lower case ("north"...): the name the exported atlas
// gives its animations.
constexpr const char *directionName(Direction Which)
{
    constexpr std::array<const char *, DirectionCount> Names{"north", "south", "west", "east"};
    return Names[size_t(Which)];
}

// The layers of each direction, the first drawn first (lowest): what the figure holds away from
// the viewer goes under the body, what it holds towards the viewer over it.
inline constexpr std::array<std::array<Layer, LayerCount>, DirectionCount> LayerOrder{{
    {Layer::Shield, Layer::Weapon, Layer::Body, Layer::Face}, // north
    {Layer::Body, Layer::Face, Layer::Shield, Layer::Weapon}, // south
    {Layer::Weapon, Layer::Body, Layer::Face, Layer::Shield}, // west
    {Layer::Shield, Layer::Body, Layer::Face, Layer::Weapon}, // east
}};

// Returns the drawing order of the layers for Which.
constexpr const std::array<Layer, LayerCount> &layerOrder(Direction Which)
{
    return LayerOrder[size_t(Which)];
}

// Returns whether layer Upper is drawn after (over) layer Lower in Order, the first drawn lowest.
constexpr bool drawnOver(const std::array<Layer, LayerCount> &Order, Layer Upper, Layer Lower)
{
    size_t UpperAt = 0;
    size_t LowerAt = 0;
    for (size_t At = 0; At < Order.size(); ++At) {
        if (Order[At] == Upper)
            UpperAt = At;
        if (Order[At] == Lower)
            LowerAt = At;
    }
    return UpperAt > LowerAt;
}

// Returns whether layer Upper is drawn after (over) layer Lower when walking towards Which.
constexpr bool drawnOver(Direction Which, Layer Upper, Layer Lower)
{
    return drawnOver(layerOrder(Which), Upper, Lower);
}

// Returns the vertical offset, in drawing units, of Which's tile from the body tile.
constexpr int layerYOffset(Layer Which)
{
    return Which == Layer::Face ? -FaceLift : 0;
}

// The built-in sheets in image-list order, which is also layer order: each one's name (the
// image-list name and the PNG file's stem) and how many variant rows it holds.
struct SheetShape
{
    const char16_t *Name;
    int Rows;
};
inline constexpr std::array<SheetShape, LayerCount> BuiltInSheets{{
    {u"korpus", 22},
    {u"twarze", 29},
    {u"bron", 33},
    {u"tarcze", 26},
}};

} // namespace sprite::layout
