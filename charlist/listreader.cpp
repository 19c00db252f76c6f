#include "charlist/listreader.h"

#include "fileio/inputfile.h"
#include "fileio/safesave.h"
#include "message/lookalike.h"

#include <QChar>
#include <QFile>
#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace charlist {

namespace {

// Bytes read from the device at a time.
constexpr size_t ChunkBytes = 64 * 1024;
constexpr QByteArrayView Utf8Mark("\xEF\xBB\xBF");

// A problem of a line (File and Line are set where it is thrown).
ListProblem problem(Rule What, QStringList Arguments = {})
{
    return ListProblem{What, QString(), 0, std::move(Arguments), 0};
}

ListProblem fieldProblem(Rule What, int Field, QStringList Arguments)
{
    Arguments.prepend(layerArgument(Field));
    return problem(What, std::move(Arguments));
}

// Throws Problem as the fault of line Line of FileName (0: of the whole file).
[[noreturn]] void refuse(const QString &FileName, int Line, ListProblem Problem)
{
    Problem.File = FileName;
    Problem.Line = Line;
    throw listError(std::move(Problem));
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
        return problem(Rule::Tab, {QString::number(Field)});
    const QChar::Category Category = QChar::category(Code);
    if (Category == QChar::Separator_Space && Code != U' ')
        return problem(Rule::OtherSpace, {codePoint(Code), QString::number(Field)});
    if (Category == QChar::Other_Format || Category == QChar::Separator_Line
        || Category == QChar::Separator_Paragraph)
        return problem(Rule::Invisible, {codePoint(Code), QString::number(Field)});
    return std::nullopt;
}

// The problem of a CR inside Bytes, a line ended by its LF.
ListProblem crInLine(QByteArrayView Bytes)
{
    return problem(Rule::CrInLine, {QString::number(Bytes.first(Bytes.indexOf('\r')).count(' ') + 1)});
}

ListProblem tokenProblem(const QString &Token, sprite::layout::TokenProblem Why)
{
    switch (Why) {
    case sprite::layout::TokenProblem::Form:
        return problem(Rule::TokenForm, {Token});
    case sprite::layout::TokenProblem::Layer:
        return problem(Rule::TokenLayer, {Token});
    case sprite::layout::TokenProblem::Role:
        return problem(Rule::TokenRole, {Token});
    case sprite::layout::TokenProblem::Colour:
        return problem(Rule::TokenColour, {Token});
    case sprite::layout::TokenProblem::Twice:
        return problem(Rule::TokenTwice, {Token});
    }
    return problem(Rule::TokenForm, {Token});
}

// Returns the problem of one line's bytes (line end removed), or nothing, and hands its
// composition to Take when it has none.
std::optional<ListProblem> lineProblem(QByteArrayView Bytes, const sprite::layout::SheetRowCounts &Rows,
                                       const CompositionTaker &Take)
{
    if (Bytes.contains('\0'))
        return problem(Rule::Nul);
    if (Bytes.contains('\r'))
        return crInLine(Bytes);
    QString Line;
    const bool Ascii = std::all_of(Bytes.begin(), Bytes.end(), [](char Byte) { return uchar(Byte) < 0x80; });
    if (Ascii) {
        // The common case, and most of a long list's reading time: ASCII needs no decoder.
        Line = QString::fromLatin1(Bytes);
    } else {
        // A mark past the start of the file is kept, as a character that no field may hold.
        QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                         QStringDecoder::Flag::ConvertInitialBom);
        Line = Decoder.decode(Bytes);
        if (Decoder.hasError())
            return problem(Rule::NotUtf8);
    }
    int Field = 1;
    for (const char32_t Code : Line.toUcs4()) {
        if (Code == U' ')
            ++Field;
        else if (const std::optional<ListProblem> Hidden = hiddenCharacterProblem(Code, Field))
            return Hidden;
        else if (Code < 0x20 || (Code >= 0x7F && Code <= 0x9F))
            return problem(Rule::Control, {codePoint(Code)});
    }
    if (const std::optional<message::LookAlike> Like = Ascii ? std::nullopt : message::firstLookAlike(Line)) {
        const qsizetype At = Line.indexOf(QString::fromUcs4(&Like->Code, 1));
        return problem(Rule::LookAlike, {codePoint(Like->Code), message::unicodeName(Like->Code), Like->Like,
                                         QString::number(QStringView(Line).first(At).count(u' ') + 1)});
    }
    if (Line.isEmpty())
        return problem(Rule::EmptyLine);
    const QStringList Fields = Line.split(u' ');
    for (qsizetype Index = 0; Index < Fields.size(); ++Index)
        if (Fields[Index].isEmpty())
            return problem(Rule::EmptyField, {QString::number(Index + 1)});
    if (Fields.size() < sprite::layout::LayerCount)
        return problem(Rule::FieldCount, {QString::number(Fields.size())});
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
    sprite::layout::Composition Read = sprite::layout::Composition::fromFirstFrames(Frames[0], Frames[1], Frames[2], Frames[3]);
    Read.setRecolours(Colours);
    Take(std::move(Read));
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

std::optional<ListProblem> listFieldProblem(const QString &Text, int Field, int Rows, int *Value)
{
    const std::optional<int> Frame = sprite::layout::lineInteger(Text);
    const int LastFirstFrame = (Rows - 1) * sprite::layout::FramesPerRow;
    if (!Frame) {
        if (integerInForm(Text) && Rows > 0)
            return fieldProblem(Rule::OutOfRange, Field,
                                {Text, QString::number(Field == int(sprite::layout::Layer::Body) ? 0 : -1),
                                 QString::number(LastFirstFrame)});
        return problem(Rule::NotInteger, {Text});
    }
    if (Value)
        *Value = *Frame;
    if (*Frame == -1) {
        if (Field == int(sprite::layout::Layer::Body))
            return problem(Rule::BodyMinusOne);
        return std::nullopt;
    }
    const QString Number = QString::number(*Frame);
    if (*Frame < 0)
        return fieldProblem(Rule::Negative, Field, {Number});
    if (*Frame % sprite::layout::FramesPerRow == 0 && *Frame / sprite::layout::FramesPerRow < Rows)
        return std::nullopt;
    if (*Frame % sprite::layout::FramesPerRow != 0)
        return fieldProblem(Rule::NotRowStart, Field,
                            {Number, QString::number(sprite::layout::FramesPerRow)});
    if (Rows <= 0)
        return fieldProblem(Rule::EmptySheet, Field, {Number});
    return fieldProblem(Rule::PastLastRow, Field,
                        {Number, QString::number(Rows), QString::number(LastFirstFrame)});
}

void readList(QIODevice &Device, const QString &FileName, const sprite::layout::SheetRowCounts &Rows,
              const CompositionTaker &Take)
{
    QByteArray Buffer; // bytes read and not yet taken as lines: the start of the next line
    std::array<char, ChunkBytes> Chunk;
    qint64 Total = 0;
    int Line = 0;
    bool MarkChecked = false;
    // A CR in a line is an old line end when the pieces it parts look like lines of their own
    // (four fields or more; a whole file of them is one long line): every piece, or the first
    // and at least one more, so that a file of such line ends with a faulty line among them (an
    // empty one, a short one) is still called what it is. Else the CR is inside a line.
    const auto crProblem = [](QByteArrayView Bytes) {
        QList<QByteArrayView> Pieces;
        for (qsizetype Start = 0;;) {
            const qsizetype End = Bytes.indexOf('\r', Start);
            Pieces.append(Bytes.sliced(Start, (End < 0 ? Bytes.size() : End) - Start));
            if (End < 0)
                break;
            Start = End + 1;
        }
        if (Pieces.back().isEmpty())
            Pieces.removeLast();
        const auto lineLike = [](QByteArrayView Piece) { return Piece.count(' ') >= sprite::layout::LayerCount - 1; };
        const bool Lines = std::all_of(Pieces.begin(), Pieces.end(), lineLike)
                           || (lineLike(Pieces.front()) && std::count_if(Pieces.begin(), Pieces.end(), lineLike) >= 2);
        return Lines ? problem(Rule::CrAlone) : crInLine(Bytes);
    };
    const auto finishLine = [&](QByteArrayView Bytes) {
        ++Line;
        if (Bytes.endsWith('\r'))
            Bytes.chop(1);
        if (Bytes.contains('\r') && !Bytes.contains('\0'))
            refuse(FileName, Line, crProblem(Bytes));
        if (Bytes.size() > MaxListLineBytes)
            refuse(FileName, Line, problem(Rule::TooLong));
        if (std::optional<ListProblem> Problem = lineProblem(Bytes, Rows, Take))
            refuse(FileName, Line, std::move(*Problem));
    };
    for (;;) {
        const qint64 Got = Device.read(Chunk.data(), qint64(Chunk.size()));
        if (Got < 0) {
            // A file's read sets errno, which the window can say in its own words; the device's
            // own words are the command line's.
            const int Errno = qobject_cast<QFileDevice *>(&Device) ? errno : 0;
            refuse(FileName, 0, ListProblem{Rule::CannotRead, QString(), 0, {Device.errorString()}, Errno});
        }
        if (Got == 0) {
            // The end, or, on a pipe or socket, no data yet.
            if (!Device.waitForReadyRead(-1))
                break;
            continue;
        }
        Total += Got;
        if (Total > MaxListFileBytes)
            refuse(FileName, 0, problem(Rule::TooLarge));
        Buffer.append(Chunk.data(), qsizetype(Got));
        if (!MarkChecked) {
            // Only a whole mark at the very start is one; its bytes may arrive in several reads.
            if (Buffer.size() < Utf8Mark.size() && Utf8Mark.startsWith(Buffer))
                continue;
            if (looksLikeUtf16(Buffer))
                refuse(FileName, 0, problem(Rule::Utf16));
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
                refuse(FileName, Line + 1, problem(Rule::CrAlone));
            refuse(FileName, Line + 1, problem(Rule::TooLong));
        }
    }
    if (!MarkChecked && looksLikeUtf16(Buffer))
        refuse(FileName, 0, problem(Rule::Utf16));
    if (!Buffer.isEmpty())
        finishLine(Buffer);
}

QList<sprite::layout::Composition> readList(QIODevice &Device, const QString &FileName, const sprite::layout::SheetRowCounts &Rows)
{
    QList<sprite::layout::Composition> Result;
    readList(Device, FileName, Rows, [&Result](sprite::layout::Composition &&Read) { Result.append(std::move(Read)); });
    return Result;
}

namespace {

// Opens FileName for readListFile, refusing it as that says before a byte of it is read.
std::unique_ptr<QFile> openListFile(const QString &FileName)
{
    fileio::OpenedInput Input = fileio::openRegularInput(FileName);
    switch (Input.Kind) {
    case fileio::InputKind::Regular:
        break;
    case fileio::InputKind::Missing:
        refuse(FileName, 0, problem(Rule::NoSuchFile));
    case fileio::InputKind::Folder:
        refuse(FileName, 0, problem(Rule::Folder));
    default:
        refuse(FileName, 0, problem(Rule::NotRegular, {QString::number(int(Input.Kind))}));
    }
    if (!Input.File)
        refuse(FileName, 0, ListProblem{Rule::CannotOpen, QString(), 0, {}, Input.Error});
    // A list that a killed save left is refused with the name of the copy that holds its list.
    if (const QString Copy = fileio::interruptedSaveCopy(FileName); !Copy.isEmpty())
        refuse(FileName, 0, problem(Rule::Interrupted, {Copy}));
    // A regular file that says it is too large is refused before any of it is read; readList
    // counts the bytes too, for devices and files that grow.
    if (Input.File->size() > MaxListFileBytes)
        refuse(FileName, 0, problem(Rule::TooLarge));
    return std::move(Input.File);
}

} // namespace

void readListFile(const QString &FileName, const sprite::layout::SheetRowCounts &Rows, const CompositionTaker &Take)
{
    const std::unique_ptr<QFile> File = openListFile(FileName);
    readList(*File, FileName, Rows, Take);
}

QList<sprite::layout::Composition> readListFile(const QString &FileName, const sprite::layout::SheetRowCounts &Rows)
{
    const std::unique_ptr<QFile> File = openListFile(FileName);
    QList<sprite::layout::Composition> Result;
    // Room for as many lines as the file can hold (8 bytes a line at least, with its line end),
    // so that the list is never copied while it grows (a copy left the old one's pages resident:
    // 66 bytes a line held instead of 48). Room not filled is never touched and costs no memory.
    Result.reserve(File->size() / 8 + 1);
    readList(*File, FileName, Rows, [&Result](sprite::layout::Composition &&Read) { Result.append(std::move(Read)); });
    return Result;
}

} // namespace charlist
