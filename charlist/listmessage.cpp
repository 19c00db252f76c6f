#include "charlist/listmessage.h"

#include "charlist/listreader.h"

#include "fileio/inputfile.h"
#include "fileio/messages.h"
#include "sprite/layout/roles.h"

#include <array>

using namespace Qt::StringLiterals;

namespace charlist {

namespace {

// The layers' names as the owner of a first frame: "body frame 13".
constexpr std::array<const char16_t *, sprite::layout::LayerCount> FieldNames{u"body", u"face", u"weapon",
                                                                              u"shield"};

QString fieldName(const QString &Argument)
{
    return QString::fromUtf16(FieldNames[size_t(layerOfArgument(Argument))]);
}

// Returns argument Index of Problem, or an empty text where the value lacks it.
QString argument(const ListProblem &Problem, qsizetype Index)
{
    return Problem.Args.value(Index);
}

QString tokenText(const ListProblem &Problem, sprite::layout::TokenProblem Why)
{
    return sprite::layout::tokenProblemText(argument(Problem, 0), Why);
}

} // namespace

QString layerArgument(int Layer)
{
    return QString::number(Layer);
}

int layerOfArgument(const QString &Argument)
{
    // A value made by layerArgument; anything else names the body rather than no layer.
    const int Layer = Argument.toInt();
    return Layer >= 0 && Layer < sprite::layout::LayerCount ? Layer : 0;
}

QString englishProblem(const ListProblem &P)
{
    const auto A = [&P](qsizetype Index) { return argument(P, Index); };
    switch (P.What) {
    case Rule::NoSuchFile:
        return u"no such file"_s;
    case Rule::Folder:
        return u"is a folder, not a list file"_s;
    case Rule::NotRegular:
        return u"is %1, not a list file"_s.arg(fileio::inputKindText(fileio::InputKind(A(0).toInt())));
    case Rule::CannotOpen:
        return u"cannot be opened: %1"_s.arg(message::systemReason(P.Errno));
    case Rule::Interrupted:
        return u"a save was interrupted before the list was whole; the list as it was before that save is in %1: "
               "rename that file back to open it, or save the list again to replace both"_s.arg(fileio::quotedName(A(0)));
    case Rule::CannotRead:
        return u"cannot be read: %1"_s.arg(A(0));
    case Rule::TooLarge:
        return u"larger than %1 MiB; a list file is text of at most %2 bytes"_s.arg(
            QString::number(MaxListFileBytes / (1024 * 1024)), QString::number(MaxListFileBytes));
    case Rule::Utf16:
        return u"a UTF-16 file: save it as UTF-8"_s;
    case Rule::TooLong:
        return u"longer than %1 bytes"_s.arg(MaxListLineBytes);
    case Rule::Nul:
        return u"holds a NUL byte: not a text file"_s;
    case Rule::NotUtf8:
        return u"is not valid UTF-8 text"_s;
    case Rule::CrAlone:
        return u"lines end in CR alone: use LF or CR LF"_s;
    case Rule::CrInLine:
        return u"a CR (U+000D) inside the line, in field %1: a CR may only come right before the LF that ends a line"_s
            .arg(A(0));
    case Rule::Control:
        return u"holds the control character U+%1: not a text file"_s.arg(A(0));
    case Rule::Tab:
        return u"a tab (U+0009) in field %1: fields are separated by single blanks (U+0020)"_s.arg(A(0));
    case Rule::OtherSpace:
        return u"the space character U+%1 in field %2: fields are separated by single blanks (U+0020)"_s
            .arg(A(0), A(1));
    case Rule::Invisible:
        return u"the invisible character U+%1 in field %2: a field holds only a sign and digits"_s.arg(A(0), A(1));
    case Rule::LookAlike:
        return u"U+%1 %2 in field %4 looks like '%3' but is another character"_s.arg(A(0), A(1), A(2), A(3));
    case Rule::EmptyLine:
        return u"empty line; a line holds the four first frames \"body face weapon shield\""_s;
    case Rule::EmptyField:
        return u"empty field %1: fields are separated by single blanks, with none at the start or the end "
               "of the line"_s.arg(A(0));
    case Rule::FieldCount:
        return u"%1 fields; a line holds exactly 4 (body face weapon shield), separated by single blanks"_s
            .arg(A(0));
    case Rule::NotInteger:
        return u"'%1' is not a valid integer value"_s.arg(A(0));
    case Rule::OutOfRange:
        return u"%1 frame %2 is out of range: numbers must be between %3 and %4"_s.arg(fieldName(A(0)), A(1),
                                                                                       A(2), A(3));
    case Rule::BodyMinusOne:
        return u"the body must not be -1: every character has a body"_s;
    case Rule::Negative:
        return u"%1 frame %2 is neither -1 nor the first frame of a row"_s.arg(fieldName(A(0)), A(1));
    case Rule::NotRowStart:
        return u"%1 frame %2 is not the first frame of a row (a multiple of %3)"_s.arg(fieldName(A(0)), A(1),
                                                                                      A(2));
    case Rule::PastLastRow:
        return u"%1 frame %2 is past the last row of its sheet (%3 rows: first frames 0 to %4)"_s.arg(
            fieldName(A(0)), A(1), A(2), A(3));
    case Rule::EmptySheet:
        return u"%1 frame %2 names a row of an empty sheet"_s.arg(fieldName(A(0)), A(1));
    case Rule::TokenForm:
        return tokenText(P, sprite::layout::TokenProblem::Form);
    case Rule::TokenLayer:
        return tokenText(P, sprite::layout::TokenProblem::Layer);
    case Rule::TokenRole:
        return tokenText(P, sprite::layout::TokenProblem::Role);
    case Rule::TokenColour:
        return tokenText(P, sprite::layout::TokenProblem::Colour);
    case Rule::TokenTwice:
        return tokenText(P, sprite::layout::TokenProblem::Twice);
    case Rule::NoCharacter:
        return u"the list holds no character"_s;
    case Rule::NotSavedCopyKept:
        return u"not saved: the file could not be written whole; the list as it was before an interrupted save is "
               "still in %1: rename that file back to open it"_s.arg(fileio::quotedName(A(0)));
    }
    return QString();
}

QString englishText(const ListProblem &Problem)
{
    if (Problem.Line > 0)
        return u"%1:%2: %3"_s.arg(fileio::quotedName(Problem.File), QString::number(Problem.Line), englishProblem(Problem));
    return u"%1: %2"_s.arg(fileio::quotedName(Problem.File), englishProblem(Problem));
}

EListFileError listError(ListProblem Problem)
{
    const QString English = englishText(Problem);
    return EListFileError(std::move(Problem), English);
}

} // namespace charlist
