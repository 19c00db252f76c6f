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

namespace {

// Target columns [Target, Target + Length) that show source columns [Source, Source + Length).
struct ColumnRun
{
    int Target;
    int Source;
    int Length;
};

} // namespace

void TOmegaSurface::Fit(const QImage &From, QImage &To) const
{
    constexpr quint32 Black = 0xFF000000u;
    const int ToWidth = To.width();
    const int ToHeight = To.height();
    const int FromWidth = From.width();
    const int FromHeight = From.height();
    // Source pixel of each target column and row, chosen by the target pixel's centre. Parts of
    // the rectangle beyond the back buffer show black. The source column never falls as the
    // target column rises, so the columns beyond the back buffer are a tail, and the rest fall
    // into runs of neighbouring source columns that are copied whole: a fit of a few pixels'
    // difference is a handful of copies per row rather than a lookup per pixel.
    std::vector<ColumnRun> Runs;
    int Inside = ToWidth;
    for (int Cx = 0; Cx < ToWidth; ++Cx) {
        const int Sx = int((qint64(Cx) * 2 + 1) * Width / (qint64(ToWidth) * 2));
        if (Sx >= FromWidth) {
            Inside = Cx;
            break;
        }
        if (!Runs.empty() && Runs.back().Source + Runs.back().Length == Sx)
            ++Runs.back().Length;
        else
            Runs.push_back({Cx, Sx, 1});
    }

    const qsizetype FromStride = From.bytesPerLine();
    const qsizetype ToStride = To.bytesPerLine();
    const uchar *FromBits = From.constBits();
    uchar *ToBits = To.bits();
    const quint32 *PreviousIn = nullptr;
    const quint32 *PreviousOut = nullptr;
    for (int Cy = 0; Cy < ToHeight; ++Cy) {
        auto *Out = reinterpret_cast<quint32 *>(ToBits + Cy * ToStride);
        const int Sy = int((qint64(Cy) * 2 + 1) * Height / (qint64(ToHeight) * 2));
        if (Sy >= FromHeight) {
            std::fill_n(Out, ToWidth, Black);
            continue;
        }
        const auto *In = reinterpret_cast<const quint32 *>(FromBits + Sy * FromStride);
        if (In == PreviousIn) {
            // Enlarged: this row shows the same source row as the one above it.
            std::memcpy(Out, PreviousOut, size_t(ToWidth) * 4);
            continue;
        }
        for (const ColumnRun &Run : Runs) {
            if (Run.Length == 1)
                Out[Run.Target] = In[Run.Source];
            else
                std::memcpy(Out + Run.Target, In + Run.Source, size_t(Run.Length) * 4);
        }
        std::fill(Out + Inside, Out + ToWidth, Black);
        PreviousIn = In;
        PreviousOut = Out;
    }
}
