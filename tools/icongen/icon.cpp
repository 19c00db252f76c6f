#include "tools/icongen/icon.h"

#include <QDir>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace icongen {

QImage figure(const Dress &which, int scale)
{
    // Drawn at 1:1 by the exporter, through the preview's own path, and enlarged here: the icon
    // sizes want whole scales (3, 6) that the exporter does not draw at.
    exporter::CharacterRenderer renderer(1);
    const QImage frame =
        renderer
            .renderFrame(sprite::layout::Composition::fromFirstFrames(which.body, which.face, which.weapon, which.shield),
                         which.direction + which.step)
            .convertToFormat(QImage::Format_ARGB32);
    QImage out(frame.size() * scale, QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.setPixel(x, y, frame.pixel(x / scale, y / scale));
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
