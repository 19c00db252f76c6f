#include "message/lookalike.h"

#include <QList>

#include <unicode/uchar.h>
#include <unicode/uspoof.h>
#include <unicode/utf16.h>

#include <array>
#include <memory>

namespace message {

namespace {

// ICU's spoof checker holds Unicode's confusables table (UTS #39): the well-kept source of what
// looks like what, rather than a table of our own that would miss most scripts.
struct CheckerClose
{
    void operator()(USpoofChecker *Checker) const { uspoof_close(Checker); }
};

const USpoofChecker *checker()
{
    static const std::unique_ptr<USpoofChecker, CheckerClose> Checker = [] {
        UErrorCode Error = U_ZERO_ERROR;
        std::unique_ptr<USpoofChecker, CheckerClose> Made(uspoof_open(&Error));
        if (U_FAILURE(Error))
            Made.reset();
        return Made;
    }();
    return Checker.get();
}

} // namespace

std::optional<LookAlike> firstLookAlike(QStringView Text)
{
    const USpoofChecker *Checker = checker();
    if (!Checker)
        return std::nullopt;
    for (const char32_t Code : Text.toUcs4()) {
        if (Code < 0x80)
            continue;
        std::array<UChar, 2> In{};
        int32_t Length = 0;
        U16_APPEND_UNSAFE(In.data(), Length, UChar32(Code));
        // A skeleton is a few characters at most; a longer one is no look-alike of a letter.
        std::array<UChar, 8> Out{};
        UErrorCode Error = U_ZERO_ERROR;
        const int32_t Got = uspoof_getSkeleton(Checker, 0, In.data(), Length, Out.data(),
                                               int32_t(Out.size()), &Error);
        if (U_FAILURE(Error) || Got <= 0)
            continue;
        QString Like;
        bool Ascii = true;
        for (int32_t At = 0; At < Got && Ascii; ++At) {
            Ascii = Out[size_t(At)] > 0x20 && Out[size_t(At)] < 0x7F;
            Like.append(QChar(Out[size_t(At)]));
        }
        if (Ascii)
            return LookAlike{Code, Like};
    }
    return std::nullopt;
}

QString codePointText(char32_t Code)
{
    return QStringLiteral("U+") + QString::number(uint(Code), 16).toUpper().rightJustified(4, u'0');
}

QString unicodeName(char32_t Code)
{
    std::array<char, 128> Name{};
    UErrorCode Error = U_ZERO_ERROR;
    const int32_t Length = u_charName(UChar32(Code), U_UNICODE_CHAR_NAME, Name.data(), int32_t(Name.size()), &Error);
    if (U_FAILURE(Error) || Length <= 0)
        return {};
    return QString::fromLatin1(Name.data(), Length);
}

QString characterName(char32_t Code)
{
    const QString Name = unicodeName(Code);
    return Name.isEmpty() ? codePointText(Code) : codePointText(Code) + u' ' + Name;
}

} // namespace message
