#pragma once

// The one safe save of a single file, widget-free: the list file is its user, and whatever else
// must replace a user's file without ever leaving a mix of old and new or losing it.

#include <QByteArray>
#include <QString>

namespace fileio {

// How a save ended. The callers turn the two failures into their own messages.
enum class SaveResult {
    Saved,
    CannotCreate, // the file cannot be created, opened for writing or put in place
    WriteFailed,  // the bytes could not all be written
};

// Writes Bytes to FileName, replacing any file of that name without asking.
// The bytes go to a new file in the same folder, which takes the old file's owner, group and
// mode and then its place, only once all of them are written and flushed to disk, so a failed
// write leaves the old file as it was. Where that replace would lose something or cannot be
// done, the old file is written over in place (and flushed to disk), keeping its owner, group,
// mode and links: only after the free room of its disk and the file-size limit have been
// checked against the new size, and should the write still stop part way, the old bytes (read
// before) are put back, so the old file survives any failure that leaves room for itself. That
// happens
// when the owner or group cannot be given to the new file, the file has more than one link, the
// folder is sticky and belongs, as the file does, to someone else, the folder takes no new file,
// the disk fills before the new file is whole, or the new file cannot be renamed into place.
// A symbolic link is followed: the file it leads to is replaced.
// The in-place write survives a kill at any moment: the file is then the old one, the new one,
// or refused by every reader of a list (its first byte a NUL) with the old bytes in
// recoveryCopyName(FileName) beside it (where the folder takes a new file); the next save of
// the file writes it whole and removes the copy.
[[nodiscard]] SaveResult saveFile(const QString &FileName, const QByteArray &Bytes);

// Returns the name of the recovery copy of FileName's old bytes that an in-place save keeps
// while it writes: ".<name>.taliwor-old" in the same folder. It exists afterwards only when the
// save was killed.
QString recoveryCopyName(const QString &FileName);

} // namespace fileio
