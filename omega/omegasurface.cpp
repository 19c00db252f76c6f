#include "omega/omegasurface.h"

#include "omega/omegascreen.h"

#include <algorithm>
#include <cstring>
#include <utility>

void TOmegaSurface::BeginDraw()
{
    if (!Screen || !Screen->IsReady())
        return;
    Screen->setViewport(QRect(X, Y, Width, Height));
    Screen->beginRecording();
    Drawing = true;
}

bool TOmegaSurface::coversRectangle(const std::vector<TOmegaDrawCall> &Calls, const QSize &Buffer) const
{
    // The picture is read from (0, 0)-(Width, Height) of the back buffer. Only when the frame's
    // first call filled all of that is the picture made by the frame's calls alone, whatever
    // the back buffer held before.
    if (Calls.empty() || Calls.front().What != TOmegaDrawCall::Kind::Clear)
        return false;
    const QRect Read = QRect(0, 0, Width, Height).intersected(QRect(QPoint(0, 0), Buffer));
    return Calls.front().Viewport.contains(Read);
}

void TOmegaSurface::EndDraw()
{
    if (!Drawing)
        return;
    Drawing = false;
    Screen->endRecording();
    const QImage &Buffer = Screen->backBuffer();
    Screen->setViewport(Buffer.rect());
    if (!Window)
        return;
    const QSize Client = Window->ClientSize();
    if (Client.isEmpty() || Width <= 0 || Height <= 0)
        return;

    const std::vector<TOmegaDrawCall> &Calls = Screen->drawCalls();
    const Geometry Sizes{Client, Buffer.size(), X, Y, Width, Height};
    const bool Complete = coversRectangle(Calls, Buffer.size());
    const ShownFrame &Shown = Held[NextPicture ^ 1];
    if (Complete && Shown.Valid && Shown.Sizes == Sizes && Shown.Calls == Calls) {
        ++Skipped;
        return;
    }

    QImage &Picture = Pictures[NextPicture];
    ShownFrame &Before = Held[NextPicture];
    if (Picture.size() != Client) {
        Picture = QImage(Client, QImage::Format_RGB32);
        Before.Valid = false;
    }
    // Both frames filled the rectangle with the same clear and then drew only within their
    // calls' rectangles: outside those the two pictures are alike.
    auto Alike = [&](const ShownFrame &Frame) {
        return Complete && Frame.Valid && Frame.Sizes == Sizes && Frame.Calls.front() == Calls.front();
    };
    const QRect Drawn = drawnAfterClear(Calls);
    if (Alike(Before)) {
        mapFit(Buffer.size(), Picture.size());
        fitPart(Buffer, Picture, Drawn | drawnAfterClear(Before.Calls));
    } else {
        fit(Buffer, Picture);
    }
    // The same rule against the picture the window shows now.
    if (Alike(Shown))
        Window->presentPart(Picture, targetOf(Drawn | drawnAfterClear(Shown.Calls)));
    else
        Window->presentPart(Picture, Picture.rect());
    ++Presented;
    Before.Valid = Complete;
    Before.Sizes = Sizes;
    Before.Calls = Calls; // reuses the list's capacity
    NextPicture ^= 1;
}

QRect TOmegaSurface::drawnAfterClear(const std::vector<TOmegaDrawCall> &Calls)
{
    QRect Drawn;
    for (size_t Index = 1; Index < Calls.size(); ++Index)
        Drawn |= Calls[Index].Drawn;
    return Drawn;
}

QRect TOmegaSurface::targetOf(const QRect &Source) const
{
    if (Source.isEmpty())
        return {};
    // Source columns and rows never fall as the target's rise: the target pixels that show
    // Source form one rectangle.
    int Left = -1;
    int Right = -1;
    for (const ColumnRun &Run : Map.Runs) {
        const int Begin = std::max(Run.Source, Source.left());
        const int End = std::min(Run.Source + Run.Length, Source.right() + 1);
        if (Begin >= End)
            continue;
        if (Left < 0)
            Left = Run.Target + (Begin - Run.Source);
        Right = Run.Target + (End - 1 - Run.Source);
    }
    int Top = -1;
    int Bottom = -1;
    for (int Cy = 0; Cy < int(Map.RowOf.size()); ++Cy) {
        const int Sy = Map.RowOf[size_t(Cy)];
        if (Sy < Source.top() || Sy > Source.bottom())
            continue;
        if (Top < 0)
            Top = Cy;
        Bottom = Cy;
    }
    if (Left < 0 || Top < 0)
        return {};
    return QRect(QPoint(Left, Top), QPoint(Right, Bottom));
}

void TOmegaSurface::mapFit(const QSize &From, const QSize &To)
{
    if (Map.From == From && Map.To == To && Map.Width == Width && Map.Height == Height)
        return;
    Map.From = From;
    Map.To = To;
    Map.Width = Width;
    Map.Height = Height;
    // Source pixel of each target column and row, chosen by the target pixel's centre. Parts of
    // the rectangle beyond the back buffer show black. The source column never falls as the
    // target column rises, so the columns beyond the back buffer are a tail, and the rest fall
    // into runs of neighbouring source columns that are copied whole: a fit of a few pixels'
    // difference is a handful of copies per row rather than a lookup per pixel.
    Map.Runs.clear();
    Map.Inside = To.width();
    for (int Cx = 0; Cx < To.width(); ++Cx) {
        const int Sx = int((qint64(Cx) * 2 + 1) * Width / (qint64(To.width()) * 2));
        if (Sx >= From.width()) {
            Map.Inside = Cx;
            break;
        }
        if (!Map.Runs.empty() && Map.Runs.back().Source + Map.Runs.back().Length == Sx)
            ++Map.Runs.back().Length;
        else
            Map.Runs.push_back({Cx, Sx, 1});
    }
    Map.RowOf.resize(size_t(To.height()));
    for (int Cy = 0; Cy < To.height(); ++Cy) {
        const int Sy = int((qint64(Cy) * 2 + 1) * Height / (qint64(To.height()) * 2));
        Map.RowOf[size_t(Cy)] = Sy < From.height() ? Sy : -1;
    }
}

void TOmegaSurface::fit(const QImage &From, QImage &To)
{
    constexpr quint32 Black = 0xFF000000u;
    mapFit(From.size(), To.size());
    const int ToWidth = To.width();
    const int ToHeight = To.height();
    const qsizetype FromStride = From.bytesPerLine();
    const qsizetype ToStride = To.bytesPerLine();
    const uchar *FromBits = From.constBits();
    uchar *ToBits = To.bits();
    const quint32 *PreviousIn = nullptr;
    const quint32 *PreviousOut = nullptr;
    for (int Cy = 0; Cy < ToHeight; ++Cy) {
        auto *Out = reinterpret_cast<quint32 *>(ToBits + Cy * ToStride);
        const int Sy = Map.RowOf[size_t(Cy)];
        if (Sy < 0) {
            std::fill_n(Out, ToWidth, Black);
            continue;
        }
        const auto *In = reinterpret_cast<const quint32 *>(FromBits + Sy * FromStride);
        if (In == PreviousIn) {
            // Enlarged: this row shows the same source row as the one above it.
            std::memcpy(Out, PreviousOut, size_t(ToWidth) * 4);
            continue;
        }
        for (const ColumnRun &Run : Map.Runs) {
            if (Run.Length == 1)
                Out[Run.Target] = In[Run.Source];
            else
                std::memcpy(Out + Run.Target, In + Run.Source, size_t(Run.Length) * 4);
        }
        std::fill(Out + Map.Inside, Out + ToWidth, Black);
        PreviousIn = In;
        PreviousOut = Out;
    }
}

void TOmegaSurface::fitPart(const QImage &From, QImage &To, const QRect &Changed)
{
    // Only the target pixels whose source pixel lies in Changed; the black beyond the back
    // buffer is the same in every frame of the same sizes. Expects the map made for these sizes.
    if (Changed.isEmpty())
        return;
    const int Left = Changed.left();
    const int Right = Changed.right() + 1;
    const qsizetype FromStride = From.bytesPerLine();
    const qsizetype ToStride = To.bytesPerLine();
    const uchar *FromBits = From.constBits();
    uchar *ToBits = To.bits();
    for (int Cy = 0; Cy < To.height(); ++Cy) {
        const int Sy = Map.RowOf[size_t(Cy)];
        if (Sy < Changed.top() || Sy > Changed.bottom())
            continue;
        auto *Out = reinterpret_cast<quint32 *>(ToBits + Cy * ToStride);
        const auto *In = reinterpret_cast<const quint32 *>(FromBits + Sy * FromStride);
        for (const ColumnRun &Run : Map.Runs) {
            const int Begin = std::max(Run.Source, Left);
            const int End = std::min(Run.Source + Run.Length, Right);
            if (Begin < End)
                std::memcpy(Out + Run.Target + (Begin - Run.Source), In + Begin, size_t(End - Begin) * 4);
        }
    }
}
