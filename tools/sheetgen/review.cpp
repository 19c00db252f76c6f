// sheetreview --out FILE [--seed N]: random whole figures in every direction and step, at 4:1,
// on a light and on a dark floor, for judging the sheets by eye. The figures are the program's
// own soldier drawn from the sheets it embeds.
// sheetreview --out FILE --sheet INDEX: one whole sheet at 3:1 on a tile grid.
// sheetreview --out FILE --animation NAME [--from ROW --rows N]: a contact sheet of one
// animation ("walk", "idle", "attack", "hurt", "death") at 4:1 on the light floor: a line per
// figure, every direction and frame across it, the direction groups a gap apart. Line i wears
// body i, face i, weapon i and shield i (each counted round its sheet), so that the lines show
// every body, every weapon and every face and shield. --from and --rows show a part of it;
// --offset N has line i wear weapon i + N and shield i + N instead, so that a few offsets show
// every body with several weapons and shields.

#include "tools/sheetgen/sheetart.h"

#include "omega/omegaimagelist.h"
#include "omega/omegascreen.h"
#include "omega/omegasprite.h"
#include "sprite/layout/animation.h"
#include "sprite/sheets.h"
#include "sprite/zolnierz.h"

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
constexpr int kCellW = kTile + 4;               // drawing units per figure, with a margin
constexpr int kCellH = kTile + kFaceLift + 4;
constexpr std::array<std::array<quint8, 3>, 2> kFloors{{
    {214, 206, 184},  // light: sand
    {0, 0, 128},      // dark: the preview's own background
}};

// Every direction and step of kFigures random soldiers, drawn by the program's own soldier
// sprite through its 2D layer at 4:1, first on the light floor, then the same ones on the dark.
QImage figures(unsigned seed)
{
    TOmegaScreen screen;
    screen.Width = kColumns * kCellW * kZoom;
    screen.Height = 2 * kFigures * kCellH * kZoom;
    TOmegaImageList sheets;
    sheets.SetOmegaScreen(&screen);
    sprite::loadSheets(sheets);
    screen.InitDevice();
    screen.ScaleX = screen.ScaleY = float(kZoom);
    for (int floor = 0; floor < 2; ++floor) {
        const int band = kFigures * kCellH * kZoom;
        screen.setViewport(QRect(0, floor * band, screen.Width, band));
        const auto &c = kFloors[static_cast<std::size_t>(floor)];
        screen.Clear(c[0], c[1], c[2], 255);
    }
    screen.setViewport(QRect(0, 0, screen.Width, screen.Height));

    TOmegaSprite engine;
    auto *soldier = engine.Create<tZolnierz>(sheets);
    std::mt19937 rng(seed);
    for (int f = 0; f < kFigures; ++f) {
        for (quint8 layer = 0; layer < 4; ++layer)
            soldier->SetLayer(layer, layer, roll(rng, kSheets[layer].Rows) * kColumns);
        for (int floor = 0; floor < 2; ++floor)
            for (int g = 0; g < 4; ++g)
                for (int step = 0; step < kSteps; ++step) {
                    soldier->Direction = static_cast<quint8>(g * kSteps);
                    soldier->WalkPhase = step;
                    soldier->SetX(float((g * kSteps + step) * kCellW + 2));
                    soldier->SetY(float((floor * kFigures + f) * kCellH + 2 + kFaceLift));
                    soldier->Draw();
                }
    }
    return screen.backBuffer();
}

// The figure of line `line` in every direction and frame of `anim`, composed from the embedded
// sheets as the program draws a frame: the layers in the animation's order for the direction,
// the face tile faceY below the body tile.
QImage contactSheet(sprite::layout::Animation anim, int from, int count, int offset)
{
    using namespace sprite::layout;
    const int frames = animationInfo(anim).Frames;
    const int lines = std::max({kSheets[0].Rows, kSheets[1].Rows, kSheets[2].Rows, kSheets[3].Rows});
    from = std::clamp(from, 0, lines - 1);
    count = std::clamp(count, 1, lines - from);
    constexpr int cellW = kTile + 2, cellH = kTile + kFaceLift + 2, gap = 6;
    const int width = 4 * (frames * cellW + gap), height = count * cellH;
    QImage units(width, height, QImage::Format_ARGB32_Premultiplied);
    const auto &floor = kFloors[0];
    units.fill(qRgb(floor[0], floor[1], floor[2]));
    QPainter painter(&units);
    for (int line = 0; line < count; ++line)
        for (int g = 0; g < 4; ++g)
            for (int frame = 0; frame < frames; ++frame) {
                const Direction towards = Directions[static_cast<std::size_t>(g)];
                const int x = g * (frames * cellW + gap) + frame * cellW + 1;
                const int bodyY = line * cellH + 1 + kFaceLift;
                for (const Layer layer : animationInfo(anim).Order[static_cast<std::size_t>(g)]) {
                    const int rows = kSheets[static_cast<std::size_t>(layer)].Rows;
                    const int worn = layer == Layer::Weapon || layer == Layer::Shield ? offset : 0;
                    const int row = (from + line + worn) % rows;
                    const QImage sheet = sprite::embeddedSheet(sheetIndex(anim, layer));
                    const int pattern = animationPattern(anim, towards, frame);
                    const int y = layer == Layer::Face ? bodyY + faceY(anim, towards, frame) : bodyY;
                    painter.drawImage(QPoint(x, y), sheet, QRect(pattern * kTile, row * kTile, kTile, kTile));
                }
            }
    painter.end();
    return units.scaled(width * kZoom, height * kZoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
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
        std::fputs("usage: sheetreview --out FILE [--seed N | --sheet INDEX | --animation NAME [--from ROW --rows N --offset N]]\n",
                   stderr);
        return 2;
    }
    const QString sheet = value(u"--sheet"_s);
    const QString animation = value(u"--animation"_s);
    QImage img;
    if (!animation.isEmpty()) {
        const auto anim = sprite::layout::animationNamed(animation.toStdString());
        if (!anim) {
            std::fprintf(stderr, "sheetreview: no animation named %s\n", qPrintable(animation));
            return 2;
        }
        const QString rows = value(u"--rows"_s);
        img = contactSheet(*anim, value(u"--from"_s).toInt(), rows.isEmpty() ? 1000 : rows.toInt(),
                           std::max(0, value(u"--offset"_s).toInt()));
    } else {
        img = sheet.isEmpty() ? figures(value(u"--seed"_s).toUInt()) : sheetPrint(std::clamp(sheet.toInt(), 0, 3));
    }
    QImageWriter writer(out, "png");
    if (!writer.write(img.convertToFormat(QImage::Format_RGB888))) {
        std::fprintf(stderr, "sheetreview: cannot write %s: %s\n", qPrintable(out),
                     qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
