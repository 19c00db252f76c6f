#pragma once

#include <QImage>
#include <QRect>
#include <QtGlobal>

#include <vector>

class TOmegaImageList;

// One drawing call made during a frame, with everything that decides the pixels it writes: the
// viewport it was clipped to, and either the fill colour or the source, its rectangle, the
// position and the scale. A source is known by QImage::cacheKey(), which changes whenever its
// pixels are written through QImage; so two equal calls on equal back-buffer contents write the
// same pixels.
struct TOmegaDrawCall
{
    enum class Kind : quint8 { Clear, Image };
    Kind What = Kind::Clear;
    QRect Viewport;
    quint32 Colour = 0;   // Clear: the colour stored
    qint64 SourceKey = 0; // Image: the source's cacheKey()
    QRect SourceRect;
    int X = 0;
    int Y = 0;
    float ScaleX = 1.0f;
    float ScaleY = 1.0f;
    // The back-buffer pixels the call may have written: the viewport for Clear, the clipped
    // target rectangle for Image. Follows from the fields above.
    QRect Drawn;

    friend bool operator==(const TOmegaDrawCall &, const TOmegaDrawCall &) = default;
};

// The drawing device: a 32-bit back buffer that the surfaces present from, the scale applied to
// everything drawn through it, and the owner of the image lists' textures.
class TOmegaScreen
{
public:
    TOmegaScreen() = default;
    TOmegaScreen(const TOmegaScreen &) = delete;
    TOmegaScreen &operator=(const TOmegaScreen &) = delete;
    ~TOmegaScreen();

    // Creates the back buffer (Width x Height, 32-bit) and makes the textures of every image
    // list attached to this screen. Throws EOmegaFatal when either cannot be made.
    void InitDevice();
    bool IsReady() const { return Ready; }
    void releaseDevice();

    // Fills the current viewport (the whole back buffer outside a frame, the bound surface's
    // rectangle inside one). The back buffer has no alpha channel, so Alpha does not show.
    // When the same viewport was last cleared with the same colour, only the rectangle drawn
    // over since is filled again: the rest still holds that colour.
    void Clear(quint8 Red, quint8 Green, quint8 Blue, quint8 Alpha);

    // Draws Source's rectangle SourceRect with its top-left corner at (X, Y) in drawing units.
    // Each corner is mapped to (x * ScaleX, y * ScaleY) and filled by nearest-neighbour
    // sampling; source pixels are blended by their alpha (blend mode 0), so alpha 0 leaves the
    // target untouched. Source must be ARGB32 premultiplied.
    void drawImage(const QImage &Source, const QRect &SourceRect, int X, int Y);

    const QImage &backBuffer() const { return Buffer; }

    // The calls of Clear and drawImage since beginRecording(), in order: what a surface's frame
    // drew, so that it can tell a frame equal to the one its window already shows. Recording
    // reuses one list: after the first frames it allocates nothing.
    void beginRecording();
    void endRecording() { Recording = false; }
    const std::vector<TOmegaDrawCall> &drawCalls() const { return Calls; }
    QRect viewport() const { return CurrentViewport; }
    void setViewport(const QRect &Rect);

    // Back buffer size in pixels; read by InitDevice.
    int Width = 800;
    int Height = 600;
    // Magnification of everything drawn through the screen.
    float ScaleX = 1.0f;
    float ScaleY = 1.0f;

private:
    friend class TOmegaImageList;
    void attach(TOmegaImageList *List);
    void detach(TOmegaImageList *List);

    std::vector<TOmegaImageList *> ImageLists;
    QImage Buffer;
    QRect CurrentViewport;
    bool Ready = false;
    bool Recording = false;
    std::vector<TOmegaDrawCall> Calls;
    // What the back buffer holds since the last Clear: its viewport, all Colour except within
    // Dirty, the bounding rectangle of everything drawn since. The layers of a figure overlap,
    // so one rectangle fills each pixel once where a list would fill the overlaps again.
    struct CleanArea
    {
        bool Valid = false;
        QRect Viewport;
        quint32 Colour = 0;
        QRect Dirty;
    };
    void fill(const QRect &Rect, quint32 Colour);
    void markDrawn(const QRect &Rect);
    CleanArea Clean;
    // Scratch lists of drawImage, kept between calls so that drawing a layer allocates nothing.
    std::vector<int> Columns;
    std::vector<quint32> Gathered;
    std::vector<int> Partial;
};

// Returns the 32-bit colour with Alpha in the top byte, then Red, Green, and Blue lowest.
constexpr quint32 MakeColor(quint8 Red, quint8 Green, quint8 Blue, quint8 Alpha)
{
    return (quint32(Alpha) << 24) | (quint32(Red) << 16) | (quint32(Green) << 8) | quint32(Blue);
}
