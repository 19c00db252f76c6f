#pragma once

// What both list test programs need from the real file system: permission bits that bind even
// a process run as root, and a look at files and folders byte for byte.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Gives up every capability, so that read-only files and folders refuse this process as they
// refuse any user even when it runs as root (the permitted set goes too: access() would
// otherwise lend root its capabilities back). The test programs call it first thing in main();
// children re-executed from them call it again. With KeepChown the process may still give
// files to other users, as a test needs to set up another user's file; the permission bits
// bind all the same.
inline void honourFilePermissions(bool KeepChown = false)
{
    __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct Data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &Header, Data) != 0)
        return;
    const bool HadChown = Data[0].effective & (1u << CAP_CHOWN);
    for (__user_cap_data_struct &Set : Data)
        Set = {};
    if (KeepChown && HadChown)
        Data[0].effective = Data[0].permitted = 1u << CAP_CHOWN;
    syscall(SYS_capset, &Header, Data);
}

// Returns true if this process may give files to other users.
inline bool mayChown()
{
    __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct Data[_LINUX_CAPABILITY_U32S_3]{};
    return syscall(SYS_capget, &Header, Data) == 0 && (Data[0].effective & (1u << CAP_CHOWN));
}

// Returns true when a new file cannot be made in Folder: the folder's permission bits bind.
inline bool refusesNewFiles(const QString &Folder)
{
    QFile Probe(Folder + QStringLiteral("/probe"));
    if (Probe.open(QIODevice::WriteOnly)) {
        Probe.remove();
        return false;
    }
    return true;
}

inline QByteArray bytesOf(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return File.readAll();
}

inline void writeBytes(const QString &FileName, const QByteArray &Bytes)
{
    QFile File(FileName);
    if (File.open(QIODevice::WriteOnly))
        File.write(Bytes);
}

// Returns every entry of Folder, hidden ones included, sorted by name.
inline QStringList entriesOf(const QString &Folder)
{
    return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Returns the inode of FileName, 0 if it has none: the same inode after a save means the file
// was written over in place, a new one that another file took its place.
inline ino_t inodeOf(const QString &FileName)
{
    struct stat Info {};
    if (::stat(QFile::encodeName(FileName).constData(), &Info) != 0)
        return 0;
    return Info.st_ino;
}

// Returns the owner, group and mode bits of Path: what a save must keep.
struct Ownership
{
    uid_t Owner = 0;
    gid_t Group = 0;
    mode_t Mode = 0;
    friend bool operator==(const Ownership &, const Ownership &) = default;
};

inline char *toString(const Ownership &O)
{
    return QTest::toString(QStringLiteral("owner %1, group %2, mode %3")
                               .arg(O.Owner).arg(O.Group).arg(O.Mode, 4, 8, QLatin1Char('0')));
}

inline Ownership ownershipOf(const QString &Path)
{
    struct stat Info {};
    if (::stat(QFile::encodeName(Path).constData(), &Info) != 0)
        return {uid_t(-1), gid_t(-1), 0};
    return {Info.st_uid, Info.st_gid, mode_t(Info.st_mode & 07777)};
}

// Sets the permission bits of Path (octal, as chmod takes them).
inline bool setMode(const QString &Path, mode_t Mode)
{
    return ::chmod(QFile::encodeName(Path).constData(), Mode) == 0;
}

// A real temporary folder for one test. The folder and what a test left read-only in it are
// made writable again first, so that it can be removed.
class TestFolder : public QTemporaryDir
{
public:
    TestFolder() = default;
    TestFolder(const TestFolder &) = delete;
    TestFolder &operator=(const TestFolder &) = delete;
    ~TestFolder()
    {
        for (const QString &Name : entriesOf(path()))
            setMode(filePath(Name), 0700);
        setMode(path(), 0700);
    }
};
