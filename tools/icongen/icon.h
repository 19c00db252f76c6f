#pragma once
// The application icon: the program's own soldier, dressed from the built-in sheets and drawn
// through the same 2D layer and soldier sprite as the preview, enlarged by whole numbers only.

#include "exporter/render.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <array>

namespace icongen {

// One dressed figure: the first frame (row x 12) of each layer's variant, -1 for none, and the
// pose shown.
struct Dress
{
    int body;
    int face;
    int weapon;
    int shield;
    int direction; // frame offset in a row: 0 north, 3 south, 6 west, 9 east
    int step;      // 0, 1 or 2
};

// Blue tabard with a white cross over mail, fair hair, an upright sword and a red shield, seen
// from the front with the feet together: the pose that reads best at a few pixels.
inline constexpr Dress IconDress{7 * 12, 1 * 12, 8 * 12, 0 * 12, 3, 1};

// The sizes of the hicolor theme's application icons that are installed, in pixels.
inline constexpr std::array<int, 7> IconSizes{16, 24, 32, 48, 64, 128, 256};

// A figure's frame in drawing units: the exporter's frame, one tile wide and one tile plus the
// face's lift high, with the body tile's top-left corner at (0, the lift).
using exporter::FrameHeight;
using exporter::FrameWidth;

// Returns the figure dressed as which, as the exporter draws its frame, enlarged scale times by
// whole-pixel blocks. ARGB32: pure black, the sheets' key, and every pixel
// that no layer covers are fully transparent; every other pixel is opaque.
QImage figure(const Dress &which, int scale);

// What an icon of size pixels shows: crop, a rectangle of the figure's frame in drawing units,
// enlarged scale times and centred on the icon.
struct View
{
    QRect crop;
    int scale;
};

// Returns the view for size, given the bounding box of the figure's visible pixels. When the
// whole figure fits, it is shown at the largest whole scale that fits; otherwise a size x size
// window at 1:1 from the top of the figure (head and shoulders), centred across it.
View viewFor(const QRect &bounds, int size);

// Returns the square icon of size pixels of the figure dressed as which, transparent around it.
QImage icon(const Dress &which, int size);

// Writes every size of IconSizes as dir/<N>x<N>/apps/<name>.png. Returns false with a message
// naming the file when one cannot be written.
[[nodiscard]] bool writeIcons(const QString &dir, const QString &name, QString *error);

} // namespace icongen
