#include "fileio/outputset.h"

#include "fileio/filename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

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
#include <pthread.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace fileio {

namespace {

[[noreturn]] void fail(Rule What, const QString &FileName, const QStringList &Args = {}, int Errno = 0,
                       qint64 Line = 0)
{
    throw EOutputError(Message{What, QDir::toNativeSeparators(FileName), Line, Args, Errno});
}

[[noreturn]] void failErrno(const QString &FileName, int Error)
{
    throw EOutputError(QDir::toNativeSeparators(FileName), Error);
}

// Returns the name of the user Uid, or the number where it has none.
QString userName(uid_t Uid)
{
    char Buffer[1024];
    struct passwd Entry {}, *Found = nullptr;
    if (::getpwuid_r(Uid, &Entry, Buffer, sizeof Buffer, &Found) == 0 && Found)
        return QString::fromLocal8Bit(Found->pw_name);
    return QString::number(Uid);
}

mode_t processUmask()
{
    const mode_t Mask = ::umask(0);
    ::umask(Mask);
    return Mask;
}

QByteArray encoded(const QString &Path)
{
    return nameBytes(Path);
}

// The folder of Path made absolute, as a name (fileio/filename.h).
QString absoluteFolderOf(const QString &Path)
{
    return QFileInfo(absolutePath(Path)).path();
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

// The names SIGINT and SIGTERM remove: every live temporary and kept old version, the locks,
// and the folders made for the run. A list that only grows, read by the handler without locks;
// a removed name is only marked dead, as the handler may be walking the list at any time.
struct Registered
{
    char *Path;
    bool Folder; // removed with rmdir, after every file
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

Registered *registerEntry(const QByteArray &Path, bool Folder)
{
    if (!CleanupInstalled)
        return nullptr;
    auto *Node = new Registered{::strdup(Path.constData()), Folder, true, RegistryHead.load()};
    while (!RegistryHead.compare_exchange_weak(Node->Next, Node)) {
    }
    return Node;
}

Registered *registerPath(const QByteArray &Path)
{
    return registerEntry(Path, false);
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
        if (Node->Live && !Node->Folder)
            ::unlink(Node->Path);
    // Newest first: the deepest folder made goes before the one that holds it.
    for (Registered *Node = RegistryHead.load(); Node; Node = Node->Next)
        if (Node->Live && Node->Folder)
            ::rmdir(Node->Path);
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

QString stemOfBase(const QString &Base)
{
    return u".taliwor-%1"_s.arg(fnv1a(nameBytes(Base)), 16, 16, QChar(u'0'));
}

QString randomPart()
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString Part;
    for (int Index = 0; Index < 8; ++Index)
        Part += QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))]);
    return Part;
}

// The journal of a commit: "taliwor-journal 2 <prefix's file name>", then one line per output,
// "<temporary> <target> <old version or ->", in percent-encoded file names, then "end" once it
// is whole; "rollback" follows when a failed commit puts old versions back. The prefix's name
// lets the next run check every name against the set's own form.
struct JournalEntry
{
    QString Temporary, Target, Old;
};

QByteArray percent(const QString &Name)
{
    return nameBytes(Name).toPercentEncoding();
}

QByteArray journalText(const QString &Base, const std::vector<JournalEntry> &Entries)
{
    QByteArray Text = "taliwor-journal 2 " + percent(Base) + '\n';
    for (const JournalEntry &Entry : Entries)
        Text += percent(Entry.Temporary) + ' ' + percent(Entry.Target) + ' '
                + (Entry.Old.isEmpty() ? QByteArray("-") : percent(Entry.Old)) + '\n';
    return Text + "end\n";
}

bool exists(const QString &Path)
{
    struct stat Info {};
    return ::lstat(encoded(Path).constData(), &Info) == 0;
}

// A bare file name: no folder, no "." or "..", nothing a path could climb out with.
bool bareName(const QString &Name)
{
    return !Name.isEmpty() && Name != u"."_s && Name != u".."_s && !Name.contains(u'/')
           && !Name.contains(QChar(u'\0'));
}

// A killed run's journal, read and checked; every name in it is a bare name of its set's form.
struct Journal
{
    std::vector<JournalEntry> Entries;
    bool Whole = false;
    bool Rollback = false;
};

Journal readJournal(const QString &Path, const QString &Stem)
{
    // Opened without following a link and without waiting (a FIFO planted under the name), then
    // looked at through the handle, so that what is read is what was checked.
    const int Handle = ::open(encoded(Path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Handle < 0) {
        const int Error = errno;
        if (Error == ELOOP || Error == ENXIO)
            fail(Rule::JournalNotRegular, Path);
        fail(Rule::JournalUnreadable, Path, {}, Error);
    }
    struct Closer { int H; ~Closer() { ::close(H); } } Closing{Handle};
    struct stat Info {};
    if (::fstat(Handle, &Info) != 0)
        fail(Rule::JournalUnreadable, Path, {}, errno);
    if (!S_ISREG(Info.st_mode))
        fail(Rule::JournalNotRegular, Path);
    if (Info.st_uid != ::geteuid())
        fail(Rule::JournalOfOtherUser, Path, {userName(Info.st_uid)});
    if (Info.st_size > OutputSet::JournalLimit)
        fail(Rule::JournalTooLarge, Path, {QString::number(OutputSet::JournalLimit)});
    QByteArray Bytes(qsizetype(Info.st_size) + 1, '\0');
    qsizetype Read = 0;
    while (Read < Bytes.size()) {
        const ssize_t Got = ::read(Handle, Bytes.data() + Read, size_t(Bytes.size() - Read));
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got < 0)
            fail(Rule::JournalUnreadable, Path, {}, errno);
        if (Got == 0)
            break;
        Read += Got;
    }
    // It grew since the look: no longer what was checked.
    if (Read > Info.st_size)
        fail(Rule::JournalTooLarge, Path, {QString::number(OutputSet::JournalLimit)});
    Bytes.truncate(Read);

    QList<QByteArray> Lines = Bytes.split('\n');
    if (!Lines.isEmpty() && Lines.constLast().isEmpty())
        Lines.removeLast();
    const auto decoded = [](const QByteArray &Field) { return nameOf(QByteArray::fromPercentEncoding(Field)); };
    // The header names the prefix: the journal's own name must be of that prefix.
    const QList<QByteArray> Header = Lines.isEmpty() ? QList<QByteArray>() : Lines.front().split(' ');
    if (Header.size() != 3 || Header[0] != "taliwor-journal" || Header[1] != "2")
        fail(Rule::JournalMalformed, Path, {}, 0, 1);
    const QString Base = decoded(Header[2]);
    if (!bareName(Base) || stemOfBase(Base) != Stem)
        fail(Rule::JournalForeignName, Path, {Base}, 0, 1);
    const QRegularExpression Own(u"^%1-[a-z0-9]{8}\\.(new|old)$"_s.arg(QRegularExpression::escape(Stem)));
    const auto ownTemporary = [&](const QString &Name, const char *Ending) {
        return Own.match(Name).hasMatch() && Name.endsWith(QLatin1String(Ending));
    };
    // A target of the prefix's formats: the prefix's name itself (the window's GIF, whose
    // prefix is its file), or that name then an extension or "-", or an RPG Maker sheet, "$"
    // and the name then "-".
    const auto ownTarget = [&](const QString &Name) {
        return bareName(Name) && !Name.startsWith(Stem)
               && (Name == Base
                   || (Name.startsWith(Base) && Name.size() > Base.size()
                       && (Name[Base.size()] == u'.' || Name[Base.size()] == u'-'))
                   || Name.startsWith(u'$' + Base + u'-'));
    };
    Journal Result;
    for (qsizetype Index = 1; Index < Lines.size(); ++Index) {
        const QByteArray &Line = Lines[Index];
        if (Line == "end" && !Result.Whole) {
            Result.Whole = true;
            continue;
        }
        if (Line == "rollback" && Result.Whole && !Result.Rollback) {
            Result.Rollback = true;
            continue;
        }
        const QList<QByteArray> Fields = Line.split(' ');
        if (Result.Whole || Fields.size() != 3) {
            // A journal cut short by a kill ends in part of a line; it was never whole, and goes.
            if (!Result.Whole && Index == Lines.size() - 1 && !Bytes.endsWith('\n'))
                break;
            fail(Rule::JournalMalformed, Path, {}, 0, Index + 1);
        }
        JournalEntry Entry{decoded(Fields[0]), decoded(Fields[1]), Fields[2] == "-" ? QString() : decoded(Fields[2])};
        if (!ownTemporary(Entry.Temporary, ".new"))
            fail(Rule::JournalForeignName, Path, {Entry.Temporary}, 0, Index + 1);
        if (!Entry.Old.isEmpty() && !ownTemporary(Entry.Old, ".old"))
            fail(Rule::JournalForeignName, Path, {Entry.Old}, 0, Index + 1);
        if (!ownTarget(Entry.Target))
            fail(Rule::JournalForeignName, Path, {Entry.Target}, 0, Index + 1);
        Result.Entries.push_back(Entry);
    }
    return Result;
}

// Settles the commit that the checked journal Read of a killed run describes, in Folder, and
// returns what it did. The renames go in the journal's order and a temporary exists until its
// rename, so a temporary that is gone means the renaming had begun: then the commit is
// finished (or its rollback, when it was rolling back). Otherwise nothing had been replaced yet,
// and the commit is undone: an old version moved aside (where no second link can be made) goes
// back, and the journal goes first, so that a kill now leaves only leftovers.
std::optional<Message> replayJournal(const QString &Folder, const QString &Path, const Journal &Read)
{
    const auto at = [&](const QString &Name) { return encoded(Folder + u'/' + Name); };
    QStringList Targets;
    for (const JournalEntry &Entry : Read.Entries)
        Targets << Entry.Target;
    const bool Began = std::any_of(Read.Entries.begin(), Read.Entries.end(), [&](const JournalEntry &Entry) {
        return !exists(Folder + u'/' + Entry.Temporary);
    });
    std::optional<Message> Told;
    if (Read.Whole && Read.Rollback) {
        for (const JournalEntry &Entry : Read.Entries) {
            if (!Entry.Old.isEmpty() && exists(Folder + u'/' + Entry.Old))
                (void)::rename(at(Entry.Old).constData(), at(Entry.Target).constData());
            else if (Entry.Old.isEmpty() && !exists(Folder + u'/' + Entry.Temporary))
                (void)::unlink(at(Entry.Target).constData());
        }
        syncFolder(Folder);
        Told = Message{Rule::UndidInterrupted, QDir::toNativeSeparators(Folder), 0, Targets, 0};
    } else if (Read.Whole && Began) {
        for (const JournalEntry &Entry : Read.Entries)
            if (exists(Folder + u'/' + Entry.Temporary))
                (void)::rename(at(Entry.Temporary).constData(), at(Entry.Target).constData());
        syncFolder(Folder);
        Told = Message{Rule::FinishedInterrupted, QDir::toNativeSeparators(Folder), 0, Targets, 0};
    } else {
        (void)::unlink(encoded(Path).constData());
        syncFolder(Folder);
        for (const JournalEntry &Entry : Read.Entries)
            if (!Entry.Old.isEmpty() && !exists(Folder + u'/' + Entry.Target) && exists(Folder + u'/' + Entry.Old))
                (void)::rename(at(Entry.Old).constData(), at(Entry.Target).constData());
        if (Read.Whole)
            Told = Message{Rule::UndidInterrupted, QDir::toNativeSeparators(Folder), 0, Targets, 0};
    }
    (void)::unlink(encoded(Path).constData());
    syncFolder(Folder);
    return Told;
}

} // namespace

EOutputError::EOutputError(const Message &Carried) : message::EMessage<Rule>(Carried, englishText(Carried)) {}

EOutputError::EOutputError(const QString &FileName, int Errno)
    : EOutputError(Message{Rule::CannotWrite, FileName, 0, {}, Errno ? Errno : EIO})
{
}

void installInterruptCleanup()
{
    CleanupInstalled = true;
    struct sigaction Action {};
    Action.sa_handler = onInterrupt;
    sigemptyset(&Action.sa_mask);
    for (const int Signal : {SIGINT, SIGTERM}) {
        // Ignored when inherited so (a background job of a script): left ignored, as the shell's
        // own tools do.
        struct sigaction Before {};
        if (::sigaction(Signal, nullptr, &Before) == 0 && Before.sa_handler == SIG_IGN)
            continue;
        ::sigaction(Signal, &Action, nullptr);
    }
}

bool interruptCleanupInstalled()
{
    return CleanupInstalled.load();
}

void *registerMadeFolder(const QString &Folder)
{
    return registerEntry(encoded(absolutePath(Folder)), true);
}

void forgetMadeFolder(void *Handle)
{
    unregisterPath(static_cast<Registered *>(Handle));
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
    return stemOfBase(QFileInfo(Prefix).fileName());
}

QString OutputSet::lockName()
{
    return u".taliwor-lock"_s;
}

OutputSet::OutputSet(const QString &Prefix, int LockTimeoutMs)
    : Folder(absoluteFolderOf(Prefix)), Base(QFileInfo(Prefix).fileName()), Stem(ownNameStem(Prefix))
{
    if (!isFolder(Folder))
        return; // reported by the first write, naming its file
    takeLock(LockTimeoutMs);
    if (Held)
        settleInterrupted();
}

void OutputSet::takeLock(int LockTimeoutMs)
{
    const QString LockPath = Folder + u'/' + lockName();
    const QByteArray LockName = encoded(LockPath);
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(LockTimeoutMs);
    const auto refuseForeign = [&](const struct stat &Info) {
        if (!S_ISREG(Info.st_mode))
            fail(Rule::LockNotRegular, LockPath, {Folder});
        fail(Rule::LockOfOtherUser, LockPath, {userName(Info.st_uid), Folder});
    };
    for (;;) {
        // Never through a link, never waiting on a FIFO planted under the name.
        const int Handle = ::open(LockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (Handle < 0) {
            const int Error = errno;
            struct stat Info {};
            if (::lstat(LockName.constData(), &Info) == 0 && (Info.st_uid != ::geteuid() || !S_ISREG(Info.st_mode)))
                refuseForeign(Info);
            // A folder that takes no new file takes no output either: the first write says so.
            LockError = Error;
            return;
        }
        struct stat Locked {};
        if (::fstat(Handle, &Locked) != 0 || !S_ISREG(Locked.st_mode) || Locked.st_uid != ::geteuid()) {
            ::close(Handle);
            refuseForeign(Locked);
        }
        if (::flock(Handle, LOCK_EX | LOCK_NB) == 0) {
            // The holder before us removes the name as it lets go: ours must still be it.
            struct stat Named {};
            if (::stat(LockName.constData(), &Named) == 0 && Locked.st_dev == Named.st_dev
                && Locked.st_ino == Named.st_ino) {
                Held = std::make_unique<Lock>();
                Held->Path = LockPath;
                Held->Handle = Handle;
                Held->Cleanup = registerPath(LockName);
                if (Dying)
                    (void)::unlink(LockName.constData());
                return;
            }
            ::close(Handle);
            continue;
        }
        const int Error = errno;
        ::close(Handle);
        if (Error != EWOULDBLOCK)
            failErrno(LockPath, Error);
        if (std::chrono::steady_clock::now() >= Deadline)
            fail(Rule::LockTimeout, Base.isEmpty() ? Folder : Folder + u'/' + Base,
                 {QString::number(LockTimeoutMs / 1000.0), LockPath});
        // The wait is the one moment of a run that may last: SIGINT and SIGTERM, which the
        // exporting thread may hold, are let through while it sleeps, so that they end it at
        // once; nothing of this set exists yet.
        sigset_t Interrupts, Before;
        sigemptyset(&Interrupts);
        sigaddset(&Interrupts, SIGINT);
        sigaddset(&Interrupts, SIGTERM);
        const bool Through = CleanupInstalled && pthread_sigmask(SIG_UNBLOCK, &Interrupts, &Before) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (Through)
            pthread_sigmask(SIG_SETMASK, &Before, nullptr);
    }
}

void OutputSet::settleInterrupted()
{
    // Every journal of the folder: with one lock per folder, a killed run of any prefix there is
    // settled before this one writes, so that no stale journal can later replay over its files.
    const QStringList Entries = folderEntries(Folder);
    const QRegularExpression JournalName(u"^\\.taliwor-[0-9a-f]{16}\\.journal$"_s);
    for (const QString &Name : Entries) {
        if (!JournalName.match(Name).hasMatch())
            continue;
        const QString Path = Folder + u'/' + Name;
        const Journal Read = readJournal(Path, Name.chopped(int(sizeof ".journal") - 1));
        if (const std::optional<Message> Told = replayJournal(Folder, Path, Read))
            Recovered << *Told;
    }
    // Then the leftover temporaries and old versions of the killed runs: only this user's
    // regular files of the set's naming.
    const QRegularExpression Leftover(u"^\\.taliwor-[0-9a-f]{16}-[a-z0-9]{8}\\.(new|old)$"_s);
    for (const QString &Name : Entries) {
        struct stat Info {};
        const QByteArray Path = encoded(Folder + u'/' + Name);
        if (Leftover.match(Name).hasMatch() && ::lstat(Path.constData(), &Info) == 0 && S_ISREG(Info.st_mode)
            && Info.st_uid == ::geteuid())
            (void)::unlink(Path.constData());
    }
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
    struct stat Info {};
    const bool TargetExists = ::stat(encoded(FileName).constData(), &Info) == 0;
    const QString TargetResolved = resolvedPath(FileName);
    const QString Resolved = TargetResolved.isEmpty() ? absolutePath(FileName) : TargetResolved;
    for (qsizetype Index = 0; Index < InputNames.size(); ++Index) {
        const QString InputResolved = resolvedPath(InputPaths[Index]);
        const bool SameFile = TargetExists && size_t(Index) < InputIds.size() && InputIds[size_t(Index)].first == quint64(Info.st_dev)
                              && InputIds[size_t(Index)].second == quint64(Info.st_ino);
        if (SameFile || Resolved == (InputResolved.isEmpty() ? InputPaths[Index] : InputResolved))
            throw EOutputIsInput(Message{Rule::OutputIsInput, QDir::toNativeSeparators(FileName), 0,
                                         {QDir::toNativeSeparators(InputNames[Index])}, 0});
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
        InputPaths << absolutePath(Input);
        InputNames << Input;
    }
    for (const QString &Output : Outputs)
        refuseInput(Output);
}

void OutputSet::write(const QString &FileName, const std::function<void(QIODevice &)> &Write)
{
    const QString TargetFolder = absoluteFolderOf(FileName);
    refuseInput(FileName);
    if (isFolder(FileName))
        fail(Rule::OutputIsFolder, FileName);
    if (!isFolder(TargetFolder))
        fail(Rule::FolderMissing, FileName, {QDir::toNativeSeparators(TargetFolder)});
    if (TargetFolder != Folder)
        fail(Rule::NotInSetFolder, FileName, {QDir::toNativeSeparators(Folder)});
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
        failErrno(FileName, EIO);
    }
    // The system's reason of the device's last failed write: Qt's file engine keeps it in its
    // text only, errno still holds it as the failed call left it.
    int DeviceErrno = 0;
    try {
        errno = 0;
        Write(Device);
    } catch (...) {
        // An encoder sees only that its device refused the bytes; the device knows the
        // system's reason (a full disk, the file-size limit), which is what the user needs.
        DeviceErrno = errno;
        const bool DeviceFailed = Device.error() != QFileDevice::NoError;
        Device.close();
        dropAdded();
        if (DeviceFailed)
            failErrno(FileName, DeviceErrno);
        throw;
    }
    errno = 0;
    if (!Device.flush() || Device.error() != QFileDevice::NoError) {
        DeviceErrno = errno;
        Device.close();
        dropAdded();
        failErrno(FileName, DeviceErrno);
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

// One output's part in a commit.
struct OutputSet::Step
{
    Staged *File;
    mode_t Mode;
    bool Existed = false;
    QString Old;              // the kept old version's path, when the target existed
    bool OldByRename = false; // no second link possible here: the old file is moved aside
    Registered *OldCleanup = nullptr;
};

// The commit window, from the journal's first byte to the last name removed: a signal waits
// for it to close; closing it, whatever the way out, removes the kept old versions (of a commit
// that succeeded or was rolled back, or had not begun) and the journal, and then ends the
// process with a signal that came meanwhile.
class OutputSet::CommitWindow
{
public:
    CommitWindow(const QString &InFolder, std::vector<Step> &Of) : Folder(InFolder), Steps(Of)
    {
        Committing.fetch_add(1);
    }
    ~CommitWindow()
    {
        if (JournalHandle >= 0)
            ::close(JournalHandle);
        if (Unsettled) {
            closeWindow();
            return;
        }
        for (Step &S : Steps) {
            if (!S.Old.isEmpty())
                (void)::unlink(encoded(S.Old).constData());
            unregisterPath(S.OldCleanup);
        }
        if (!JournalName.isEmpty())
            (void)::unlink(JournalName.constData());
        closeWindow();
    }
    CommitWindow(const CommitWindow &) = delete;
    CommitWindow &operator=(const CommitWindow &) = delete;

    int JournalHandle = -1;
    QByteArray JournalName;
    // A rollback that could not put an old version back: the old versions and the journal stay
    // as the next run's material.
    bool Unsettled = false;

private:
    void closeWindow()
    {
        syncFolder(Folder);
        Committing.fetch_sub(1);
        raisePendingSignal();
    }

    const QString &Folder;
    std::vector<Step> &Steps;
};

std::vector<OutputSet::Step> OutputSet::checkTargets()
{
    // Every target is looked at before anything changes.
    const mode_t Mask = processUmask();
    const uid_t Me = ::geteuid();
    std::vector<Step> Steps;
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
                fail(Rule::OutputIsLink, File->FileName);
            if (S_ISDIR(Old.st_mode))
                fail(Rule::OutputIsFolder, File->FileName);
            if (!S_ISREG(Old.st_mode))
                fail(Rule::OutputNotRegular, File->FileName);
            if (Old.st_uid != Me)
                fail(Rule::OutputOfOtherUser, File->FileName);
            const int Flags = attributesOf(To, 0);
            if (Flags & FS_IMMUTABLE_FL)
                fail(Rule::OutputImmutable, File->FileName);
            if (Flags & FS_APPEND_FL)
                fail(Rule::OutputAppendOnly, File->FileName);
            if (::access(To.constData(), W_OK) != 0)
                failErrno(File->FileName, errno);
            // Read-only by its mode, even where a privileged process could write it anyway.
            if (!(Old.st_mode & S_IWUSR))
                fail(Rule::OutputReadOnly, File->FileName);
            S.Mode = Old.st_mode & 07777;
        } else if (errno != ENOENT) {
            failErrno(File->FileName, errno);
        }
        if (::access(encoded(Folder).constData(), W_OK | X_OK) != 0)
            failErrno(File->FileName, errno);
        if (FolderFlags & (FS_IMMUTABLE_FL | FS_APPEND_FL))
            fail(Rule::FolderForbidsRenaming, File->FileName);
        if (::chmod(encoded(File->Temporary).constData(), S.Mode) != 0)
            failErrno(File->FileName, errno);
        Steps.push_back(S);
    }
    return Steps;
}

void OutputSet::keepOldVersions(std::vector<Step> &Steps)
{
    // The old versions, kept until the end as second links: a rollback's material.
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
            if (Error == EEXIST && Attempt > 100)
                failErrno(S.File->FileName, EEXIST);
            if (Error != EEXIST) {
                // A file system without hard links: the old file is moved aside when its turn comes.
                S.Old = Old;
                S.OldByRename = true;
            }
        }
    }
}

int OutputSet::writeJournal(const std::vector<Step> &Steps)
{
    std::vector<JournalEntry> Entries;
    for (const Step &S : Steps)
        Entries.push_back({QFileInfo(S.File->Temporary).fileName(), QFileInfo(S.File->FileName).fileName(),
                           S.Old.isEmpty() ? QString() : QFileInfo(S.Old).fileName()});
    const QString Journal = Folder + u'/' + Stem + u".journal"_s;
    const QByteArray Name = encoded(Journal);
    const int Handle = ::open(Name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (Handle < 0)
        failErrno(Journal, errno);
    if (const int Error = writeAll(Handle, journalText(Base, Entries)); Error != 0 || ::fsync(Handle) != 0) {
        const int Reason = Error ? Error : errno;
        ::close(Handle);
        (void)::unlink(Name.constData());
        failErrno(Journal, Reason);
    }
    syncFolder(Folder);
    return Handle;
}

size_t OutputSet::renameAll(std::vector<Step> &Steps, int &Error)
{
    // The only moment a kill leaves a mixed set, which the journal then completes.
    size_t Done = 0;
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
    return Done;
}

void OutputSet::rollBack(std::vector<Step> &Steps, size_t Done, int JournalHandle, bool &Unsettled)
{
    // Back to the old versions, said first in the journal, so that a kill now is undone too.
    (void)writeAll(JournalHandle, "rollback\n");
    (void)::fsync(JournalHandle);
    for (size_t Index = 0; Index < Done; ++Index) {
        Step &S = Steps[Index];
        const QByteArray To = encoded(S.File->FileName);
        if (!S.Existed)
            (void)::unlink(To.constData());
        else if (::rename(encoded(S.Old).constData(), To.constData()) == 0)
            S.Old.clear();
        else
            Unsettled = true; // the journal stays, for the next run to finish the rollback
    }
    syncFolder(Folder);
}

void OutputSet::commit()
{
    std::vector<Step> Steps = checkTargets();
    // From the first kept old version on, a signal waits for the set to be whole or as it was:
    // only a kill can cut it, and the journal then lets the next run settle it.
    CommitWindow Window(Folder, Steps);
    keepOldVersions(Steps);
    Window.JournalHandle = writeJournal(Steps);
    Window.JournalName = encoded(Folder + u'/' + Stem + u".journal"_s);
    int Error = 0;
    const size_t Done = renameAll(Steps, Error);
    if (Error != 0) {
        rollBack(Steps, Done, Window.JournalHandle, Window.Unsettled);
        failErrno(Steps[Done].File->FileName, Error);
    }
    syncFolder(Folder);
    Files.clear();
}

QStringList OutputSet::fileNames() const
{
    QStringList Names;
    for (const auto &File : Files)
        Names << File->FileName;
    return Names;
}

} // namespace fileio
