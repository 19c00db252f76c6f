#include "exporter/gif.h"

#include "exporter/gifloader.h"
#include "exporter/timing.h"

#include <QHash>
#include <QIODevice>
#include <QRect>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace exporter {

namespace {

// The most opaque colours one palette holds beside the transparent entry.
constexpr int MaxExactColours = 255;

struct LiqDeleter
{
    void operator()(liq_attr *P) const { gifLibraries().liq_attr_destroy(P); }
    void operator()(liq_image *P) const { gifLibraries().liq_image_destroy(P); }
    void operator()(liq_result *P) const { gifLibraries().liq_result_destroy(P); }
    void operator()(liq_histogram *P) const { gifLibraries().liq_histogram_destroy(P); }
};
template<class T>
using LiqPtr = std::unique_ptr<T, LiqDeleter>;

// The pictures of the GIF's distinct frames: the 12 of the character, RGBA8888 each.
std::vector<QImage> framePictures(CharacterRenderer &Renderer, const sprite::layout::Composition &Value)
{
    const QImage Row = Renderer.renderRow(Value);
    const QSize Frame = Renderer.frameSize();
    std::vector<QImage> Pictures;
    for (int F = 0; F < FramesPerCharacter; ++F)
        Pictures.push_back(Row.copy(QRect(QPoint(F * Frame.width(), 0), Frame)));
    return Pictures;
}

QRgb rgbaAt(const QImage &Picture, int X, int Y)
{
    const uchar *P = Picture.constScanLine(Y) + qsizetype(X) * 4;
    return qRgba(P[0], P[1], P[2], P[3]);
}

// Returns the frames indexed by an exact palette, or false when there are too many colours.
bool indexExactly(const std::vector<QImage> &Pictures, GifAnimation &Out, std::vector<QByteArray> &Indexed)
{
    QHash<QRgb, uchar> Index;
    bool AnyTransparent = false;
    for (const QImage &Picture : Pictures)
        for (int Y = 0; Y < Picture.height(); ++Y)
            for (int X = 0; X < Picture.width(); ++X) {
                const QRgb Pixel = rgbaAt(Picture, X, Y);
                if (qAlpha(Pixel) == 0) {
                    AnyTransparent = true;
                    continue;
                }
                if (!Index.contains(Pixel)) {
                    if (Index.size() == MaxExactColours)
                        return false;
                    Index.insert(Pixel, uchar(Index.size()));
                    Out.Palette.append(Pixel);
                }
            }
    if (AnyTransparent) {
        Out.TransparentIndex = int(Out.Palette.size());
        Out.Palette.append(qRgba(0, 0, 0, 0));
    }
    for (const QImage &Picture : Pictures) {
        QByteArray Bytes(qsizetype(Picture.width()) * Picture.height(), '\0');
        char *To = Bytes.data();
        for (int Y = 0; Y < Picture.height(); ++Y)
            for (int X = 0; X < Picture.width(); ++X) {
                const QRgb Pixel = rgbaAt(Picture, X, Y);
                *To++ = char(qAlpha(Pixel) == 0 ? uchar(Out.TransparentIndex) : Index.value(Pixel));
            }
        Indexed.push_back(Bytes);
    }
    return true;
}

// Indexes the frames through one palette of at most 256 entries made by libimagequant from all
// of them, without dithering.
void quantise(const std::vector<QImage> &Pictures, GifAnimation &Out, std::vector<QByteArray> &Indexed)
{
    const GifLibraries &Lib = gifLibraries();
    LiqPtr<liq_attr> Attr(Lib.liq_attr_create());
    if (!Attr || Lib.liq_set_max_colors(Attr.get(), 256) != LIQ_OK)
        throw EGifError("libimagequant could not be set up");
    LiqPtr<liq_histogram> Histogram(Lib.liq_histogram_create(Attr.get()));
    std::vector<LiqPtr<liq_image>> Images;
    for (const QImage &Picture : Pictures) {
        // The pictures are RGBA8888 without padding: 4 bytes a pixel, rows back to back.
        Images.emplace_back(Lib.liq_image_create_rgba(Attr.get(), Picture.constBits(), Picture.width(),
                                                  Picture.height(), 0));
        if (!Images.back() || Lib.liq_histogram_add_image(Histogram.get(), Attr.get(), Images.back().get()) != LIQ_OK)
            throw EGifError("libimagequant could not take a frame");
    }
    liq_result *Made = nullptr;
    if (Lib.liq_histogram_quantize(Histogram.get(), Attr.get(), &Made) != LIQ_OK)
        throw EGifError("libimagequant could not reduce the colours");
    LiqPtr<liq_result> Result(Made);
    // Dithering would scatter noise over flat pixel-art areas; nearest colours only.
    Lib.liq_set_dithering_level(Result.get(), 0);
    for (size_t Index = 0; Index < Images.size(); ++Index) {
        const QImage &Picture = Pictures[Index];
        QByteArray Bytes(qsizetype(Picture.width()) * Picture.height(), '\0');
        if (Lib.liq_write_remapped_image(Result.get(), Images[Index].get(), Bytes.data(), size_t(Bytes.size())) != LIQ_OK)
            throw EGifError("libimagequant could not remap a frame");
        Indexed.push_back(Bytes);
    }
    const liq_palette *Palette = Lib.liq_get_palette(Result.get());
    for (unsigned Entry = 0; Entry < Palette->count; ++Entry) {
        const liq_color C = Palette->entries[Entry];
        if (C.a == 0 && Out.TransparentIndex < 0)
            Out.TransparentIndex = int(Entry);
        // What is not transparent is shown opaque, as every pixel of the figure is.
        Out.Palette.append(C.a == 0 ? qRgba(0, 0, 0, 0) : qRgb(C.r, C.g, C.b));
    }
    // A pixel that was transparent stays so, whatever entry it was mapped to.
    if (Out.TransparentIndex >= 0)
        for (size_t Index = 0; Index < Pictures.size(); ++Index) {
            const QImage &Picture = Pictures[Index];
            char *To = Indexed[Index].data();
            for (int Y = 0; Y < Picture.height(); ++Y)
                for (int X = 0; X < Picture.width(); ++X, ++To)
                    if (qAlpha(rgbaAt(Picture, X, Y)) == 0)
                        *To = char(Out.TransparentIndex);
        }
    Out.Quantised = true;
}

int writeToDevice(GifFileType *File, const GifByteType *Bytes, int Length)
{
    auto *Device = static_cast<QIODevice *>(File->UserData);
    return int(Device->write(reinterpret_cast<const char *>(Bytes), Length));
}

// How one frame is stored: the rectangle written, what the canvas holds beneath it before it is
// drawn (width x height indices), and whether its rectangle is cleared to the background
// (transparent) after it is shown or left in place.
struct StoredFrame
{
    qsizetype Frame = 0;
    QRect Area;
    QByteArray Base;
    bool ClearAfter = false;
};

// Returns the bounding rectangle of the pixels where A and B differ (or where Which holds for
// A's and B's index at a pixel), an empty rectangle when there are none.
template<class Test>
QRect boundsWhere(QSize Size, const QByteArray &A, const QByteArray &B, Test Which)
{
    int Left = Size.width(), Top = Size.height(), Right = -1, Bottom = -1;
    for (int Y = 0; Y < Size.height(); ++Y) {
        const qsizetype Row = qsizetype(Y) * Size.width();
        for (int X = 0; X < Size.width(); ++X)
            if (Which(uchar(A[Row + X]), uchar(B[Row + X]))) {
                Left = std::min(Left, X);
                Right = std::max(Right, X);
                Top = std::min(Top, Y);
                Bottom = std::max(Bottom, Y);
            }
    }
    return Right < 0 ? QRect() : QRect(QPoint(Left, Top), QPoint(Right, Bottom));
}

// Plans the frames of Animation so that each stores only the rectangle in which it differs from
// what the canvas shows before it, and the canvas after each frame is exactly that frame.
// A frame is left in place for the next unless the next makes some of its opaque pixels
// transparent: then its rectangle, grown to hold those pixels, is cleared to the background
// after it is shown. The last frame of one that loops is cleared whole, so that the loop starts
// again on the empty canvas the first frame was planned on. Without a transparent index every frame is
// opaque wherever it is, and each is left in place.
std::vector<StoredFrame> storedFrames(const GifAnimation &Animation)
{
    const QSize Size = Animation.Size;
    const int Clear = Animation.TransparentIndex;
    const qsizetype Pixels = qsizetype(Size.width()) * Size.height();
    const auto differ = [](uchar A, uchar B) { return A != B; };
    std::vector<StoredFrame> Plan;
    // The first frame is drawn on the background: transparent where there is a transparent index.
    QByteArray Base(Pixels, char(Clear >= 0 ? Clear : 0));
    for (qsizetype Index = 0; Index < Animation.Frames.size(); ++Index) {
        const QByteArray &Shown = Animation.Frames[Index].Indices;
        if (Index > 0) {
            StoredFrame &Last = Plan.back();
            const QByteArray &Before = Animation.Frames[Index - 1].Indices;
            // Pixels the previous frame shows opaque and this one transparent: only clearing can
            // take them away.
            const QRect Vanishing = Clear < 0 ? QRect() : boundsWhere(Size, Before, Shown, [Clear](uchar A, uchar B) {
                return A != uchar(Clear) && B == uchar(Clear);
            });
            Base = Before;
            if (!Vanishing.isEmpty()) {
                Last.Area |= Vanishing;
                Last.ClearAfter = true;
                for (int Y = Last.Area.top(); Y <= Last.Area.bottom(); ++Y)
                    std::memset(Base.data() + qsizetype(Y) * Size.width() + Last.Area.x(), Clear, size_t(Last.Area.width()));
            }
        }
        QRect Area = boundsWhere(Size, Base, Shown, differ);
        if (Area.isEmpty())
            Area = QRect(0, 0, 1, 1); // a frame the same as the one before: one pixel kept as it is
        Plan.push_back({Index, Area, Base, false});
    }
    // Played once, the last frame stays as it is shown.
    if (Clear >= 0 && !Plan.empty() && Animation.Loops) {
        StoredFrame &Last = Plan.back();
        const QByteArray &Shown = Animation.Frames.back().Indices;
        const QRect Opaque = boundsWhere(Size, Shown, Shown, [Clear](uchar A, uchar) { return A != uchar(Clear); });
        if (!Opaque.isEmpty())
            Last.Area |= Opaque;
        Last.ClearAfter = true;
    }
    return Plan;
}

// Returns the frames indexed by an exact palette where they have at most 256 colours, otherwise
// through libimagequant's; Out takes the palette and its transparent entry.
std::vector<QByteArray> indexed(const std::vector<QImage> &Pictures, GifAnimation &Out)
{
    std::vector<QByteArray> Indexed;
    if (!indexExactly(Pictures, Out, Indexed)) {
        Out.Palette.clear();
        Out.TransparentIndex = -1;
        Indexed.clear();
        quantise(Pictures, Out, Indexed);
    }
    return Indexed;
}

} // namespace

GifAnimation walkAnimation(CharacterRenderer &Renderer, const sprite::layout::Composition &Value)
{
    return walkAnimation(Renderer, Value, defaultDirections());
}

GifAnimation walkAnimation(CharacterRenderer &Renderer, const sprite::layout::Composition &Value,
                           const DirectionOrder &Directions)
{
    const std::vector<QImage> Pictures = framePictures(Renderer, Value);
    GifAnimation Out;
    Out.Size = Renderer.frameSize();
    const std::vector<QByteArray> Indexed = indexed(Pictures, Out);
    const auto Delays = walkStepHundredths();
    for (sprite::layout::Direction Which : Directions)
        for (int Cycle = 0; Cycle < GifCyclesPerDirection; ++Cycle)
            for (int Step = 0; Step < sprite::layout::StepsPerDirection; ++Step) {
                const int Frame = sprite::layout::directionOffset(Which) + Step;
                Out.Frames.append({Indexed[size_t(Frame)], Delays[size_t(Step)]});
            }
    return Out;
}

GifAnimation animationGif(CharacterRenderer &Renderer, const sprite::layout::Composition &Value,
                          const DirectionOrder &Directions, sprite::layout::Animation Which)
{
    if (Which == sprite::layout::Animation::Walk)
        return walkAnimation(Renderer, Value, Directions);
    const sprite::layout::AnimationInfo &Info = sprite::layout::animationInfo(Which);
    QList<FrameShown> Shown;
    for (sprite::layout::Direction Towards : Directions)
        for (int Step = 0; Step < Info.Frames; ++Step)
            Shown.append({Which, Towards, Step});
    const QSize Frame = Renderer.frameSize();
    QImage Row(int(Shown.size()) * Frame.width(), Frame.height(), QImage::Format_RGBA8888);
    Renderer.renderFrames(Value, Shown, PixelRows::of(Row), QPoint(0, 0));
    std::vector<QImage> Pictures;
    for (qsizetype F = 0; F < Shown.size(); ++F)
        Pictures.push_back(Row.copy(QRect(QPoint(int(F) * Frame.width(), 0), Frame)));
    GifAnimation Out;
    Out.Size = Frame;
    Out.Loops = Info.Loops;
    const std::vector<QByteArray> Indexed = indexed(Pictures, Out);
    const int Cycles = Info.Loops ? GifCyclesPerDirection : 1;
    for (qsizetype D = 0; D < Directions.size(); ++D)
        for (int Cycle = 0; Cycle < Cycles; ++Cycle)
            for (int Step = 0; Step < Info.Frames; ++Step)
                // The table's ms are whole tenths of a second: exact in the GIF's hundredths.
                Out.Frames.append({Indexed[size_t(D * Info.Frames + Step)],
                                   (Info.Frame[size_t(Step)].DurationMs + 5) / 10});
    return Out;
}

void writeGif(const GifAnimation &Animation, QIODevice &Device)
{
    const GifLibraries &Lib = gifLibraries();
    int Error = 0;
    GifFileType *File = Lib.EGifOpen(&Device, writeToDevice, &Error);
    if (!File)
        throw EGifError(std::string("giflib: ") + Lib.GifErrorString(Error));
    const auto fail = [&](const char *What) {
        const int Code = File->Error;
        int Ignored = 0;
        Lib.EGifCloseFile(File, &Ignored);
        throw EGifError(std::string("giflib: ") + What + ": " +
                        (Code ? Lib.GifErrorString(Code) : "write failed"));
    };
    // The palette's size must be a power of two in a GIF.
    int Entries = 2;
    while (Entries < Animation.Palette.size())
        Entries *= 2;
    std::vector<GifColorType> Colours(size_t(Entries), GifColorType{0, 0, 0});
    for (qsizetype Index = 0; Index < Animation.Palette.size(); ++Index) {
        const QRgb C = Animation.Palette[Index];
        Colours[size_t(Index)] = GifColorType{GifByteType(qRed(C)), GifByteType(qGreen(C)), GifByteType(qBlue(C))};
    }
    ColorMapObject *Map = Lib.GifMakeMapObject(Entries, Colours.data());
    if (!Map)
        fail("no memory for the palette");
    Lib.EGifSetGifVersion(File, true);
    const int Background = Animation.TransparentIndex >= 0 ? Animation.TransparentIndex : 0;
    const int Put = Lib.EGifPutScreenDesc(File, Animation.Size.width(), Animation.Size.height(), 8,
                                      Background, Map);
    Lib.GifFreeMapObject(Map);
    if (Put != GIF_OK)
        fail("screen description");
    // Loop forever: the NETSCAPE2.0 application extension with a repeat count of 0. Without it
    // a GIF plays once; a count of 1 would play it twice in browsers, which count repeats.
    const GifByteType Loop[3] = {1, 0, 0};
    if (Animation.Loops &&
        (Lib.EGifPutExtensionLeader(File, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
         Lib.EGifPutExtensionBlock(File, 11, "NETSCAPE2.0") != GIF_OK ||
         Lib.EGifPutExtensionBlock(File, 3, Loop) != GIF_OK || Lib.EGifPutExtensionTrailer(File) != GIF_OK))
        fail("loop extension");
    const std::vector<StoredFrame> Plan = storedFrames(Animation);
    std::vector<GifPixelType> Row;
    for (const StoredFrame &Stored : Plan) {
        const GifFrame &Frame = Animation.Frames[Stored.Frame];
        GraphicsControlBlock Control{};
        Control.DisposalMode = Stored.ClearAfter ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
        Control.UserInputFlag = false;
        Control.DelayTime = Frame.DelayHundredths;
        Control.TransparentColor = Animation.TransparentIndex;
        GifByteType Extension[4];
        const size_t Length = Lib.EGifGCBToExtension(&Control, Extension);
        if (Lib.EGifPutExtension(File, GRAPHICS_EXT_FUNC_CODE, int(Length), Extension) != GIF_OK)
            fail("frame control");
        const QRect &Area = Stored.Area;
        if (Lib.EGifPutImageDesc(File, Area.x(), Area.y(), Area.width(), Area.height(), false, nullptr) != GIF_OK)
            fail("frame description");
        Row.resize(size_t(Area.width()));
        for (int Y = Area.top(); Y <= Area.bottom(); ++Y) {
            const qsizetype At = qsizetype(Y) * Animation.Size.width() + Area.x();
            for (int X = 0; X < Area.width(); ++X) {
                const uchar Pixel = uchar(Frame.Indices[At + X]);
                // What the canvas shows already stays, as a transparent pixel: longer runs of
                // one index, which LZW stores in fewer codes.
                Row[size_t(X)] = Animation.TransparentIndex >= 0 && Pixel == uchar(Stored.Base[At + X])
                                     ? GifPixelType(Animation.TransparentIndex)
                                     : GifPixelType(Pixel);
            }
            if (Lib.EGifPutLine(File, Row.data(), Area.width()) != GIF_OK)
                fail("frame pixels");
        }
    }
    if (Lib.EGifCloseFile(File, &Error) != GIF_OK)
        throw EGifError(std::string("giflib: closing: ") + Lib.GifErrorString(Error));
}

} // namespace exporter
