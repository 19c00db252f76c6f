#include "sprite/layout/previewgeometry.h"

#include <array>
#include <cmath>

namespace sprite::layout::preview {

namespace {

// Indexed by the item of the direction group: "na północ", "na południe", "na zachód",
// "na wschód".
constexpr std::array<quint8, 4> Directions{0, 3, 6, 9};
// Indexed by the item of the scale group: "1:1", "2:1", "4:1".
constexpr std::array<float, 3> Scales{1.0f, 2.0f, 4.0f};

template<class Table>
std::optional<typename Table::value_type> lookUp(const Table &Values, int Item)
{
    if (Item < 0 || Item >= int(Values.size()))
        return std::nullopt;
    return Values[size_t(Item)];
}

} // namespace

std::optional<quint8> directionOfItem(int Item)
{
    return lookUp(Directions, Item);
}

std::optional<float> scaleOfItem(int Item)
{
    return lookUp(Scales, Item);
}

qint64 centredPosition(qint32 Extent, qint32 Tile, float Scale, qint64 Margin)
{
    // ASSUMPTION: both are sizes of widgets and tiles, far inside the 32-bit range, so the
    // difference does not overflow.
    const qint32 Difference = Extent - Tile;
    // llrint follows the default rounding mode: to nearest, exact halves to the even neighbour.
    const qint64 Quotient = std::llrint(double(Difference) / double(Scale));
    // Integer division in C++ truncates toward zero: -3 / 2 is -1.
    return Quotient / 2 - Margin;
}

} // namespace sprite::layout::preview
