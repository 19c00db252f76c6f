#include "gif.h"

#include "timing.h"

#include <QHash>
#include <QIODevice>

#include <gif_lib.h>
#include <libimagequant.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace taliworexport {

namespace {

// The most opaque colours one palette holds beside the transparent entry.
constexpr int MaxExactColours = 255;

struct LiqDeleter
{
    void operator()(liq_attr *P) const { liq_attr_destroy(P); }
    void operator()(liq_image *P) const { liq_image_destroy(P); }
    void operator()(liq_result *P) const { liq_result_destroy(P); }
    void operator()(liq_histogram *P) const { liq_histogram_destroy(P); }
};
template<class T>
using LiqPtr = std::unique_ptr<T, LiqDeleter>;

// The pictures of the GIF's distinct frames: the 12 of the character, RGBA8888 each.
std::vector<QImage> framePictures(CharacterRenderer &Renderer, const Composition &Value)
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
    LiqPtr<liq_attr> Attr(liq_attr_create());
    if (!Attr || liq_set_max_colors(Attr.get(), 256) != LIQ_OK)
        throw EGifError("libimagequant could not be set up");
    LiqPtr<liq_histogram> Histogram(liq_histogram_create(Attr.get()));
    std::vector<LiqPtr<liq_image>> Images;
    for (const QImage &Picture : Pictures) {
        // The pictures are RGBA8888 without padding: 4 bytes a pixel, rows back to back.
        Images.emplace_back(liq_image_create_rgba(Attr.get(), Picture.constBits(), Picture.width(),
                                                  Picture.height(), 0));
        if (!Images.back() || liq_histogram_add_image(Histogram.get(), Attr.get(), Images.back().get()) != LIQ_OK)
            throw EGifError("libimagequant could not take a frame");
    }
    liq_result *Made = nullptr;
    if (liq_histogram_quantize(Histogram.get(), Attr.get(), &Made) != LIQ_OK)
        throw EGifError("libimagequant could not reduce the colours");
    LiqPtr<liq_result> Result(Made);
    // Dithering would scatter noise over flat pixel-art areas; nearest colours only.
    liq_set_dithering_level(Result.get(), 0);
    for (size_t Index = 0; Index < Images.size(); ++Index) {
        const QImage &Picture = Pictures[Index];
        QByteArray Bytes(qsizetype(Picture.width()) * Picture.height(), '\0');
        if (liq_write_remapped_image(Result.get(), Images[Index].get(), Bytes.data(), size_t(Bytes.size())) != LIQ_OK)
            throw EGifError("libimagequant could not remap a frame");
        Indexed.push_back(Bytes);
    }
    const liq_palette *Palette = liq_get_palette(Result.get());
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

} // namespace

GifAnimation walkAnimation(CharacterRenderer &Renderer, const Composition &Value)
{
    return walkAnimation(Renderer, Value, defaultDirections());
}

GifAnimation walkAnimation(CharacterRenderer &Renderer, const Composition &Value,
                           const DirectionOrder &Directions)
{
    const std::vector<QImage> Pictures = framePictures(Renderer, Value);
    GifAnimation Out;
    Out.Size = Renderer.frameSize();
    std::vector<QByteArray> Indexed;
    if (!indexExactly(Pictures, Out, Indexed)) {
        Out.Palette.clear();
        Out.TransparentIndex = -1;
        Indexed.clear();
        quantise(Pictures, Out, Indexed);
    }
    const auto Delays = walkStepHundredths();
    for (spritelayout::Direction Which : Directions)
        for (int Cycle = 0; Cycle < GifCyclesPerDirection; ++Cycle)
            for (int Step = 0; Step < spritelayout::StepsPerDirection; ++Step) {
                const int Frame = spritelayout::directionOffset(Which) + Step;
                Out.Frames.append({Indexed[size_t(Frame)], Delays[size_t(Step)]});
            }
    return Out;
}

void writeGif(const GifAnimation &Animation, QIODevice &Device)
{
    int Error = 0;
    GifFileType *File = EGifOpen(&Device, writeToDevice, &Error);
    if (!File)
        throw EGifError(std::string("giflib: ") + GifErrorString(Error));
    const auto fail = [&](const char *What) {
        const int Code = File->Error;
        int Ignored = 0;
        EGifCloseFile(File, &Ignored);
        throw EGifError(std::string("giflib: ") + What + ": " +
                        (Code ? GifErrorString(Code) : "write failed"));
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
    ColorMapObject *Map = GifMakeMapObject(Entries, Colours.data());
    if (!Map)
        fail("no memory for the palette");
    EGifSetGifVersion(File, true);
    const int Background = Animation.TransparentIndex >= 0 ? Animation.TransparentIndex : 0;
    const int Put = EGifPutScreenDesc(File, Animation.Size.width(), Animation.Size.height(), 8,
                                      Background, Map);
    GifFreeMapObject(Map);
    if (Put != GIF_OK)
        fail("screen description");
    // Loop forever: the NETSCAPE2.0 application extension with a repeat count of 0.
    const GifByteType Loop[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(File, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(File, 11, "NETSCAPE2.0") != GIF_OK ||
        EGifPutExtensionBlock(File, 3, Loop) != GIF_OK || EGifPutExtensionTrailer(File) != GIF_OK)
        fail("loop extension");
    for (const GifFrame &Frame : Animation.Frames) {
        // Each frame replaces the last one whole: cleared to the background (transparent)
        // before the next, so no step shows through another's transparent pixels.
        GraphicsControlBlock Control{};
        Control.DisposalMode = DISPOSE_BACKGROUND;
        Control.UserInputFlag = false;
        Control.DelayTime = Frame.DelayHundredths;
        Control.TransparentColor = Animation.TransparentIndex;
        GifByteType Extension[4];
        const size_t Length = EGifGCBToExtension(&Control, Extension);
        if (EGifPutExtension(File, GRAPHICS_EXT_FUNC_CODE, int(Length), Extension) != GIF_OK)
            fail("frame control");
        if (EGifPutImageDesc(File, 0, 0, Animation.Size.width(), Animation.Size.height(), false,
                             nullptr) != GIF_OK)
            fail("frame description");
        for (int Y = 0; Y < Animation.Size.height(); ++Y) {
            auto *Row = reinterpret_cast<GifPixelType *>(
                const_cast<char *>(Frame.Indices.constData()) + qsizetype(Y) * Animation.Size.width());
            if (EGifPutLine(File, Row, Animation.Size.width()) != GIF_OK)
                fail("frame pixels");
        }
    }
    if (EGifCloseFile(File, &Error) != GIF_OK)
        throw EGifError(std::string("giflib: closing: ") + GifErrorString(Error));
}

} // namespace taliworexport
