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
// - lines that end in LF or CR LF, the last one with or without its end; a CR alone is called
//   an old line end where the pieces it parts hold four fields or more (each of them, or the
//   first and at least one more: a faulty line among such line ends), else a CR inside
//   the line, with its field; an empty file is an empty list; a file that a killed in-place save
//   left (its first byte a NUL, its recovery copy beside it) is refused with the copy's name;
// - each line at most MaxListLineBytes bytes, not empty, holding four fields
//   "body face weapon shield" and then any number of colour tokens "layer.role=#rrggbb", all
//   separated by single blanks (U+0020), none at the start or the end of the line; a tab,
//   another space character or an invisible one (U+FEFF, U+200B, ...) is named by its code
//   point, and a character that looks like ASCII (a Cyrillic о, a hyphen U+2010) by its code
//   point and Unicode name (message/lookalike.h);
// - each token a known layer (body, face, weapon, shield), one of its roles, and a colour of #
//   and six lower-case hex digits; no role twice in a line (sprite::layout::parseToken). A role the
//   line's variant does not paint is allowed;
// - each field an integer as the window reads one ('+' or '-', then ASCII digits, leading zeros
//   allowed, within 32 bits), and either -1 (no variant) or the first frame of a row that exists
//   in its layer's sheet: a whole multiple of 12 below 12 x the sheet's row count;
// - the body never -1.
// The first fault found, reading from the top, is reported; nothing is returned then.

#include "charlist/listerrors.h"
#include "charlist/listmessage.h"

#include "sprite/layout/composition.h"
#include "sprite/layout/spritelayout.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QIODevice;

namespace charlist {

// The largest list file read, in bytes.
inline constexpr qint64 MaxListFileBytes = 4 * 1024 * 1024;
// The longest line read, in bytes, without its line end. A valid line in plain form takes at
// most 4 x 11 + 3 bytes, and a token of each of the 19 roles at most 19 x 22 more; the rest is
// room for the signs and leading zeros the window accepts.
inline constexpr qint64 MaxListLineBytes = 1024;

// The reader's refusals are charlist::EListFileError (listmessage.h): the rule, the file as given
// and the line from 1, 0 for a fault of the file as a whole (missing, unreadable, too large).

// Returns the compositions of the list file FileName in file order, each layer on the sheet of
// its own number (0 body ... 3 shield). The file is read in pieces, never whole, and refused
// by size before it is read when it says it is too large. Rows gives each layer's sheet's row
// count. Throws EListFileError when the file is missing, unreadable, not a regular file or
// breaks any rule above.
QList<sprite::layout::Composition> readListFile(const QString &FileName, const sprite::layout::SheetRowCounts &Rows);

// Returns the compositions read from Device (open for reading) by the same rules, naming
// FileName in errors: the same reader over any device, e.g. a buffer in memory.
QList<sprite::layout::Composition> readList(QIODevice &Device, const QString &FileName, const sprite::layout::SheetRowCounts &Rows);

// The same two readers, handing each line's composition to Take as soon as its line is read, in
// file order, instead of keeping them all: for a caller that keeps the lines in a form of its
// own and need not hold a composition (48 bytes) for each line on the way. A refusal may come
// after some lines were handed over: what Take kept of them is then to be dropped.
using CompositionTaker = std::function<void(sprite::layout::Composition &&)>;
void readListFile(const QString &FileName, const sprite::layout::SheetRowCounts &Rows, const CompositionTaker &Take);
void readList(QIODevice &Device, const QString &FileName, const sprite::layout::SheetRowCounts &Rows,
              const CompositionTaker &Take);

// Returns the problem with Text as field Field (0 body ... 3 shield) of a line, under the rules
// above with a sheet of Rows rows (its File empty and Line 0), or nothing when it is a valid
// field; sets *Value to the number when it is one. ASSUMPTION: Field is 0 to 3.
std::optional<ListProblem> listFieldProblem(const QString &Text, int Field, int Rows,
                                            int *Value = nullptr);

} // namespace charlist
