// libFuzzer target: the check of a user's own sheet file, fed arbitrary bytes as the file. The
// checker must answer every input with either a picture that keeps every sheet rule or a
// problem and no picture; any exception, a rule-breaking picture or a sanitizer report is a
// crash.

#include "sprite/check/sheetcheck.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace sprite::check;

namespace {

[[noreturn]] void fail(const char *What)
{
    std::fprintf(stderr, "fuzz_sheetcheck: %s\n", What);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    QByteArray Bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    QBuffer Device(&Bytes);
    SheetRead Read;
    try {
        Read = readSheet(Device, u"fuzz.png"_s);
    } catch (...) {
        fail("an exception left the checker");
    }
    if (Read.Problem) {
        if (!Read.Picture.isNull())
            fail("a refused sheet came with a picture");
        // The window's Polish is the app's; -Wswitch keeps a text for every rule there.
        if (Read.Problem->File != u"fuzz.png"_s || !englishText(*Read.Problem).startsWith(u"fuzz.png: "_s))
            fail("a problem that names no file");
        if (Size == 0 && Read.Problem->What != Rule::Empty)
            fail("an empty file not called empty");
        return 0;
    }
    const QImage &Picture = Read.Picture;
    if (Picture.isNull())
        fail("neither a picture nor a problem");
    if (Picture.width() != SheetWidth || Picture.height() <= 0
        || Picture.height() % SheetRowHeight != 0 || Picture.height() > MaxSheetHeight)
        fail("an accepted picture breaks the size rules");
    if (Picture.format() != QImage::Format_RGB32)
        fail("an accepted picture is not RGB32");
    if (Read.PartlyTransparent < 0 || Read.PartlyTransparent > qsizetype(Picture.width()) * Picture.height()
        || (Read.PartlyTransparent > 0 && !Picture.rect().contains(Read.FirstPartlyTransparent)))
        fail("a count of partly transparent pixels that the picture cannot hold");
    return 0;
}
