#pragma once

// Characters that a reader takes for others: a letter of another script drawn like a Latin one
// (the Cyrillic о of "nоrth"), a hyphen like '-', a full-width digit. A name that holds one is
// not the name it shows, and a message that only says "unknown" leaves the user staring at a
// word that looks right; so the reader names the character.

#include <QString>
#include <QStringView>

#include <optional>

namespace message {

struct LookAlike
{
    char32_t Code = 0;
    // What it looks like: the ASCII text Unicode's confusables table gives for it ("o").
    QString Like;
};

// Returns the first character of Text outside ASCII that looks like ASCII text, or nothing.
// Letters with marks (ó, ł) look like no ASCII text and are not named.
std::optional<LookAlike> firstLookAlike(QStringView Text);

// Returns the character's code point, "U+043E".
QString codePointText(char32_t Code);
// Returns the character's Unicode name, "CYRILLIC SMALL LETTER O" (English only: Unicode names
// characters in English; the window's Polish gives the code point), or "" when it has none.
QString unicodeName(char32_t Code);
// Returns both: "U+043E CYRILLIC SMALL LETTER O".
QString characterName(char32_t Code);

} // namespace message
