// Hostile inputs and faults against taliwor-export, as one table: each row a fault planted in a
// real folder (a journal from elsewhere, a FIFO or link under the set's own names, an output over
// an input, a name that names no file), the command, its exit status and exact message, and the
// proof that nothing changed: a hash of every entry below the test's folder (names, kinds, modes,
// owners, bytes, link targets) taken before and after the run.

#include "sprite/sheets.h"
#include "tests/support/programrun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString Exporter = QStringLiteral(TALIWOR_EXPORT_BIN);

// A hash of every entry below Root: its path, kind, mode, owner, and its bytes or link target.
// Folders are read without following links, so a planted link's target is hashed as a name.
QByteArray treeHash(const QString &Root)
{
    QStringList Paths;
    QDirIterator Walk(Root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (Walk.hasNext())
        Paths << Walk.next();
    Paths.sort();
    QCryptographicHash Hash(QCryptographicHash::Sha256);
    for (const QString &Path : std::as_const(Paths)) {
        struct stat Info {};
        const QByteArray Name = QFile::encodeName(Path);
        if (::lstat(Name.constData(), &Info) != 0)
            continue;
        Hash.addData(Name.mid(QFile::encodeName(Root).size()) + '\0');
        Hash.addData(QByteArray::number(Info.st_mode) + ' ' + QByteArray::number(Info.st_uid) + '\0');
        if (S_ISLNK(Info.st_mode)) {
            char Target[4096];
            const ssize_t Size = ::readlink(Name.constData(), Target, sizeof Target);
            Hash.addData(QByteArray(Target, Size > 0 ? Size : 0));
        } else if (S_ISREG(Info.st_mode)) {
            QFile File(Path);
            if (File.open(QIODevice::ReadOnly))
                Hash.addData(File.readAll());
        }
        Hash.addData(QByteArrayView("\n"));
    }
    return Hash.result().toHex();
}

// The stem of the set's own names for a prefix's file name, as fileio makes it (FNV-1a of the
// name's bytes).
QString stemOf(const QString &Base)
{
    quint64 Hash = 14695981039346656037ull;
    for (const char Byte : QFile::encodeName(Base)) {
        Hash ^= uchar(Byte);
        Hash *= 1099511628211ull;
    }
    return u".taliwor-%1"_s.arg(Hash, 16, 16, QChar(u'0'));
}

// What a row plants in the folder "out" (beside it: "victim", a user's folder the row attacks)
// before the run.
enum class Plant {
    Nothing,
    JournalClimbsOut,     // a journal whose entry removes ../victim/precious.txt
    JournalForwardOut,    // a journal whose forward entry renames over ../victim/precious.txt
    JournalOfOtherPrefix, // a journal under hero's name whose header names another prefix
    JournalLinkToZero,    // the journal's name a link to /dev/zero
    JournalFifo,          // a FIFO under the journal's name
    JournalHuge,          // a journal past the limit (sparse)
    JournalOfOtherUser,   // a well-formed journal of another user (needs root)
    LockFifo,             // a FIFO under the lock's name
    LockOfOtherUser,      // the lock file of another user (needs root)
    RoleFileAsOutput,     // own sheets with kolory.json in out/my
    ReadOnlyOutput,       // out/hero.json mode 0444
    RoleNotOnSheet,       // own sheets in out/my whose kolory.json gives a role no pixel has
    OwnBodyAlone,         // own sheets in out/my: a body walk sheet and none of its animations'
};

const QString Journal = stemOf(u"hero"_s) + u".journal"_s;

void plantInto(Plant What, const QString &Root)
{
    const QString Out = Root + u"/out"_s;
    const auto at = [&](const QString &Name) { return Out + u'/' + Name; };
    const QByteArray Stem = QFile::encodeName(stemOf(u"hero"_s));
    switch (What) {
    case Plant::Nothing:
        return;
    case Plant::JournalClimbsOut:
        // A rollback entry of a new file whose temporary is gone: replaying it removes the target.
        writeFile(at(Journal), "taliwor-journal 2 hero\n" + Stem + "-aaaaaaaa.new ../victim/precious.txt -\nend\nrollback\n");
        return;
    case Plant::JournalForwardOut:
        writeFile(at(QString::fromLatin1(Stem) + u"-bbbbbbbb.new"_s), "the other user's content");
        writeFile(at(Journal), "taliwor-journal 2 hero\n" + Stem + "-bbbbbbbb.new %2E%2E%2Fvictim%2Fprecious.txt -\nend\n");
        return;
    case Plant::JournalOfOtherPrefix:
        writeFile(at(Journal), "taliwor-journal 2 precious\n" + Stem + "-aaaaaaaa.new precious.txt -\nend\n");
        return;
    case Plant::JournalLinkToZero:
        QVERIFY(QFile::link(u"/dev/zero"_s, at(Journal)));
        return;
    case Plant::JournalFifo:
        QCOMPARE(::mkfifo(QFile::encodeName(at(Journal)).constData(), 0600), 0);
        return;
    case Plant::JournalHuge: {
        QFile File(at(Journal));
        QVERIFY(File.open(QIODevice::WriteOnly));
        QVERIFY(File.resize(8 << 20));
        return;
    }
    case Plant::JournalOfOtherUser:
        writeFile(at(Journal), "taliwor-journal 2 hero\n" + Stem + "-aaaaaaaa.new hero.png -\nend\nrollback\n");
        QCOMPARE(::chown(QFile::encodeName(at(Journal)).constData(), 4711, 4711), 0);
        return;
    case Plant::LockFifo:
        QCOMPARE(::mkfifo(QFile::encodeName(at(u".taliwor-lock"_s)).constData(), 0600), 0);
        return;
    case Plant::LockOfOtherUser:
        writeFile(at(u".taliwor-lock"_s), "");
        QCOMPARE(::chown(QFile::encodeName(at(u".taliwor-lock"_s)).constData(), 4711, 4711), 0);
        return;
    case Plant::RoleFileAsOutput:
        QVERIFY(QDir(Out).mkdir(u"my"_s));
        QVERIFY(sprite::embeddedSheet(3).convertToFormat(QImage::Format_RGB32).save(at(u"my/tarcze.png"_s)));
        writeFile(at(u"my/kolory.json"_s), "{\"tarcze\": {\"field\": [\"#540925\", \"#80152a\", \"#b02c2c\", \"#d35e4e\", \"#f19c89\"]}}\n");
        return;
    case Plant::RoleNotOnSheet:
        QVERIFY(QDir(Out).mkdir(u"my"_s));
        QVERIFY(sprite::embeddedSheet(3).convertToFormat(QImage::Format_RGB32).save(at(u"my/tarcze.png"_s)));
        writeFile(at(u"my/kolory.json"_s), "{\"tarcze\": {\"field\": [\"#b02c2d\"]}}\n");
        return;
    case Plant::OwnBodyAlone:
        QVERIFY(QDir(Out).mkdir(u"my"_s));
        QVERIFY(sprite::embeddedSheet(0).convertToFormat(QImage::Format_RGB32).save(at(u"my/korpus.png"_s)));
        return;
    case Plant::ReadOnlyOutput:
        QVERIFY(QFile::setPermissions(at(u"hero.json"_s), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        return;
    }
}

} // namespace

class TestExportHostile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusedAndNothingChanged_data();
    void refusedAndNothingChanged();
    void closedStandardOutput();
    void controlCharactersQuotedOnOutput();
};

void TestExportHostile::refusedAndNothingChanged_data()
{
    QTest::addColumn<int>("plant");
    QTest::addColumn<bool>("needsRoot");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // %1: the folder out, as the exporter names it
    const QStringList Plain{u"lista.txt"_s, u"--out"_s, u"out/hero"_s};
    const QString NotReplayed = u"taliwor-export: the journal %1/"_s + Journal + u" of an interrupted export is not replayed: "_s;
    const QString LookFirst = u"; remove it once you have looked at it\n"_s;
    QTest::newRow("journal entry climbing out of the folder") << int(Plant::JournalClimbsOut) << false << Plain << 1
        << NotReplayed + u"line 2 names ../victim/precious.txt, which is not a file of its own export"_s + LookFirst;
    QTest::newRow("journal forward entry climbing out") << int(Plant::JournalForwardOut) << false << Plain << 1
        << NotReplayed + u"line 2 names ../victim/precious.txt, which is not a file of its own export"_s + LookFirst;
    QTest::newRow("journal of another prefix's name") << int(Plant::JournalOfOtherPrefix) << false << Plain << 1
        << NotReplayed + u"line 1 names precious, which is not a file of its own export"_s + LookFirst;
    QTest::newRow("journal a link to /dev/zero") << int(Plant::JournalLinkToZero) << false << Plain << 1
        << NotReplayed + u"it is not a regular file"_s + LookFirst;
    QTest::newRow("journal a FIFO") << int(Plant::JournalFifo) << false << Plain << 1
        << NotReplayed + u"it is not a regular file"_s + LookFirst;
    QTest::newRow("journal past the limit") << int(Plant::JournalHuge) << false << Plain << 1
        << NotReplayed + u"it is larger than 4194304 bytes"_s + LookFirst;
    QTest::newRow("journal of another user") << int(Plant::JournalOfOtherUser) << true << Plain << 1
        << NotReplayed + u"it belongs to another user (4711)"_s + LookFirst;
    QTest::newRow("lock a FIFO") << int(Plant::LockFifo) << false << Plain << 1
        << u"taliwor-export: cannot lock the folder %1: its lock file %1/.taliwor-lock is not a regular file\n"_s;
    QTest::newRow("lock of another user") << int(Plant::LockOfOtherUser) << true << Plain << 1
        << u"taliwor-export: cannot lock the folder %1: its lock file %1/.taliwor-lock belongs to another user (4711)\n"_s;
    QTest::newRow("role file as the output") << int(Plant::RoleFileAsOutput) << false
        << QStringList{u"lista.txt"_s, u"--sheets"_s, u"out/my"_s, u"--out"_s, u"out/my/kolory"_s} << 2
        << u"taliwor-export: cannot write out/my/kolory.json: it is out/my/kolory.json, an input of this run\n"_s;
    QTest::newRow("read-only output, even for root") << int(Plant::ReadOnlyOutput) << true << Plain << 1
        << u"taliwor-export: cannot write out/hero.json: it is read-only (no write permission for its owner)\n"_s;
    QTest::newRow("--out o/.") << int(Plant::Nothing) << false << QStringList{u"lista.txt"_s, u"--out"_s, u"out/."_s} << 2
        << u"taliwor-export: --out out/. names no file; give a name for the files, e.g. out/army\nTry 'taliwor-export --help'.\n"_s;
    QTest::newRow("--out .png") << int(Plant::Nothing) << false << QStringList{u"lista.txt"_s, u"--out"_s, u".png"_s} << 2
        << u"taliwor-export: --out .png names no file; give a name for the files, e.g. army\nTry 'taliwor-export --help'.\n"_s;
    QTest::newRow("--recolour not a token") << int(Plant::Nothing) << false
        << (Plain + QStringList{u"--recolour"_s, u"body.main=#a02828,red"_s}) << 2
        << u"taliwor-export: --recolour: 'red' is not a colour token layer.role=#rrggbb; --recolour takes such tokens separated by commas\nTry 'taliwor-export --help'.\n"_s;
    QTest::newRow("role file: a role no pixel has") << int(Plant::RoleNotOnSheet) << false
        << QStringList{u"lista.txt"_s, u"--sheets"_s, u"out/my"_s, u"--out"_s, u"out/hero"_s} << 2
        << u"out/my/kolory.json: tarcze.field: no pixel of tarcze.png has any of the role's colours, so a recolour "
           "would change nothing\n"_s;
    QTest::newRow("--directions: a Cyrillic o") << int(Plant::Nothing) << false
        << (Plain + QStringList{u"--directions"_s, u"n\u043Erth"_s}) << 2
        << u"taliwor-export: unknown direction 'n\u043Erth' in --directions: U+043E CYRILLIC SMALL LETTER O looks like "
           "'o' but is another character; the directions are north, south, west and east\nTry 'taliwor-export --help'.\n"_s;
    // An own body's walk and the built-in strike would be another figure's frames: refused,
    // naming the file looked for.
    QTest::newRow("own body sheet without its strike") << int(Plant::OwnBodyAlone) << false
        << QStringList{u"lista.txt"_s, u"--sheets"_s, u"out/my"_s, u"--out"_s, u"out/hero"_s, u"--animations"_s,
                       u"walk,attack"_s} << 2
        << u"taliwor-export: the animation 'attack' is not available with these sheets: out/my/korpus_cios.png is missing\n"_s;
    QTest::newRow("--recolour twice, one role") << int(Plant::Nothing) << false
        << (Plain + QStringList{u"--recolour"_s, u"body.main=#a02828"_s, u"--recolour"_s, u"body.main=#2848a0"_s}) << 2
        << u"taliwor-export: --recolour: 'body.main=#2848a0': the role body.main is given twice\nTry 'taliwor-export --help'.\n"_s;
}

void TestExportHostile::refusedAndNothingChanged()
{
    QFETCH(int, plant);
    QFETCH(bool, needsRoot);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    if (needsRoot && ::geteuid() != 0)
        QSKIP("only root can give a file to another user or write past a file's mode");
    QTemporaryDir Root;
    QVERIFY(Root.isValid());
    const QString Out = Root.filePath(u"out"_s);
    QVERIFY(QDir().mkpath(Out));
    QVERIFY(QDir().mkpath(Root.filePath(u"victim"_s)));
    writeFile(Root.filePath(u"victim/precious.txt"_s), "the victim's own words");
    writeFile(Root.filePath(u"lista.txt"_s), "0 -1 -1 -1\n24 12 36 48\n");
    writeFile(Out + u"/hero.png"_s, "an older export");
    writeFile(Out + u"/hero.json"_s, "{}");
    plantInto(Plant(plant), Root.path());
    const QByteArray Before = treeHash(Root.path());

    const Run R = run(Exporter, arguments, Root.path());
    QCOMPARE(R.Err, message.contains(u"%1"_s) ? message.arg(QDir(Out).absolutePath()) : message);
    QCOMPARE(R.Status, status);
    QCOMPARE(R.Out, QString());
    QCOMPARE(treeHash(Root.path()), Before);
}

void TestExportHostile::closedStandardOutput()
{
    // Started with standard output closed (a job run as "cmd >&-"): the export is done, and the
    // names go nowhere, as git does; a descriptor opened later never stands in for it.
    QTemporaryDir Root;
    QVERIFY(Root.isValid());
    writeFile(Root.filePath(u"lista.txt"_s), "0 -1 -1 -1\n");
    QProcess Process;
    Process.setWorkingDirectory(Root.path());
    Process.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
    Process.start(Exporter, {u"lista.txt"_s, u"--out"_s, u"hero"_s});
    QVERIFY(Process.waitForFinished(60'000));
    QCOMPARE(QString::fromUtf8(Process.readAllStandardError()), QString());
    QCOMPARE(Process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Process.exitCode(), 0);
    QVERIFY(QFileInfo(Root.filePath(u"hero.png"_s)).size() > 0);
    QVERIFY(QFileInfo(Root.filePath(u"hero.json"_s)).size() > 0);
}

void TestExportHostile::controlCharactersQuotedOnOutput()
{
    // One name a line on standard output: a newline inside a name is quoted as ls quotes it.
    QTemporaryDir Root;
    QVERIFY(Root.isValid());
    writeFile(Root.filePath(u"lista.txt"_s), "0 -1 -1 -1\n");
    const Run R = run(Exporter, {u"lista.txt"_s, u"--out"_s, u"a\nb"_s}, Root.path());
    QCOMPARE(R.Err, QString());
    QCOMPARE(R.Status, 0);
    QCOMPARE(R.Out, u"'a'$'\\n''b.png'\n'a'$'\\n''b.json'\n"_s);
    QVERIFY(QFileInfo::exists(Root.filePath(u"a\nb.png"_s)));
}

QTEST_GUILESS_MAIN(TestExportHostile)

#include "test_export_hostile.moc"
