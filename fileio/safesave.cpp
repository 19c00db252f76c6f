#include "safesave.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fileio {

namespace {

// Writes all of Bytes to File, which is open unbuffered, and returns true if every byte went.
// A write that stops short is tried again for the rest, so that the reason (a full disk, a
// file-size limit) shows in File's error.
bool writeAll(QFileDevice &File, const QByteArray &Bytes)
{
    qint64 Done = 0;
    while (Done < Bytes.size()) {
        const qint64 Written = File.write(Bytes.constData() + Done, Bytes.size() - Done);
        if (Written <= 0)
            return false;
        Done += Written;
    }
    return File.error() == QFileDevice::NoError;
}

// Writes Bytes over the existing file FileName itself: its owner, group, mode and links stay,
// but a failure part way leaves it with the bytes written so far.
SaveResult writeInPlace(const QString &FileName, const QByteArray &Bytes)
{
    QFile File(FileName);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return SaveResult::CannotCreate;
    bool Written = writeAll(File, Bytes);
#ifdef Q_OS_UNIX
    // Some file systems (network ones, full quotas) report a lost write only here.
    Written = ::fsync(File.handle()) == 0 && Written;
#endif
    File.close();
    if (!Written || File.error() != QFileDevice::NoError)
        return SaveResult::WriteFailed;
    return SaveResult::Saved;
}

// What the replace must keep of an existing file, and whether it can.
struct Existing
{
    bool Exists = false;
    // The replace would lose something the system lets only an in-place write keep.
    bool NeedsInPlace = false;
#ifdef Q_OS_UNIX
    struct stat Info {};
#endif
};

Existing existingFile(const QString &FileName)
{
    Existing Result;
    const QFileInfo File(FileName);
    if (!File.exists() || !File.isFile())
        return Result;
    Result.Exists = true;
#ifdef Q_OS_UNIX
    // The new file takes the place of the one a symbolic link leads to, as QSaveFile does.
    const QString Target = File.canonicalFilePath();
    if (::stat(QFile::encodeName(Target).constData(), &Result.Info) != 0) {
        // Nothing known to keep it by: the file itself is written.
        Result.NeedsInPlace = true;
        return Result;
    }
    // Another name would keep the old contents.
    if (Result.Info.st_nlink > 1)
        Result.NeedsInPlace = true;
    // In a sticky folder only the owner of the file or of the folder may rename over it (short
    // of a capability); trying would leave the new file behind where it cannot be removed.
    struct stat Folder {};
    if (::stat(QFile::encodeName(QFileInfo(Target).absolutePath()).constData(), &Folder) == 0
        && (Folder.st_mode & S_ISVTX) && ::geteuid() != Result.Info.st_uid
        && ::geteuid() != Folder.st_uid)
        Result.NeedsInPlace = true;
#endif
    return Result;
}

// Gives the new file the old one's owner, group and mode. Returns false where the system does
// not allow it (only a privileged process may give a file away, or a group it is not in).
bool keepOwnerAndMode([[maybe_unused]] QSaveFile &File, [[maybe_unused]] const Existing &Old)
{
#ifdef Q_OS_UNIX
    const int Handle = File.handle();
    const mode_t Mode = Old.Info.st_mode & 07777;
    // The mode while the new file is still this process's own: only the owner may change it.
    struct stat New {};
    if (::fchmod(Handle, Mode) != 0 || ::fstat(Handle, &New) != 0)
        return false;
    if (New.st_uid == Old.Info.st_uid && New.st_gid == Old.Info.st_gid)
        return true;
    if (::fchown(Handle, Old.Info.st_uid, Old.Info.st_gid) != 0 || ::fstat(Handle, &New) != 0)
        return false;
    // A change of owner may clear the set-user and set-group bits.
    return (New.st_mode & 07777) == Mode || ::fchmod(Handle, Mode) == 0;
#else
    return true;
#endif
}

} // namespace

SaveResult saveFile(const QString &FileName, const QByteArray &Bytes)
{
    const Existing Old = existingFile(FileName);
    if (Old.Exists && !QFileInfo(FileName).isWritable())
        return SaveResult::CannotCreate;
    if (Old.NeedsInPlace)
        return writeInPlace(FileName, Bytes);

    QSaveFile File(FileName);
    // Unbuffered, so that a disk that fills part way shows as a short write here: a buffered
    // save file loses the error in its final flush and commits the fragment as if whole.
    if (!File.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // The folder takes no new file; the old one may still be written.
        if (Old.Exists)
            return writeInPlace(FileName, Bytes);
        return SaveResult::CannotCreate;
    }
    if (Old.Exists && !keepOwnerAndMode(File, Old)) {
        File.cancelWriting();
        File.commit(); // removes the new file
        return writeInPlace(FileName, Bytes);
    }
    if (!writeAll(File, Bytes)) {
        const QFileDevice::FileError Error = File.error();
        File.cancelWriting();
        File.commit();
        // A full disk may still hold one copy: the old file's own room.
        if (Old.Exists && Error == QFileDevice::ResourceError)
            return writeInPlace(FileName, Bytes);
        return SaveResult::WriteFailed;
    }
    if (!File.commit()) {
        // Everything was written, but the new file could not take the old one's place.
        if (File.error() == QFileDevice::RenameError) {
            if (Old.Exists)
                return writeInPlace(FileName, Bytes);
            return SaveResult::CannotCreate;
        }
        return SaveResult::WriteFailed;
    }
    return SaveResult::Saved;
}

} // namespace fileio
