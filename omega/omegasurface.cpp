#include "omegasurface.h"

#include "omegascreen.h"

#include <algorithm>
#include <cstring>
#include <vector>

void TOmegaSurface::BeginDraw()
{
    if (!Screen || !Screen->IsReady())
        return;
    Screen->SetViewport(QRect(X, Y, Width, Height));
    Drawing = true;
}

void TOmegaSurface::EndDraw()
{
    if (!Drawing)
        return;
    Drawing = false;
    const QImage &Buffer = Screen->BackBuffer();
    Screen->SetViewport(Buffer.rect());
    if (!Window)
        return;
    const QSize Client = Window->ClientSize();
    if (Client.isEmpty() || Width <= 0 || Height <= 0)
        return;
    QImage &Picture = Pictures[NextPicture];
    if (Picture.size() != Client)
        Picture = QImage(Client, QImage::Format_RGB32);
    Fit(Buffer, Picture);
    Window->Present(Picture);
    NextPicture ^= 1;
}

void TOmegaSurface::Fit(const QImage &From, QImage &To) const
{
    const int ToWidth = To.width();
    const int ToHeight = To.height();
    // Source pixel of each target column and row, chosen by the target pixel's centre. Parts of
    // the rectangle beyond the back buffer show black.
    std::vector<int> Columns(static_cast<size_t>(ToWidth));
    for (int Cx = 0; Cx < ToWidth; ++Cx)
        Columns[size_t(Cx)] = int((qint64(Cx) * 2 + 1) * Width / (qint64(ToWidth) * 2));
    const bool Straight = ToWidth == Width && Width <= From.width();
    for (int Cy = 0; Cy < ToHeight; ++Cy) {
        auto *Out = reinterpret_cast<quint32 *>(To.scanLine(Cy));
        const int Sy = int((qint64(Cy) * 2 + 1) * Height / (qint64(ToHeight) * 2));
        if (Sy >= From.height()) {
            std::fill_n(Out, ToWidth, 0xFF000000u);
            continue;
        }
        const auto *In = reinterpret_cast<const quint32 *>(From.constScanLine(Sy));
        if (Straight) {
            std::memcpy(Out, In, size_t(ToWidth) * 4);
            continue;
        }
        for (int Cx = 0; Cx < ToWidth; ++Cx) {
            const int Sx = Columns[size_t(Cx)];
            Out[Cx] = Sx < From.width() ? In[Sx] : 0xFF000000u;
        }
    }
}
