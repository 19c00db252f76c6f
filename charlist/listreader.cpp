#include "listreader.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr std::array<const char16_t *, spritelayout::LayerCount> FieldNames{
    u"body", u"face", u"weapon", u"shield"};
// Bytes read from the device at a time.
constexpr size_t ChunkBytes = 64 * 1024;
constexpr QByteArrayView Utf8Mark("\xEF\xBB\xBF");

QString tooLargeProblem()
{
    return u"larger than %1 MiB; a list file is text of at most %2 bytes"_s
        .arg(MaxListFileBytes / (1024 * 1024))
        .arg(MaxListFileBytes);
}

QString messageOf(const QString &FileName, int Line, const QString &Problem)
{
    if (Line > 0)
        return u"%1:%2: %3"_s.arg(FileName, QString::number(Line), Problem);
    return u"%1: %2"_s.arg(FileName, Problem);
}

// Returns the problem of one line's bytes (line end removed), or nothing, and appends its
// composition to Out when it has none.
std::optional<QString> lineProblem(QByteArrayView Bytes, const SheetRowCounts &Rows,
                                   QList<Composition> &Out)
{
    if (Bytes.contains('\0'))
        return u"holds a NUL byte: not a text file"_s;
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
            return u"is not valid UTF-8 text"_s;
    }
    for (const QChar Character : Line) {
        const char16_t Code = Character.unicode();
        if ((Code < 0x20 && Code != u'\t') || (Code >= 0x7F && Code <= 0x9F))
            return u"holds the control character U+%1: not a text file"_s.arg(
                QString::number(Code, 16).toUpper().rightJustified(4, u'0'));
    }
    if (Line.isEmpty())
        return u"empty line; a line holds the four first frames \"body face weapon shield\""_s;
    const QStringList Fields = Line.split(u' ');
    for (qsizetype Index = 0; Index < Fields.size(); ++Index)
        if (Fields[Index].isEmpty())
            return u"empty field %1: fields are separated by single blanks, with none at the "
                   "start or the end of the line"_s.arg(Index + 1);
    if (Fields.size() < spritelayout::LayerCount)
        return u"%1 fields; a line holds exactly 4 (body face weapon shield), separated by "
               "single blanks"_s.arg(Fields.size());
    std::array<int, spritelayout::LayerCount> Frames{};
    for (int Field = 0; Field < spritelayout::LayerCount; ++Field) {
        const QString Problem = listFieldProblem(Fields[Field], Field, Rows[size_t(Field)],
                                                 &Frames[size_t(Field)]);
        if (!Problem.isEmpty())
            return Problem;
    }
    // Colour tokens follow the numbers, one per recoloured role.
    colourroles::Recolours Colours;
    for (qsizetype Field = spritelayout::LayerCount; Field < Fields.size(); ++Field) {
        colourroles::TokenProblem Why = colourroles::TokenProblem::Form;
        const auto Token = colourroles::parseToken(Fields[Field], &Why);
        if (Token && Colours.colour(Token->Where, Token->Role))
            return colourroles::tokenProblemText(Fields[Field], colourroles::TokenProblem::Twice);
        if (!Token)
            return colourroles::tokenProblemText(Fields[Field], Why);
        Colours.set(Token->Where, Token->Role, Token->Colour);
    }
    Out.append(Composition::fromFirstFrames(Frames[0], Frames[1], Frames[2], Frames[3]));
    Out.back().setRecolours(Colours);
    return std::nullopt;
}

} // namespace

EListFileError::EListFileError(const QString &FileName, int Line, const QString &Problem)
    : std::runtime_error(messageOf(FileName, Line, Problem).toStdString()),
      File(FileName), LineNumber(Line), What(Problem)
{
}

QString listFieldProblem(const QString &Text, int Field, int Rows, int *Value)
{
    const std::optional<int> Frame = lineInteger(Text);
    if (!Frame)
        return QString::fromUtf8(EConvertError(Text).what());
    if (Value)
        *Value = *Frame;
    if (*Frame == -1) {
        if (Field == int(spritelayout::Layer::Body))
            return u"the body must not be -1: every character has a body"_s;
        return QString();
    }
    const QString Name = QString::fromUtf16(FieldNames[size_t(Field)]);
    if (*Frame < 0)
        return u"%1 frame %2 is neither -1 nor the first frame of a row"_s.arg(Name).arg(*Frame);
    if (*Frame % spritelayout::FramesPerRow == 0 && *Frame / spritelayout::FramesPerRow < Rows)
        return QString();
    if (*Frame % spritelayout::FramesPerRow != 0)
        return u"%1 frame %2 is not the first frame of a row (a multiple of %3)"_s.arg(Name)
            .arg(*Frame)
            .arg(spritelayout::FramesPerRow);
    if (*Frame / spritelayout::FramesPerRow >= Rows) {
        if (Rows <= 0)
            return u"%1 frame %2 names a row of an empty sheet"_s.arg(Name).arg(*Frame);
        return u"%1 frame %2 is past the last row of its sheet (%3 rows: first frames 0 to %4)"_s
            .arg(Name)
            .arg(*Frame)
            .arg(Rows)
            .arg((Rows - 1) * spritelayout::FramesPerRow);
    }
    return QString();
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
        if (Bytes.size() > MaxListLineBytes)
            throw EListFileError(FileName, Line, u"longer than %1 bytes"_s.arg(MaxListLineBytes));
        if (const std::optional<QString> Problem = lineProblem(Bytes, Rows, Result))
            throw EListFileError(FileName, Line, *Problem);
    };
    for (;;) {
        const qint64 Got = Device.read(Chunk.data(), qint64(Chunk.size()));
        if (Got < 0)
            throw EListFileError(FileName, 0, u"cannot be read: %1"_s.arg(Device.errorString()));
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
            if (Buffer.startsWith(Utf8Mark))
                Buffer.remove(0, Utf8Mark.size());
            MarkChecked = true;
        }
        qsizetype Start = 0;
        for (qsizetype End; (End = Buffer.indexOf('\n', Start)) >= 0; Start = End + 1)
            finishLine(QByteArrayView(Buffer).sliced(Start, End - Start));
        Buffer.remove(0, Start);
        // One byte over the limit for a CR whose LF is still to come.
        if (Buffer.size() > MaxListLineBytes + 1)
            throw EListFileError(FileName, Line + 1, u"longer than %1 bytes"_s.arg(MaxListLineBytes));
    }
    if (!Buffer.isEmpty())
        finishLine(Buffer);
    return Result;
}

QList<Composition> readListFile(const QString &FileName, const SheetRowCounts &Rows)
{
    const QFileInfo Info(FileName);
    if (!Info.exists())
        throw EListFileError(FileName, 0, u"no such file"_s);
    if (Info.isDir())
        throw EListFileError(FileName, 0, u"is a folder, not a list file"_s);
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        throw EListFileError(FileName, 0, u"cannot be opened: %1"_s.arg(File.errorString()));
    // A regular file that says it is too large is refused before any of it is read; readList
    // counts the bytes too, for devices and files that grow.
    if (!File.isSequential() && File.size() > MaxListFileBytes)
        throw EListFileError(FileName, 0, tooLargeProblem());
    return readList(File, FileName, Rows);
}
