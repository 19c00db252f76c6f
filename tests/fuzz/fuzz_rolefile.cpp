// libFuzzer target: the role file of own sheets on any bytes, against two small sheets. The only
// answer allowed for bad bytes is a problem whose message names the file; an accepted file must
// give each colour of a sheet one role and tone, nothing to pure black, codes of the layer's own
// roles and tones, and tones whose brightness never falls as the tone rises. Any other
// exception, a wrong answer or a sanitizer report is a crash.

#include "sprite/check/rolefile.h"

#include <QByteArray>
#include <QHash>
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace sprite::check;

namespace {

[[noreturn]] void fail(const char *What, const QByteArray &Input)
{
    std::fprintf(stderr, "fuzz_rolefile: %s for \"%s\"\n", What, Input.toPercentEncoding().constData());
    std::abort();
}

// A body and a shield sheet of a few colours each, black around them.
const SheetPictures &sheets()
{
    static const SheetPictures Made = [] {
        SheetPictures All;
        for (size_t Sheet : {size_t(0), size_t(3)}) {
            QImage Picture(384, 64, QImage::Format_RGB32);
            Picture.fill(qRgb(0, 0, 0));
            static constexpr QRgb Colours[] = {0xff540925, 0xff80152a, 0xffb02c2c, 0xffd35e4e,
                                               0xfff19c89, 0xffa02828, 0xff2848a0, 0xff101010};
            for (int Y = 0; Y < Picture.height(); ++Y)
                for (int X = 0; X < 64; ++X)
                    Picture.setPixel(X, Y, Colours[size_t((X + Y) % 8)]);
            All[Sheet] = Picture;
        }
        return All;
    }();
    return Made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QByteArray Input(reinterpret_cast<const char *>(Data), qsizetype(Size));
    const RoleFileRead Read = readRoleFile(Input, sheets());
    if (Read.Problem) {
        // The window's Polish is the app's; -Wswitch keeps a text for every rule there.
        SheetProblem Named = *Read.Problem;
        Named.File = u"kolory.json"_s;
        const QString English = englishText(Named);
        if (int(Named.What) < int(Rule::RoleNotReadable) || !English.startsWith(u"kolory.json: "_s)
            || English.size() <= 13)
            fail("the message is not a role file's problem naming the file", Input);
        for (const auto &Map : Read.Roles)
            if (Map)
                fail("a refused file gave roles", Input);
        return 0;
    }
    for (size_t Sheet = 0; Sheet < Read.Roles.size(); ++Sheet) {
        const auto &Map = Read.Roles[Sheet];
        if (!Map)
            continue;
        const QImage &Picture = sheets()[Sheet];
        if (Picture.isNull() || int(Map->layer()) != int(Sheet) || Map->width() != Picture.width()
            || Map->height() != Picture.height())
            fail("roles for a sheet that is not there, or of another size", Input);
        const int Roles = int(sprite::layout::roleNames(Map->layer()).size());
        QHash<QRgb, std::uint8_t> CodeOf;
        // Per role and tone: the lowest and highest brightness of its pixels.
        QHash<int, std::pair<int, int>> Range;
        for (int Y = 0; Y < Picture.height(); ++Y)
            for (int X = 0; X < Picture.width(); ++X) {
                const QRgb Pixel = Picture.pixel(X, Y) & 0xffffffu;
                const std::uint8_t Code = Map->code(X, Y);
                if (CodeOf.contains(Pixel) && CodeOf.value(Pixel) != Code)
                    fail("one colour has two roles or tones", Input);
                CodeOf.insert(Pixel, Code);
                if (Code == 0)
                    continue;
                if (Pixel == 0)
                    fail("pure black has a role", Input);
                if (sprite::roles::codeRole(Code) >= Roles || sprite::roles::codeTone(Code) >= sprite::layout::tonerule::ToneCount)
                    fail("a code names no role and tone of the layer", Input);
                const int Light = sprite::layout::tonerule::brightness({qRed(Pixel), qGreen(Pixel), qBlue(Pixel)});
                auto [Low, High] = Range.value(Code, {Light, Light});
                Range.insert(Code, {std::min(Low, Light), std::max(High, Light)});
            }
        for (auto Each = Range.begin(); Each != Range.end(); ++Each)
            for (auto Other = Range.begin(); Other != Range.end(); ++Other)
                if (sprite::roles::codeRole(Each.key()) == sprite::roles::codeRole(Other.key())
                    && sprite::roles::codeTone(Each.key()) < sprite::roles::codeTone(Other.key())
                    && Each.value().first > Other.value().second)
                    fail("a darker tone holds a brighter colour", Input);
    }
    return 0;
}
