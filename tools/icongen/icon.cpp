#include "icon.h"

#include <omegaimagelist.h>
#include <omegascreen.h>
#include <omegasprite.h>
#include <sheets.h>
#include <zolnierz.h>

#include <QDir>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace icongen {

QImage figure(const Dress &which, int scale)
{
    TOmegaScreen screen;
    screen.Width = FrameWidth * scale;
    screen.Height = FrameHeight * scale;
    TOmegaImageList sheets;
    sheets.SetOmegaScreen(&screen);
    LoadSheets(sheets);
    screen.InitDevice();
    screen.ScaleX = screen.ScaleY = float(scale);
    // Black is the sheets' key, so no layer can leave a pure black pixel: every black pixel
    // after drawing is one that nothing covers.
    screen.Clear(0, 0, 0, 255);

    // Declared after the screen and the sheets, so that it and its soldier go first.
    TOmegaSprite engine;
    auto *soldier = engine.Create<tZolnierz>(sheets);
    const std::array<int, 4> frames{which.body, which.face, which.weapon, which.shield};
    for (quint8 layer = 0; layer < 4; ++layer)
        if (frames[layer] >= 0)
            soldier->SetLayer(layer, layer, frames[layer]);
    soldier->Direction = quint8(which.direction);
    soldier->WalkPhase = which.step;
    soldier->SetX(0);
    soldier->SetY(float(FaceLift));
    engine.DrawAll();

    QImage out = screen.BackBuffer().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = (line[x] & 0xFFFFFFu) == 0 ? 0u : (line[x] | 0xFF000000u);
    }
    return out;
}

namespace {

// Returns the smallest rectangle holding every non-transparent pixel of image.
QRect opaqueBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

View viewFor(const QRect &bounds, int size)
{
    const int extent = std::max(bounds.width(), bounds.height());
    if (extent <= size)
        return {bounds, size / extent};
    // Too small for the whole figure: the top of it, where the face is, at 1:1.
    const int left = bounds.left() + (bounds.width() - size) / 2;
    return {QRect(left, bounds.top(), size, size), 1};
}

QImage icon(const Dress &which, int size)
{
    const View shown = viewFor(opaqueBounds(figure(which, 1)), size);
    const QImage big = figure(which, shown.scale);
    const int s = shown.scale;
    const QRect source(shown.crop.topLeft() * s, shown.crop.size() * s);
    const QPoint corner((size - source.width()) / 2, (size - source.height()) / 2);

    QImage out(size, size, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    // A plain copy, not a painter: the figure is already at its final scale, and a crop window
    // that reaches past the frame's edge must stay transparent there.
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QPoint from = source.topLeft() + QPoint(x, y);
            if (big.rect().contains(from))
                out.setPixel(corner + QPoint(x, y), big.pixel(from));
        }
    return out;
}

bool writeIcons(const QString &dir, const QString &name, QString *error)
{
    for (int size : IconSizes) {
        const QString folder = u"%1/%2x%2/apps"_s.arg(dir).arg(size);
        const QString path = u"%1/%2.png"_s.arg(folder, name);
        if (!QDir().mkpath(folder)) {
            *error = u"cannot create %1"_s.arg(folder);
            return false;
        }
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !QImageWriter(&file, "png").write(icon(IconDress, size))
            || !file.commit()) {
            *error = u"cannot write %1: %2"_s.arg(path, file.errorString());
            return false;
        }
    }
    return true;
}

} // namespace icongen
