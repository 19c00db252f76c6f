#pragma once

// The character line: the first frames of the soldier's body, face, weapon and shield as one
// line of text, and the conversions that read such a line back.

#include "listerrors.h"

#include <QString>
#include <QStringList>

// Returns the line "Body Face Weapon Shield": each number in plain decimal form (a minus sign
// for negatives, no leading zeros), single blanks between, none at either end.
QString CharacterLine(int Body, int Face, int Weapon, int Shield);

// Returns the fields of Line, cut at every blank (U+0020): a blank at the start or two in a row
// give an empty field, a blank at the very end starts no field, and each field loses its
// trailing characters of codes 0 to 32. The list always has at least four fields, the missing
// ones empty; fields past the fourth are returned as they are.
QStringList CharacterLineFields(const QString &Line);

// Returns Text as an integer. Accepted: an optional '+' or '-', then one or more of the digits
// 0 to 9 (leading zeros allowed), within the 32-bit range; nothing else, not even a blank around
// it, and no hexadecimal. Throws EConvertError for any other text.
int StrToInt(const QString &Text);
