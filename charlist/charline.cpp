#include "charline.h"

#include <composition.h>

// The text of a character line has one implementation, beside the composition value; these
// are the list handlers' names for it.

QString CharacterLine(int Body, int Face, int Weapon, int Shield)
{
    return characterLine(Body, Face, Weapon, Shield);
}

QStringList CharacterLineFields(const QString &Line)
{
    return characterLineFields(Line);
}

int StrToInt(const QString &Text)
{
    if (const std::optional<int> Value = lineInteger(Text))
        return *Value;
    throw EConvertError(Text);
}
