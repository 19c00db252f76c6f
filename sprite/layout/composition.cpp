#include "sprite/layout/composition.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace sprite::layout {

Composition Composition::fromFirstFrames(int Body, int Face, int Weapon, int Shield)
{
    Composition Result;
    const std::array<int, sprite::layout::LayerCount> Frames{Body, Face, Weapon, Shield};
    for (sprite::layout::Layer Which : sprite::layout::Layers)
        Result.setLayer(Which, int(Which), Frames[size_t(Which)]);
    return Result;
}

std::optional<Composition> Composition::fromCharacterLine(const QString &Line, QString *BadField)
{
    const QStringList Fields = characterLineFields(Line);
    std::array<int, sprite::layout::LayerCount> Frames{};
    for (size_t Index = 0; Index < Frames.size(); ++Index) {
        const std::optional<int> Value = lineInteger(Fields[qsizetype(Index)]);
        if (!Value) {
            if (BadField)
                *BadField = Fields[qsizetype(Index)];
            return std::nullopt;
        }
        Frames[Index] = *Value;
    }
    Composition Result = fromFirstFrames(Frames[0], Frames[1], Frames[2], Frames[3]);
    Result.Colours = lineRecolours(Fields);
    return Result;
}

QString Composition::toCharacterLine() const
{
    const auto Frames = firstFrames();
    const QString Numbers = characterLine(Frames[0], Frames[1], Frames[2], Frames[3]);
    return Colours.empty() ? Numbers : Numbers + u' ' + Colours.tokens();
}

std::array<int, sprite::layout::LayerCount> Composition::firstFrames() const
{
    std::array<int, sprite::layout::LayerCount> Frames{};
    for (size_t Index = 0; Index < Frames.size(); ++Index)
        Frames[Index] = Layers[Index].FirstFrame;
    return Frames;
}

QString characterLine(int Body, int Face, int Weapon, int Shield)
{
    return u"%1 %2 %3 %4"_s.arg(Body).arg(Face).arg(Weapon).arg(Shield);
}

QStringList characterLineFields(const QString &Line)
{
    QStringList Fields = Line.split(u' ');
    // A blank at the end makes split add one empty field. Only that one is dropped: "1 2" followed
    // by two blanks still keeps one empty field after the 2.
    if (Line.endsWith(u' '))
        Fields.removeLast();
    // Only the end is trimmed: the carriage return of "4\r" goes, while a tab before a digit stays
    // and makes lineInteger refuse the field.
    for (QString &Field : Fields) {
        qsizetype Length = Field.size();
        while (Length > 0 && Field.at(Length - 1).unicode() <= 32)
            --Length;
        Field.truncate(Length);
    }
    while (Fields.size() < 4)
        Fields.append(QString());
    return Fields;
}

sprite::layout::Recolours lineRecolours(const QStringList &Fields)
{
    sprite::layout::Recolours Colours;
    for (qsizetype Index = sprite::layout::LayerCount; Index < Fields.size(); ++Index)
        if (const auto Token = sprite::layout::parseToken(Fields[Index]))
            Colours.set(Token->Where, Token->Role, Token->Colour);
    return Colours;
}

std::optional<int> lineInteger(QStringView Text)
{
    qsizetype At = 0;
    const bool Negative = !Text.isEmpty() && Text.front() == u'-';
    if (!Text.isEmpty() && (Text.front() == u'-' || Text.front() == u'+'))
        ++At;
    if (At == Text.size())
        return std::nullopt;
    // Accumulated as a magnitude, so that the lowest Integer, whose magnitude is one more than
    // the highest, is read too.
    const qint64 Limit = Negative ? -qint64(std::numeric_limits<int>::min())
                                  : qint64(std::numeric_limits<int>::max());
    qint64 Magnitude = 0;
    for (; At < Text.size(); ++At) {
        const char16_t Digit = Text.at(At).unicode();
        if (Digit < u'0' || Digit > u'9')
            return std::nullopt;
        Magnitude = Magnitude * 10 + (Digit - u'0');
        // Checking after each digit keeps Magnitude at 2147483648 or less before the next
        // multiplication, so 64 bits cannot overflow. "-2147483648" just passes; without the minus
        // its last digit exceeds 2147483647.
        if (Magnitude > Limit)
            return std::nullopt;
    }
    return int(Negative ? -Magnitude : Magnitude);
}

} // namespace sprite::layout
