#pragma once

#include "omega/omegascreen.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <vector>

// A window that frames are presented into. The widget side implements it; the 2D layer only
// knows its client size and hands it finished pictures.
class TOmegaWindow
{
public:
    virtual ~TOmegaWindow() = default;
    // Returns the size of the client area, in pixels.
    virtual QSize ClientSize() const = 0;
    // Takes a picture of exactly ClientSize() to show until the next one.
    virtual void present(const QImage &Picture) = 0;
    // The same, for a picture that differs from the one presented before only within Changed
    // (client pixels, possibly empty), so that the window may show again just that part.
    // Unless a window does so, it takes the whole picture.
    virtual void presentPart(const QImage &Picture, const QRect &Changed)
    {
        Q_UNUSED(Changed);
        present(Picture);
    }
};

// A rectangle of the screen's back buffer that is presented into one window.
class TOmegaSurface
{
public:
    TOmegaSurface() = default;
    TOmegaSurface(const TOmegaSurface &) = delete;
    TOmegaSurface &operator=(const TOmegaSurface &) = delete;

    void SetOmegaScreen(TOmegaScreen *NewScreen)
    {
        Screen = NewScreen;
        Held[0].Valid = Held[1].Valid = false;
    }
    void SetWindowHandle(TOmegaWindow *NewWindow)
    {
        Window = NewWindow;
        Held[0].Valid = Held[1].Valid = false;
    }

    // Starts a frame: drawing and clearing are confined to this surface's rectangle.
    void BeginDraw();
    // Presents the back buffer's rectangle (0, 0)-(Width, Height) into the whole client area of
    // the window, fitted by nearest-neighbour sampling (no colour is blended), and ends the frame.
    // A frame that would present exactly the picture the window already shows is not presented
    // again: one that began by clearing the whole rectangle and then made the same drawing calls
    // as the last presented one, with the same sizes. The window is assumed to show only what
    // this surface presents into it.
    // A picture is fitted again only where it can differ from the frame it held before: when
    // both frames cleared the whole rectangle alike, within the rectangles drawn in either; and
    // the window is told, by the same rule, where it differs from the picture presented before.
    void EndDraw();

    // Frames presented into the window, and frames left out because the window showed them.
    quint64 presentedFrames() const { return Presented; }
    quint64 skippedFrames() const { return Skipped; }

    int X = 0;
    int Y = 0;
    int Width = 100;
    int Height = 100;

private:
    // What decides the presented picture besides the drawing calls.
    struct Geometry
    {
        QSize Client;
        QSize Buffer;
        int X = 0;
        int Y = 0;
        int Width = 0;
        int Height = 0;
        friend bool operator==(const Geometry &, const Geometry &) = default;
    };
    struct ShownFrame
    {
        bool Valid = false;
        Geometry Sizes;
        std::vector<TOmegaDrawCall> Calls;
    };
    // The source pixel of each target column and row of a fit, kept while the sizes stay.
    struct ColumnRun
    {
        int Target;
        int Source;
        int Length;
    };
    struct FitMap
    {
        QSize To;
        QSize From;
        int Width = -1;
        int Height = -1;
        std::vector<ColumnRun> Runs;
        int Inside = 0;           // target columns from here on lie beyond the back buffer
        std::vector<int> RowOf;   // source row of each target row, -1 beyond the back buffer
    };

    bool coversRectangle(const std::vector<TOmegaDrawCall> &Calls, const QSize &Buffer) const;
    // Fits the back buffer into To whole, or only the pixels that show back-buffer pixels
    // within Changed.
    void fit(const QImage &From, QImage &To);
    void fitPart(const QImage &From, QImage &To, const QRect &Changed);
    void mapFit(const QSize &From, const QSize &To);
    // The target pixels of the fit mapped last whose source pixel lies in Source.
    QRect targetOf(const QRect &Source) const;
    // The back-buffer rectangles that the drawing calls after the first (a clear) wrote.
    static QRect drawnAfterClear(const std::vector<TOmegaDrawCall> &Calls);

    TOmegaScreen *Screen = nullptr;
    TOmegaWindow *Window = nullptr;
    // Two pictures in turn, so that the one the window still holds is never written over and
    // no frame allocates; Held[n] is the frame that Pictures[n] shows (Valid: a frame that
    // cleared the whole rectangle first, and so was made by its calls alone).
    QImage Pictures[2];
    ShownFrame Held[2];
    int NextPicture = 0;
    bool Drawing = false;
    FitMap Map;
    quint64 Presented = 0;
    quint64 Skipped = 0;
};
