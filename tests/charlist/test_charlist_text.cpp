// The character line and the list file without widgets: making and cutting lines, reading
// integers, the bytes of the file, and saving it on a real file system, including a disk that
// runs out part way (a child process with a lowered file-size limit), files of other users,
// linked files, and small or bind-mounted disks (children with a mount table of their own).

#include "tests/support/listsupport.h"

#include "sprite/layout/composition.h"
#include "charlist/listerrors.h"
#include "charlist/listerrors.h"
#include "charlist/listfile.h"
#include "charlist/listreader.h"
#include "fileio/filename.h"
#include "fileio/safesave.h"

#include <QBuffer>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <limits>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using charlist::listFileBytes;
using charlist::saveListFile;

namespace {

constexpr int IntMin = std::numeric_limits<int>::min();
constexpr int IntMax = std::numeric_limits<int>::max();

// The lines a child writes: Count distinct character lines.
QStringList childLines(int Count)
{
    QStringList Lines;
    for (int Index = 0; Index < Count; ++Index)
        Lines << sprite::layout::characterLine(Index * 12, 12, -1, 36);
    return Lines;
}

// Saves childLines(Count) to FileName and prints the message of what was thrown, or "saved".
int saveAndReport(const QString &FileName, int Count)
{
    try {
        saveListFile(childLines(Count), FileName);
        std::puts("saved");
    } catch (const std::exception &Error) {
        std::puts(Error.what());
    }
    return 0;
}

// Child mode: saves childLines(Count) to FileName with files limited to Limit bytes, and prints
// the message of what was thrown, or "saved".
int saveWithSizeLimit(qint64 Limit, const QString &FileName, int Count)
{
    // Past the limit a write fails with EFBIG instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit Size{rlim_t(Limit), rlim_t(Limit)};
    if (setrlimit(RLIMIT_FSIZE, &Size) != 0)
        return 2;
    return saveAndReport(FileName, Count);
}

// Child mode: saves childLines(Count) to FileName, with no capability left or, with MayChown,
// only the one to give files away, and prints the message of what was thrown, or "saved".
int saveAs(bool MayChown, const QString &FileName, int Count)
{
    honourFilePermissions(MayChown);
    return saveAndReport(FileName, Count);
}

// Child mode: in a mount table of its own, mounts a disk of the Case at Folder, puts lista.txt
// there and saves a list over it. Prints one line: what the save reported, what the file then
// holds, whether it is the same file, and the folder's entries.
//   "one copy": a 64 KiB disk holding a 40,000-byte file; the new list is about as long.
//   "no room": the same disk holding an 8,000-byte file; the new list is longer than the disk.
//   "bind": lista.txt is another file mounted over it, so it cannot be renamed over.
int saveMounted(const QByteArray &Case, const QString &Folder)
{
    // Private, so that nothing mounted here shows outside this process.
    if (::unshare(CLONE_NEWNS) != 0
        || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        std::puts("no mount table of its own");
        return 0;
    }
    const QString Target = Folder + u"/lista.txt"_s;
    QByteArray Old;
    int Count = 0;
    if (Case == "bind") {
        Old = "stara lista\r\n";
        Count = 8;
        writeBytes(Folder + u"/source.txt"_s, Old);
        writeBytes(Target, {});
        if (::mount(QFile::encodeName(Folder + u"/source.txt"_s).constData(),
                    QFile::encodeName(Target).constData(), nullptr, MS_BIND, nullptr) != 0)
            return 2;
    } else {
        if (::mount("tmpfs", QFile::encodeName(Folder).constData(), "tmpfs", 0, "size=64k") != 0)
            return 2;
        Old = QByteArray(Case == "one copy" ? 40'000 : 8'000, 'x');
        Count = Case == "one copy" ? 2'500 : 6'000;
        writeBytes(Target, Old);
        if (bytesOf(Target) != Old)
            return 2;
    }
    honourFilePermissions();
    const ino_t Before = inodeOf(Target);
    const QByteArray New = listFileBytes(childLines(Count));
    QByteArray Reported = "saved";
    try {
        saveListFile(childLines(Count), Target);
    } catch (const std::exception &Error) {
        Reported = Error.what();
    }
    const QByteArray Now = bytesOf(Target);
    const char *Holds = Now == New ? "new" : Now == Old ? "old" : New.startsWith(Now) ? "part of new" : "other";
    std::printf("%s | %s | %s | %s\n", Reported.constData(), Holds,
                inodeOf(Target) == Before ? "same file" : "new file",
                entriesOf(Folder).join(u' ').toUtf8().constData());
    return 0;
}

// Gives every file and folder under Folder back to this process, writable, so that it can be
// removed.
void reclaim(const QString &Folder)
{
    QDirIterator Entries(Folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    QStringList Paths{Folder};
    while (Entries.hasNext())
        Paths << Entries.next();
    for (const QString &Path : Paths) {
        const QByteArray Name = QFile::encodeName(Path);
        if (::lchown(Name.constData(), ::geteuid(), ::getegid()) != 0) {
            // Without the right to give files back, only what is ours can be cleaned up.
        }
        if (QFileInfo(Path).isDir())
            setMode(Path, 0700);
    }
}

// Returns the message of what Call throws as T, or "<nothing thrown>".
template<class T, class Call>
QString messageOf(Call &&Run)
{
    try {
        Run();
    } catch (const T &Error) {
        return QString::fromUtf8(Error.what());
    }
    return u"<nothing thrown>"_s;
}

// The names in Folder as the system gives them, in byte order: no Qt name in between.
QList<QByteArray> rawEntriesOf(const QByteArray &Folder)
{
    QList<QByteArray> Names;
    if (DIR *Dir = ::opendir(Folder.constData())) {
        while (const dirent *Entry = ::readdir(Dir))
            if (qstrcmp(Entry->d_name, ".") != 0 && qstrcmp(Entry->d_name, "..") != 0)
                Names << QByteArray(Entry->d_name);
        ::closedir(Dir);
    }
    std::sort(Names.begin(), Names.end());
    return Names;
}

QByteArray rawBytesOf(const QByteArray &Path)
{
    QByteArray Bytes;
    const int Handle = ::open(Path.constData(), O_RDONLY | O_CLOEXEC);
    if (Handle < 0)
        return "<missing>";
    char Buffer[4096];
    for (ssize_t Got; (Got = ::read(Handle, Buffer, sizeof Buffer)) > 0;)
        Bytes.append(Buffer, Got);
    ::close(Handle);
    return Bytes;
}

} // namespace

class TestCharlistText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void characterLine_data();
    void characterLine();
    void fields_data();
    void fields();
    void strToInt_data();
    void strToInt();
    void notAnInteger_data();
    void notAnInteger();
    void listFileMatchesGolden_data();
    void listFileMatchesGolden();
    void save_data();
    void save();
    void saveFails_data();
    void saveFails();
    void writeStopsShort_data();
    void writeStopsShort();
    void saveKeepsOwnerGroupModeAndLinks_data();
    void saveKeepsOwnerGroupModeAndLinks();
    void saveOnDisk_data();
    void saveOnDisk();
    void inPlaceSaveKilled_data();
    void inPlaceSaveKilled();
    void foreignRecoveryCopyNotTrusted();
    void failedSaveOverInterruptedListNamesTheCopy_data();
    void failedSaveOverInterruptedListNamesTheCopy();
    void savedBackUnderItsBytes_data();
    void savedBackUnderItsBytes();

private:
    std::unique_ptr<QTemporaryDir> Folder;
};

void TestCharlistText::init()
{
    Folder = std::make_unique<QTemporaryDir>();
    QVERIFY(Folder->isValid());
}

void TestCharlistText::cleanup()
{
    // Read-only folders and files given to other users must be ours again to be removed.
    reclaim(Folder->path());
    Folder.reset();
}

void TestCharlistText::characterLine_data()
{
    QTest::addColumn<QList<int>>("frames");
    QTest::addColumn<QString>("line");
    QTest::newRow("new soldier") << QList<int>{0, -1, -1, -1} << u"0 -1 -1 -1"_s;
    QTest::newRow("body row 2, face row 1") << QList<int>{24, 12, -1, -1} << u"24 12 -1 -1"_s;
    QTest::newRow("every layer") << QList<int>{252, 36, 384, 0} << u"252 36 384 0"_s;
    QTest::newRow("widest: four lowest integers")
        << QList<int>{IntMin, IntMin, IntMin, IntMin}
        << u"-2147483648 -2147483648 -2147483648 -2147483648"_s;
    QTest::newRow("highest integer") << QList<int>{IntMax, 10, -10, 100}
                                     << u"2147483647 10 -10 100"_s;
}

void TestCharlistText::characterLine()
{
    QFETCH(QList<int>, frames);
    QFETCH(QString, line);
    QCOMPARE(sprite::layout::characterLine(frames[0], frames[1], frames[2], frames[3]), line);
    QVERIFY(line.size() <= 47);
    // Read back, every field gives its frame again.
    const QStringList Fields = sprite::layout::characterLineFields(line);
    QCOMPARE(Fields.size(), 4);
    for (int Index = 0; Index < 4; ++Index)
        QCOMPARE(StrToInt(Fields[Index]), frames[Index]);
}

void TestCharlistText::fields_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("plain") << u"24 12 -1 -1"_s << QStringList{u"24"_s, u"12"_s, u"-1"_s, u"-1"_s};
    QTest::newRow("leading blank") << u" 24 12 -1"_s << QStringList{{}, u"24"_s, u"12"_s, u"-1"_s};
    QTest::newRow("double blank") << u"24  12 -1 -1"_s
                                  << QStringList{u"24"_s, {}, u"12"_s, u"-1"_s, u"-1"_s};
    QTest::newRow("trailing blank starts no field")
        << u"24 12 -1 -1 "_s << QStringList{u"24"_s, u"12"_s, u"-1"_s, u"-1"_s};
    QTest::newRow("two trailing blanks: one empty field")
        << u"24 12 -1  "_s << QStringList{u"24"_s, u"12"_s, u"-1"_s, {}};
    QTest::newRow("trailing tab") << u"24 12 -1 -1\t"_s
                                  << QStringList{u"24"_s, u"12"_s, u"-1"_s, u"-1"_s};
    QTest::newRow("controls before a blank") << u"24\t\u0001 12\r -1 -1\u0000"_s
                                             << QStringList{u"24"_s, u"12"_s, u"-1"_s, u"-1"_s};
    QTest::newRow("leading tab stays") << u"\t24 12 -1 -1"_s
                                       << QStringList{u"\t24"_s, u"12"_s, u"-1"_s, u"-1"_s};
    QTest::newRow("tab inside a field stays") << u"2\t4 12 -1 -1"_s
                                              << QStringList{u"2\t4"_s, u"12"_s, u"-1"_s, u"-1"_s};
    QTest::newRow("code 127 is not cut") << u"24\u007f 12 -1 -1"_s
                                         << QStringList{u"24\u007f"_s, u"12"_s, u"-1"_s, u"-1"_s};
    QTest::newRow("no-break space is not cut")
        << u"24\u00a0 12 -1 -1"_s << QStringList{u"24\u00a0"_s, u"12"_s, u"-1"_s, u"-1"_s};
    QTest::newRow("two fields") << u"24 12"_s << QStringList{u"24"_s, u"12"_s, {}, {}};
    QTest::newRow("empty line") << QString() << QStringList{{}, {}, {}, {}};
    QTest::newRow("one blank") << u" "_s << QStringList{{}, {}, {}, {}};
    QTest::newRow("five fields") << u"1 2 3 4 5"_s
                                 << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};
}

void TestCharlistText::fields()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QCOMPARE(sprite::layout::characterLineFields(line), fields);
}

void TestCharlistText::strToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << u"0"_s << 0;
    QTest::newRow("minus one") << u"-1"_s << -1;
    QTest::newRow("row 21") << u"252"_s << 252;
    QTest::newRow("plus sign") << u"+12"_s << 12;
    QTest::newRow("leading zeros") << u"0036"_s << 36;
    QTest::newRow("minus zero") << u"-0"_s << 0;
    QTest::newRow("highest") << u"2147483647"_s << IntMax;
    QTest::newRow("lowest") << u"-2147483648"_s << IntMin;
    QTest::newRow("many leading zeros") << u"-000000000000000000002147483648"_s << IntMin;
}

void TestCharlistText::strToInt()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(StrToInt(text), value);
}

void TestCharlistText::notAnInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("sign alone") << u"-"_s;
    QTest::newRow("plus alone") << u"+"_s;
    QTest::newRow("two signs") << u"+-1"_s;
    QTest::newRow("one past highest") << u"2147483648"_s;
    QTest::newRow("one past lowest") << u"-2147483649"_s;
    QTest::newRow("twenty digits") << u"99999999999999999999"_s;
    QTest::newRow("blank before") << u" 1"_s;
    QTest::newRow("tab after") << u"1\t"_s;
    QTest::newRow("letter after") << u"12a"_s;
    QTest::newRow("letter") << u"x"_s;
    QTest::newRow("hexadecimal 0x") << u"0x1F"_s;
    QTest::newRow("hexadecimal $") << u"$1F"_s;
    QTest::newRow("exponent") << u"1e3"_s;
    QTest::newRow("decimal point") << u"1.0"_s;
    QTest::newRow("thousands separator") << u"1,000"_s;
    QTest::newRow("other script's digits") << u"\u0661\u0662"_s;
    QTest::newRow("full-width digit") << u"\uff11"_s;
    QTest::newRow("Polish letters") << u"żółw"_s;
}

void TestCharlistText::notAnInteger()
{
    QFETCH(QString, text);
    const QString Message = messageOf<EConvertError>([&] { StrToInt(text); });
    QCOMPARE(Message, u"'"_s + text + u"' is not a valid integer value"_s);
    // The display catches std::exception.
    QVERIFY(messageOf<std::runtime_error>([&] { StrToInt(text); }) == Message);
}

void TestCharlistText::listFileMatchesGolden_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("golden");
    QTest::addColumn<qsizetype>("size");
    QTest::newRow("empty list") << QStringList{} << u"empty.txt"_s << qsizetype(0);
    QTest::newRow("two lines") << QStringList{u"0 -1 -1 -1"_s, u"24 12 -1 -1"_s}
                               << u"two_lines.txt"_s << qsizetype(25);
}

void TestCharlistText::listFileMatchesGolden()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, golden);
    QFETCH(qsizetype, size);
    const QByteArray Expected = bytesOf(QFINDTESTDATA(u"../support/golden/"_s + golden));
    QCOMPARE(Expected.size(), size);
    QCOMPARE(listFileBytes(lines), Expected);
    const QString Target = Folder->filePath(u"lista.txt"_s);
    saveListFile(lines, Target);
    QCOMPARE(bytesOf(Target), Expected);
}

void TestCharlistText::save_data()
{
    QTest::addColumn<QByteArray>("old");      // null: no file before
    QTest::addColumn<bool>("folderReadOnly"); // the folder forbids new files
    QTest::addColumn<bool>("inPlace");        // the old file's inode is kept
    QTest::newRow("new file") << QByteArray() << false << false;
    QTest::newRow("replaces a longer file") << QByteArray(300, 'x') << false << false;
    QTest::newRow("read-only folder: written over in place") << QByteArray(300, 'x') << true
                                                             << true;
}

void TestCharlistText::save()
{
    QFETCH(QByteArray, old);
    QFETCH(bool, folderReadOnly);
    QFETCH(bool, inPlace);
    const QString Target = Folder->filePath(u"lista.txt"_s);
    if (!old.isNull())
        writeBytes(Target, old);
    const ino_t Before = inodeOf(Target);
    if (folderReadOnly) {
        QVERIFY(setMode(Folder->path(), 0555));
        QVERIFY2(refusesNewFiles(Folder->path()), "permission bits do not bind here");
    }
    const QStringList Lines{u"0 -1 -1 -1"_s, u"24 12 -1 -1"_s};
    saveListFile(Lines, Target);
    QCOMPARE(bytesOf(Target), QByteArray("0 -1 -1 -1\r\n24 12 -1 -1\r\n"));
    QCOMPARE(entriesOf(Folder->path()), QStringList{u"lista.txt"_s});
    if (!old.isNull())
        QCOMPARE(inodeOf(Target) == Before, inPlace);
}

void TestCharlistText::saveFails_data()
{
    QTest::addColumn<QString>("name");       // relative to the folder
    QTest::addColumn<int>("fileMode");       // of lista.txt made before, 0: none
    QTest::addColumn<int>("folderMode");
    QTest::newRow("no such folder") << u"brak/lista.txt"_s << 0 << 0700;
    QTest::newRow("read-only file") << u"lista.txt"_s << 0444 << 0700;
    QTest::newRow("read-only folder, no file") << u"lista.txt"_s << 0 << 0555;
    QTest::newRow("read-only folder and file") << u"lista.txt"_s << 0444 << 0555;
    QTest::newRow("name of a folder") << u"folder.txt"_s << 0 << 0700;
}

void TestCharlistText::saveFails()
{
    QFETCH(QString, name);
    QFETCH(int, fileMode);
    QFETCH(int, folderMode);
    const QByteArray Old("stara lista\r\n");
    const QString Existing = Folder->filePath(u"lista.txt"_s);
    if (fileMode) {
        writeBytes(Existing, Old);
        QVERIFY(setMode(Existing, mode_t(fileMode)));
    }
    QVERIFY(QDir(Folder->path()).mkdir(u"folder.txt"_s));
    const QStringList Before = entriesOf(Folder->path());
    QVERIFY(setMode(Folder->path(), mode_t(folderMode)));
    if (folderMode == 0555)
        QVERIFY2(refusesNewFiles(Folder->path()), "permission bits do not bind here");

    const QString Target = Folder->filePath(name);
    QCOMPARE(messageOf<EFCreateError>([&] { saveListFile({u"0 -1 -1 -1"_s}, Target); }),
             u"Cannot create file "_s + Target);
    QCOMPARE(entriesOf(Folder->path()), Before);
    if (fileMode)
        QCOMPARE(bytesOf(Existing), Old);
}

void TestCharlistText::writeStopsShort_data()
{
    QTest::addColumn<bool>("folderReadOnly");
    QTest::addColumn<bool>("secondLink");
    QTest::newRow("new file in the folder: old file kept") << false << false;
    QTest::newRow("read-only folder, written in place: old file kept") << true << false;
    QTest::newRow("second link, written in place: old file kept") << false << true;
}

void TestCharlistText::writeStopsShort()
{
    QFETCH(bool, folderReadOnly);
    QFETCH(bool, secondLink);
    const QString Target = Folder->filePath(u"lista.txt"_s);
    const QByteArray Old = listFileBytes(childLines(40));
    writeBytes(Target, Old);
    if (secondLink)
        QCOMPARE(::link(QFile::encodeName(Target).constData(),
                        QFile::encodeName(Folder->filePath(u"kopia.txt"_s)).constData()), 0);
    const QStringList Entries = entriesOf(Folder->path());
    if (folderReadOnly)
        QVERIFY(setMode(Folder->path(), 0555));

    // The disk fills after 30 bytes, within the third line of the new list.
    constexpr int Limit = 30;
    const QByteArray New = listFileBytes(childLines(8));
    QVERIFY(New.size() > Limit);
    QProcess Child;
    Child.start(QCoreApplication::applicationFilePath(),
                {u"--save-with-size-limit"_s, QString::number(Limit), Target, u"8"_s});
    QVERIFY(Child.waitForFinished(60'000));
    QCOMPARE(Child.exitCode(), 0);
    QCOMPARE(Child.readAllStandardOutput(), QByteArray("Stream write error\n"));

    QCOMPARE(entriesOf(Folder->path()), Entries);
    QCOMPARE(bytesOf(Target), Old);
    if (secondLink)
        QCOMPARE(bytesOf(Folder->filePath(u"kopia.txt"_s)), Old);
}

void TestCharlistText::saveKeepsOwnerGroupModeAndLinks_data()
{
    QTest::addColumn<int>("owner");        // of lista.txt; -1: the saving process's user
    QTest::addColumn<int>("group");        // -1: the saving process's group
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("secondLink");  // the file has a second name, kopia.txt
    QTest::addColumn<bool>("stickyFolder"); // in a world-writable sticky folder of a third user
    QTest::addColumn<bool>("saverMayChown"); // the saving process may give files away
    QTest::addColumn<bool>("inPlace");     // the old file is written over, not replaced
    constexpr int Other = 4711;
    QTest::newRow("own file: replaced") << -1 << -1 << 0640 << false << false << false << false;
    QTest::newRow("own file with the set-group bit: replaced")
        << -1 << -1 << 02640 << false << false << false << false;
    QTest::newRow("another user's file, saver may give files away: replaced")
        << Other << Other << 0606 << false << false << true << false;
    QTest::newRow("another user's file: in place")
        << Other << Other << 0606 << false << false << false << true;
    QTest::newRow("own file of a group the saver is not in: in place")
        << -1 << Other << 0640 << false << false << false << true;
    QTest::newRow("second link: in place") << -1 << -1 << 0644 << true << false << false << true;
    QTest::newRow("another user's file in a sticky shared folder: in place")
        << Other << Other << 0606 << false << true << false << true;
    QTest::newRow("the same, saver may give files away: in place")
        << Other << Other << 0606 << false << true << true << true;
}

void TestCharlistText::saveKeepsOwnerGroupModeAndLinks()
{
    QFETCH(int, owner);
    QFETCH(int, group);
    QFETCH(int, mode);
    QFETCH(bool, secondLink);
    QFETCH(bool, stickyFolder);
    QFETCH(bool, saverMayChown);
    QFETCH(bool, inPlace);
    if ((owner >= 0 || group >= 0 || stickyFolder || saverMayChown) && !mayChown())
        QSKIP("this process may not give files to other users");
    QString Where = Folder->path();
    if (stickyFolder) {
        Where = Folder->filePath(u"wspolny"_s);
        QVERIFY(QDir(Folder->path()).mkdir(u"wspolny"_s));
        QVERIFY(setMode(Where, 01777));
        QCOMPARE(::chown(QFile::encodeName(Where).constData(), 4712, 4712), 0);
    }
    const QString Target = Where + u"/lista.txt"_s;
    writeBytes(Target, "stara lista\r\n");
    // The mode first: once the file is someone else's, only its owner may change it.
    QVERIFY(setMode(Target, mode_t(mode)));
    if (owner >= 0 || group >= 0)
        QCOMPARE(::chown(QFile::encodeName(Target).constData(), uid_t(owner), gid_t(group)), 0);
    if (secondLink)
        QCOMPARE(::link(QFile::encodeName(Target).constData(),
                        QFile::encodeName(Where + u"/kopia.txt"_s).constData()), 0);
    const Ownership Before = ownershipOf(Target);
    QCOMPARE(Before.Mode, mode_t(mode));
    const ino_t Inode = inodeOf(Target);
    const QStringList Entries = entriesOf(Where);

    QProcess Child;
    Child.start(QCoreApplication::applicationFilePath(),
                {u"--save-as"_s, saverMayChown ? u"chown"_s : u"none"_s, Target, u"8"_s});
    QVERIFY(Child.waitForFinished(60'000));
    QCOMPARE(Child.exitCode(), 0);
    QCOMPARE(Child.readAllStandardOutput(), QByteArray("saved\n"));

    const QByteArray New = listFileBytes(childLines(8));
    QCOMPARE(bytesOf(Target), New);
    QCOMPARE(ownershipOf(Target), Before);
    QCOMPARE(inodeOf(Target) == Inode, inPlace);
    QCOMPARE(entriesOf(Where), Entries);
    if (secondLink)
        QCOMPARE(bytesOf(Where + u"/kopia.txt"_s), New);
}

void TestCharlistText::saveOnDisk_data()
{
    QTest::addColumn<QString>("disk");
    QTest::addColumn<QString>("seen"); // what the child prints
    QTest::newRow("room for one copy: written in place")
        << u"one copy"_s << u"saved | new | same file | lista.txt\n"_s;
    QTest::newRow("no room even in place: reported")
        << u"no room"_s << u"Stream write error | old | same file | lista.txt\n"_s;
    QTest::newRow("file mounted over the name: written in place")
        << u"bind"_s << u"saved | new | same file | lista.txt source.txt\n"_s;
}

void TestCharlistText::saveOnDisk()
{
    QFETCH(QString, disk);
    QFETCH(QString, seen);
    QProcess Child;
    Child.start(QCoreApplication::applicationFilePath(), {u"--save-mounted"_s, disk, Folder->path()});
    QVERIFY(Child.waitForFinished(60'000));
    QCOMPARE(Child.exitCode(), 0);
    const QString Output = QString::fromUtf8(Child.readAllStandardOutput());
    if (Output.startsWith(u"no mount table"_s))
        QSKIP("this process may not mount a disk of its own");
    QCOMPARE(Output, seen);
}

void TestCharlistText::inPlaceSaveKilled_data()
{
    // The calls of an in-place save, in order: the recovery copy (its write, its flush, its
    // folder's), the NUL first byte and its flush, the rest of the new bytes, the cut to their
    // size, the flush, the first byte, the flush, the copy's removal flushed.
    QTest::addColumn<QString>("killAt");
    for (const char *At : {"pwrite:1", "pwrite:2", "pwrite:3", "pwrite:4", "ftruncate:1", "fsync:1", "fsync:2",
                           "fsync:3", "fsync:4", "fsync:5", "fsync:6"})
        QTest::newRow(At) << QString::fromLatin1(At);
}

void TestCharlistText::inPlaceSaveKilled()
{
    // A second link makes the save write in place; the new list is shorter than the old, so a
    // mix would be the new line followed by the old list's tail, itself a valid list.
    QFETCH(QString, killAt);
    const QString Target = Folder->filePath(u"lista.txt"_s);
    const QByteArray Old = "0 -1 -1 -1\r\n12 -1 -1 -1\r\n24 -1 -1 -1\r\n36 -1 -1 -1\r\n";
    const QStringList NewLines{u"48 12 -1 -1"_s};
    const QByteArray New = listFileBytes(NewLines);
    writeBytes(Target, Old);
    QCOMPARE(::link(QFile::encodeName(Target).constData(), QFile::encodeName(Folder->filePath(u"link.txt"_s)).constData()), 0);
    QProcess Child;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(u"LD_PRELOAD"_s, QStringLiteral(TALIWOR_KILL_AT_LIBRARY));
    Environment.insert(u"TALIWOR_KILL_AT"_s, killAt);
    Child.setProcessEnvironment(Environment);
    Child.start(QCoreApplication::applicationFilePath(), {u"--save-list"_s, Target, NewLines.join(u'\n')});
    QVERIFY(Child.waitForFinished(60'000));
    // Killed at that call: every one of them is a step of the save.
    QCOMPARE(Child.exitStatus(), QProcess::CrashExit);
    const QByteArray Now = bytesOf(Target);
    const QString Copy = fileio::recoveryCopyName(Target);
    if (Now == Old || Now == New)
        return;
    // Neither: never read as a list, and the old bytes beside it.
    QBuffer Device;
    Device.setData(Now);
    QVERIFY(Device.open(QIODevice::ReadOnly));
    QVERIFY_THROWS_EXCEPTION(charlist::EListFileError, charlist::readList(Device, u"lista.txt"_s, sprite::layout::SheetRowCounts{22, 22, 22, 26}));
    QCOMPARE(bytesOf(Copy), Old);
    // Opening it names the copy that holds the list.
    const sprite::layout::SheetRowCounts Rows{22, 22, 22, 26};
    try {
        (void)charlist::readListFile(Target, Rows);
        QFAIL("the list was read");
    } catch (const charlist::EListFileError &Error) {
        QCOMPARE(int(Error.Value.What), int(charlist::Rule::Interrupted));
        QCOMPARE(Error.Value.Args, QStringList{Copy});
        QVERIFY(QString::fromUtf8(Error.what()).contains(Copy));
    }
    // The next save keeps the copy as the old list: killed at the same call, it leaves the new
    // list, or the copy still holding the old one (not the half-written file).
    QProcess Again;
    Again.setProcessEnvironment(Environment);
    Again.start(QCoreApplication::applicationFilePath(), {u"--save-list"_s, Target, NewLines.join(u'\n')});
    QVERIFY(Again.waitForFinished(60'000));
    if (bytesOf(Target) != New) {
        QCOMPARE(bytesOf(Copy), Old);
        QCOMPARE(fileio::interruptedSaveCopy(Target), Copy);
    }
    // A save that ends writes it whole and removes the copy.
    saveListFile(NewLines, Target);
    QCOMPARE(bytesOf(Target), New);
    QVERIFY(!QFileInfo::exists(Copy));
}

// A recovery copy that is not this user's own regular file is not trusted: the list is refused
// for its NUL alone, and the next save neither reads nor follows the copy.
void TestCharlistText::foreignRecoveryCopyNotTrusted()
{
    const QString Target = Folder->filePath(u"obca.txt"_s);
    const QString Copy = fileio::recoveryCopyName(Target);
    const QString Elsewhere = Folder->filePath(u"elsewhere.txt"_s);
    writeBytes(Target, QByteArray("\0 -1 -1 -1\r\n", 13));
    writeBytes(Elsewhere, "0 -1 -1 -1\r\n");
    QVERIFY(QFile::link(Elsewhere, Copy));
    QCOMPARE(fileio::interruptedSaveCopy(Target), QString());
    try {
        (void)charlist::readListFile(Target, sprite::layout::SheetRowCounts{22, 22, 22, 26});
        QFAIL("the list was read");
    } catch (const charlist::EListFileError &Error) {
        QCOMPARE(int(Error.Value.What), int(charlist::Rule::Nul));
    }
    // A copy with a second link is not trusted either.
    QVERIFY(QFile::remove(Copy));
    writeBytes(Copy, "0 -1 -1 -1\r\n");
    QCOMPARE(fileio::interruptedSaveCopy(Target), Copy);
    QCOMPARE(::link(QFile::encodeName(Copy).constData(), QFile::encodeName(Folder->filePath(u"second.txt"_s)).constData()), 0);
    QCOMPARE(fileio::interruptedSaveCopy(Target), QString());
    QCOMPARE(bytesOf(Elsewhere), QByteArray("0 -1 -1 -1\r\n"));
}

void TestCharlistText::failedSaveOverInterruptedListNamesTheCopy_data()
{
    QTest::addColumn<bool>("secondLink"); // the save then writes in place
    QTest::newRow("replaced") << false;
    QTest::newRow("written in place") << true;
}

void TestCharlistText::failedSaveOverInterruptedListNamesTheCopy()
{
    // A list that a killed in-place save left: its first byte a NUL, its list in the copy.
    QFETCH(bool, secondLink);
    const QString Target = Folder->filePath(u"lista.txt"_s);
    const QString Copy = fileio::recoveryCopyName(Target);
    const QByteArray Old = listFileBytes(childLines(40));
    const QByteArray Left = '\0' + Old.mid(1);
    writeBytes(Target, Left);
    writeBytes(Copy, Old);
    QVERIFY(setMode(Copy, 0600));
    if (secondLink)
        QCOMPARE(::link(QFile::encodeName(Target).constData(),
                        QFile::encodeName(Folder->filePath(u"kopia.txt"_s)).constData()), 0);
    const QStringList Entries = entriesOf(Folder->path());
    // The save fails: the disk fills after 30 bytes. Its message says where the list is.
    QProcess Child;
    Child.start(QCoreApplication::applicationFilePath(), {u"--save-with-size-limit"_s, u"30"_s, Target, u"8"_s});
    QVERIFY(Child.waitForFinished(60'000));
    QCOMPARE(Child.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(Child.readAllStandardOutput()),
             u"%1: not saved: the file could not be written whole; the list as it was before an interrupted save is "
             "still in %2: rename that file back to open it\n"_s.arg(Target, Copy));
    QCOMPARE(entriesOf(Folder->path()), Entries);
    QCOMPARE(bytesOf(Target), Left);
    QCOMPARE(bytesOf(Copy), Old);
    // A save that ends writes the list whole and the copy goes, by either way.
    const QStringList Lines{u"0 -1 -1 -1"_s};
    saveListFile(Lines, Target);
    QCOMPARE(bytesOf(Target), listFileBytes(Lines));
    QVERIFY(!QFileInfo::exists(Copy));
}

void TestCharlistText::savedBackUnderItsBytes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("how"); // "replaced", "linked" (a second link: in place), "read-only folder"
    for (const QString &How : {u"replaced"_s, u"linked"_s, u"read-only folder"_s}) {
        QTest::addRow("not UTF-8, %s", qPrintable(How)) << QByteArray("l\xe9.txt") << How;
        QTest::addRow("an encoded surrogate, %s", qPrintable(How)) << QByteArray("l\xed\xb3\xa9.txt") << How;
        QTest::addRow("a newline and a quote, %s", qPrintable(How)) << QByteArray("it's\nl.txt") << How;
        QTest::addRow("a leading dash, %s", qPrintable(How)) << QByteArray("-l.txt") << How;
    }
}

void TestCharlistText::savedBackUnderItsBytes()
{
    // An existing list of that name is opened and saved back under the same bytes, as the window
    // does with the list it was started with: no other file appears, and the file holds the new
    // list.
    QFETCH(QByteArray, name);
    QFETCH(QString, how);
    const QByteArray Here = QFile::encodeName(Folder->path());
    const QByteArray Path = Here + '/' + name;
    const QByteArray Old = "0 -1 -1 -1\r\n";
    {
        const int Handle = ::open(Path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        QVERIFY(Handle >= 0);
        QCOMPARE(::write(Handle, Old.constData(), size_t(Old.size())), Old.size());
        ::close(Handle);
    }
    QList<QByteArray> Expected{name};
    if (how == u"linked"_s) {
        QCOMPARE(::link(Path.constData(), (Here + "/second").constData()), 0);
        Expected << "second";
    }
    std::sort(Expected.begin(), Expected.end());
    // The name as the program holds one it was given.
    const QString Name = fileio::nameOf(Path);
    const QList<sprite::layout::Composition> Read = charlist::readListFile(Name, {22, 22, 22, 26});
    QCOMPARE(Read.size(), 1);
    if (how == u"read-only folder"_s)
        QVERIFY(setMode(Folder->path(), 0555));
    saveListFile({Read.front().toCharacterLine(), u"12 -1 -1 -1"_s}, Name);
    QVERIFY(setMode(Folder->path(), 0700));
    QCOMPARE(rawEntriesOf(Here), Expected);
    QCOMPARE(rawBytesOf(Path), QByteArray("0 -1 -1 -1\r\n12 -1 -1 -1\r\n"));
    if (how == u"linked"_s)
        QCOMPARE(rawBytesOf(Here + "/second"), rawBytesOf(Path));
    // A name Qt cannot give back is removed here: the folder's cleanup goes through Qt's names.
    for (const QByteArray &Each : rawEntriesOf(Here))
        QCOMPARE(::unlink((Here + '/' + Each).constData()), 0);
}

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--save-list") == 0) {
        saveListFile(QString::fromLocal8Bit(argv[3]).split(u'\n'), QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    // These children set their capabilities themselves: the first mounts before it gives them up.
    if (argc == 4 && qstrcmp(argv[1], "--save-mounted") == 0)
        return saveMounted(argv[2], QString::fromLocal8Bit(argv[3]));
    if (argc == 5 && qstrcmp(argv[1], "--save-as") == 0)
        return saveAs(qstrcmp(argv[2], "chown") == 0, QString::fromLocal8Bit(argv[3]),
                      QByteArray(argv[4]).toInt());
    if (argc == 5 && qstrcmp(argv[1], "--save-with-size-limit") == 0) {
        honourFilePermissions();
        return saveWithSizeLimit(QByteArray(argv[2]).toLongLong(), QString::fromLocal8Bit(argv[3]),
                                 QByteArray(argv[4]).toInt());
    }
    // The right to give files away stays, to set up other users' files and take them back.
    honourFilePermissions(true);
    QCoreApplication App(argc, argv);
    TestCharlistText Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "test_charlist_text.moc"
