#pragma once

// The list file: one character line per list entry, each followed by CR LF.

#include "charlist/listerrors.h"
#include "charlist/linetable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace charlist {

// Returns the bytes of the list file of Lines: every line, the last one included, followed by
// CR LF; no byte-order mark, nothing else. Characters are encoded in the system's 8-bit code
// page; character lines hold only digits, minus signs and blanks, so the result is ASCII.
QByteArray listFileBytes(const LineTable &Lines);
QByteArray listFileBytes(const QStringList &Lines);

// Writes the list file of Lines to FileName, replacing any file of that name without asking,
// through the one safe save (fileio::saveFile: a new file that takes the old one's owner, group,
// mode and place, or the old file written over in place where that replace would lose something
// or cannot be done).
// Throws EFCreateError when the file cannot be created or opened for writing, EWriteError when
// the bytes cannot all be written; but EListFileError (Rule::NotSavedCopyKept, naming the
// recovery copy) for either when FileName is a list that an interrupted save left, whose list
// as it was is still in its recovery copy.
void saveListFile(const LineTable &Lines, const QString &FileName);
void saveListFile(const QStringList &Lines, const QString &FileName);

} // namespace charlist
