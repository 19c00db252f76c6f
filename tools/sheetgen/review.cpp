// sheetreview --out FILE [--seed N]: random whole figures in every direction and step, at 4:1,
// on a light and on a dark floor, for judging the sheets by eye.
// sheetreview --out FILE --sheet INDEX: one whole sheet at 3:1 on a tile grid.

#include "sheets.h"

#include <QCoreApplication>
#include <QImageWriter>
#include <QPainter>
#include <QStringList>

#include <cstdio>
#include <random>

using namespace Qt::StringLiterals;
using namespace sheetgen;

namespace {

constexpr int kZoom = 4;
constexpr int kFigures = 4;
constexpr QRgb kLightFloor = qRgb(214, 206, 184);
constexpr QRgb kDarkFloor = qRgb(0, 0, 128);  // the preview's background

// Layers bottom to top per direction group, as the soldier draws them (0 body, 1 face,
// 2 weapon, 3 shield).
constexpr std::array<std::array<int, 4>, 4> kOrder{{
    {3, 2, 0, 1},  // north
    {0, 1, 3, 2},  // south
    {2, 0, 1, 3},  // west
    {3, 0, 1, 2},  // east
}};

// Stacks the tiles at 1:1 into dst with the body tile's top-left at (x, y); black is see-through.
void compose(QImage &dst, int x, int y, const std::array<QImage, 4> &sheets,
             const std::array<int, 4> &rows, int group, int step)
{
    for (const int layer : kOrder[static_cast<std::size_t>(group)]) {
        const QImage &s = sheets[static_cast<std::size_t>(layer)];
        const int sx = (group * kSteps + step) * kTile;
        const int sy = rows[static_cast<std::size_t>(layer)] * kTile;
        const int oy = layer == 1 ? y - kFaceLift : y;
        for (int ty = 0; ty < kTile; ++ty)
            for (int tx = 0; tx < kTile; ++tx) {
                const QRgb c = s.pixel(sx + tx, sy + ty);
                if ((c & 0xffffffu) != 0)
                    dst.setPixel(x + tx, oy + ty, c);
            }
    }
}

QImage figures(unsigned seed)
{
    std::array<QImage, 4> sheets;
    for (int i = 0; i < 4; ++i)
        sheets[static_cast<std::size_t>(i)] = renderSheet(i);
    std::mt19937 rng(seed);
    constexpr int cellW = kTile + 4, cellH = kTile + kFaceLift + 4;
    QImage small(kColumns * cellW, 2 * kFigures * cellH, QImage::Format_RGB32);
    for (int floor = 0; floor < 2; ++floor) {
        QPainter(&small).fillRect(0, floor * kFigures * cellH, small.width(), kFigures * cellH,
                                  QColor::fromRgb(floor == 0 ? kLightFloor : kDarkFloor));
    }
    for (int f = 0; f < kFigures; ++f) {
        std::array<int, 4> rows{};
        for (int i = 0; i < 4; ++i)
            rows[static_cast<std::size_t>(i)] = roll(rng, kSheets[static_cast<std::size_t>(i)].rows);
        for (int floor = 0; floor < 2; ++floor)
            for (int g = 0; g < 4; ++g)
                for (int s = 0; s < kSteps; ++s)
                    compose(small, (g * kSteps + s) * cellW + 2,
                            (floor * kFigures + f) * cellH + 2 + kFaceLift, sheets, rows, g, s);
    }
    return small.scaled(small.size() * kZoom);
}

QImage sheetPrint(int index)
{
    const QImage s = renderSheet(index);
    constexpr int z = 3;
    QImage img(s.width() * z + 1, s.height() * z + 1, QImage::Format_RGB32);
    img.fill(qRgb(60, 60, 60));
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            for (int k = 0; k < z * z; ++k) {
                const int px = x * z + k % z, py = y * z + k / z;
                // Keep a grid line between tiles.
                if (px % (kTile * z) == 0 || py % (kTile * z) == 0)
                    continue;
                img.setPixel(px, py, s.pixel(x, y));
            }
    return img;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto value = [&](const QString &name) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
    };
    const QString out = value(u"--out"_s);
    if (out.isEmpty()) {
        std::fputs("usage: sheetreview --out FILE [--seed N | --sheet INDEX]\n", stderr);
        return 2;
    }
    const QString sheet = value(u"--sheet"_s);
    const QImage img = sheet.isEmpty() ? figures(value(u"--seed"_s).toUInt())
                                       : sheetPrint(std::clamp(sheet.toInt(), 0, 3));
    QImageWriter writer(out, "png");
    if (!writer.write(img.convertToFormat(QImage::Format_RGB888))) {
        std::fprintf(stderr, "sheetreview: cannot write %s: %s\n", qPrintable(out),
                     qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
