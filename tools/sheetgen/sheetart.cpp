#include "sheetart.h"

#include <QDir>
#include <QImageWriter>

using namespace Qt::StringLiterals;

namespace sheetgen {

QImage renderSheet(int index)
{
    using Draw = void (*)(Tile &, int, Dir, int);
    static constexpr std::array<Draw, 4> kDraw{drawBody, drawHead, drawWeapon, drawShield};
    const int rows = kSheets[static_cast<std::size_t>(index)].Rows;
    QImage img(kColumns * kTile, rows * kTile, QImage::Format_RGB888);
    img.fill(Qt::black);
    for (int row = 0; row < rows; ++row)
        for (int g = 0; g < 4; ++g)
            for (int step = 0; step < kSteps; ++step) {
                Tile t;
                kDraw[static_cast<std::size_t>(index)](t, row, kDirs[static_cast<std::size_t>(g)], step);
                t.blit(img, (g * kSteps + step) * kTile, row * kTile);
            }
    return img;
}

bool writeSheets(const QString &dir, QString *error)
{
    if (!QDir().mkpath(dir)) {
        *error = u"cannot create directory %1"_s.arg(dir);
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        const QString path = QDir(dir).filePath(QString::fromUtf16(kSheets[static_cast<std::size_t>(i)].Name) + u".png"_s);
        QImageWriter writer(path, "png");
        // Plain, uninterlaced, colour type 2: RGB888 without alpha is written that way.
        if (!writer.write(renderSheet(i))) {
            *error = u"cannot write %1: %2"_s.arg(path, writer.errorString());
            return false;
        }
    }
    return true;
}

}  // namespace sheetgen
