// libFuzzer target: loading a character line, as the list does when a line is picked. The
// fields are cut and each one is read as an integer; the only failure allowed is EConvertError,
// and every answer is checked against the line grammar and the 32-bit range independently of
// the code under test; the colour tokens past the fourth field give the recolours, each valid
// one by a grammar of the fuzzer's own, the last of a role winning. Any other exception, a wrong answer or a sanitizer report is a crash.

#include "sprite/layout/composition.h"
#include "charlist/listerrors.h"
#include "charlist/listerrors.h"

#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void fail(const char *What, const QString &Text)
{
    std::fprintf(stderr, "fuzz_charline: %s for \"%s\"\n", What, Text.toUtf8().constData());
    std::abort();
}

// The integer that Text spells, read by the accepted grammar ('+' or '-', then at least one
// ASCII digit, nothing else), or nothing when Text is no such integer or lies outside the
// 32-bit range.
std::optional<int> expectedValue(const QString &Text)
{
    qsizetype At = 0;
    const bool Negative = Text.startsWith(u'-');
    if (Negative || Text.startsWith(u'+'))
        ++At;
    if (At == Text.size())
        return std::nullopt;
    for (qsizetype Index = At; Index < Text.size(); ++Index)
        if (Text[Index] < u'0' || Text[Index] > u'9')
            return std::nullopt;
    while (At + 1 < Text.size() && Text[At] == u'0')
        ++At;
    if (Text.size() - At > 10) // more significant digits than 2147483648 has
        return std::nullopt;
    qint64 Magnitude = 0;
    for (; At < Text.size(); ++At)
        Magnitude = Magnitude * 10 + (Text[At].unicode() - u'0');
    const qint64 Value = Negative ? -Magnitude : Magnitude;
    if (Value < INT32_MIN || Value > INT32_MAX)
        return std::nullopt;
    return int(Value);
}

// Reads one field as the list does and checks the answer.
std::optional<int> readField(const QString &Field)
{
    const std::optional<int> Expected = expectedValue(Field);
    try {
        const int Value = StrToInt(Field);
        if (!Expected)
            fail("StrToInt accepted a text that is not a 32-bit integer", Field);
        if (Value != *Expected)
            fail("StrToInt read the wrong value", Field);
        return Value;
    } catch (const EConvertError &Error) {
        if (Expected)
            fail("StrToInt refused a valid integer", Field);
        const QString Message = u"'"_s + Field + u"' is not a valid integer value"_s;
        if (std::strcmp(Error.what(), Message.toUtf8().constData()) != 0)
            fail("EConvertError carries the wrong message", Field);
        return std::nullopt;
    }
}

void checkFields(const QString &Line, const QStringList &Fields)
{
    if (Fields.size() < 4)
        fail("fewer than four fields", Line);
    // One field per blank-separated piece, except after a blank that ends the line.
    const qsizetype Pieces = Line.count(u' ') + 1 - (Line.endsWith(u' ') ? 1 : 0);
    if (Fields.size() != std::max<qsizetype>(4, Pieces))
        fail("wrong number of fields", Line);
    for (const QString &Field : Fields) {
        if (Field.contains(u' '))
            fail("a field holds a blank", Line);
        if (!Field.isEmpty() && Field.back().unicode() <= 32)
            fail("a field ends in a control character", Line);
    }
}

// Checks the recolours read from the fields past the fourth against the token grammar.
void checkRecolours(const QString &Line, const QStringList &Fields)
{
    static const QRegularExpression Grammar(
        u"^(body\\.(main|under|legs|boots|gloves|leather|metal)|face\\.(skin|hair|eyes|band)|"
        "weapon\\.(metal|grip|accent)|shield\\.(field|charge|rim|back|strap))=(#[0-9a-f]{6})$"_s);
    QMap<QString, QString> Expected; // role -> colour, the last token of a role winning
    for (qsizetype Index = 4; Index < Fields.size(); ++Index) {
        const QRegularExpressionMatch Match = Grammar.match(Fields[Index]);
        if (Match.hasMatch())
            Expected.insert(Match.captured(1), Match.captured(6));
    }
    QMap<QString, QString> Got;
    const sprite::layout::Recolours Read = sprite::layout::lineRecolours(Fields);
    for (const sprite::layout::RoleColour &Each : Read.list()) {
        const QString Token = sprite::layout::tokenText(Each);
        Got.insert(Token.section(u'=', 0, 0), Token.section(u'=', 1));
    }
    if (Got != Expected)
        fail("the recolours are not the line's valid tokens", Line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    // The first byte picks how the rest becomes text: UTF-8 as a file would give it, or raw
    // UTF-16 code units, lone surrogates included.
    if (Size == 0)
        return 0;
    const char *Bytes = reinterpret_cast<const char *>(Data + 1);
    const qsizetype Length = qsizetype(Size - 1);
    const QString Line = (Data[0] & 1) == 0
        ? QString::fromUtf8(Bytes, Length)
        : QString(reinterpret_cast<const QChar *>(std::string(Bytes, size_t(Length)).data()), Length / 2);

    const QStringList Fields = sprite::layout::characterLineFields(Line);
    checkFields(Line, Fields);
    std::optional<int> Frames[4];
    for (int Layer = 0; Layer < 4; ++Layer)
        Frames[Layer] = readField(Fields[Layer]);
    checkRecolours(Line, Fields);

    // A line that loaded whole is written back by the list as the same four numbers.
    if (Frames[0] && Frames[1] && Frames[2] && Frames[3]) {
        const QString Written = sprite::layout::characterLine(*Frames[0], *Frames[1], *Frames[2], *Frames[3]);
        const QStringList Again = sprite::layout::characterLineFields(Written);
        for (int Layer = 0; Layer < 4; ++Layer)
            if (StrToInt(Again[Layer]) != *Frames[Layer])
                fail("a written line does not read back", Written);
    }
    return 0;
}
