// taliwor-export's outputs as one set, on a real folder that already holds an older export:
// targets that cannot be replaced and outputs that are inputs refused with nothing changed, a
// rename that fails part way rolled back, interrupted and killed runs cleaned up by the run
// itself or the next, names up to the system's limit, files of the prefix the run did not
// write named, and two runs on one prefix kept apart by the lock. The set's own recovery of a
// killed commit and its lock are driven in the process too.

#include "exporter/exporter.h"
#include "fileio/outputset.h"
#include "tests/support/programrun.h"
#include "tests/support/sheetfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the exporter as a separate program in a temporary folder seeded with files posing as an
// older export, then compares its exit status, its exact messages and the folder's contents with
// what was there before. Most cases follow that path: snapshot, run, snapshot again, and a look
// for hidden working files left behind. The last two cases skip the program and drive the output
// set class directly, one of them from a hand-written journal. Cases share no state, since each
// makes its own folder. The test binary also serves as its own helper: one case starts it again
// with a special argument so that a mount stays out of the test process.
const QString Exporter = QStringLiteral(TALIWOR_EXPORT_BIN);

// Every entry of Folder (hidden ones too) with its bytes, a link as "-> target", a folder as
// "<dir>".
QMap<QString, QByteArray> contentsOf(const QString &Folder)
{
    // The listing does not descend: a subfolder shows up as "<dir>" whatever it holds, so a case
    // that cares about one takes a snapshot of it too. QDir::System is needed for links whose
    // target is gone. The link test comes first because the folder test and opening the file would
    // both follow the link.
    QMap<QString, QByteArray> Contents;
    for (const QFileInfo &Entry : QDir(Folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        QFile File(Entry.filePath());
        Contents.insert(Entry.fileName(), Entry.isSymLink() ? "-> " + QFile::encodeName(Entry.symLinkTarget())
                                          : Entry.isDir()   ? QByteArray("<dir>")
                                          : File.open(QIODevice::ReadOnly) ? File.readAll()
                                                                           : QByteArray("<unreadable>"));
    }
    return Contents;
}

QStringList leftovers(const QString &Folder)
{
    // The names start with a dot, so without QDir::Hidden the list would come back empty and the
    // checks for a tidy folder would pass whatever was left.
    return QDir(Folder).entryList({u".taliwor-*"_s}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

// Sets or clears a file's attributes (chattr); returns false where the file system or this
// process cannot.
bool setAttributes(const QString &Path, int Flags)
{
    // Reading is enough to change attributes, so this also opens a file that is already immutable
    // or read-only. O_NONBLOCK keeps the open from hanging on a special file such as a pipe. A
    // link is followed, so the flags then go to its target.
    const int Handle = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NONBLOCK);
    if (Handle < 0)
        return false;
    int Old = 0;
    // Reads the present flags first, so that the file's other attributes survive. Both bits are
    // cleared before Flags is added: 0 therefore removes either attribute, and FS_APPEND_FL on an
    // immutable file would leave it append-only alone. The comma expression does the change
    // between the two calls, and only if the read succeeded.
    const bool Done = ::ioctl(Handle, FS_IOC_GETFLAGS, &Old) == 0
                      && (Old = (Old & ~(FS_IMMUTABLE_FL | FS_APPEND_FL)) | Flags,
                          ::ioctl(Handle, FS_IOC_SETFLAGS, &Old) == 0);
    ::close(Handle);
    return Done;
}

// Runs the exporter as a user without privileges would: no capability survives its exec, so
// permission bits bind even when the tests run as root.
Run runUnprivileged(const QStringList &Arguments, const QString &Folder)
{
    QProcess Process;
    Process.setWorkingDirectory(Folder);
    // This runs in the child between fork and exec. Root's capabilities are granted anew at exec
    // but limited by the bounding set, so emptying that set is what takes them away; the user id
    // stays the same. Results are ignored on purpose: numbers past the kernel's last capability
    // fail, and so do the calls for an ordinary user, who has nothing to drop.
    Process.setChildProcessModifier([] {
        for (int Capability = 0; Capability < 64; ++Capability)
            ::prctl(PR_CAPBSET_DROP, Capability, 0, 0, 0);
    });
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.remove(u"DISPLAY"_s);
    Environment.remove(u"QT_QPA_PLATFORM"_s);
    Process.setProcessEnvironment(Environment);
    Process.start(Exporter, Arguments);
    // A run that hangs for a minute or dies of a signal gives an empty Run, with no output to
    // match an expected message.
    if (!Process.waitForFinished(60'000) || Process.exitStatus() != QProcess::NormalExit)
        return {};
    return {Process.exitCode(), QString::fromUtf8(Process.readAllStandardOutput()),
            QString::fromUtf8(Process.readAllStandardError())};
}

QByteArray listOf(int Lines)
{
    QByteArray List;
    for (int Line = 0; Line < Lines; ++Line)
        List += QByteArray::number(Line % 22 * 12) + " -1 -1 " + QByteArray::number(Line % 26 * 12) + "\n";
    return List;
}

// Starts Process exporting Folder/lista.txt to the prefix army with its GIFs and returns once
// the run has written four of its temporaries, has ended or has run 30 s; false when it did not
// start.
bool startUntilTemporaries(QProcess &Process, const QString &Folder, const QString &Prefix = u"army"_s)
{
    Process.setWorkingDirectory(Folder);
    Process.start(Exporter, {u"lista.txt"_s, u"--out"_s, Prefix, u"--gif"_s});
    if (!Process.waitForStarted())
        return false;
    const QString Watched = QFileInfo(Folder + u'/' + Prefix).absolutePath();
    QElapsedTimer Waited;
    Waited.start();
    while (leftovers(Watched).size() < 4 && Process.state() == QProcess::Running && Waited.elapsed() < 30'000)
        QThread::msleep(2);
    return true;
}

// Child mode: in a mount table of its own, mounts another file over Folder/hero.json, so that
// nothing can be renamed over it, and runs the exporter there. Prints its exit status and
// standard error, or "no mount table of its own".
int exportOverMountedJson(const QString &Folder)
{
    // Making the mounts private matters as much as the new table: where "/" is shared, the mount
    // made below would otherwise spread back to the parent's table and cover hero.json there too.
    // Lacking the privilege is reported as text with status 0, which the parent turns into a skip.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        std::puts("no mount table of its own");
        return 0;
    }
    // A rename onto a mount point fails with EBUSY, whatever the file's permissions. The mount
    // needs no undoing, as it goes when the last process in this mount table ends. A failure here
    // prints nothing, so the parent's comparison of the output fails instead of skipping.
    if (::mount(QFile::encodeName(Folder + u"/elsewhere.json"_s).constData(),
                QFile::encodeName(Folder + u"/hero.json"_s).constData(), nullptr, MS_BIND, nullptr) != 0)
        return 2;
    const Run R = run(Exporter, {u"lista.txt"_s, u"--out"_s, u"hero"_s, u"--gif"_s}, Folder);
    std::printf("%d %s", R.Status, R.Err.toUtf8().constData());
    return 0;
}

// The signals that end a run, and SIGINT inherited as ignored, which a background job of a
// script has: that one stays ignored, and the run goes on.
void addSignalRows()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("inheritedIgnored");
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGINT ignored when inherited so") << int(SIGINT) << true;
}

} // namespace

class TestExportOutputs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void targetNotReplaceable_data();
    void targetNotReplaceable();
    void outputIsInput_data();
    void outputIsInput();
    void renameFailsPartWay();
    void interrupted_data();
    void interrupted();
    void interruptedWhileDrawing_data();
    void interruptedWhileDrawing();
    void killedRunCleanedUpByTheNext();
    void namesUpToTheLimit_data();
    void namesUpToTheLimit();
    void filesNotWrittenAreNamed();
    void twoRunsOnOnePrefix();
    void killedCommitCompleted_data();
    void killedCommitCompleted();
    void lockWaitsThenFails();
    void overlappingPrefixesShareTheLock();
    void killedSetWhosePrefixIsItsFile();
    void killedBeforeRenamingUndone();
    void signalEndsTheLockWait_data();
    void signalEndsTheLockWait();
};

void TestExportOutputs::targetNotReplaceable_data()
{
    // The kind picks how hero.json is prepared, and the reason is the text expected after "cannot
    // write hero.json: ".
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("immutable") << u"immutable"_s << u"it is immutable (chattr +i)"_s;
    QTest::newRow("append-only") << u"append-only"_s << u"it is append-only (chattr +a)"_s;
    // Renaming over a file needs write permission on its folder, not on the file, so a plain
    // rename would replace a read-only file without complaint. This row holds the exporter to the
    // file's own permission bits.
    QTest::newRow("read-only, as cp says") << u"read-only"_s << u"Permission denied"_s;
    QTest::newRow("another user's") << u"other user"_s << u"it belongs to another user, who would lose it"_s;
    QTest::newRow("a symbolic link")
        << u"link"_s << u"it is a symbolic link; an output is never a link (remove it, or choose another name)"_s;
}

void TestExportOutputs::targetNotReplaceable()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    writeFile(Folder.filePath(u"lista.txt"_s), listOf(2));
    writeFile(Folder.filePath(u"hero.png"_s), "an older export");
    writeFile(Folder.filePath(u"hero-0.gif"_s), "GIF89a...");
    const QString Json = Folder.filePath(u"hero.json"_s);
    if (kind == u"link"_s) {
        writeFile(Folder.filePath(u"elsewhere.json"_s), "{}");
        QVERIFY(QFile::link(u"elsewhere.json"_s, Json));
    } else {
        writeFile(Json, "{}");
    }
    // Setting these attributes and giving a file away both need privileges that the test may lack,
    // so a refusal skips the row. The preparation is done by the test itself; only the exporter
    // runs without capabilities.
    if (kind == u"immutable"_s || kind == u"append-only"_s) {
        if (!setAttributes(Json, kind == u"immutable"_s ? FS_IMMUTABLE_FL : FS_APPEND_FL))
            QSKIP("the file system or this process cannot set file attributes");
    } else if (kind == u"read-only"_s) {
        QVERIFY(QFile::setPermissions(Json, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    } else if (kind == u"other user"_s) {
        if (::chown(QFile::encodeName(Json).constData(), 4711, 4711) != 0)
            QSKIP("this process may not give files to other users");
    }
    const auto Before = contentsOf(Folder.path());
    const Run R = runUnprivileged({u"lista.txt"_s, u"--out"_s, u"hero"_s, u"--gif"_s}, Folder.path());
    // The attributes must go before the first comparison: a failed QCOMPARE leaves the function at
    // once, and the temporary folder could not delete an immutable or append-only file. On the
    // other kinds this changes nothing that is compared.
    setAttributes(Json, 0);
    QCOMPARE(R.Err, u"taliwor-export: cannot write hero.json: %1\n"_s.arg(reason));
    QCOMPARE(R.Status, 1);
    QCOMPARE(R.Out, QString());
    // hero.png and hero-0.gif could have been replaced, yet they must be untouched as well: one
    // refused target stops the whole set. The snapshot includes hidden names, so a forgotten
    // temporary or lock fails here too.
    QCOMPARE(contentsOf(Folder.path()), Before);
}

void TestExportOutputs::outputIsInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("the list as the JSON") << QStringList{u"o/army.json"_s, u"--out"_s, u"o/army"_s}
                                          << u"cannot write o/army.json: it is o/army.json, an input of this run"_s;
    QTest::newRow("an own sheet as the PNG") << QStringList{u"lista.txt"_s, u"--out"_s, u"my/korpus"_s, u"--sheets"_s, u"my"_s}
                                             << u"cannot write my/korpus.png: it is my/korpus.png, an input of this run"_s;
    // hero.json is a symbolic link here, which as an output is refused anyway with another message
    // and status 1. This row expects the input's message and status 2, so the check against inputs
    // has to win.
    QTest::newRow("a link to the list") << QStringList{u"lista.txt"_s, u"--out"_s, u"hero"_s}
                                        << u"cannot write hero.json: it is lista.txt, an input of this run"_s;
    // A hard link has no target to resolve and the two paths differ, so only the identity of the
    // file itself can show that twin-0.gif is the list.
    QTest::newRow("a hard link to the list, with a GIF") << QStringList{u"lista.txt"_s, u"--out"_s, u"twin"_s, u"--gif"_s}
                                                         << u"cannot write twin-0.gif: it is lista.txt, an input of this run"_s;
}

void TestExportOutputs::outputIsInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const QDir Dir(Folder.path());
    QVERIFY(Dir.mkdir(u"o"_s) && Dir.mkdir(u"my"_s));
    writeFile(Folder.filePath(u"lista.txt"_s), "0 -1 -1 -1\n");
    writeFile(Folder.filePath(u"o/army.json"_s), "0 -1 -1 -1\n");
    writeFile(Folder.filePath(u"my/korpus.png"_s), encoded(filled(384, 64, qRgb(9, 90, 9))));
    // The link's target is relative to the folder that holds it, so it resolves to the list beside
    // it.
    QVERIFY(QFile::link(u"lista.txt"_s, Folder.filePath(u"hero.json"_s)));
    QCOMPARE(::link(QFile::encodeName(Folder.filePath(u"lista.txt"_s)).constData(),
                    QFile::encodeName(Folder.filePath(u"twin-0.gif"_s)).constData()), 0);
    // Three snapshots, because the one of the outer folder shows o and my merely as folders and
    // would miss a change inside them.
    const auto Before = contentsOf(Folder.path());
    const auto InO = contentsOf(Folder.filePath(u"o"_s));
    const auto InMy = contentsOf(Folder.filePath(u"my"_s));
    const Run R = run(Exporter, arguments, Folder.path());
    QCOMPARE(R.Err, u"taliwor-export: "_s + message + u'\n');
    QCOMPARE(R.Status, 2);
    QCOMPARE(contentsOf(Folder.path()), Before);
    QCOMPARE(contentsOf(Folder.filePath(u"o"_s)), InO);
    QCOMPARE(contentsOf(Folder.filePath(u"my"_s)), InMy);
}

void TestExportOutputs::renameFailsPartWay()
{
    // hero.png takes its name first; then hero.json, a mount point, cannot be renamed over, and
    // hero.png gets its old version back.
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    writeFile(Folder.filePath(u"lista.txt"_s), listOf(2));
    writeFile(Folder.filePath(u"hero.png"_s), "an older export");
    writeFile(Folder.filePath(u"hero.json"_s), "{}");
    writeFile(Folder.filePath(u"elsewhere.json"_s), "{\"mounted\": true}");
    writeFile(Folder.filePath(u"hero-0.gif"_s), "GIF89a...");
    QProcess Child;
    // The mount is made in a fresh process because a new mount table, once entered, would stay
    // with the test process for the cases that follow.
    Child.start(QCoreApplication::applicationFilePath(), {u"--export-over-mounted-json"_s, Folder.path()});
    QVERIFY(Child.waitForFinished(60'000));
    const QString Output = QString::fromUtf8(Child.readAllStandardOutput());
    if (Output.startsWith(u"no mount table"_s))
        QSKIP("this process may not mount a file of its own");
    // The leading 1 is the exporter's exit status, put before its message by the child.
    QCOMPARE(Output, u"1 taliwor-export: cannot write hero.json: Device or resource busy\n"_s);
    // This process still sees the folder without the mount, so hero.json reads as the file
    // underneath, "{}", and not as the mounted one.
    const auto After = contentsOf(Folder.path());
    QCOMPARE(After.value(u"hero.png"_s), QByteArray("an older export"));
    QCOMPARE(After.value(u"hero.json"_s), QByteArray("{}"));
    QCOMPARE(After.value(u"hero-0.gif"_s), QByteArray("GIF89a..."));
    // The list has two lines, so the export would have added hero-1.gif where no older file stood.
    // Rolling back means leaving no new name behind, besides restoring the old ones.
    QVERIFY(!After.contains(u"hero-1.gif"_s));
    QCOMPARE(leftovers(Folder.path()), QStringList());
}

void TestExportOutputs::interrupted_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("SIGINT") << int(SIGINT) << u"army"_s;
    QTest::newRow("SIGTERM") << int(SIGTERM) << u"army"_s;
    // The folders the run made go with it.
    QTest::newRow("SIGINT, folders made") << int(SIGINT) << u"nowy/glebiej/army"_s;
    QTest::newRow("SIGTERM, folders made") << int(SIGTERM) << u"nowy/glebiej/army"_s;
}

void TestExportOutputs::interrupted()
{
    QFETCH(int, signal);
    QFETCH(QString, prefix);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    writeFile(Folder.filePath(u"lista.txt"_s), listOf(400));
    writeFile(Folder.filePath(u"army.png"_s), "an older export");
    const auto Before = contentsOf(Folder.path());
    QProcess Process;
    // Interrupted once the run has written a few of its temporaries.
    QVERIFY(startUntilTemporaries(Process, Folder.path(), prefix));
    QVERIFY(leftovers(QFileInfo(Folder.filePath(prefix)).absolutePath()).size() >= 4);
    QVERIFY(Process.state() == QProcess::Running);
    ::kill(pid_t(Process.processId()), signal);
    QVERIFY(Process.waitForFinished(30'000));
    QCOMPARE(Process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(Process.exitCode(), signal);
    QCOMPARE(contentsOf(Folder.path()), Before);
}

void TestExportOutputs::interruptedWhileDrawing_data()
{
    addSignalRows();
}

// A signal that comes while the first page is drawn ends the run there, before the second
// piece starts: a child exports with the command line's cleanup and sends itself the signal
// when the first page begins, telling each piece on its standard output. A signal held for the
// next write would let the run draw on into the second page, as the first is written only
// while the second is drawn. Nothing is left changed, as for a signal during a write.
void TestExportOutputs::interruptedWhileDrawing()
{
    QFETCH(int, signal);
    QFETCH(bool, inheritedIgnored);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    writeFile(Folder.filePath(u"lista.txt"_s), listOf(400));
    writeFile(Folder.filePath(u"army.png"_s), "an older export");
    const auto Before = contentsOf(Folder.path());
    QProcess Process;
    if (inheritedIgnored)
        Process.setChildProcessModifier([] { std::signal(SIGINT, SIG_IGN); });
    Process.start(QCoreApplication::applicationFilePath(),
                  {u"--export-signalled-at-first-page"_s, QString::number(signal), Folder.path()});
    QVERIFY(Process.waitForFinished(60'000));
    QCOMPARE(Process.readAllStandardError(), QByteArray());
    if (inheritedIgnored) {
        QCOMPARE(Process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(Process.exitCode(), 0);
        QVERIFY(Process.readAllStandardOutput().contains("piece 2\n"));
        QCOMPARE(QFileInfo(Folder.filePath(u"army-1.png"_s)).isFile(), true);
        return;
    }
    QCOMPARE(Process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(Process.exitCode(), signal);
    QCOMPARE(Process.readAllStandardOutput(), QByteArray("piece 1\n"));
    QCOMPARE(contentsOf(Folder.path()), Before);
}

void TestExportOutputs::killedRunCleanedUpByTheNext()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    writeFile(Folder.filePath(u"lista.txt"_s), listOf(400));
    writeFile(Folder.filePath(u"kilka.txt"_s), listOf(2));
    writeFile(Folder.filePath(u"army.png"_s), "an older export");
    QProcess Process;
    QVERIFY(startUntilTemporaries(Process, Folder.path()));
    // This is SIGKILL, which a process cannot catch, so the run has no chance to remove its
    // temporaries.
    Process.kill();
    QVERIFY(Process.waitForFinished(30'000));
    QVERIFY(leftovers(Folder.path()).size() >= 4);
    // Another run on the prefix takes its lock and removes them; nothing else goes.
    writeFile(Folder.filePath(u"army-9.gif"_s), "not ours to remove");
    // The second run uses a short list and no --gif, so it writes just army.png and army.json. Any
    // other GIF in the folder afterwards would have come from the killed run, while army-9.gif
    // must survive because its name is not that of a temporary.
    const Run R = run(Exporter, {u"kilka.txt"_s, u"--out"_s, u"army"_s}, Folder.path());
    QCOMPARE(R.Status, 0);
    QCOMPARE(leftovers(Folder.path()), QStringList());
    QCOMPARE(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{u"army-9.gif"_s, u"army.json"_s, u"army.png"_s, u"kilka.txt"_s, u"lista.txt"_s}));
}

void TestExportOutputs::namesUpToTheLimit_data()
{
    QTest::addColumn<int>("stem");   // bytes of the prefix's name
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err"); // %1: the first name past the limit
    // 255 bytes is the limit of a name here: "<stem>.json" and "<stem>-0.gif" are the longest.
    QTest::newRow("249 bytes: the GIF's name is 255") << 249 << 0 << QString();
    QTest::newRow("250 bytes: the JSON's name is 255") << 250 << 0 << QString();
    QTest::newRow("251 bytes: the JSON's name is 256")
        << 251 << 1 << u"taliwor-export: cannot write %1: File name too long\n"_s;
}

void TestExportOutputs::namesUpToTheLimit()
{
    QFETCH(int, stem);
    QFETCH(int, status);
    QFETCH(QString, err);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    writeFile(Folder.filePath(u"lista.txt"_s), listOf(1));
    const QString Prefix(stem, u'n');
    // At 250 bytes the GIF's name would already be 256 long, so the GIF is left out there to let
    // the JSON's name be tested alone.
    const bool Gif = stem < 250;
    QStringList Arguments{u"lista.txt"_s, u"--out"_s, Prefix};
    if (Gif)
        Arguments << u"--gif"_s;
    const Run R = run(Exporter, Arguments, Folder.path());
    QCOMPARE(R.Err, err.arg(Prefix + u".json"_s));
    QCOMPARE(R.Status, status);
    if (status == 0) {
        QStringList Expected{Prefix + u".png"_s, Prefix + u".json"_s};
        if (Gif)
            Expected << Prefix + u"-0.gif"_s;
        QCOMPARE(R.Out, Expected.join(u'\n') + u'\n');
        for (const QString &Name : Expected)
            QVERIFY(QFileInfo(Folder.filePath(Name)).size() > 0);
    }
    // The working files have to fit the limit as well. Their endings, such as "-cccccccc.new",
    // take 13 bytes, so their stem cannot simply contain a prefix of 250.
    QCOMPARE(leftovers(Folder.path()), QStringList());
}

void TestExportOutputs::filesNotWrittenAreNamed()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    writeFile(Folder.filePath(u"lista.txt"_s), listOf(2));
    for (const QString &Name : {u"hero-1.png"_s, u"hero-1.json"_s, u"hero-2.png"_s, u"hero-7.gif"_s,
                                u"hero-3.tres"_s, u"$hero-2.png"_s, u"hero-x.gif"_s, u"hero.txt"_s,
                                u"heroes.png"_s, u"hero.png"_s,
                                // A single figure's files, Godot 3's import settings; a GIF is
                                // always numbered.
                                u"hero.tres"_s, u"$hero.png"_s, u"hero-1.png.import"_s, u"hero.gif"_s})
        writeFile(Folder.filePath(Name), "from an earlier export");
    const Run R = run(Exporter, {u"lista.txt"_s, u"--out"_s, u"hero"_s, u"--gif"_s}, Folder.path());
    QCOMPARE(R.Status, 0);
    QCOMPARE(R.Out, u"hero.png\nhero.json\nhero-0.gif\nhero-1.gif\n"_s);
    QCOMPARE(R.Err, u"taliwor-export: not part of this export, left as they were: $hero.png hero.tres hero-1.png hero-2.png "
                    "hero-7.gif $hero-2.png hero-1.json hero-3.tres hero-1.png.import\n"_s);
    QCOMPARE(QFile(Folder.filePath(u"hero-7.gif"_s)).size(), qint64(22));
}

void TestExportOutputs::twoRunsOnOnePrefix()
{
    // Two lists whose first lines differ: every file of the set must come from the same run.
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    writeFile(Folder.filePath(u"a.txt"_s), "0 -1 -1 -1\n");
    writeFile(Folder.filePath(u"b.txt"_s), "24 12 -1 -1\n36 -1 -1 -1\n");
    QMap<QString, QByteArray> GifOf;
    for (const QString &List : {u"a"_s, u"b"_s}) {
        QVERIFY(QDir(Folder.path()).mkdir(List));
        QCOMPARE(run(Exporter, {List + u".txt"_s, u"--out"_s, List + u"/alone"_s, u"--gif"_s}, Folder.path()).Status, 0);
        QFile Gif(Folder.filePath(List + u"/alone-0.gif"_s));
        QVERIFY(Gif.open(QIODevice::ReadOnly));
        // The key is the first number of the list's first line, 0 for a and 24 for b, which is
        // what the JSON is later asked for. Each reference is made in a folder of its own, so
        // these runs cannot meet on a prefix.
        GifOf.insert(u"%1"_s.arg(List == u"a"_s ? 0 : 24), Gif.readAll());
    }
    // Which run gets the lock first is up to the system, so the race is repeated. Both must exit
    // with 0, meaning that the later one waits and does not give up.
    for (int Trial = 0; Trial < 5; ++Trial) {
        QProcess A, B;
        for (QProcess *P : {&A, &B})
            P->setWorkingDirectory(Folder.path());
        A.start(Exporter, {u"a.txt"_s, u"--out"_s, u"army"_s, u"--gif"_s});
        B.start(Exporter, {u"b.txt"_s, u"--out"_s, u"army"_s, u"--gif"_s});
        QVERIFY(A.waitForFinished(60'000) && B.waitForFinished(60'000));
        QCOMPARE(A.exitCode(), 0);
        QCOMPARE(B.exitCode(), 0);
        QFile Json(Folder.filePath(u"army.json"_s));
        QVERIFY(Json.open(QIODevice::ReadOnly));
        const QJsonObject Atlas = QJsonDocument::fromJson(Json.readAll()).object();
        // The JSON tells whose run came last: a line "24 12 -1 -1" gives "24", and the GIF must
        // then equal the one made from b alone. A mix of the two runs would pair one list's JSON
        // with the other's GIF.
        const QString First = Atlas[u"characters"_s].toArray().at(0).toObject()[u"characterLine"_s].toString().section(u' ', 0, 0);
        QFile Gif(Folder.filePath(u"army-0.gif"_s));
        QVERIFY(Gif.open(QIODevice::ReadOnly));
        QVERIFY2(Gif.readAll() == GifOf.value(First), qPrintable(u"trial %1: the GIF is not of the JSON's run"_s.arg(Trial)));
        QCOMPARE(leftovers(Folder.path()), QStringList());
    }
}

void TestExportOutputs::killedCommitCompleted_data()
{
    QTest::addColumn<bool>("rollingBack");
    QTest::newRow("killed while renaming: completed") << false;
    QTest::newRow("killed while rolling back: undone") << true;
}

void TestExportOutputs::killedCommitCompleted()
{
    // What a run killed in its commit leaves: hero.png already renamed (its old version kept as
    // a second link), hero.json's new version still a temporary, and the journal.
    QFETCH(bool, rollingBack);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const QString Prefix = Folder.filePath(u"hero"_s);
    const QString Stem = fileio::OutputSet::ownNameStem(Prefix);
    const auto at = [&](const QString &Name) { return Folder.filePath(Name); };
    writeFile(at(u"hero.png"_s), "new png");
    writeFile(at(Stem + u"-aaaaaaaa.old"_s), "old png");
    writeFile(at(u"hero.json"_s), "old json");
    QCOMPARE(::link(QFile::encodeName(at(u"hero.json"_s)).constData(),
                    QFile::encodeName(at(Stem + u"-bbbbbbbb.old"_s)).constData()), 0);
    writeFile(at(Stem + u"-cccccccc.new"_s), "new json");
    writeFile(at(Stem + u"-dddddddd.new"_s), "a temporary of no commit");
    writeFile(at(Stem + u".journal"_s),
              "taliwor-journal 2 hero\n" + QFile::encodeName(Stem) + "-eeeeeeee.new hero.png " + QFile::encodeName(Stem)
                  + "-aaaaaaaa.old\n" + QFile::encodeName(Stem) + "-cccccccc.new hero.json " + QFile::encodeName(Stem)
                  + "-bbbbbbbb.old\nend\n" + (rollingBack ? "rollback\n" : ""));
    writeFile(at(u"hero-0.gif"_s), "not in the journal");
    {
        fileio::OutputSet Next(Prefix);
        // Said, for the run to tell before it writes: renaming had begun, so it was finished.
        QCOMPARE(Next.recovered().size(), 1);
        QCOMPARE(Next.recovered().front().What,
                 rollingBack ? fileio::Rule::UndidInterrupted : fileio::Rule::FinishedInterrupted);
        QCOMPARE(Next.recovered().front().Args, (QStringList{u"hero.png"_s, u"hero.json"_s}));
    }
    const auto After = contentsOf(Folder.path());
    QCOMPARE(After.keys(), (QStringList{u"hero-0.gif"_s, u"hero.json"_s, u"hero.png"_s}));
    QCOMPARE(After.value(u"hero.png"_s), rollingBack ? QByteArray("old png") : QByteArray("new png"));
    QCOMPARE(After.value(u"hero.json"_s), rollingBack ? QByteArray("old json") : QByteArray("new json"));
}

void TestExportOutputs::lockWaitsThenFails()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const QString Prefix = Folder.filePath(u"hero"_s);
    auto First = std::make_unique<fileio::OutputSet>(Prefix);
    First->write(Prefix + u".png"_s, [](QIODevice &Device) { Device.write("first"); });
    try {
        fileio::OutputSet Second(Prefix, 300);
        Second.write(Prefix + u".png"_s, [](QIODevice &Device) { Device.write("second"); });
        QFAIL("a second set on the prefix did not wait");
    } catch (const fileio::EOutputError &Error) {
        QCOMPARE(QString::fromUtf8(Error.what()),
                 u"cannot write %1: another export in this folder is still running after 0.3 s (it holds %2/.taliwor-lock)"_s
                     .arg(Prefix, Folder.path()));
    }
    // Let go, the lock goes with its file, and the next set takes it at once.
    First->commit();
    First.reset();
    QCOMPARE(leftovers(Folder.path()), QStringList());
    fileio::OutputSet Third(Prefix, 0);
    Third.write(Prefix + u".png"_s, [](QIODevice &Device) { Device.write("third"); });
    Third.commit();
    QFile Png(Prefix + u".png"_s);
    QVERIFY(Png.open(QIODevice::ReadOnly));
    QCOMPARE(Png.readAll(), QByteArray("third"));
}

void TestExportOutputs::overlappingPrefixesShareTheLock()
{
    // "army" spans pages army-1.* when its list needs two; "army-1" writes army-1.*: one lock.
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    fileio::OutputSet First(Folder.filePath(u"army"_s));
    First.write(Folder.filePath(u"army-1.png"_s), [](QIODevice &Device) { Device.write("first"); });
    try {
        fileio::OutputSet Second(Folder.filePath(u"army-1"_s), 300);
        QFAIL("a set on an overlapping prefix did not wait");
    } catch (const fileio::EOutputError &Error) {
        QCOMPARE(Error.Value.What, fileio::Rule::LockTimeout);
    }
}

void TestExportOutputs::killedSetWhosePrefixIsItsFile()
{
    // The window's GIF export is a set whose prefix is its one file: killed as it renamed, the
    // journal names that file, and the next set finishes it.
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const QString Gif = Folder.filePath(u"postac.gif"_s);
    const QString Stem = fileio::OutputSet::ownNameStem(Gif);
    writeFile(Gif, "old gif");
    writeFile(Folder.filePath(Stem + u"-aaaaaaaa.new"_s), "new gif");
    writeFile(Folder.filePath(Stem + u".journal"_s), "taliwor-journal 2 postac.gif\n" + QFile::encodeName(Stem)
                                                       + "-aaaaaaaa.new postac.gif -\n" + QFile::encodeName(Stem)
                                                       + "-bbbbbbbb.new postac.gif.tmp -\nend\n");
    {
        fileio::OutputSet Next(Gif);
        QCOMPARE(Next.recovered().size(), 1);
        QCOMPARE(Next.recovered().front().What, fileio::Rule::FinishedInterrupted);
    }
    QCOMPARE(contentsOf(Folder.path()).keys(), QStringList{u"postac.gif"_s});
    QFile File(Gif);
    QVERIFY(File.open(QIODevice::ReadOnly));
    QCOMPARE(File.readAll(), QByteArray("new gif"));
}

void TestExportOutputs::killedBeforeRenamingUndone()
{
    // A run killed after its journal was whole but before its first rename: every temporary is
    // still there and every target still old. A failing run must leave them old.
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const QString Stem = fileio::OutputSet::ownNameStem(Folder.filePath(u"hero"_s));
    const QByteArray S = QFile::encodeName(Stem);
    const auto at = [&](const QString &Name) { return Folder.filePath(Name); };
    writeFile(at(u"lista.txt"_s), listOf(2));
    writeFile(at(u"hero.png"_s), "old png");
    writeFile(at(u"hero.json"_s), "old json");
    QCOMPARE(::link(QFile::encodeName(at(u"hero.png"_s)).constData(), QFile::encodeName(at(Stem + u"-aaaaaaaa.old"_s)).constData()), 0);
    QCOMPARE(::link(QFile::encodeName(at(u"hero.json"_s)).constData(), QFile::encodeName(at(Stem + u"-bbbbbbbb.old"_s)).constData()), 0);
    writeFile(at(Stem + u"-cccccccc.new"_s), "new png");
    writeFile(at(Stem + u"-dddddddd.new"_s), "new json");
    writeFile(at(Stem + u".journal"_s), "taliwor-journal 2 hero\n" + S + "-cccccccc.new hero.png " + S + "-aaaaaaaa.old\n" + S
                                            + "-dddddddd.new hero.json " + S + "-bbbbbbbb.old\nend\n");
    QVERIFY(QDir(Folder.path()).mkdir(u"hero-1.gif"_s));
    const Run R = run(Exporter, {u"lista.txt"_s, u"--out"_s, u"hero"_s, u"--gif"_s}, Folder.path());
    QCOMPARE(R.Err, u"taliwor-export: undid an interrupted export in %1 that had not begun replacing files; kept: "
                    "hero.png hero.json\ntaliwor-export: cannot write hero-1.gif: it is a folder\n"_s.arg(Folder.path()));
    QCOMPARE(R.Status, 1);
    const auto After = contentsOf(Folder.path());
    QCOMPARE(After.keys(), (QStringList{u"hero-1.gif"_s, u"hero.json"_s, u"hero.png"_s, u"lista.txt"_s}));
    QCOMPARE(After.value(u"hero.png"_s), QByteArray("old png"));
    QCOMPARE(After.value(u"hero.json"_s), QByteArray("old json"));
}

void TestExportOutputs::signalEndsTheLockWait_data()
{
    addSignalRows();
}

void TestExportOutputs::signalEndsTheLockWait()
{
    QFETCH(int, signal);
    QFETCH(bool, inheritedIgnored);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    writeFile(Folder.filePath(u"lista.txt"_s), listOf(1));
    auto Holder = std::make_unique<fileio::OutputSet>(Folder.filePath(u"other"_s));
    QProcess Process;
    Process.setWorkingDirectory(Folder.path());
    if (inheritedIgnored)
        Process.setChildProcessModifier([] { std::signal(SIGINT, SIG_IGN); });
    Process.start(Exporter, {u"lista.txt"_s, u"--out"_s, u"army"_s});
    QVERIFY(Process.waitForStarted());
    // Waiting for the lock by now (it waits up to 10 s).
    QThread::msleep(500);
    QCOMPARE(Process.state(), QProcess::Running);
    ::kill(pid_t(Process.processId()), signal);
    if (inheritedIgnored) {
        QVERIFY(!Process.waitForFinished(500));
        Holder.reset();
        QVERIFY(Process.waitForFinished(30'000));
        QCOMPARE(Process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(Process.exitCode(), 0);
        return;
    }
    QVERIFY(Process.waitForFinished(30'000));
    // Ended by the signal, not by the lock's timeout 10 s later (an exit status of 1).
    QCOMPARE(Process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(Process.exitCode(), signal);
    QCOMPARE(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{u".taliwor-lock"_s, u"lista.txt"_s}));
}

// Child mode: exports Folder/lista.txt to Folder/army at 4:1 on one worker, with SIGINT and
// SIGTERM cleaning up as on the command line, and sends itself Signal as the first page
// begins. Each piece's start is written to standard output.
int exportSignalledAtFirstPage(int Signal, const QString &Folder)
{
    fileio::installInterruptCleanup();
    exporter::ExportOptions Options;
    Options.Prefix = Folder + u"/army"_s;
    Options.Scale = 4;
    Options.Jobs = 1;
    Options.Progress = [Signal](int Piece, int) {
        const QByteArray Told = "piece " + QByteArray::number(Piece) + "\n";
        (void)!::write(1, Told.constData(), size_t(Told.size()));
        if (Piece == 1)
            ::kill(::getpid(), Signal);
    };
    exporter::exportListFile(Folder + u"/lista.txt"_s, Options);
    return 0;
}

int main(int argc, char *argv[])
{
    QCoreApplication App(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--export-signalled-at-first-page") == 0)
        return exportSignalledAtFirstPage(QByteArray(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]));
    if (argc == 3 && qstrcmp(argv[1], "--export-over-mounted-json") == 0)
        return exportOverMountedJson(QString::fromLocal8Bit(argv[2]));
    TestExportOutputs Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "test_export_outputs.moc"
