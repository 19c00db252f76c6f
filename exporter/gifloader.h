#pragma once

// giflib and libimagequant, opened with dlopen by their sonames when the first GIF is made, so
// that a start of the window or an export without GIFs never maps or relocates them. Each
// function is typed from the library's own header, so every call is checked as a direct one.

#include <gif_lib.h>
#include <libimagequant.h>

namespace exporter {

// The functions gif.cpp calls, as X(name) entries.
#define TALIWOR_GIFLIB_FUNCTIONS(X)                                                                \
    X(EGifOpen)                                                                                    \
    X(EGifCloseFile)                                                                               \
    X(EGifSetGifVersion)                                                                           \
    X(EGifPutScreenDesc)                                                                           \
    X(EGifPutExtensionLeader)                                                                      \
    X(EGifPutExtensionBlock)                                                                       \
    X(EGifPutExtensionTrailer)                                                                     \
    X(EGifPutExtension)                                                                            \
    X(EGifGCBToExtension)                                                                          \
    X(EGifPutImageDesc)                                                                            \
    X(EGifPutLine)                                                                                 \
    X(GifErrorString)                                                                              \
    X(GifMakeMapObject)                                                                            \
    X(GifFreeMapObject)
#define TALIWOR_IMAGEQUANT_FUNCTIONS(X)                                                            \
    X(liq_attr_create)                                                                             \
    X(liq_attr_destroy)                                                                            \
    X(liq_set_max_colors)                                                                          \
    X(liq_histogram_create)                                                                        \
    X(liq_histogram_add_image)                                                                     \
    X(liq_histogram_quantize)                                                                      \
    X(liq_histogram_destroy)                                                                       \
    X(liq_image_create_rgba)                                                                       \
    X(liq_image_destroy)                                                                           \
    X(liq_set_dithering_level)                                                                     \
    X(liq_write_remapped_image)                                                                    \
    X(liq_get_palette)                                                                             \
    X(liq_result_destroy)

struct GifLibraries
{
#define TALIWOR_GIF_ENTRY(Name) decltype(&::Name) Name = nullptr;
    TALIWOR_GIFLIB_FUNCTIONS(TALIWOR_GIF_ENTRY)
    TALIWOR_IMAGEQUANT_FUNCTIONS(TALIWOR_GIF_ENTRY)
#undef TALIWOR_GIF_ENTRY
};

// Returns both libraries' functions, opening the libraries at the first call (once a process,
// on whichever thread asks first; they stay open). Throws EGifError (gif.h) naming the library
// and the system loader's reason when one cannot be opened or lacks a function; so does every
// later call.
const GifLibraries &gifLibraries();

} // namespace exporter
