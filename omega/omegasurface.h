#pragma once

#include <QImage>
#include <QSize>

class TOmegaScreen;

// A window that frames are presented into. The widget side implements it; the 2D layer only
// knows its client size and hands it finished pictures.
class TOmegaWindow
{
public:
    virtual ~TOmegaWindow() = default;
    // Returns the size of the client area, in pixels.
    virtual QSize ClientSize() const = 0;
    // Takes a picture of exactly ClientSize() to show until the next one.
    virtual void Present(const QImage &Picture) = 0;
};

// A rectangle of the screen's back buffer that is presented into one window.
class TOmegaSurface
{
public:
    TOmegaSurface() = default;
    TOmegaSurface(const TOmegaSurface &) = delete;
    TOmegaSurface &operator=(const TOmegaSurface &) = delete;

    void SetOmegaScreen(TOmegaScreen *NewScreen) { Screen = NewScreen; }
    void SetWindowHandle(TOmegaWindow *NewWindow) { Window = NewWindow; }

    // Starts a frame: drawing and clearing are confined to this surface's rectangle.
    void BeginDraw();
    // Presents the back buffer's rectangle (0, 0)-(Width, Height) into the whole client area of
    // the window, fitted by nearest-neighbour sampling (no colour is blended), and ends the frame.
    void EndDraw();

    int X = 0;
    int Y = 0;
    int Width = 100;
    int Height = 100;

private:
    void Fit(const QImage &From, QImage &To) const;

    TOmegaScreen *Screen = nullptr;
    TOmegaWindow *Window = nullptr;
    // Two pictures in turn, so that the one the window still holds is never written over and
    // no frame allocates.
    QImage Pictures[2];
    int NextPicture = 0;
    bool Drawing = false;
};
