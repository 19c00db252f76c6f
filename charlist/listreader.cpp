#include "charlist/listreader.h"

#include "fileio/inputfile.h"

#include <QChar>
#include <QFile>
#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Bytes read from the device at a time.
constexpr size_t ChunkBytes = 64 * 1024;
constexpr QByteArrayView Utf8Mark("\xEF\xBB\xBF");
// A field quoted in the window longer than this is shown by its start and end around an
// ellipsis, with its length: a message box cuts a long word off at its edge, and the user would
// not see the rest of the message.
constexpr qsizetype LongestShownField = 24;

// One problem in both languages. %-arguments are the same in both; where a text names a field,
// its name is the first argument, given in each language's own word.
struct Words
{
    const char16_t *English;
    const char16_t *Polish;
};

// Every problem the reader reports.
namespace text {
constexpr Words NoSuchFile{u"no such file", u"plik nie istnieje"};
constexpr Words Folder{u"is a folder, not a list file", u"to folder, a nie plik listy"};
constexpr Words NotRegular{u"is %1, not a list file", u"to %1, a nie plik listy"};
constexpr Words CannotOpen{u"cannot be opened: %1", u"nie można go otworzyć: %1"};
constexpr Words CannotRead{u"cannot be read: %1", u"nie można go odczytać: %1"};
constexpr Words TooLarge{u"larger than %1 MiB; a list file is text of at most %2 bytes",
                         u"jest większy niż %1 MiB; plik listy to tekst o długości najwyżej %2 bajtów"};
constexpr Words Utf16{u"a UTF-16 file: save it as UTF-8", u"to plik w UTF-16: zapisz go w UTF-8"};
constexpr Words TooLong{u"longer than %1 bytes", u"jest dłuższy niż %1 bajtów"};
constexpr Words Nul{u"holds a NUL byte: not a text file",
                    u"zawiera bajt NUL: to nie jest plik tekstowy"};
constexpr Words NotUtf8{u"is not valid UTF-8 text", u"nie jest poprawnym tekstem UTF-8"};
constexpr Words CrAlone{u"lines end in CR alone: use LF or CR LF",
                        u"wiersze kończą się samym znakiem CR: użyj LF albo CR LF"};
constexpr Words Control{u"holds the control character U+%1: not a text file",
                        u"zawiera znak sterujący U+%1: to nie jest plik tekstowy"};
constexpr Words Tab{u"a tab (U+0009) in field %1: fields are separated by single blanks (U+0020)",
                    u"tabulator (U+0009) w polu %1: pola oddziela pojedyncza spacja (U+0020)"};
constexpr Words OtherSpace{u"the space character U+%1 in field %2: fields are separated by single "
                           "blanks (U+0020)",
                           u"znak odstępu U+%1 w polu %2: pola oddziela pojedyncza zwykła spacja "
                           "(U+0020)"};
constexpr Words Invisible{u"the invisible character U+%1 in field %2: a field holds only a sign "
                          "and digits",
                          u"niewidoczny znak U+%1 w polu %2: pole zawiera tylko znak liczby i cyfry"};
constexpr Words EmptyLine{u"empty line; a line holds the four first frames \"body face weapon shield\"",
                          u"pusty wiersz; wiersz zawiera cztery pierwsze klatki \"korpus twarz broń "
                          "tarcza\""};
constexpr Words EmptyField{u"empty field %1: fields are separated by single blanks, with none at "
                           "the start or the end of the line",
                           u"puste pole %1: pola oddziela pojedyncza spacja, bez spacji na początku "
                           "i na końcu wiersza"};
constexpr Words FieldCount{u"%1 fields; a line holds exactly 4 (body face weapon shield), "
                           "separated by single blanks",
                           u"liczba pól: %1; wiersz zawiera dokładnie 4 pola (korpus twarz broń "
                           "tarcza) oddzielone pojedynczymi spacjami"};
constexpr Words NotInteger{u"'%1' is not a valid integer value", u"'%1' nie jest poprawną liczbą całkowitą"};
constexpr Words OutOfRange{u"%1 frame %2 is out of range: numbers must be between %3 and %4",
                           u"klatka %1 %2 jest poza zakresem: liczby muszą się mieścić między %3 a %4"};
constexpr Words BodyMinusOne{u"the body must not be -1: every character has a body",
                             u"korpus nie może być -1: każda postać ma korpus"};
constexpr Words Negative{u"%1 frame %2 is neither -1 nor the first frame of a row",
                         u"klatka %1 %2 nie jest ani -1, ani pierwszą klatką wiersza"};
constexpr Words NotRowStart{u"%1 frame %2 is not the first frame of a row (a multiple of %3)",
                            u"klatka %1 %2 nie jest pierwszą klatką wiersza (wielokrotnością %3)"};
constexpr Words PastLastRow{u"%1 frame %2 is past the last row of its sheet (%3 rows: first frames "
                            "0 to %4)",
                            u"klatka %1 %2 leży za ostatnim wierszem arkusza (wierszy: %3; pierwsze "
                            "klatki od 0 do %4)"};
constexpr Words EmptySheet{u"%1 frame %2 names a row of an empty sheet",
                           u"klatka %1 %2 wskazuje wiersz pustego arkusza"};
constexpr Words NoCharacter{u"the list holds no character", u"lista nie zawiera żadnej postaci"};
} // namespace text

// The layers' names as a field's owner: "body frame 13", "klatka korpusu 13".
constexpr std::array<Words, sprite::layout::LayerCount> FieldNames{
    Words{u"body", u"korpusu"}, Words{u"face", u"twarzy"}, Words{u"weapon", u"broni"},
    Words{u"shield", u"tarczy"}};

ListProblem problem(const Words &W, const QStringList &Arguments = {}, const Words *Field = nullptr)
{
    QString English = QString::fromUtf16(W.English);
    QString Polish = QString::fromUtf16(W.Polish);
    if (Field) {
        English = English.arg(QString::fromUtf16(Field->English));
        Polish = Polish.arg(QString::fromUtf16(Field->Polish));
    }
    for (const QString &Argument : Arguments) {
        English = English.arg(Argument);
        Polish = Polish.arg(Argument);
    }
    return {English, Polish};
}

ListProblem fieldProblem(const Words &W, int Field, const QStringList &Arguments)
{
    return problem(W, Arguments, &FieldNames[size_t(Field)]);
}

// A few system reasons in Polish, for the window; the rest keep the system's own words.
QString systemReason(int Error, const QString &English)
{
    switch (Error) {
    case EACCES:
    case EPERM:
        return u"brak uprawnień"_s;
    case EIO:
        return u"błąd wejścia/wyjścia"_s;
    case ELOOP:
        return u"zbyt wiele dowiązań symbolicznych"_s;
    case ENAMETOOLONG:
        return u"za długa nazwa"_s;
    default:
        return English;
    }
}

ListProblem systemProblem(const Words &W, int Error)
{
    const QString English = QString::fromLocal8Bit(std::strerror(Error));
    return {QString::fromUtf16(W.English).arg(English),
            QString::fromUtf16(W.Polish).arg(systemReason(Error, English))};
}

ListProblem tooLargeProblem()
{
    return problem(text::TooLarge, {QString::number(MaxListFileBytes / (1024 * 1024)),
                                    QString::number(MaxListFileBytes)});
}

QString messageOf(const QString &FileName, int Line, const QString &Problem)
{
    if (Line > 0)
        return u"%1:%2: %3"_s.arg(FileName, QString::number(Line), Problem);
    return u"%1: %2"_s.arg(FileName, Problem);
}

QString codePoint(char32_t Code)
{
    return QString::number(uint(Code), 16).toUpper().rightJustified(4, u'0');
}

// Returns true when Bytes, the start of a file, look like UTF-16 text: a UTF-16 byte-order
// mark, or ASCII characters each with a zero byte before or after it.
bool looksLikeUtf16(QByteArrayView Bytes)
{
    if (Bytes.startsWith("\xFF\xFE") || Bytes.startsWith("\xFE\xFF"))
        return true;
    const qsizetype Pairs = std::min<qsizetype>(Bytes.size() / 2, 32);
    if (Pairs < 2)
        return false;
    bool LittleEndian = true, BigEndian = true;
    for (qsizetype Pair = 0; Pair < Pairs; ++Pair) {
        const uchar Even = uchar(Bytes[2 * Pair]), Odd = uchar(Bytes[2 * Pair + 1]);
        LittleEndian = LittleEndian && Odd == 0 && Even != 0 && Even < 0x80;
        BigEndian = BigEndian && Even == 0 && Odd != 0 && Odd < 0x80;
    }
    return LittleEndian || BigEndian;
}

// Returns the problem of a character that a user cannot see or cannot tell from a blank, in
// field Field (1-based), or nothing.
std::optional<ListProblem> hiddenCharacterProblem(char32_t Code, int Field)
{
    if (Code == U'\t')
        return problem(text::Tab, {QString::number(Field)});
    const QChar::Category Category = QChar::category(Code);
    if (Category == QChar::Separator_Space && Code != U' ')
        return problem(text::OtherSpace, {codePoint(Code), QString::number(Field)});
    if (Category == QChar::Other_Format || Category == QChar::Separator_Line
        || Category == QChar::Separator_Paragraph)
        return problem(text::Invisible, {codePoint(Code), QString::number(Field)});
    return std::nullopt;
}

// Returns the problem of a colour token: the English of the roles' own text, and the same in
// Polish.
ListProblem tokenProblem(const QString &Token, sprite::layout::TokenProblem Why)
{
    const QString Quoted = u"'"_s + Token + u"'"_s;
    const qsizetype Dot = Token.indexOf(u'.');
    const qsizetype Equals = Token.indexOf(u'=');
    QString Polish;
    switch (Why) {
    case sprite::layout::TokenProblem::Form:
        Polish = u"%1 nie jest tokenem koloru warstwa.rola=#rrggbb; po czterech liczbach wiersz "
                 "zawiera tylko takie tokeny, oddzielone pojedynczymi spacjami"_s.arg(Quoted);
        break;
    case sprite::layout::TokenProblem::Layer:
        Polish = u"%1: nieznana warstwa '%2' (body, face, weapon, shield)"_s.arg(Quoted, Token.first(Dot));
        break;
    case sprite::layout::TokenProblem::Role:
        Polish = u"%1: warstwa %2 nie ma roli '%3'"_s.arg(Quoted, Token.first(Dot),
                                                          Token.sliced(Dot + 1, Equals - Dot - 1));
        break;
    case sprite::layout::TokenProblem::Colour:
        Polish = u"%1: kolor nie ma postaci #rrggbb z małymi cyframi szesnastkowymi"_s.arg(Quoted);
        break;
    case sprite::layout::TokenProblem::Twice:
        Polish = u"%1: rola %2 występuje dwa razy"_s.arg(Quoted, Token.first(Equals));
        break;
    }
    return {sprite::layout::tokenProblemText(Token, Why), Polish};
}

// Returns the problem of one line's bytes (line end removed), or nothing, and appends its
// composition to Out when it has none.
std::optional<ListProblem> lineProblem(QByteArrayView Bytes, const SheetRowCounts &Rows,
                                       QList<Composition> &Out)
{
    if (Bytes.contains('\0'))
        return problem(text::Nul);
    if (Bytes.contains('\r'))
        return problem(text::CrAlone);
    QString Line;
    if (std::all_of(Bytes.begin(), Bytes.end(), [](char Byte) { return uchar(Byte) < 0x80; })) {
        // The common case, and most of a long list's reading time: ASCII needs no decoder.
        Line = QString::fromLatin1(Bytes);
    } else {
        // A mark past the start of the file is kept, as a character that no field may hold.
        QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                         QStringDecoder::Flag::ConvertInitialBom);
        Line = Decoder.decode(Bytes);
        if (Decoder.hasError())
            return problem(text::NotUtf8);
    }
    int Field = 1;
    for (const char32_t Code : Line.toUcs4()) {
        if (Code == U' ')
            ++Field;
        else if (const std::optional<ListProblem> Hidden = hiddenCharacterProblem(Code, Field))
            return Hidden;
        else if (Code < 0x20 || (Code >= 0x7F && Code <= 0x9F))
            return problem(text::Control, {codePoint(Code)});
    }
    if (Line.isEmpty())
        return problem(text::EmptyLine);
    const QStringList Fields = Line.split(u' ');
    for (qsizetype Index = 0; Index < Fields.size(); ++Index)
        if (Fields[Index].isEmpty())
            return problem(text::EmptyField, {QString::number(Index + 1)});
    if (Fields.size() < sprite::layout::LayerCount)
        return problem(text::FieldCount, {QString::number(Fields.size())});
    std::array<int, sprite::layout::LayerCount> Frames{};
    for (int Index = 0; Index < sprite::layout::LayerCount; ++Index) {
        if (std::optional<ListProblem> Problem = listFieldProblem(
                Fields[Index], Index, Rows[size_t(Index)], &Frames[size_t(Index)]))
            return Problem;
    }
    // Colour tokens follow the numbers, one per recoloured role.
    sprite::layout::Recolours Colours;
    for (qsizetype Token = sprite::layout::LayerCount; Token < Fields.size(); ++Token) {
        sprite::layout::TokenProblem Why = sprite::layout::TokenProblem::Form;
        const auto Parsed = sprite::layout::parseToken(Fields[Token], &Why);
        if (Parsed && Colours.colour(Parsed->Where, Parsed->Role))
            return tokenProblem(Fields[Token], sprite::layout::TokenProblem::Twice);
        if (!Parsed)
            return tokenProblem(Fields[Token], Why);
        Colours.set(Parsed->Where, Parsed->Role, Parsed->Colour);
    }
    Out.append(Composition::fromFirstFrames(Frames[0], Frames[1], Frames[2], Frames[3]));
    Out.back().setRecolours(Colours);
    return std::nullopt;
}

// Returns true when Text is a sign and digits: an integer in form, whatever its size.
bool integerInForm(const QString &Text)
{
    qsizetype At = !Text.isEmpty() && (Text.front() == u'-' || Text.front() == u'+') ? 1 : 0;
    if (At == Text.size())
        return false;
    return std::all_of(Text.begin() + At, Text.end(),
                       [](QChar Digit) { return Digit >= u'0' && Digit <= u'9'; });
}

} // namespace

ListProblem emptyListProblem()
{
    return problem(text::NoCharacter);
}

EListFileError::EListFileError(const QString &FileName, int Line, const ListProblem &Problem)
    : std::runtime_error(messageOf(FileName, Line, Problem.English).toStdString()),
      File(FileName), LineNumber(Line), What(Problem)
{
}

std::optional<ListProblem> listFieldProblem(const QString &Text, int Field, int Rows, int *Value)
{
    const std::optional<int> Frame = lineInteger(Text);
    const int LastFirstFrame = (Rows - 1) * sprite::layout::FramesPerRow;
    if (!Frame) {
        if (integerInForm(Text) && Rows > 0)
            return fieldProblem(text::OutOfRange, Field,
                                {Text, QString::number(Field == int(sprite::layout::Layer::Body) ? 0 : -1),
                                 QString::number(LastFirstFrame)});
        ListProblem Problem = problem(text::NotInteger, {Text});
        if (Text.size() > LongestShownField)
            Problem.Polish = QString::fromUtf16(text::NotInteger.Polish)
                                 .replace(u"'%1'"_s, u"'%1…%2' (długość: %3)"_s)
                                 .arg(Text.left(LongestShownField - 8), Text.right(4))
                                 .arg(Text.size());
        return Problem;
    }
    if (Value)
        *Value = *Frame;
    if (*Frame == -1) {
        if (Field == int(sprite::layout::Layer::Body))
            return problem(text::BodyMinusOne);
        return std::nullopt;
    }
    const QString Number = QString::number(*Frame);
    if (*Frame < 0)
        return fieldProblem(text::Negative, Field, {Number});
    if (*Frame % sprite::layout::FramesPerRow == 0 && *Frame / sprite::layout::FramesPerRow < Rows)
        return std::nullopt;
    if (*Frame % sprite::layout::FramesPerRow != 0)
        return fieldProblem(text::NotRowStart, Field,
                            {Number, QString::number(sprite::layout::FramesPerRow)});
    if (Rows <= 0)
        return fieldProblem(text::EmptySheet, Field, {Number});
    return fieldProblem(text::PastLastRow, Field,
                        {Number, QString::number(Rows), QString::number(LastFirstFrame)});
}

QList<Composition> readList(QIODevice &Device, const QString &FileName, const SheetRowCounts &Rows)
{
    QList<Composition> Result;
    QByteArray Buffer; // bytes read and not yet taken as lines: the start of the next line
    std::array<char, ChunkBytes> Chunk;
    qint64 Total = 0;
    int Line = 0;
    bool MarkChecked = false;
    const auto finishLine = [&](QByteArrayView Bytes) {
        ++Line;
        if (Bytes.endsWith('\r'))
            Bytes.chop(1);
        // Old line ends first: a whole file of them is one long line.
        if (Bytes.contains('\r') && !Bytes.contains('\0'))
            throw EListFileError(FileName, Line, problem(text::CrAlone));
        if (Bytes.size() > MaxListLineBytes)
            throw EListFileError(FileName, Line, problem(text::TooLong, {QString::number(MaxListLineBytes)}));
        if (std::optional<ListProblem> Problem = lineProblem(Bytes, Rows, Result))
            throw EListFileError(FileName, Line, *Problem);
    };
    for (;;) {
        const qint64 Got = Device.read(Chunk.data(), qint64(Chunk.size()));
        if (Got < 0)
            throw EListFileError(FileName, 0, problem(text::CannotRead, {Device.errorString()}));
        if (Got == 0) {
            // The end, or, on a pipe or socket, no data yet.
            if (!Device.waitForReadyRead(-1))
                break;
            continue;
        }
        Total += Got;
        if (Total > MaxListFileBytes)
            throw EListFileError(FileName, 0, tooLargeProblem());
        Buffer.append(Chunk.data(), qsizetype(Got));
        if (!MarkChecked) {
            // Only a whole mark at the very start is one; its bytes may arrive in several reads.
            if (Buffer.size() < Utf8Mark.size() && Utf8Mark.startsWith(Buffer))
                continue;
            if (looksLikeUtf16(Buffer))
                throw EListFileError(FileName, 0, problem(text::Utf16));
            if (Buffer.startsWith(Utf8Mark))
                Buffer.remove(0, Utf8Mark.size());
            MarkChecked = true;
        }
        qsizetype Start = 0;
        for (qsizetype End; (End = Buffer.indexOf('\n', Start)) >= 0; Start = End + 1)
            finishLine(QByteArrayView(Buffer).sliced(Start, End - Start));
        Buffer.remove(0, Start);
        // One byte over the limit for a CR whose LF is still to come.
        if (Buffer.size() > MaxListLineBytes + 1) {
            if (QByteArrayView(Buffer).chopped(1).contains('\r') && !Buffer.contains('\0'))
                throw EListFileError(FileName, Line + 1, problem(text::CrAlone));
            throw EListFileError(FileName, Line + 1, problem(text::TooLong, {QString::number(MaxListLineBytes)}));
        }
    }
    if (!MarkChecked && looksLikeUtf16(Buffer))
        throw EListFileError(FileName, 0, problem(text::Utf16));
    if (!Buffer.isEmpty())
        finishLine(Buffer);
    return Result;
}

QList<Composition> readListFile(const QString &FileName, const SheetRowCounts &Rows)
{
    const fileio::OpenedInput Input = fileio::openRegularInput(FileName);
    switch (Input.Kind) {
    case fileio::InputKind::Regular:
        break;
    case fileio::InputKind::Missing:
        throw EListFileError(FileName, 0, problem(text::NoSuchFile));
    case fileio::InputKind::Folder:
        throw EListFileError(FileName, 0, problem(text::Folder));
    default:
        throw EListFileError(FileName, 0, {QString::fromUtf16(text::NotRegular.English).arg(fileio::inputKindText(Input.Kind)),
                                           QString::fromUtf16(text::NotRegular.Polish).arg(fileio::inputKindTextPolish(Input.Kind))});
    }
    if (!Input.File)
        throw EListFileError(FileName, 0, systemProblem(text::CannotOpen, Input.Error));
    QFile &File = *Input.File;
    // A regular file that says it is too large is refused before any of it is read; readList
    // counts the bytes too, for devices and files that grow.
    if (File.size() > MaxListFileBytes)
        throw EListFileError(FileName, 0, tooLargeProblem());
    return readList(File, FileName, Rows);
}
