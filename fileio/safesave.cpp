#include "fileio/safesave.h"

#include "fileio/filename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fileio {

namespace {

mode_t processUmask()
{
    const mode_t Mask = ::umask(0);
    ::umask(Mask);
    return Mask;
}

// Returns false when Bytes cannot fit where the file Handle (of Old bytes on disk) stands: more
// than the free room of its disk plus what it holds now, or more than this process's file-size
// limit. What can be known is checked before the old contents are touched.
bool roomFor(int Handle, qint64 NewSize)
{
    struct rlimit Limit {};
    if (::getrlimit(RLIMIT_FSIZE, &Limit) == 0 && Limit.rlim_cur != RLIM_INFINITY
        && quint64(NewSize) > quint64(Limit.rlim_cur))
        return false;
    struct stat Info {};
    struct statvfs Disk {};
    if (::fstat(Handle, &Info) != 0 || ::fstatvfs(Handle, &Disk) != 0)
        return true; // nothing known: the write itself tells
    const quint64 Held = quint64(Info.st_blocks) * 512;
    const quint64 Free = quint64(Disk.f_bavail) * quint64(Disk.f_frsize);
    // Whole blocks: a file takes room a block at a time.
    const quint64 Block = Disk.f_frsize ? quint64(Disk.f_frsize) : 4096;
    const quint64 Needed = (quint64(NewSize) + Block - 1) / Block * Block;
    return Needed <= Free + Held;
}

// Flushes the entries of the folder that holds FileName to disk.
void syncFolderOf(const QString &FileName)
{
    const int Handle = ::open(nameBytes(QFileInfo(absolutePath(FileName)).path()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Handle >= 0) {
        (void)::fsync(Handle);
        ::close(Handle);
    }
}

// Writes all of Bytes at Offset of Handle; returns false, with errno set, when any did not go.
bool writeAllAt(int Handle, const QByteArray &Bytes, qint64 Offset = 0)
{
    qint64 Done = 0;
    while (Done < Bytes.size()) {
        const ssize_t Written = ::pwrite(Handle, Bytes.constData() + Done, size_t(Bytes.size() - Done), off_t(Offset + Done));
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written <= 0) {
            if (Written == 0)
                errno = ENOSPC;
            return false;
        }
        Done += Written;
    }
    return true;
}

// Makes Copy hold Old, on disk, as the recovery copy of an in-place write; false where the
// folder takes no new file (or no room for it). A copy of ours from an earlier, interrupted
// write is replaced: the file it was kept for is about to be written whole again.
bool keepRecoveryCopy(const QString &Copy, const QByteArray &Old)
{
    const QByteArray Name = nameBytes(Copy);
    struct stat Info {};
    if (::lstat(Name.constData(), &Info) == 0) {
        if (!S_ISREG(Info.st_mode) || Info.st_uid != ::geteuid())
            return false;
        (void)::unlink(Name.constData());
    }
    const int Handle = ::open(Name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (Handle < 0)
        return false;
    const bool Kept = writeAllAt(Handle, Old) && ::fsync(Handle) == 0;
    ::close(Handle);
    if (!Kept) {
        (void)::unlink(Name.constData());
        return false;
    }
    syncFolderOf(Copy);
    return true;
}

// Reads the recovery copy Copy into Bytes when it is one to trust (see interruptedSaveCopy()).
// Opened without following a link and without waiting, and checked on the open file, so that
// what is checked is what is read.
bool readTrustedCopy(const QString &Copy, QByteArray *Bytes)
{
    const int Handle = ::open(nameBytes(Copy).constData(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Handle < 0)
        return false;
    struct Closer { int H; ~Closer() { ::close(H); } } Closing{Handle};
    struct stat Info {};
    if (::fstat(Handle, &Info) != 0 || !S_ISREG(Info.st_mode) || Info.st_uid != ::geteuid()
        || Info.st_nlink != 1 || Info.st_size > MaxRecoveryCopyBytes)
        return false;
    if (!Bytes)
        return true;
    QByteArray Read(qsizetype(Info.st_size), Qt::Uninitialized);
    qint64 Done = 0;
    while (Done < Read.size()) {
        const ssize_t Got = ::pread(Handle, Read.data() + Done, size_t(Read.size() - Done), off_t(Done));
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got <= 0)
            return false;
        Done += Got;
    }
    *Bytes = std::move(Read);
    return true;
}

// Writes Bytes over the existing file FileName itself: its owner, group, mode and links stay.
// The old contents are read first, and the new ones go over them without cutting the file
// first, so its blocks stay its own: should the write still stop part way, the old bytes are
// put back where they were, which needs no room the file does not already hold.
// A kill can come at any moment of it, so the file is never left a mix that reads as a list:
// the old bytes go first to a recovery copy beside it (recoveryCopyName(); where the folder
// takes one), then the file's first byte becomes a NUL, which every reader of a list refuses,
// the new bytes but the first are written and the file cut to their size, and only then, on
// disk, the first byte is written. A kill leaves the old file, the new one, or a file that is
// refused with the old bytes in the copy; the copy goes once the file is whole.
SaveResult writeInPlace(const QString &FileName, const QByteArray &Bytes)
{
    const int Handle = ::open(nameBytes(FileName).constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (Handle < 0)
        return SaveResult::CannotCreate;
    struct Closer { int H; ~Closer() { ::close(H); } } Closing{Handle};
    QFile Reader;
    QByteArray Old;
    if (!Reader.open(Handle, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        return SaveResult::CannotCreate;
    Old = Reader.readAll();
    if (Reader.error() != QFileDevice::NoError)
        return SaveResult::CannotCreate;
    Reader.close();
    if (!roomFor(Handle, Bytes.size()))
        return SaveResult::WriteFailed;
    const QString Copy = recoveryCopyName(FileName);
    // After a killed save the file is no list; its last whole bytes are in the copy, which
    // stays as it is: they are the old bytes to put back on a failure, and to keep on a kill.
    bool Kept = Old.startsWith('\0') && readTrustedCopy(Copy, &Old);
    if (!Kept)
        Kept = keepRecoveryCopy(Copy, Old);
    const auto dropCopy = [&] {
        if (Kept) {
            (void)::unlink(nameBytes(Copy).constData());
            syncFolderOf(Copy);
        }
    };
    const bool Written = Bytes.isEmpty()
                             ? ::ftruncate(Handle, 0) == 0 && ::fsync(Handle) == 0
                             : writeAllAt(Handle, QByteArray(1, '\0')) && ::fsync(Handle) == 0
                                   && writeAllAt(Handle, Bytes.mid(1), 1)
                                   && ::ftruncate(Handle, off_t(Bytes.size())) == 0
                                   // Some file systems (network ones, full quotas) report a lost
                                   // write only here.
                                   && ::fsync(Handle) == 0 && writeAllAt(Handle, Bytes.first(1))
                                   && ::fsync(Handle) == 0;
    if (Written) {
        dropCopy();
        return SaveResult::Saved;
    }
    // Back to what it was, within the room it had; the copy stays should that fail too.
    if (writeAllAt(Handle, Old) && ::ftruncate(Handle, off_t(Old.size())) == 0 && ::fsync(Handle) == 0)
        dropCopy();
    return SaveResult::WriteFailed;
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
#ifdef Q_OS_UNIX
    if (::stat(nameBytes(FileName).constData(), &Result.Info) != 0 || !S_ISREG(Result.Info.st_mode))
        return Result;
    Result.Exists = true;
    // The new file takes the place of the one a symbolic link leads to.
    const QString Target = resolvedPath(FileName);
    if (Target.isEmpty() || ::stat(nameBytes(Target).constData(), &Result.Info) != 0) {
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
    if (::stat(nameBytes(QFileInfo(Target).path()).constData(), &Folder) == 0
        && (Folder.st_mode & S_ISVTX) && ::geteuid() != Result.Info.st_uid
        && ::geteuid() != Folder.st_uid)
        Result.NeedsInPlace = true;
#endif
    return Result;
}

// Gives the new file Handle the old one's owner, group and mode. Returns false where the system
// does not allow it (only a privileged process may give a file away, or a group it is not in).
bool keepOwnerAndMode(int Handle, const Existing &Old)
{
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
}

// The new file of a replace, beside the file it replaces (a link's target), made with the
// system's calls on the name's own bytes: QSaveFile would make it, and rename it, under a name
// re-encoded through UTF-8.
class NewFile
{
public:
    explicit NewFile(const QString &Replaced) : Target(nameBytes(Replaced))
    {
        Name = Target + ".XXXXXX";
        Handle = ::mkostemp(Name.data(), O_CLOEXEC);
        if (Handle < 0)
            Name.clear();
    }
    ~NewFile()
    {
        if (Handle >= 0)
            ::close(Handle);
        if (!Name.isEmpty())
            (void)::unlink(Name.constData());
    }
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    bool isOpen() const { return Handle >= 0; }
    int handle() const { return Handle; }
    // Writes all of Bytes and flushes them to disk; returns 0 or the errno of the failure.
    int write(const QByteArray &Bytes)
    {
        if (const int Error = writeAll(Handle, Bytes); Error != 0)
            return Error;
        return ::fsync(Handle) == 0 ? 0 : errno;
    }
    // Gives the new file the target's name; false when the rename fails (the new file goes).
    bool commit()
    {
        const int Closed = ::close(std::exchange(Handle, -1));
        if (Closed != 0 || ::rename(Name.constData(), Target.constData()) != 0)
            return false;
        Name.clear();
        return true;
    }

private:
    QByteArray Target;
    QByteArray Name;
    int Handle = -1;
};

} // namespace

QString interruptedSaveCopy(const QString &FileName)
{
    const int Handle = ::open(nameBytes(FileName).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Handle < 0)
        return {};
    char First = 1;
    ssize_t Got;
    do
        Got = ::read(Handle, &First, 1);
    while (Got < 0 && errno == EINTR);
    ::close(Handle);
    const QString Copy = recoveryCopyName(FileName);
    if (Got != 1 || First != '\0' || !readTrustedCopy(Copy, nullptr))
        return {};
    return Copy;
}

QString recoveryCopyName(const QString &FileName)
{
    const QFileInfo File(FileName);
    return File.dir().filePath(u'.' + File.fileName() + QStringLiteral(".taliwor-old"));
}

SaveResult saveFile(const QString &FileName, const QByteArray &Bytes)
{
    const Existing Old = existingFile(FileName);
    if (Old.Exists && ::access(nameBytes(FileName).constData(), W_OK) != 0)
        return SaveResult::CannotCreate;
    if (Old.NeedsInPlace)
        return writeInPlace(FileName, Bytes);

    const QString Target = Old.Exists ? resolvedPath(FileName) : FileName;
    // The copy a killed in-place save left of this file: stale once the new file has its place.
    const QString StaleCopy = Old.Exists ? interruptedSaveCopy(FileName) : QString();
    NewFile File(Target);
    if (!File.isOpen()) {
        // The folder takes no new file; the old one may still be written.
        if (Old.Exists)
            return writeInPlace(FileName, Bytes);
        return SaveResult::CannotCreate;
    }
    if (Old.Exists ? !keepOwnerAndMode(File.handle(), Old) : ::fchmod(File.handle(), 0666 & ~processUmask()) != 0) {
        if (Old.Exists)
            return writeInPlace(FileName, Bytes);
        return SaveResult::CannotCreate;
    }
    if (const int Error = File.write(Bytes); Error != 0) {
        // A full disk may still hold one copy: the old file's own room.
        if (Old.Exists && (Error == ENOSPC || Error == EDQUOT))
            return writeInPlace(FileName, Bytes);
        return SaveResult::WriteFailed;
    }
    if (!File.commit()) {
        // Everything was written, but the new file could not take the old one's place.
        if (Old.Exists)
            return writeInPlace(FileName, Bytes);
        return SaveResult::CannotCreate;
    }
    if (!StaleCopy.isEmpty())
        (void)::unlink(nameBytes(StaleCopy).constData());
    syncFolderOf(Target);
    return SaveResult::Saved;
}

} // namespace fileio
