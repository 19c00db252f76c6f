#include "charline.h"

#include <limits>

using namespace Qt::StringLiterals;

QString CharacterLine(int Body, int Face, int Weapon, int Shield)
{
    return u"%1 %2 %3 %4"_s.arg(Body).arg(Face).arg(Weapon).arg(Shield);
}

QStringList CharacterLineFields(const QString &Line)
{
    QStringList Fields = Line.split(u' ');
    if (Line.endsWith(u' '))
        Fields.removeLast();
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

int StrToInt(const QString &Text)
{
    qsizetype At = 0;
    const bool Negative = !Text.isEmpty() && Text.front() == u'-';
    if (!Text.isEmpty() && (Text.front() == u'-' || Text.front() == u'+'))
        ++At;
    if (At == Text.size())
        throw EConvertError(Text);
    // Accumulated as a magnitude, so that the lowest Integer, whose magnitude is one more than
    // the highest, is read too.
    const qint64 Limit = Negative ? -qint64(std::numeric_limits<int>::min())
                                  : qint64(std::numeric_limits<int>::max());
    qint64 Magnitude = 0;
    for (; At < Text.size(); ++At) {
        const char16_t Digit = Text.at(At).unicode();
        if (Digit < u'0' || Digit > u'9')
            throw EConvertError(Text);
        Magnitude = Magnitude * 10 + (Digit - u'0');
        if (Magnitude > Limit)
            throw EConvertError(Text);
    }
    return int(Negative ? -Magnitude : Magnitude);
}
