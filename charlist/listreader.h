#pragma once

// The strict reader of list files: what the program reads from outside, checked whole before
// anything is used. Widget-free; the command-line exporter and the window's list opening share
// it.
//
// What a list file must be:
// - a regular file (no FIFO, device or folder, which are refused without being opened) of at
//   most MaxListFileBytes bytes (4 MiB) of UTF-8 text: no NUL byte, no invalid UTF-8 and no
//   control character (C0, DEL, C1), with CR and LF only as line ends; a UTF-8 byte-order mark
//   at the very start is allowed and skipped; a UTF-16 file is called one;
// - lines that end in LF or CR LF, the last one with or without its end (a CR alone is called
//   an old line end); an empty file is an empty list;
// - each line at most MaxListLineBytes bytes, not empty, holding four fields
//   "body face weapon shield" and then any number of colour tokens "layer.role=#rrggbb", all
//   separated by single blanks (U+0020), none at the start or the end of the line; a tab,
//   another space character or an invisible one (U+FEFF, U+200B, ...) is named by its code
//   point;
// - each token a known layer (body, face, weapon, shield), one of its roles, and a colour of #
//   and six lower-case hex digits; no role twice in a line (sprite::layout::parseToken). A role the
//   line's variant does not paint is allowed;
// - each field an integer as the window reads one ('+' or '-', then ASCII digits, leading zeros
//   allowed, within 32 bits), and either -1 (no variant) or the first frame of a row that exists
//   in its layer's sheet: a whole multiple of 12 below 12 x the sheet's row count;
// - the body never -1.
// The first fault found, reading from the top, is reported; nothing is returned then.

#include "charlist/listerrors.h"

#include "sprite/layout/composition.h"
#include "sprite/layout/spritelayout.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <stdexcept>

class QIODevice;

// The largest list file read, in bytes.
inline constexpr qint64 MaxListFileBytes = 4 * 1024 * 1024;
// The longest line read, in bytes, without its line end. A valid line in plain form takes at
// most 4 x 11 + 3 bytes, and a token of each of the 19 roles at most 19 x 22 more; the rest is
// room for the signs and leading zeros the window accepts.
inline constexpr qint64 MaxListLineBytes = 1024;

// What is wrong with a list file or one of its lines, in the words of both languages: English
// for the command line, Polish for the window. Every text the reader gives is made by one table
// in listreader.cpp.
struct ListProblem
{
    QString English;
    QString Polish;
};

// The problem of a list that holds no character: what an export of it says.
ListProblem emptyListProblem();

// A list file refused by the reader. what() is "<file>:<line>: <problem>", or "<file>: <problem>"
// for a fault of the file as a whole, in UTF-8, English; <file> is the name as given.
class EListFileError : public std::runtime_error
{
public:
    EListFileError(const QString &FileName, int Line, const ListProblem &Problem);

    const QString &fileName() const { return File; }
    // The 1-based number of the offending line; 0 for a fault of the whole file (missing,
    // unreadable, too large).
    int line() const { return LineNumber; }
    // The problem alone, without file name and line, e.g. "'x12' is not a valid integer value".
    const QString &problem() const { return What.English; }
    // The same in Polish, for the window, e.g. "'x12' nie jest poprawną liczbą całkowitą".
    const QString &problemPolish() const { return What.Polish; }

private:
    QString File;
    int LineNumber;
    ListProblem What;
};

// Returns the compositions of the list file FileName in file order, each layer on the sheet of
// its own number (0 body ... 3 shield). The file is read in pieces, never whole, and refused
// by size before it is read when it says it is too large. Rows gives each layer's sheet's row
// count. Throws EListFileError when the file is missing, unreadable, not a regular file or
// breaks any rule above.
QList<Composition> readListFile(const QString &FileName, const SheetRowCounts &Rows);

// Returns the compositions read from Device (open for reading) by the same rules, naming
// FileName in errors: the same reader over any device, e.g. a buffer in memory.
QList<Composition> readList(QIODevice &Device, const QString &FileName, const SheetRowCounts &Rows);

// Returns the problem with Text as field Field (0 body ... 3 shield) of a line, under the rules
// above with a sheet of Rows rows, or nothing when it is a valid field; sets *Value to the
// number when it is one. ASSUMPTION: Field is 0 to 3.
std::optional<ListProblem> listFieldProblem(const QString &Text, int Field, int Rows,
                                            int *Value = nullptr);
