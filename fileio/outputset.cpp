#include "fileio/outputset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace fileio {

namespace {

QString systemReason(int Error)
{
    return QString::fromLocal8Bit(std::strerror(Error));
}

[[noreturn]] void fail(const QString &FileName, const QString &Why)
{
    throw EOutputError(QDir::toNativeSeparators(FileName), Why);
}

[[noreturn]] void failErrno(const QString &FileName, int Error)
{
    fail(FileName, systemReason(Error));
}

mode_t processUmask()
{
    const mode_t Mask = ::umask(0);
    ::umask(Mask);
    return Mask;
}

QByteArray encoded(const QString &Path)
{
    return QFile::encodeName(Path);
}

// Flushes a folder's entries (renames, new and removed names) to disk.
void syncFolder(const QString &Folder)
{
    const int Handle = ::open(encoded(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Handle >= 0) {
        (void)::fsync(Handle);
        ::close(Handle);
    }
}

// Writes all of Bytes to Handle; returns 0 or the errno of the failure.
int writeAll(int Handle, const QByteArray &Bytes)
{
    qsizetype Done = 0;
    while (Done < Bytes.size()) {
        const ssize_t Written = ::write(Handle, Bytes.constData() + Done, size_t(Bytes.size() - Done));
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written <= 0)
            return Written < 0 ? errno : EIO;
        Done += Written;
    }
    return 0;
}

// The names SIGINT and SIGTERM remove: every live temporary and kept old version, and the
// locks. A list that only grows, read by the handler without locks; a removed name is only
// marked dead, as the handler may be walking the list at any time.
struct Registered
{
    char *Path;
    std::atomic<bool> Live;
    Registered *Next;
};
std::atomic<Registered *> RegistryHead{nullptr};
std::atomic<bool> CleanupInstalled{false};
// While a commit renames, a signal waits for it to end.
std::atomic<int> Committing{0};
std::atomic<int> PendingSignal{0};
// Set by the handler before it removes the names: a thread that makes a file after that
// removes it itself.
std::atomic<bool> Dying{false};

Registered *registerPath(const QByteArray &Path)
{
    if (!CleanupInstalled)
        return nullptr;
    auto *Node = new Registered{::strdup(Path.constData()), true, RegistryHead.load()};
    while (!RegistryHead.compare_exchange_weak(Node->Next, Node)) {
    }
    return Node;
}

void unregisterPath(Registered *Node)
{
    if (Node)
        Node->Live = false;
}

void removeRegistered()
{
    Dying = true;
    for (Registered *Node = RegistryHead.load(); Node; Node = Node->Next)
        if (Node->Live)
            ::unlink(Node->Path);
}

void onInterrupt(int Signal)
{
    if (Committing.load() > 0) {
        PendingSignal = Signal;
        return;
    }
    removeRegistered();
    std::signal(Signal, SIG_DFL);
    std::raise(Signal);
}

// Ends the process now with a signal that came during a commit.
void raisePendingSignal()
{
    if (const int Signal = PendingSignal.exchange(0)) {
        removeRegistered();
        std::signal(Signal, SIG_DFL);
        std::raise(Signal);
    }
}

quint64 fnv1a(const QByteArray &Bytes)
{
    quint64 Hash = 14695981039346656037ull;
    for (const char Byte : Bytes) {
        Hash ^= uchar(Byte);
        Hash *= 1099511628211ull;
    }
    return Hash;
}

QString randomPart()
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString Part;
    for (int Index = 0; Index < 8; ++Index)
        Part += QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))]);
    return Part;
}

// The journal of a commit: one line per output, "<temporary> <target> <old version or ->" in
// percent-encoded file names, then "end" once it is whole; "rollback" follows when a failed
// commit puts old versions back.
struct JournalEntry
{
    QString Temporary, Target, Old;
};

QByteArray journalText(const std::vector<JournalEntry> &Entries)
{
    QByteArray Text = "taliwor-journal 1\n";
    for (const JournalEntry &Entry : Entries)
        Text += QFile::encodeName(Entry.Temporary).toPercentEncoding() + ' '
                + QFile::encodeName(Entry.Target).toPercentEncoding() + ' '
                + (Entry.Old.isEmpty() ? QByteArray("-") : QFile::encodeName(Entry.Old).toPercentEncoding())
                + '\n';
    return Text + "end\n";
}

bool exists(const QString &Path)
{
    struct stat Info {};
    return ::lstat(encoded(Path).constData(), &Info) == 0;
}

// Finishes the commit a killed run's journal describes, in the folder Folder: forward when it
// was renaming (every temporary was whole on disk before the journal was), back when it was
// putting old versions back. A journal without its end was cut short before any rename and
// only goes.
void replayJournal(const QString &Folder, const QString &Journal)
{
    QFile File(Journal);
    if (!File.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> Lines = File.readAll().split('\n');
    File.close();
    std::vector<JournalEntry> Entries;
    bool Whole = false, Rollback = false;
    for (const QByteArray &Line : Lines) {
        if (Line == "end")
            Whole = true;
        else if (Line == "rollback")
            Rollback = true;
        else if (!Whole) {
            const QList<QByteArray> Fields = Line.split(' ');
            if (Fields.size() == 3)
                Entries.push_back({QFile::decodeName(QByteArray::fromPercentEncoding(Fields[0])),
                                   QFile::decodeName(QByteArray::fromPercentEncoding(Fields[1])),
                                   Fields[2] == "-" ? QString()
                                                    : QFile::decodeName(QByteArray::fromPercentEncoding(Fields[2]))});
        }
    }
    const auto path = [&](const QString &Name) { return encoded(Folder + u'/' + Name); };
    if (Whole) {
        for (const JournalEntry &Entry : Entries) {
            if (Rollback) {
                if (!Entry.Old.isEmpty() && exists(Folder + u'/' + Entry.Old))
                    (void)::rename(path(Entry.Old).constData(), path(Entry.Target).constData());
                else if (Entry.Old.isEmpty() && !exists(Folder + u'/' + Entry.Temporary))
                    (void)::unlink(path(Entry.Target).constData());
            } else if (exists(Folder + u'/' + Entry.Temporary)) {
                (void)::rename(path(Entry.Temporary).constData(), path(Entry.Target).constData());
            }
        }
        syncFolder(Folder);
    }
    (void)::unlink(encoded(Journal).constData());
}

} // namespace

EOutputError::EOutputError(const QString &FileName, const QString &Reason)
    : std::runtime_error(u"cannot write %1: %2"_s.arg(FileName, Reason).toStdString()),
      File(FileName), Why(Reason)
{
}

EOutputIsInput::EOutputIsInput(const QString &Output, const QString &Input)
    : EOutputError(Output, u"it is %1, an input of this run"_s.arg(Input)), Input_(Input)
{
}

void installInterruptCleanup()
{
    CleanupInstalled = true;
    struct sigaction Action {};
    Action.sa_handler = onInterrupt;
    sigemptyset(&Action.sa_mask);
    ::sigaction(SIGINT, &Action, nullptr);
    ::sigaction(SIGTERM, &Action, nullptr);
}

struct OutputSet::Staged
{
    QString FileName;
    QString Temporary; // the written file, beside FileName; empty once it has taken the name
    Registered *Cleanup = nullptr;
};

struct OutputSet::Lock
{
    QString Path;
    int Handle = -1;
    Registered *Cleanup = nullptr;
    ~Lock()
    {
        // Removed while still held, so that a waiting run never locks a name that is gone.
        unregisterPath(Cleanup);
        (void)::unlink(encoded(Path).constData());
        ::close(Handle);
    }
};

QString OutputSet::ownNameStem(const QString &Prefix)
{
    const QByteArray Name = QFile::encodeName(QFileInfo(Prefix).fileName());
    return u".taliwor-%1"_s.arg(fnv1a(Name), 16, 16, QChar(u'0'));
}

OutputSet::OutputSet(const QString &Prefix, int LockTimeoutMs)
    : Folder(QFileInfo(Prefix).absolutePath()), Stem(ownNameStem(Prefix))
{
    if (!QFileInfo(Folder).isDir())
        return; // reported by the first write, naming its file
    const QString LockPath = Folder + u'/' + Stem + u".lock"_s;
    const QByteArray LockName = encoded(LockPath);
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(LockTimeoutMs);
    for (;;) {
        const int Handle = ::open(LockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (Handle < 0) {
            // A folder that takes no new file takes no output either: the first write says so.
            LockError = errno;
            return;
        }
        if (::flock(Handle, LOCK_EX | LOCK_NB) == 0) {
            // The holder before us removes the name as it lets go: ours must still be it.
            struct stat Locked {}, Named {};
            if (::fstat(Handle, &Locked) == 0 && ::stat(LockName.constData(), &Named) == 0
                && Locked.st_dev == Named.st_dev && Locked.st_ino == Named.st_ino) {
                this->Held = std::make_unique<Lock>();
                this->Held->Path = LockPath;
                this->Held->Handle = Handle;
                this->Held->Cleanup = registerPath(LockName);
                if (Dying)
                    (void)::unlink(LockName.constData());
                break;
            }
            ::close(Handle);
            continue;
        }
        const int Error = errno;
        ::close(Handle);
        if (Error != EWOULDBLOCK)
            failErrno(LockPath, Error);
        if (std::chrono::steady_clock::now() >= Deadline)
            fail(Prefix, u"another export to this prefix is still running after %1 s (it holds %2)"_s
                             .arg(LockTimeoutMs / 1000.0)
                             .arg(QDir::toNativeSeparators(LockPath)));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // What a killed run on this prefix left: its commit finished, its temporaries gone.
    const QString Journal = Folder + u'/' + Stem + u".journal"_s;
    if (exists(Journal))
        replayJournal(Folder, Journal);
    const QDir Dir(Folder);
    for (const QString &Name : Dir.entryList({Stem + u"-*"_s}, QDir::Files | QDir::Hidden | QDir::System))
        if (Name.endsWith(u".new"_s) || Name.endsWith(u".old"_s))
            (void)::unlink(encoded(Folder + u'/' + Name).constData());
}

OutputSet::~OutputSet()
{
    for (const auto &File : Files)
        if (!File->Temporary.isEmpty()) {
            (void)::unlink(encoded(File->Temporary).constData());
            unregisterPath(File->Cleanup);
        }
}

void OutputSet::refuseInput(const QString &FileName) const
{
    // The same file as an input, by what it is or by where it leads.
    const QFileInfo Target(FileName);
    struct stat Info {};
    const bool TargetExists = ::stat(encoded(FileName).constData(), &Info) == 0;
    const QString Resolved = Target.exists() ? Target.canonicalFilePath() : Target.absoluteFilePath();
    for (qsizetype Index = 0; Index < InputNames.size(); ++Index) {
        const QFileInfo Input(InputPaths[Index]);
        const bool SameFile = TargetExists && size_t(Index) < InputIds.size() && InputIds[size_t(Index)].first == quint64(Info.st_dev)
                              && InputIds[size_t(Index)].second == quint64(Info.st_ino);
        if (SameFile || Resolved == (Input.exists() ? Input.canonicalFilePath() : InputPaths[Index]))
            throw EOutputIsInput(QDir::toNativeSeparators(FileName), QDir::toNativeSeparators(InputNames[Index]));
    }
}

void OutputSet::protectInputs(const QStringList &Inputs, const QStringList &Outputs)
{
    for (const QString &Input : Inputs) {
        struct stat Info {};
        if (::stat(encoded(Input).constData(), &Info) == 0)
            InputIds.emplace_back(quint64(Info.st_dev), quint64(Info.st_ino));
        else
            InputIds.emplace_back(~quint64(0), ~quint64(0));
        InputPaths << QFileInfo(Input).absoluteFilePath();
        InputNames << Input;
    }
    for (const QString &Output : Outputs)
        refuseInput(Output);
}

void OutputSet::write(const QString &FileName, const std::function<void(QIODevice &)> &Write)
{
    const QFileInfo Target(FileName);
    refuseInput(FileName);
    if (Target.isDir())
        fail(FileName, u"it is a folder"_s);
    if (!Target.absoluteDir().exists())
        fail(FileName, u"the folder %1 does not exist"_s.arg(QDir::toNativeSeparators(Target.absolutePath())));
    if (Target.absolutePath() != Folder)
        fail(FileName, u"not in the folder of its set, %1"_s.arg(QDir::toNativeSeparators(Folder)));
    if (!Held)
        failErrno(FileName, LockError ? LockError : EIO);

    // A short name of the set's own, whatever the length of the output's.
    QString Temporary;
    int Handle = -1;
    Registered *Cleanup = nullptr;
    for (int Attempt = 0; Handle < 0; ++Attempt) {
        Temporary = Folder + u'/' + Stem + u'-' + randomPart() + u".new"_s;
        // Named for the cleanup before the file exists: a signal may be taken as the open
        // returns, on this thread or another, and must find the new file already named; a
        // thread that makes a file after the handler began removes it itself.
        Cleanup = registerPath(encoded(Temporary));
        Handle = ::open(encoded(Temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (Handle < 0) {
            const int Error = errno;
            unregisterPath(Cleanup); // not ours: another file of that name, or none
            Cleanup = nullptr;
            if (Error != EEXIST || Attempt > 100)
                failErrno(FileName, Error);
        } else if (Dying) {
            (void)::unlink(encoded(Temporary).constData());
        }
    }
    auto File = std::make_unique<Staged>(Staged{FileName, Temporary, Cleanup});
    // From here on the set removes the temporary, whatever happens.
    Files.push_back(std::move(File));
    Staged &Added = *Files.back();
    const auto dropAdded = [&] {
        (void)::unlink(encoded(Added.Temporary).constData());
        unregisterPath(Added.Cleanup);
        Files.pop_back();
    };
    QFile Device;
    if (!Device.open(Handle, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(Handle);
        dropAdded();
        fail(FileName, Device.errorString());
    }
    try {
        Write(Device);
    } catch (...) {
        // An encoder sees only that its device refused the bytes; the device knows the
        // system's reason (a full disk, the file-size limit), which is what the user needs.
        const bool DeviceFailed = Device.error() != QFileDevice::NoError;
        const QString Reason = Device.errorString();
        Device.close();
        dropAdded();
        if (DeviceFailed)
            fail(FileName, Reason);
        throw;
    }
    errno = 0;
    if (!Device.flush() || Device.error() != QFileDevice::NoError) {
        const QString Reason = Device.errorString();
        Device.close();
        dropAdded();
        fail(FileName, Reason);
    }
    // On disk before it can take the name, so that a crash cannot leave a named empty file.
    if (::fsync(Device.handle()) != 0) {
        const int Error = errno;
        Device.close();
        dropAdded();
        failErrno(FileName, Error);
    }
    // Closed now: a list with many GIFs would run out of descriptors.
    Device.close();
}

void OutputSet::commit()
{
    const mode_t Mask = processUmask();
    const uid_t Me = ::geteuid();
    struct Step
    {
        Staged *File;
        mode_t Mode;
        bool Existed = false;
        QString Old;               // the kept old version's path, when the target existed
        bool OldByRename = false;  // no second link possible here: the old file is moved aside
        Registered *OldCleanup = nullptr;
    };
    std::vector<Step> Steps;
    // Every target is looked at before anything changes.
    struct stat FolderInfo {};
    if (::stat(encoded(Folder).constData(), &FolderInfo) != 0)
        failErrno(Folder, errno);
    const auto attributesOf = [](const QByteArray &Path, int Extra) {
        int Flags = 0;
        const int Handle = ::open(Path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW | Extra);
        if (Handle >= 0) {
            if (::ioctl(Handle, FS_IOC_GETFLAGS, &Flags) != 0)
                Flags = 0;
            ::close(Handle);
        }
        return Flags;
    };
    const int FolderFlags = attributesOf(encoded(Folder), O_DIRECTORY);
    for (const auto &File : Files) {
        const QByteArray To = encoded(File->FileName);
        struct stat Old {};
        Step S{File.get(), mode_t(0666 & ~Mask), false, QString(), false, nullptr};
        if (::lstat(To.constData(), &Old) == 0) {
            S.Existed = true;
            if (S_ISLNK(Old.st_mode))
                fail(File->FileName, u"it is a symbolic link; an output is never a link (remove it, or choose another name)"_s);
            if (S_ISDIR(Old.st_mode))
                fail(File->FileName, u"it is a folder"_s);
            if (!S_ISREG(Old.st_mode))
                fail(File->FileName, u"it is not a regular file"_s);
            if (Old.st_uid != Me)
                fail(File->FileName, u"it belongs to another user, who would lose it"_s);
            const int Flags = attributesOf(To, 0);
            if (Flags & FS_IMMUTABLE_FL)
                fail(File->FileName, u"it is immutable (chattr +i)"_s);
            if (Flags & FS_APPEND_FL)
                fail(File->FileName, u"it is append-only (chattr +a)"_s);
            if (::access(To.constData(), W_OK) != 0)
                failErrno(File->FileName, errno);
            S.Mode = Old.st_mode & 07777;
        } else if (errno != ENOENT) {
            failErrno(File->FileName, errno);
        }
        if (::access(encoded(Folder).constData(), W_OK | X_OK) != 0)
            failErrno(File->FileName, errno);
        if (FolderFlags & (FS_IMMUTABLE_FL | FS_APPEND_FL))
            fail(File->FileName, u"its folder forbids renaming (chattr +i or +a)"_s);
        if (::chmod(encoded(File->Temporary).constData(), S.Mode) != 0)
            failErrno(File->FileName, errno);
        Steps.push_back(S);
    }
    // The old versions, kept until the end as second links: a rollback's material.
    const auto dropOld = [&] {
        for (Step &S : Steps)
            if (!S.Old.isEmpty() && !S.OldByRename) {
                (void)::unlink(encoded(S.Old).constData());
                unregisterPath(S.OldCleanup);
            }
    };
    for (Step &S : Steps) {
        if (!S.Existed)
            continue;
        for (int Attempt = 0; S.Old.isEmpty(); ++Attempt) {
            const QString Old = Folder + u'/' + Stem + u'-' + randomPart() + u".old"_s;
            Registered *OldCleanup = registerPath(encoded(Old));
            if (::link(encoded(S.File->FileName).constData(), encoded(Old).constData()) == 0) {
                S.Old = Old;
                S.OldCleanup = OldCleanup;
                if (Dying)
                    (void)::unlink(encoded(Old).constData());
                continue;
            }
            const int Error = errno;
            unregisterPath(OldCleanup);
            errno = Error;
            if (errno != EEXIST || Attempt > 100) {
                if (errno == EEXIST) {
                    dropOld();
                    failErrno(S.File->FileName, EEXIST);
                }
                // A file system without hard links: the old file is moved aside when its turn comes.
                S.Old = Old;
                S.OldByRename = true;
            }
        }
    }
    std::vector<JournalEntry> Entries;
    for (const Step &S : Steps)
        Entries.push_back({QFileInfo(S.File->Temporary).fileName(), QFileInfo(S.File->FileName).fileName(),
                           S.Old.isEmpty() ? QString() : QFileInfo(S.Old).fileName()});
    // From the journal on, a signal waits for the set to be whole: only a kill can cut it, and
    // the journal then lets the next run complete it.
    Committing.fetch_add(1);
    const auto failBeforeRenames = [&](const QString &Name, int Error) {
        dropOld();
        Committing.fetch_sub(1);
        raisePendingSignal();
        failErrno(Name, Error);
    };
    const QString Journal = Folder + u'/' + Stem + u".journal"_s;
    const QByteArray JournalName = encoded(Journal);
    const int JournalHandle = ::open(JournalName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (JournalHandle < 0)
        failBeforeRenames(Journal, errno);
    if (const int Error = writeAll(JournalHandle, journalText(Entries)); Error != 0 || ::fsync(JournalHandle) != 0) {
        const int Reason = Error ? Error : errno;
        ::close(JournalHandle);
        (void)::unlink(JournalName.constData());
        failBeforeRenames(Journal, Reason);
    }
    syncFolder(Folder);

    // The renames: the only moment a kill leaves a mixed set, which the journal then completes.
    size_t Done = 0;
    int Error = 0;
    for (; Done < Steps.size(); ++Done) {
        Step &S = Steps[Done];
        const QByteArray To = encoded(S.File->FileName);
        if (S.OldByRename && ::rename(To.constData(), encoded(S.Old).constData()) != 0) {
            Error = errno;
            break;
        }
        if (::rename(encoded(S.File->Temporary).constData(), To.constData()) != 0) {
            Error = errno;
            if (S.OldByRename)
                (void)::rename(encoded(S.Old).constData(), To.constData());
            break;
        }
        unregisterPath(S.File->Cleanup);
        S.File->Temporary.clear();
    }
    if (Error != 0) {
        // Back to the old versions, said first in the journal, so that a kill now is undone too.
        (void)writeAll(JournalHandle, "rollback\n");
        (void)::fsync(JournalHandle);
        for (size_t Index = 0; Index < Done; ++Index) {
            const Step &S = Steps[Index];
            const QByteArray To = encoded(S.File->FileName);
            if (S.Existed)
                (void)::rename(encoded(S.Old).constData(), To.constData());
            else
                (void)::unlink(To.constData());
        }
        syncFolder(Folder);
        ::close(JournalHandle);
        for (size_t Index = 0; Index < Steps.size(); ++Index)
            if (Index >= Done && !Steps[Index].OldByRename && !Steps[Index].Old.isEmpty())
                (void)::unlink(encoded(Steps[Index].Old).constData());
        (void)::unlink(JournalName.constData());
        syncFolder(Folder);
        for (Step &S : Steps)
            unregisterPath(S.OldCleanup);
        const QString Failed = Steps[Done].File->FileName;
        Committing.fetch_sub(1);
        raisePendingSignal();
        failErrno(Failed, Error);
    }
    syncFolder(Folder);
    ::close(JournalHandle);
    for (Step &S : Steps)
        if (!S.Old.isEmpty()) {
            (void)::unlink(encoded(S.Old).constData());
            unregisterPath(S.OldCleanup);
        }
    (void)::unlink(JournalName.constData());
    syncFolder(Folder);
    Files.clear();
    Committing.fetch_sub(1);
    raisePendingSignal();
}

QStringList OutputSet::fileNames() const
{
    QStringList Names;
    for (const auto &File : Files)
        Names << File->FileName;
    return Names;
}

} // namespace fileio
