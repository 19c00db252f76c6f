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
// The bytes go to a new file in the same folder, which takes the old file's owner, group and
// mode and then its place, only once all of them are written, so a failed write leaves the old
// file as it was. Where that replace would lose something or cannot be done, the old file is
// written over in place, keeping its owner, group, mode and links; a failure part way then
// leaves it with the bytes written so far. That happens when the owner or group cannot be
// given to the new file, the file has more than one link, the folder is sticky and belongs, as
// the file does, to someone else, the folder takes no new file, the disk fills before the new
// file is whole, or the new file cannot be renamed into place.
// Throws EFCreateError when the file cannot be created or opened for writing, EWriteError when
// the bytes cannot all be written.
void SaveListFile(const QStringList &Lines, const QString &FileName);
