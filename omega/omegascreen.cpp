#include "omega/omegascreen.h"

#include "omega/omegaerror.h"
#include "omega/omegaimagelist.h"

#include <algorithm>
#include <tuple>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

TOmegaScreen::~TOmegaScreen()
{
    // Image lists outlive nothing of ours: they only keep a pointer back to the screen.
    for (TOmegaImageList *List : ImageLists)
        List->screenGone();
}

void TOmegaScreen::InitDevice()
{
    releaseDevice();
    if (Width <= 0 || Height <= 0)
        throw EOmegaFatal(u"Taliwor"_s, u"Cannot create the preview device: invalid back buffer size %1 x %2."_s
                                            .arg(Width)
                                            .arg(Height));
    // A zeroed allocation, which is black in RGB32 (its top byte is not read): a page of it is
    // mapped only when first written, so the part of the back buffer that no surface uses costs
    // no memory and no time at start. Filling it would touch all of it (1.9 MB at 800 x 600).
    const qsizetype Stride = qsizetype(Width) * 4;
    void *Pixels = std::calloc(size_t(Stride) * size_t(Height), 1);
    if (Pixels)
        Buffer = QImage(static_cast<uchar *>(Pixels), Width, Height, Stride, QImage::Format_RGB32,
                        [](void *Block) { std::free(Block); }, Pixels);
    if (Buffer.isNull()) {
        std::free(Pixels);
        throw EOmegaFatal(u"Taliwor"_s, u"Cannot create the preview device: out of memory for a %1 x %2 back buffer."_s
                                            .arg(Width)
                                            .arg(Height));
    }
    Clean = CleanArea();
    CurrentViewport = Buffer.rect();
    for (TOmegaImageList *List : ImageLists)
        List->makeTextures();
    Ready = true;
}

void TOmegaScreen::releaseDevice()
{
    Ready = false;
    for (TOmegaImageList *List : ImageLists)
        List->releaseTextures();
    Buffer = QImage();
    Clean = CleanArea();
    CurrentViewport = QRect();
}

void TOmegaScreen::beginRecording()
{
    Calls.clear(); // keeps the capacity
    Recording = true;
}

void TOmegaScreen::setViewport(const QRect &Rect)
{
    CurrentViewport = Rect.intersected(Buffer.rect());
}

void TOmegaScreen::Clear(quint8 Red, quint8 Green, quint8 Blue, quint8 Alpha)
{
    // The back buffer is X8R8G8B8: the alpha byte is stored as opaque whatever was asked.
    const quint32 Colour = MakeColor(Red, Green, Blue, Alpha) | 0xFF000000u;
    if (Recording) {
        TOmegaDrawCall &Call = Calls.emplace_back();
        Call.What = TOmegaDrawCall::Kind::Clear;
        Call.Viewport = CurrentViewport;
        Call.Colour = Colour;
        Call.Drawn = CurrentViewport;
    }
    if (Buffer.isNull() || CurrentViewport.isEmpty())
        return;
    if (Clean.Valid && Clean.Viewport == CurrentViewport && Clean.Colour == Colour)
        fill(Clean.Dirty.intersected(CurrentViewport), Colour);
    else
        fill(CurrentViewport, Colour);
    Clean.Valid = true;
    Clean.Viewport = CurrentViewport;
    Clean.Colour = Colour;
    Clean.Dirty = QRect();
}

void TOmegaScreen::fill(const QRect &Rect, quint32 Colour)
{
    if (Rect.isEmpty())
        return;
    const int Left = Rect.left();
    const int Count = Rect.width();
    const qsizetype Stride = Buffer.bytesPerLine();
    uchar *Bits = Buffer.bits();
    // The first row is filled pixel by pixel and copied into the others: the library's copy
    // uses the widest stores the processor has, whatever the build's target flags.
    const int Top = Rect.top();
    quint32 *First = reinterpret_cast<quint32 *>(Bits + Top * Stride) + Left;
    std::fill_n(First, Count, Colour);
    for (int Row = Top + 1; Row <= Rect.bottom(); ++Row)
        std::memcpy(reinterpret_cast<quint32 *>(Bits + Row * Stride) + Left, First, size_t(Count) * 4);
}

void TOmegaScreen::markDrawn(const QRect &Rect)
{
    if (Clean.Valid)
        Clean.Dirty |= Rect;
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

bool partlyTransparent(quint32 Pixel)
{
    return (Pixel >> 24) - 1 < 254;
}

quint32 selectOpaque(quint32 Source, quint32 Under)
{
    const quint32 Whole = 0u - quint32(Source >> 24 == 255);
    return (Source & Whole) | (Under & ~Whole);
}

// The inner loop of every layer drawn, one pass per row. With SSE2 (every x86-64 processor) it
// runs four pixels at a time on the processor's own masks; where the compiler offers portable
// vector types instead, on those; the plain loop finishes the row and serves other compilers.
#if defined(__SSE2__)
#elif defined(__GNUC__)
using Lanes = quint32 __attribute__((vector_size(16)));

Lanes loadLanes(const quint32 *From)
{
    Lanes Value;
    std::memcpy(&Value, From, sizeof Value);
    return Value;
}
#endif
constexpr int LaneCount = 4;

// Copies the opaque pixels of Row over each of Rows target rows from Target on (Stride bytes
// apart) and leaves them alone under every other pixel, without a branch per pixel. An enlarged
// layer's target rows that show one source row share its loads and masks, and a stretch of
// lanes that is wholly transparent or wholly opaque is skipped or stored without a look at what
// lies beneath. Returns whether any pixel of Row is partly transparent: those are left for the
// caller to blend.
bool copyOpaque(quint32 *Target, qsizetype Stride, int Rows, const quint32 *Row, int Count)
{
    auto At = [Target, Stride](int Line, int Index) {
        return reinterpret_cast<quint32 *>(reinterpret_cast<uchar *>(Target) + Line * Stride) + Index;
    };
    int Index = 0;
    bool Partly = false;
#if defined(__SSE2__)
    const __m128i Full = _mm_set1_epi32(255);
    const __m128i None = _mm_setzero_si128();
    int PartlyBits = 0;
    for (; Index + LaneCount <= Count; Index += LaneCount) {
        const __m128i Source = _mm_loadu_si128(reinterpret_cast<const __m128i *>(Row + Index));
        const __m128i Alpha = _mm_srli_epi32(Source, 24);
        const __m128i Opaque = _mm_cmpeq_epi32(Alpha, Full); // all ones in an opaque lane
        const __m128i Clear = _mm_cmpeq_epi32(Alpha, None);
        const int OpaqueBits = _mm_movemask_ps(_mm_castsi128_ps(Opaque));
        PartlyBits |= _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(Opaque, Clear))) ^ 0xF;
        if (OpaqueBits == 0)
            continue;
        for (int Line = 0; Line < Rows; ++Line) {
            auto *Out = reinterpret_cast<__m128i *>(At(Line, Index));
            if (OpaqueBits == 0xF)
                _mm_storeu_si128(Out, Source);
            else
                _mm_storeu_si128(Out, _mm_or_si128(_mm_and_si128(Opaque, Source),
                                                   _mm_andnot_si128(Opaque, _mm_loadu_si128(Out))));
        }
    }
    Partly = PartlyBits != 0;
#elif defined(__GNUC__)
    for (; Index + LaneCount <= Count; Index += LaneCount) {
        const Lanes Source = loadLanes(Row + Index);
        const auto Whole = Lanes((Source >> 24) == 255); // all ones in an opaque lane
        quint32 AllOpaque = ~0u;
        quint32 AnyOpaque = 0;
        for (int Lane = 0; Lane < LaneCount; ++Lane) {
            AllOpaque &= Whole[Lane];
            AnyOpaque |= Whole[Lane];
            Partly = Partly || partlyTransparent(Source[Lane]);
        }
        if (!AnyOpaque)
            continue;
        for (int Line = 0; Line < Rows; ++Line) {
            quint32 *Out = At(Line, Index);
            if (AllOpaque) {
                std::memcpy(Out, &Source, sizeof Source);
            } else {
                const Lanes Result = (Source & Whole) | (loadLanes(Out) & ~Whole);
                std::memcpy(Out, &Result, sizeof Result);
            }
        }
    }
#endif
    for (; Index < Count; ++Index) {
        Partly = Partly || partlyTransparent(Row[Index]);
        for (int Line = 0; Line < Rows; ++Line) {
            quint32 *Out = At(Line, Index);
            *Out = selectOpaque(Row[Index], *Out);
        }
    }
    return Partly;
}

} // namespace

void TOmegaScreen::drawImage(const QImage &Source, const QRect &SourceRect, int X, int Y)
{
    if (Recording) {
        TOmegaDrawCall &Call = Calls.emplace_back();
        Call.What = TOmegaDrawCall::Kind::Image;
        Call.Viewport = CurrentViewport;
        Call.SourceKey = Source.cacheKey();
        Call.SourceRect = SourceRect;
        Call.X = X;
        Call.Y = Y;
        Call.ScaleX = ScaleX;
        Call.ScaleY = ScaleY;
    }
    if (Buffer.isNull() || CurrentViewport.isEmpty() || ScaleX <= 0 || ScaleY <= 0)
        return;
    const QRect From = SourceRect.intersected(Source.rect());
    if (From.isEmpty())
        return;
    Q_ASSERT(Source.format() == QImage::Format_ARGB32_Premultiplied);

    const double Sx = ScaleX;
    const double Sy = ScaleY;
    // Plain variables, not structured bindings: the row lambdas below capture them, which
    // clang 14 (the fuzz build's compiler) refuses for bindings.
    int X0 = 0, X1 = 0, Y0 = 0, Y1 = 0;
    std::tie(X0, X1) = coveredPixels(X * Sx, (X + From.width()) * Sx);
    std::tie(Y0, Y1) = coveredPixels(Y * Sy, (Y + From.height()) * Sy);
    X0 = std::max(X0, CurrentViewport.left());
    Y0 = std::max(Y0, CurrentViewport.top());
    X1 = std::min(X1, CurrentViewport.right() + 1);
    Y1 = std::min(Y1, CurrentViewport.bottom() + 1);
    if (X0 >= X1 || Y0 >= Y1)
        return;
    const QRect Target(X0, Y0, X1 - X0, Y1 - Y0);
    markDrawn(Target);
    if (Recording)
        Calls.back().Drawn = Target;

    // Source column for each target column, by the centre of the target pixel. At a whole scale
    // n (the preview's and the exporter's 1, 2 and 4) the centre of target pixel P maps to
    // (P + 0.5) / n - X, which is never a whole number, so its floor is (P - X n) div n exactly:
    // the mapping is integer arithmetic, a run of n target pixels per source pixel, and needs
    // no table. Other scales go through the table, with a floor and a division per pixel.
    const int Count = X1 - X0;
    const int WholeX = int(ScaleX);
    const int WholeY = int(ScaleY);
    const bool Whole = float(WholeX) == ScaleX && float(WholeY) == ScaleY && WholeX >= 1 && WholeY >= 1;
    // Whole: source column From.left() + (X0 + I - XOrigin) / WholeX for target column X0 + I.
    const int XOrigin = X * WholeX;
    bool Contiguous = Whole && WholeX == 1; // each target row reads straight from the source row
    int FirstColumn = 0;
    int LastColumn = 0;
    if (Whole) {
        FirstColumn = From.left() + (X0 - XOrigin) / WholeX;
        LastColumn = From.left() + (X1 - 1 - XOrigin) / WholeX;
    } else {
        Columns.resize(static_cast<size_t>(Count));
        Contiguous = true;
        for (int Px = X0; Px < X1; ++Px) {
            const int U = int(std::floor((Px + 0.5) / Sx - X));
            Columns[size_t(Px - X0)] = From.left() + std::clamp(U, 0, From.width() - 1);
            Contiguous = Contiguous && Columns[size_t(Px - X0)] == Columns[0] + (Px - X0);
        }
        FirstColumn = Columns.front();
        LastColumn = Columns.back();
    }
    // The first target column (as an index from X0) whose source column is at least Column, and
    // one past the last whose source column is at most Column. Columns never fall as the target
    // column rises, so a source stretch maps to one stretch of target columns.
    auto firstShowing = [&](int Column) {
        if (!Whole)
            return int(std::lower_bound(Columns.begin(), Columns.end(), Column) - Columns.begin());
        return std::clamp((Column - From.left()) * WholeX + XOrigin - X0, 0, Count);
    };
    auto pastShowing = [&](int Column) {
        if (!Whole)
            return int(std::upper_bound(Columns.begin(), Columns.end(), Column) - Columns.begin());
        return std::clamp((Column + 1 - From.left()) * WholeX + XOrigin - X0, 0, Count);
    };
    // The source pixels of one target row, gathered once per source row: at a scale of n, once
    // every n target rows. Only the stretch from the first to the last pixel that is not fully
    // transparent is gathered and drawn ([Begin, End) of the target columns): most of a layer's
    // tile is empty, and a row with nothing in it costs nothing. Partly transparent pixels (the
    // sheets have none, but the layer allows them) are listed to be blended one by one after the
    // opaque ones are copied.
    if (!Contiguous)
        Gathered.resize(static_cast<size_t>(Count));
    const qsizetype SourceStride = Source.bytesPerLine();
    const qsizetype TargetStride = Buffer.bytesPerLine();
    const uchar *SourceBits = Source.constBits();
    uchar *TargetBits = Buffer.bits();
    const quint32 *Row = nullptr;
    // Whole: source row (Py - YOrigin) / WholeY for target row Py, the rows up to the next
    // multiple of WholeY showing the same one.
    const int YOrigin = Y * WholeY;
    auto SourceRow = [&](int Py) { return std::clamp(int(std::floor((Py + 0.5) / Sy - Y)), 0, From.height() - 1); };
    for (int Py = Y0; Py < Y1;) {
        int V = 0;
        int Next = Py + 1; // target rows [Py, Next) all show source row V
        if (Whole) {
            V = (Py - YOrigin) / WholeY;
            Next = std::min(Y1, YOrigin + (V + 1) * WholeY);
        } else {
            V = SourceRow(Py);
            while (Next < Y1 && SourceRow(Next) == V)
                ++Next;
        }
        const auto *Src = reinterpret_cast<const quint32 *>(SourceBits + (From.top() + V) * SourceStride);
        int First = FirstColumn;
        int Last = LastColumn;
        // Read straight from the source, the row is drawn whole: the copy skips what is empty
        // four pixels at a time. Gathered, only what is not fully transparent at either end.
        while (!Contiguous && First <= Last && (Src[First] >> 24) == 0)
            ++First;
        while (!Contiguous && Last >= First && (Src[Last] >> 24) == 0)
            --Last;
        const int Begin = First <= Last ? firstShowing(First) : 0;
        const int End = First <= Last ? pastShowing(Last) : 0;
        if (Begin < End) {
            if (Contiguous) {
                Row = Src + FirstColumn;
            } else if (Whole) {
                // Each source pixel of the stretch WholeX times; the stretch's ends may cut a run.
                quint32 *Out = Gathered.data();
                int Column = From.left() + (X0 + Begin - XOrigin) / WholeX;
                int RunEnd = std::min(End, (Column + 1 - From.left()) * WholeX + XOrigin - X0);
                for (int Index = Begin; Index < End; ++Column) {
                    std::fill(Out + Index, Out + RunEnd, Src[Column]);
                    Index = RunEnd;
                    RunEnd = std::min(End, RunEnd + WholeX);
                }
                Row = Gathered.data();
            } else {
                for (int Index = Begin; Index < End; ++Index)
                    Gathered[size_t(Index)] = Src[Columns[size_t(Index)]];
                Row = Gathered.data();
            }
            auto *Dst = reinterpret_cast<quint32 *>(TargetBits + Py * TargetStride) + X0;
            // Partly transparent pixels are not among the opaque ones copied.
            if (copyOpaque(Dst + Begin, TargetStride, Next - Py, Row + Begin, End - Begin))
                for (int Line = Py; Line < Next; ++Line) {
                    auto *Blended = reinterpret_cast<quint32 *>(TargetBits + Line * TargetStride) + X0;
                    for (int Index = Begin; Index < End; ++Index)
                        if (partlyTransparent(Row[Index]))
                            Blended[Index] = blendOver(Row[Index], Blended[Index]);
                }
        }
        Py = Next;
    }
}

void TOmegaScreen::attach(TOmegaImageList *List)
{
    ImageLists.push_back(List);
}

void TOmegaScreen::detach(TOmegaImageList *List)
{
    std::erase(ImageLists, List);
}
