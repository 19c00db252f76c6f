// libFuzzer target: the strict list reader on any bytes, as a list file from outside would give
// them. The only failure allowed is EListFileError, naming the file and a line that exists; an
// accepted list must be text, follow the field rules checked here independently of the reader,
// have one composition per line, carry exactly the colour tokens its lines hold (checked against
// a grammar of the fuzzer's own), and read back the same when written out again. Any other
// exception, a wrong answer or a sanitizer report is a crash.

#include "charlist/listreader.h"

#include <QBuffer>
#include <QByteArray>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// The built-in sheets' rows, and a small set so that the fuzzer meets the last rows often.
constexpr sprite::layout::SheetRowCounts BuiltInRows{22, 29, 33, 26};
constexpr sprite::layout::SheetRowCounts SmallRows{3, 2, 2, 1};

[[noreturn]] void fail(const char *What, const QByteArray &Input)
{
    std::fprintf(stderr, "fuzz_listreader: %s for \"%s\"\n", What, Input.toPercentEncoding().constData());
    std::abort();
}

QList<sprite::layout::Composition> read(const QByteArray &Bytes, const sprite::layout::SheetRowCounts &Rows)
{
    QByteArray Copy = Bytes;
    QBuffer Buffer(&Copy);
    Buffer.open(QIODevice::ReadOnly);
    return charlist::readList(Buffer, u"fuzz.txt"_s, Rows);
}

// The number of lines of Bytes: LF-ended pieces, and a last piece without its end.
qsizetype lineCount(const QByteArray &Bytes)
{
    return Bytes.count('\n') + (Bytes.isEmpty() || Bytes.endsWith('\n') ? 0 : 1);
}

// A colour token: one of the layers' own role names, '=', '#' and six lower-case hex digits.
const QRegularExpression &tokenGrammar()
{
    static const QRegularExpression Grammar(
        u"^(body\\.(main|under|legs|boots|gloves|leather|metal)|face\\.(skin|hair|eyes|band)|"
        "weapon\\.(metal|grip|accent)|shield\\.(field|charge|rim|back|strap))=#[0-9a-f]{6}$"_s);
    return Grammar;
}

// Checks that Value carries exactly the tokens of Line past its four numbers, each a token of
// the grammar and each role once.
void checkTokens(const QString &Line, const sprite::layout::Composition &Value, const QByteArray &Input)
{
    const QStringList Fields = Line.split(u' ');
    QSet<QString> Given, Roles;
    for (qsizetype Index = 4; Index < Fields.size(); ++Index) {
        if (!tokenGrammar().match(Fields[Index]).hasMatch())
            fail("a field past the numbers that is no colour token was accepted", Input);
        const QString Role = Fields[Index].section(u'=', 0, 0);
        if (Roles.contains(Role))
            fail("a role given twice was accepted", Input);
        Roles.insert(Role);
        Given.insert(Fields[Index]);
    }
    const QString Carried = Value.recolours().tokens();
    const QStringList Tokens = Carried.isEmpty() ? QStringList() : Carried.split(u' ');
    if (QSet<QString>(Tokens.begin(), Tokens.end()) != Given || Tokens.size() != Given.size())
        fail("the recolours are not the line's tokens", Input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size == 0)
        return 0;
    const sprite::layout::SheetRowCounts &Rows = (Data[0] & 1) ? SmallRows : BuiltInRows;
    const QByteArray Input(reinterpret_cast<const char *>(Data + 1), qsizetype(Size - 1));
    QByteArray Text = Input;
    if (Text.startsWith("\xEF\xBB\xBF"))
        Text.remove(0, 3);
    QList<sprite::layout::Composition> List;
    try {
        List = read(Input, Rows);
    } catch (const charlist::EListFileError &Error) {
        const QString Problem = charlist::englishProblem(Error.Value);
        const QString Expected = Error.Value.Line > 0
            ? u"fuzz.txt:%1: %2"_s.arg(QString::number(Error.Value.Line), Problem)
            : u"fuzz.txt: %1"_s.arg(Problem);
        if (QString::fromUtf8(Error.what()) != Expected || Problem.isEmpty() || Error.Value.File != u"fuzz.txt"_s)
            fail("the message is not file:line: problem", Input);
        if (Error.Value.Line < 0 || Error.Value.Line > lineCount(Text))
            fail("the error names a line that does not exist", Input);
        return 0;
    }

    if (Text.contains('\0') || QString::fromUtf8(Text).toUtf8() != Text)
        fail("a list that is not UTF-8 text was accepted", Input);
    if (List.size() != lineCount(Text))
        fail("not one composition per line", Input);
    QStringList Lines = QString::fromUtf8(Text).split(u'\n');
    if (Text.endsWith('\n'))
        Lines.removeLast();
    QByteArray Written;
    for (qsizetype At = 0; At < List.size(); ++At) {
        const sprite::layout::Composition &Value = List[At];
        QString Line = Lines[At];
        if (Line.endsWith(u'\r'))
            Line.chop(1);
        checkTokens(Line, Value, Input);
        const auto Frames = Value.firstFrames();
        for (size_t Layer = 0; Layer < Frames.size(); ++Layer) {
            const int Frame = Frames[Layer];
            if (Frame == -1 ? Layer == 0 : (Frame < 0 || Frame % 12 != 0 || Frame / 12 >= Rows[Layer]))
                fail("a field outside the rules was accepted", Input);
            if (Value.sheet(sprite::layout::Layer(Layer)) != int(Layer))
                fail("a layer is not on its own sheet", Input);
        }
        Written += Value.toCharacterLine().toLatin1() + "\r\n";
    }
    if (read(Written, Rows) != List)
        fail("an accepted list does not read back the same when written", Input);
    return 0;
}
