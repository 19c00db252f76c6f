#include "sprite/layout/randomarmy.h"

namespace sprite::layout {

std::uint32_t uniformBelow(std::mt19937 &Generator, std::uint32_t Count)
{
    // Outputs at or above the largest multiple of Count below 2^32 are drawn again, so that every
    // remainder is equally likely (at worst about one draw in two repeats).
    const std::uint64_t Span = std::uint64_t(1) << 32;
    const std::uint64_t Limit = Span - Span % Count;
    for (;;) {
        const std::uint64_t Value = std::uint32_t(Generator());
        if (Value < Limit)
            return std::uint32_t(Value % Count);
    }
}

sprite::layout::Composition randomFigure(std::mt19937 &Generator, const sprite::layout::SheetRowCounts &Rows)
{
    std::array<int, LayerCount> First{-1, -1, -1, -1};
    for (int Layer = 0; Layer < LayerCount; ++Layer) {
        const int Count = Rows[size_t(Layer)];
        if (Count <= 0)
            continue;
        const bool Always = Layer == int(sprite::layout::Layer::Body) || Layer == int(sprite::layout::Layer::Face);
        if (!Always && uniformBelow(Generator, 4) == 0)
            continue;
        First[size_t(Layer)] = int(uniformBelow(Generator, std::uint32_t(Count))) * FramesPerRow;
    }
    return sprite::layout::Composition::fromFirstFrames(First[0], First[1], First[2], First[3]);
}

QList<sprite::layout::Composition> randomArmy(int Count, std::uint32_t Seed, const sprite::layout::SheetRowCounts &Rows)
{
    std::mt19937 Generator(Seed);
    QList<sprite::layout::Composition> Army;
    Army.reserve(Count);
    for (int Index = 0; Index < Count; ++Index)
        Army.append(randomFigure(Generator, Rows));
    return Army;
}

} // namespace sprite::layout
