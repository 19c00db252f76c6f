#pragma once

// The list file: one character line per list entry, each followed by CR LF.

#include "listerrors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Returns the bytes of the list file of Lines: every line, the last one included, followed by
// CR LF; no byte-order mark, nothing else. Characters are encoded in the system's 8-bit code
// page; character lines hold only digits, minus signs and blanks, so the result is ASCII.
QByteArray ListFileBytes(const QStringList &Lines);

// Writes the list file of Lines to FileName, replacing any file of that name without asking.
// The bytes go to a new file in the same folder, which takes the old file's place only once
// all of them are written, so a failed write leaves the old file as it was. Where the folder
// forbids new files but FileName exists and may be written, the file is written over directly;
// a failure part way then leaves it with the bytes written so far.
// Throws EFCreateError when the file cannot be created or put in place, EWriteError when the
// bytes cannot all be written.
void SaveListFile(const QStringList &Lines, const QString &FileName);
