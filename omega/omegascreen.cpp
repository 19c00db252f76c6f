#include "omegascreen.h"

#include "omegaerror.h"
#include "omegaimagelist.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

TOmegaScreen::~TOmegaScreen()
{
    // Image lists outlive nothing of ours: they only keep a pointer back to the screen.
    for (TOmegaImageList *List : ImageLists)
        List->ScreenGone();
}

void TOmegaScreen::InitDevice()
{
    ReleaseDevice();
    if (Width <= 0 || Height <= 0)
        throw EOmegaFatal(u"Taliwor"_s, u"Cannot create the preview device: invalid back buffer size %1 x %2."_s
                                            .arg(Width)
                                            .arg(Height));
    Buffer = QImage(Width, Height, QImage::Format_RGB32);
    if (Buffer.isNull())
        throw EOmegaFatal(u"Taliwor"_s, u"Cannot create the preview device: out of memory for a %1 x %2 back buffer."_s
                                            .arg(Width)
                                            .arg(Height));
    Buffer.fill(MakeColor(0, 0, 0, 255));
    CurrentViewport = Buffer.rect();
    for (TOmegaImageList *List : ImageLists)
        List->MakeTextures();
    Ready = true;
}

void TOmegaScreen::ReleaseDevice()
{
    Ready = false;
    for (TOmegaImageList *List : ImageLists)
        List->ReleaseTextures();
    Buffer = QImage();
    CurrentViewport = QRect();
}

void TOmegaScreen::SetViewport(const QRect &Rect)
{
    CurrentViewport = Rect.intersected(Buffer.rect());
}

void TOmegaScreen::Clear(quint8 Red, quint8 Green, quint8 Blue, quint8 Alpha)
{
    if (Buffer.isNull() || CurrentViewport.isEmpty())
        return;
    // The back buffer is X8R8G8B8: the alpha byte is stored as opaque whatever was asked.
    const quint32 Colour = MakeColor(Red, Green, Blue, Alpha) | 0xFF000000u;
    const int Left = CurrentViewport.left();
    const int Count = CurrentViewport.width();
    for (int Row = CurrentViewport.top(); Row <= CurrentViewport.bottom(); ++Row) {
        auto *Line = reinterpret_cast<quint32 *>(Buffer.scanLine(Row)) + Left;
        std::fill_n(Line, Count, Colour);
    }
}

namespace {

// First and one-past-last target pixel whose centre lies in [From, To) along one axis.
std::pair<int, int> coveredPixels(double From, double To)
{
    return {int(std::ceil(From - 0.5)), int(std::ceil(To - 0.5))};
}

quint32 blendOver(quint32 Source, quint32 Target)
{
    const quint32 Alpha = Source >> 24;
    if (Alpha == 255)
        return Source;
    const quint32 Inverse = 255 - Alpha;
    auto Channel = [&](int Shift) {
        const quint32 S = (Source >> Shift) & 0xFF;
        const quint32 T = (Target >> Shift) & 0xFF;
        // Source is premultiplied: S already carries its alpha.
        return std::min<quint32>(255, S + (T * Inverse + 127) / 255) << Shift;
    };
    return 0xFF000000u | Channel(16) | Channel(8) | Channel(0);
}

} // namespace

void TOmegaScreen::DrawImage(const QImage &Source, const QRect &SourceRect, int X, int Y)
{
    if (Buffer.isNull() || CurrentViewport.isEmpty() || ScaleX <= 0 || ScaleY <= 0)
        return;
    const QRect From = SourceRect.intersected(Source.rect());
    if (From.isEmpty())
        return;
    Q_ASSERT(Source.format() == QImage::Format_ARGB32_Premultiplied);

    const double Sx = ScaleX;
    const double Sy = ScaleY;
    auto [X0, X1] = coveredPixels(X * Sx, (X + From.width()) * Sx);
    auto [Y0, Y1] = coveredPixels(Y * Sy, (Y + From.height()) * Sy);
    X0 = std::max(X0, CurrentViewport.left());
    Y0 = std::max(Y0, CurrentViewport.top());
    X1 = std::min(X1, CurrentViewport.right() + 1);
    Y1 = std::min(Y1, CurrentViewport.bottom() + 1);
    if (X0 >= X1 || Y0 >= Y1)
        return;

    // Source column for each target column, by the centre of the target pixel.
    std::vector<int> Columns(size_t(X1 - X0));
    for (int Px = X0; Px < X1; ++Px) {
        const int U = int(std::floor((Px + 0.5) / Sx - X));
        Columns[size_t(Px - X0)] = From.left() + std::clamp(U, 0, From.width() - 1);
    }
    for (int Py = Y0; Py < Y1; ++Py) {
        const int V = std::clamp(int(std::floor((Py + 0.5) / Sy - Y)), 0, From.height() - 1);
        const auto *Src = reinterpret_cast<const quint32 *>(Source.constScanLine(From.top() + V));
        auto *Dst = reinterpret_cast<quint32 *>(Buffer.scanLine(Py));
        for (int Px = X0; Px < X1; ++Px) {
            const quint32 Pixel = Src[Columns[size_t(Px - X0)]];
            if (Pixel >> 24)
                Dst[Px] = blendOver(Pixel, Dst[Px]);
        }
    }
}

void TOmegaScreen::Attach(TOmegaImageList *List)
{
    ImageLists.push_back(List);
}

void TOmegaScreen::Detach(TOmegaImageList *List)
{
    std::erase(ImageLists, List);
}
