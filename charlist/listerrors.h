#pragma once

// The failures of the character list, each carrying the text the user is shown. what() is the
// text in UTF-8, ready for the application's default display.

#include <QString>

#include <stdexcept>

// A text that is not an integer: "'<text>' is not a valid integer value".
class EConvertError : public std::runtime_error
{
public:
    explicit EConvertError(const QString &Text);
};

// A list file that cannot be created or put in place: "Cannot create file <file name>".
class EFCreateError : public std::runtime_error
{
public:
    explicit EFCreateError(const QString &FileName);
};

// A list file whose contents could not all be written: "Stream write error".
class EWriteError : public std::runtime_error
{
public:
    EWriteError();
};

// A list that cannot take another line: "Unable to insert a line".
class EInsertLineError : public std::runtime_error
{
public:
    EInsertLineError();
};

// Returns Text as an integer, by lineInteger's rule (sprite/layout/composition.h): an optional
// '+' or '-', then one or more of the digits 0 to 9 (leading zeros allowed), within the 32-bit
// range; nothing else, not even a blank around it, and no hexadecimal. Throws EConvertError for
// any other text.
int StrToInt(const QString &Text);
