// taliwor-export as a user runs it, in a real temporary folder that already holds files of the
// names it writes: a table of bad command lines and lists with their exact messages and exit
// status, after which the folder must be exactly as before; then runs that succeed.

#include "tests/support/programrun.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// Run with no display (run()'s default): the tool must not need one.
const QString Exporter = QStringLiteral(TALIWOR_EXPORT_BIN);

// Every entry below Folder (hidden ones too), by its path inside Folder, with its bytes; folders
// as "<dir>".
QMap<QString, QByteArray> contentsOf(const QString &Folder, const QString &Inside = {})
{
    // Keys come out sorted, since QMap orders them; prefixNamesTheFiles() compares keys() with a
    // sorted list and relies on that.
    QMap<QString, QByteArray> Contents;
    const QDir Dir(Folder + Inside);
    // Hidden entries are listed so that a leftover temporary file with a dotted name would show up
    // as a difference. Without NoDotAndDotDot the recursion below would follow "." for ever.
    for (const QFileInfo &Entry : Dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString Name = Inside + u'/' + Entry.fileName();
        QFile File(Entry.filePath());
        // The recursion passes the path with its leading slash, so the next level builds
        // "/sub/hero.png" from "/sub"; its entries come back already keyed from the top folder and
        // are merged in as they are.
        if (Entry.isDir())
            Contents.insert(contentsOf(Folder, Name));
        // mid(1) takes off the leading slash, so "/sub/hero.png" is kept as "sub/hero.png". The
        // key then holds nothing of the temporary folder's own path, and snapshots of different
        // folders can be compared.
        Contents.insert(Name.mid(1), Entry.isDir() ? QByteArray("<dir>")
                                    : File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<unreadable>"));
    }
    return Contents;
}

QByteArray readAll(const QString &Name)
{
    // A file that cannot be opened reads as empty, the same as an empty file. The callers that
    // look for a text inside it then fail their check.
    QFile File(Name);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// Ends the messages about a wrong command line only. Errors in the list and failures to write end
// with their own newline and without this hint. It starts with a newline because the message
// before it has none.
const QString TryHelp = u"\nTry 'taliwor-export --help'.\n"_s;

} // namespace

class TestExportCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusedAndNothingChanged_data();
    void refusedAndNothingChanged();
    void diskFullPartWay_data();
    void diskFullPartWay();
    void moreFilesThanDescriptors();
    void gifLibraryUnusable_data();
    void gifLibraryUnusable();
    void writesAndReplaces();
    void everyFormatInOneSet();
    void atlasUnchangedByTheNewOptions();
    void prefixNamesTheFiles_data();
    void prefixNamesTheFiles();
    void help();
};

void TestExportCli::refusedAndNothingChanged_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QStringList Plain{u"lista.txt"_s, u"--out"_s, u"hero"_s};
    const QStringList WithGif = Plain + QStringList{u"--gif"_s};
    const QByteArray Good = "0 -1 -1 -1\r\n24 12 36 48\r\n";
    QTest::newRow("not an integer, line 3") << QByteArray("0 -1 -1 -1\n12 -1 -1 -1\n0 x12 -1 -1\n") << WithGif << 2
                                            << u"lista.txt:3: 'x12' is not a valid integer value\n"_s;
    QTest::newRow("body -1") << QByteArray("-1 12 -1 -1\r\n") << Plain << 2
                             << u"lista.txt:1: the body must not be -1: every character has a body\n"_s;
    QTest::newRow("past the built-in body sheet") << QByteArray("0 -1 -1 -1\n264 -1 -1 -1") << Plain << 2
        << u"lista.txt:2: body frame 264 is past the last row of its sheet (22 rows: first frames 0 to 252)\n"_s;
    QTest::newRow("past the built-in shield sheet") << QByteArray("0 -1 -1 312\n") << Plain << 2
        << u"lista.txt:1: shield frame 312 is past the last row of its sheet (26 rows: first frames 0 to 300)\n"_s;
    QTest::newRow("not a row's first frame") << QByteArray("0 13 -1 -1\n") << Plain << 2
        << u"lista.txt:1: face frame 13 is not the first frame of a row (a multiple of 12)\n"_s;
    QTest::newRow("three fields") << QByteArray("0 -1 -1\n") << Plain << 2
        << u"lista.txt:1: 3 fields; a line holds exactly 4 (body face weapon shield), separated by single blanks\n"_s;
    QTest::newRow("binary") << QByteArray("0 -1 -1 -1\n\x89PNG\0", 16) << Plain << 2
                            << u"lista.txt:2: holds a NUL byte: not a text file\n"_s;
    QTest::newRow("empty list") << QByteArray() << Plain << 2 << u"lista.txt: the list holds no character\n"_s;
    QTest::newRow("missing list") << Good << QStringList{u"brak.txt"_s, u"--out"_s, u"hero"_s} << 2
                                  << u"brak.txt: no such file\n"_s;
    QTest::newRow("a folder as the list") << Good << QStringList{u"sub"_s, u"--out"_s, u"hero"_s} << 2
                                          << u"sub: is a folder, not a list file\n"_s;
    QTest::newRow("scale 3") << Good << (Plain + QStringList{u"--scale"_s, u"3"_s}) << 2
                             << u"taliwor-export: --scale is 1, 2 or 4, not '3'"_s + TryHelp;
    QTest::newRow("jobs 0") << Good << (Plain + QStringList{u"--jobs"_s, u"0"_s}) << 2
                            << u"taliwor-export: --jobs is a whole number from 1 to 256, not '0'"_s + TryHelp;
    QTest::newRow("jobs not a number") << Good << (Plain + QStringList{u"--jobs"_s, u"4x"_s}) << 2
                                       << u"taliwor-export: --jobs is a whole number from 1 to 256, not '4x'"_s + TryHelp;
    QTest::newRow("no --out") << Good << QStringList{u"lista.txt"_s} << 2
                              << u"taliwor-export: --out PREFIX is required"_s + TryHelp;
    QTest::newRow("no list") << Good << QStringList{u"--out"_s, u"hero"_s} << 2
                             << u"taliwor-export: no list file given"_s + TryHelp;
    QTest::newRow("two lists") << Good << (Plain + QStringList{u"lista.txt"_s}) << 2
                               << u"taliwor-export: one list file at a time"_s + TryHelp;
    QTest::newRow("unknown option") << Good << (Plain + QStringList{u"--zoom"_s}) << 2
                                    << u"taliwor-export: Unknown option 'zoom'."_s + TryHelp;
    QTest::newRow("a folder as the prefix") << Good << QStringList{u"lista.txt"_s, u"--out"_s, u"sub"_s} << 2
                                            << u"taliwor-export: --out sub is a folder; give a path without extension, e.g. sub/army"_s + TryHelp;
    // Folders of the prefix are made for the run and go again with it.
    QTest::newRow("bad list, folders to make") << QByteArray("0 13 -1 -1\n")
        << QStringList{u"lista.txt"_s, u"--out"_s, u"nowy/glebiej/hero"_s} << 2
        << u"lista.txt:1: face frame 13 is not the first frame of a row (a multiple of 12)\n"_s;
    QTest::newRow("a file where a folder is to be") << Good << QStringList{u"lista.txt"_s, u"--out"_s, u"lista.txt/hero"_s} << 1
        << u"taliwor-export: cannot make the folder lista.txt: a file of that name is in the way\n"_s;
    QTest::newRow("a file in the way further up") << Good << QStringList{u"lista.txt"_s, u"--out"_s, u"lista.txt/a/hero"_s} << 1
        << u"taliwor-export: cannot make the folder lista.txt/a: Not a directory\n"_s;
    QTest::newRow("a prefix ending in .png, bad list") << QByteArray("-1 12 -1 -1\r\n")
        << QStringList{u"lista.txt"_s, u"--out"_s, u"nowy/hero.png"_s} << 2
        << u"lista.txt:1: the body must not be -1: every character has a body\n"_s;
    QTest::newRow("unknown format") << Good << (Plain + QStringList{u"--format"_s, u"atlas,gltf"_s}) << 2
        << u"taliwor-export: unknown format 'gltf' in --format; the formats are atlas, godot4, godot3, tiled and rpgmaker"_s + TryHelp;
    QTest::newRow("format twice") << Good << (Plain + QStringList{u"--format"_s, u"tiled,atlas,tiled"_s}) << 2
                                  << u"taliwor-export: --format names 'tiled' twice"_s + TryHelp;
    QTest::newRow("empty format") << Good << (Plain + QStringList{u"--format"_s, u"atlas,"_s}) << 2
                                  << u"taliwor-export: --format has an empty entry in 'atlas,'"_s + TryHelp;
    QTest::newRow("both Godots") << Good << (Plain + QStringList{u"--format"_s, u"godot4,godot3"_s}) << 2
        << u"taliwor-export: godot4 and godot3 both write PREFIX-<line>.tres; export them under two prefixes"_s + TryHelp;
    QTest::newRow("rpgmaker with --directions") << Good
        << (Plain + QStringList{u"--format"_s, u"atlas,rpgmaker"_s, u"--directions"_s, u"south,west,east,north"_s}) << 2
        << u"taliwor-export: --directions cannot be used with rpgmaker: its sheets hold the engine's fixed rows (south, west, east, north)"_s + TryHelp;
    QTest::newRow("unknown direction") << Good << (Plain + QStringList{u"--directions"_s, u"north,up"_s}) << 2
        << u"taliwor-export: unknown direction 'up' in --directions; the directions are north, south, west and east"_s + TryHelp;
    QTest::newRow("a Cyrillic o in a direction") << Good << (Plain + QStringList{u"--directions"_s, u"n\u043Erth"_s}) << 2
        << u"taliwor-export: unknown direction 'n\u043Erth' in --directions: U+043E CYRILLIC SMALL LETTER O looks like 'o' "
           "but is another character; the directions are north, south, west and east"_s + TryHelp;
    QTest::newRow("direction twice") << Good << (WithGif + QStringList{u"--directions"_s, u"west,east,west"_s}) << 2
                                     << u"taliwor-export: --directions names 'west' twice"_s + TryHelp;
    QTest::newRow("no direction") << Good << (Plain + QStringList{u"--directions"_s, u""_s}) << 2
                                  << u"taliwor-export: --directions has an empty entry in ''"_s + TryHelp;
    QTest::newRow("animation twice") << Good << (WithGif + QStringList{u"--animations"_s, u"walk,idle,walk"_s}) << 2
                                     << u"taliwor-export: --animations names 'walk' twice"_s + TryHelp;
    QTest::newRow("unknown animation") << Good << (Plain + QStringList{u"--animations"_s, u"walk,jump"_s}) << 2
        << u"taliwor-export: unknown animation 'jump' in --animations; the animations are walk, idle, attack, hurt and death"_s + TryHelp;
    QTest::newRow("empty animation") << Good << (Plain + QStringList{u"--animations"_s, u"idle,,death"_s}) << 2
                                     << u"taliwor-export: --animations has an empty entry in 'idle,,death'"_s + TryHelp;
    QTest::newRow("rpgmaker with the strike") << Good
        << (Plain + QStringList{u"--format"_s, u"atlas,rpgmaker"_s, u"--animations"_s, u"walk,attack"_s}) << 2
        << u"taliwor-export: rpgmaker holds the walk alone and cannot carry the animation 'attack'; export it in another format"_s + TryHelp;
    QTest::newRow("unknown walk") << Good << (Plain + QStringList{u"--walk"_s, u"backwards"_s}) << 2
        << u"taliwor-export: unknown walk 'backwards' in --walk; the walks are forward and pingpong"_s + TryHelp;
    QTest::newRow("pingpong without the walk") << Good
        << (Plain + QStringList{u"--walk"_s, u"pingpong"_s, u"--animations"_s, u"idle"_s}) << 2
        << u"taliwor-export: --walk pingpong writes the walk there and back, but --animations does not hold walk"_s + TryHelp;
    QTest::newRow("--recolour unknown role") << Good << (Plain + QStringList{u"--recolour"_s, u"body.cape=#a02828"_s}) << 2
        << u"taliwor-export: --recolour: 'body.cape=#a02828': the body has no role 'cape' (main, under, legs, boots, gloves, leather, metal, team)"_s + TryHelp;
    QTest::newRow("--recolour a Cyrillic o in a role") << Good << (Plain + QStringList{u"--recolour"_s, u"body.b\u043Eots=#a02828"_s}) << 2
        << u"taliwor-export: --recolour: 'body.b\u043Eots=#a02828': U+043E CYRILLIC SMALL LETTER O looks like 'o' but is another character"_s + TryHelp;
    QTest::newRow("--recolour a Cyrillic a in the colour") << Good << (Plain + QStringList{u"--recolour"_s, u"body.main=#\u043002828"_s}) << 2
        << u"taliwor-export: --recolour: 'body.main=#\u043002828': U+0430 CYRILLIC SMALL LETTER A looks like 'a' but is another character"_s + TryHelp;
    QTest::newRow("--recolour unknown layer") << Good << (Plain + QStringList{u"--recolour"_s, u"body.main=#a02828,cape.main=#a02828"_s}) << 2
        << u"taliwor-export: --recolour: 'cape.main=#a02828': unknown layer 'cape' (body, face, weapon, shield)"_s + TryHelp;
    QTest::newRow("--recolour upper case") << Good << (Plain + QStringList{u"--recolour"_s, u"shield.field=#2848A0"_s}) << 2
        << u"taliwor-export: --recolour: 'shield.field=#2848A0': the colour is not #rrggbb in lower-case hex digits"_s + TryHelp;
    QTest::newRow("--recolour twice") << Good << (Plain + QStringList{u"--recolour"_s, u"body.main=#a02828,body.main=#2848a0"_s}) << 2
        << u"taliwor-export: --recolour: 'body.main=#2848a0': the role body.main is given twice"_s + TryHelp;
    QTest::newRow("--recolour blank after comma") << Good << (Plain + QStringList{u"--recolour"_s, u"body.main=#a02828, face.hair=#2848a0"_s}) << 2
        << u"taliwor-export: --recolour: ' face.hair=#2848a0': unknown layer ' face' (body, face, weapon, shield)"_s + TryHelp;
    QTest::newRow("--recolour empty") << Good << (Plain + QStringList{u"--recolour"_s, QString()}) << 2
        << u"taliwor-export: --recolour: no colour token given"_s + TryHelp;
    const QStringList Drawn{u"--random"_s, u"5"_s, u"--seed"_s, u"7"_s, u"--out"_s, u"hero"_s};
    QTest::newRow("--random 0") << Good << QStringList{u"--random"_s, u"0"_s, u"--seed"_s, u"7"_s, u"--out"_s, u"hero"_s} << 2
        << u"taliwor-export: --random is a whole number from 1 to 10000, not '0'"_s + TryHelp;
    QTest::newRow("--random 10001") << Good << QStringList{u"--random"_s, u"10001"_s, u"--seed"_s, u"7"_s, u"--out"_s, u"hero"_s} << 2
        << u"taliwor-export: --random is a whole number from 1 to 10000, not '10001'"_s + TryHelp;
    QTest::newRow("--random +5") << Good << QStringList{u"--random"_s, u"+5"_s, u"--seed"_s, u"7"_s, u"--out"_s, u"hero"_s} << 2
        << u"taliwor-export: --random is a whole number from 1 to 10000, not '+5'"_s + TryHelp;
    QTest::newRow("--random without --seed") << Good << QStringList{u"--random"_s, u"5"_s, u"--out"_s, u"hero"_s} << 2
        << u"taliwor-export: --random needs --seed S (a whole number from 0 to 4294967295), so that the same figures can be made again"_s + TryHelp;
    QTest::newRow("--seed past 32 bits") << Good << QStringList{u"--random"_s, u"5"_s, u"--seed"_s, u"4294967296"_s, u"--out"_s, u"hero"_s} << 2
        << u"taliwor-export: --seed is a whole number from 0 to 4294967295, not '4294967296'"_s + TryHelp;
    QTest::newRow("--seed hex") << Good << QStringList{u"--random"_s, u"5"_s, u"--seed"_s, u"0x10"_s, u"--out"_s, u"hero"_s} << 2
        << u"taliwor-export: --seed is a whole number from 0 to 4294967295, not '0x10'"_s + TryHelp;
    QTest::newRow("--seed without --random") << Good << (Plain + QStringList{u"--seed"_s, u"7"_s}) << 2
        << u"taliwor-export: --seed is the seed of --random; without --random there is nothing to draw"_s + TryHelp;
    QTest::newRow("--random with a list") << Good << (Drawn + QStringList{u"lista.txt"_s}) << 2
        << u"taliwor-export: --random draws the figures; give no list file with it"_s + TryHelp;
    QTest::newRow("--teams empty") << Good << (Plain + QStringList{u"--teams"_s, QString()}) << 2
        << u"taliwor-export: --teams: no team given; e.g. --teams red=#a02828,blue=#2848a0"_s + TryHelp;
    {
        QStringList Many;
        for (int Team = 0; Team < 65; ++Team)
            Many << u"t%1=#a02828"_s.arg(Team);
        QTest::newRow("--teams too many") << Good << (Plain + QStringList{u"--teams"_s, Many.join(u',')}) << 2
            << u"taliwor-export: --teams: 65 teams; at most 64"_s + TryHelp;
    }
    QTest::newRow("--teams no colour") << Good << (Drawn + QStringList{u"--teams"_s, u"red"_s}) << 2
        << u"taliwor-export: --teams: 'red' is not NAME=#rrggbb"_s + TryHelp;
    QTest::newRow("--teams a slash in a name") << Good << (Plain + QStringList{u"--teams"_s, u"../red=#a02828"_s}) << 2
        << u"taliwor-export: --teams: '../red': a team name is 1 to 64 of the letters a-z and A-Z, the digits, '-' and '_'"_s + TryHelp;
    QTest::newRow("--teams a blank in a name") << Good << (Plain + QStringList{u"--teams"_s, u"red=#a02828, blue=#2848a0"_s}) << 2
        << u"taliwor-export: --teams: ' blue': a team name is 1 to 64 of the letters a-z and A-Z, the digits, '-' and '_'"_s + TryHelp;
    QTest::newRow("--teams twice") << Good << (Plain + QStringList{u"--teams"_s, u"red=#a02828,blue=#2848a0,Red=#b02c2c"_s}) << 2
        << u"taliwor-export: --teams: the team 'Red' is given twice (names differing only in case would share files)"_s + TryHelp;
    QTest::newRow("--teams upper-case colour") << Good << (Plain + QStringList{u"--teams"_s, u"red=#A02828"_s}) << 2
        << u"taliwor-export: --teams: '#A02828': the colour of team red is not #rrggbb in lower-case hex digits"_s + TryHelp;
    // A team's last file fails when every other file of every team is ready: none appears, and
    // no list file either.
    QTest::newRow("the last team's GIF fails") << Good << QStringList{u"--random"_s, u"2"_s, u"--seed"_s, u"7"_s, u"--out"_s,
                                                                     u"hero"_s, u"--gif"_s, u"--teams"_s, u"a=#a02828,1=#2848a0"_s} << 1
        << u"taliwor-export: cannot write hero-1-1.gif: it is a folder\n"_s;
    // The pages and the first GIF are ready when the second GIF fails: none of them appears.
    QTest::newRow("last output fails") << Good << WithGif << 1
                                       << u"taliwor-export: cannot write hero-1.gif: it is a folder\n"_s;
    // Each format's last file fails after every other file of the set is ready.
    QTest::newRow("last Godot resource fails") << Good << (WithGif + QStringList{u"--format"_s, u"atlas,godot4"_s}) << 1
                                               << u"taliwor-export: cannot write hero-1.tres: it is a folder\n"_s;
    QTest::newRow("last RPG Maker sheet fails") << Good << QStringList{u"lista.txt"_s, u"--out"_s, u"hero"_s, u"--format"_s, u"atlas,rpgmaker"_s} << 1
                                                << u"taliwor-export: cannot write $hero-1.png: it is a folder\n"_s;
    QTest::newRow("tileset fails") << Good << QStringList{u"lista.txt"_s, u"--out"_s, u"hero"_s, u"--format"_s, u"tiled"_s} << 1
                                   << u"taliwor-export: cannot write hero.tsx: it is a folder\n"_s;
}

void TestExportCli::refusedAndNothingChanged()
{
    QFETCH(QByteArray, list);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    writeFile(Folder.filePath(u"lista.txt"_s), list);
    writeFile(Folder.filePath(u"hero.png"_s), "an older export");
    writeFile(Folder.filePath(u"hero.json"_s), "{}");
    writeFile(Folder.filePath(u"hero-0.gif"_s), "GIF89a...");
    QVERIFY(QDir(Folder.path()).mkdir(u"sub"_s));
    QVERIFY(QDir(Folder.path()).mkdir(u"hero-1.gif"_s));
    QVERIFY(QDir(Folder.path()).mkdir(u"hero-1.tres"_s));
    QVERIFY(QDir(Folder.path()).mkdir(u"$hero-1.png"_s));
    QVERIFY(QDir(Folder.path()).mkdir(u"hero.tsx"_s));
    QVERIFY(QDir(Folder.path()).mkdir(u"hero-1-1.gif"_s));
    const auto Before = contentsOf(Folder.path());

    const Run R = run(Exporter, arguments, Folder.path());
    QCOMPARE(R.Err, message.contains(u"%1"_s) ? message.arg(QDir(Folder.path()).canonicalPath()) : message);
    QCOMPARE(R.Status, status);
    QCOMPARE(R.Out, QString());
    QCOMPARE(contentsOf(Folder.path()), Before);
}

void TestExportCli::diskFullPartWay_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("written"); // the first file that cannot be written whole
    QTest::newRow("in the working folder") << u"hero"_s << u"hero.png"_s;
    // Both nowy and nowy/glebiej have to be gone after the failure, although the run had to make
    // them before it could write.
    QTest::newRow("in folders made for the run") << u"nowy/glebiej/hero"_s << u"nowy/glebiej/hero.png"_s;
}

void TestExportCli::diskFullPartWay()
{
    QFETCH(QString, prefix);
    QFETCH(QString, written);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    writeFile(Folder.filePath(u"lista.txt"_s), "0 -1 -1 -1\n24 12 36 48\n252 336 384 300\n");
    writeFile(Folder.filePath(u"hero.png"_s), "an older export");
    const auto Before = contentsOf(Folder.path());
    // Files of the child may grow to 4 kB: the first page's PNG cannot be written whole. The
    // child starts with the signal's default action, which ends a process at the limit: the
    // exporter itself must ignore it to report the write error.
    QProcess Process;
    Process.setWorkingDirectory(Folder.path());
    // Qt runs this in the child between fork and exec, so the limit binds the exporter and not the
    // test, which still has to write its own files.
    Process.setChildProcessModifier([] {
        // An ignored signal stays ignored across exec. If the test was itself started with SIGXFSZ
        // ignored, the exporter would inherit that and pass without doing its part.
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit Size{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &Size);
    });
    Process.start(Exporter, {u"lista.txt"_s, u"--out"_s, prefix, u"--gif"_s});
    QVERIFY(Process.waitForFinished(60'000));
    const QString Err = QString::fromUtf8(Process.readAllStandardError());
    // A process ended by the signal would give CrashExit here, which tells that case apart from a
    // write error that was reported.
    QCOMPARE(Process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Err, u"taliwor-export: cannot write %1: File too large\n"_s.arg(written));
    QCOMPARE(Process.exitCode(), 1);
    QCOMPARE(contentsOf(Folder.path()), Before);
}

void TestExportCli::moreFilesThanDescriptors()
{
    // 120 GIFs and a page, all ready before any takes its name, by a process that may hold only
    // 32 files open at once.
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    QByteArray List;
    for (int Line = 0; Line < 120; ++Line)
        List += QByteArray::number(Line % 22 * 12) + " -1 -1 " + QByteArray::number(Line % 26 * 12) + "\n";
    writeFile(Folder.filePath(u"lista.txt"_s), List);
    QProcess Process;
    Process.setWorkingDirectory(Folder.path());
    Process.setChildProcessModifier([] {
        // The 32 include the standard streams. The hard limit is lowered along with the soft one,
        // so an ordinary process cannot raise it again.
        const rlimit Open{32, 32};
        setrlimit(RLIMIT_NOFILE, &Open);
    });
    Process.start(Exporter, {u"lista.txt"_s, u"--out"_s, u"army"_s, u"--gif"_s});
    QVERIFY(Process.waitForFinished(60'000));
    QCOMPARE(QString::fromUtf8(Process.readAllStandardError()), QString());
    QCOMPARE(Process.exitCode(), 0);
    // The list, the page with its JSON, and 120 GIFs make 123. Hidden files count, so a temporary
    // file left behind would raise the number.
    QCOMPARE(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1 + 2 + 120);
}

void TestExportCli::gifLibraryUnusable_data()
{
    QTest::addColumn<QString>("soname");
    QTest::addColumn<bool>("aLibrary"); // false: an empty file
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // %1: the folder the broken library lies in
    const QString Gif = QStringLiteral(TALIWOR_GIFLIB_SONAME);
    const QString ImageQuant = QStringLiteral(TALIWOR_IMAGEQUANT_SONAME);
    const QStringList WithGif{u"--gif"_s};
    QTest::newRow("giflib lacks its functions")
        << Gif << true << WithGif << 1
        << u"taliwor-export: cannot load %1 for GIF export: %2/%1: undefined symbol: EGifOpen\n"_s.arg(Gif);
    QTest::newRow("libimagequant is no library")
        << ImageQuant << false << WithGif << 1
        << u"taliwor-export: cannot load %1 for GIF export: %2/%1: file too short\n"_s.arg(ImageQuant);
    // Every other format needs neither library.
    const QStringList Others{u"--format"_s, u"atlas,godot4,tiled,rpgmaker"_s};
    QTest::newRow("no GIF, giflib broken") << Gif << false << Others << 0 << QString();
    QTest::newRow("no GIF, libimagequant broken") << ImageQuant << true << Others << 0 << QString();
}

void TestExportCli::gifLibraryUnusable()
{
    QFETCH(QString, soname);
    QFETCH(bool, aLibrary);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, message);
    // The broken library is found first, in a folder that LD_LIBRARY_PATH puts before the
    // system's.
    QTemporaryDir Libraries;
    QVERIFY(Libraries.isValid());
    const QString Broken = Libraries.filePath(soname);
    if (aLibrary)
        QVERIFY(QFile::copy(QStringLiteral(TALIWOR_NOT_A_GIF_LIBRARY), Broken));
    else
        writeFile(Broken, {});
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    writeFile(Folder.filePath(u"lista.txt"_s), "0 -1 -1 -1\n252 336 384 300\n");
    writeFile(Folder.filePath(u"hero.png"_s), "an older export");
    const auto Before = contentsOf(Folder.path());
    const QString Path = qEnvironmentVariable("LD_LIBRARY_PATH");
    const Run R = run(Exporter, QStringList{u"lista.txt"_s, u"--out"_s, u"hero"_s} + options, Folder.path(), false,
                      {{u"LD_LIBRARY_PATH"_s, Path.isEmpty() ? Libraries.path() : Libraries.path() + u':' + Path}});
    QCOMPARE(R.Err, message.isEmpty() ? message : message.arg(Libraries.path()));
    QCOMPARE(R.Status, status);
    if (status != 0)
        QCOMPARE(contentsOf(Folder.path()), Before);
    else
        QCOMPARE(QImage(Folder.filePath(u"hero.png"_s)).size(), QSize(2 * 12 * 32, 48));
}

void TestExportCli::writesAndReplaces()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    // A UTF-8 byte order mark, a CRLF and a last line without newline must all be accepted. The
    // literal is split because "\xBF0" would read the 0 as another hex digit.
    writeFile(Folder.filePath(u"lista.txt"_s), "\xEF\xBB\xBF" "0 -1 -1 -1\r\n252 336 384 300");
    writeFile(Folder.filePath(u"hero.png"_s), "an older export");
    QVERIFY(QFile::setPermissions(Folder.filePath(u"hero.png"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    const Run R = run(Exporter, {u"lista.txt"_s, u"--out"_s, u"hero"_s, u"--scale"_s, u"2"_s, u"--gif"_s, u"--jobs"_s, u"2"_s}, Folder.path());
    QCOMPARE(R.Err, QString());
    QCOMPARE(R.Status, 0);
    // Names are printed in a fixed order, GIFs by line, even with two jobs at work.
    QCOMPARE(R.Out, u"hero.png\nhero.json\nhero-0.gif\nhero-1.gif\n"_s);
    QCOMPARE(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{u"hero-0.gif"_s, u"hero-1.gif"_s, u"hero.json"_s, u"hero.png"_s, u"lista.txt"_s}));
    // The two characters side by side.
    QCOMPARE(QImage(Folder.filePath(u"hero.png"_s)).size(), QSize(2 * 12 * 32 * 2, 48 * 2));
    // A replaced file keeps its permissions.
    // Owner, group and others (0x7077), not the bits for this process (0x0700).
    QCOMPARE(QFile::permissions(Folder.filePath(u"hero.png"_s)) & 0x7077,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QImageReader Gif(Folder.filePath(u"hero-1.gif"_s));
    // Four directions, two walk cycles each, three steps a cycle: 4 * 2 * 3 = 24.
    QCOMPARE(Gif.imageCount(), 24);
}

void TestExportCli::everyFormatInOneSet()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    QVERIFY(QDir(Folder.path()).mkdir(u"out"_s));
    writeFile(Folder.filePath(u"lista.txt"_s), "0 -1 -1 -1\n252 336 384 300\n");
    const Run R = run(Exporter, {u"lista.txt"_s, u"--out"_s, u"out/army"_s, u"--format"_s, u"rpgmaker,godot3,tiled,atlas"_s, u"--gif"_s},
                      Folder.path());
    QCOMPARE(R.Err, QString());
    QCOMPARE(R.Status, 0);
    // In the order of the formats' list, whatever the order asked: the files beside each page
    // (atlas, godot3, tiled), then each character's own (godot3, rpgmaker), then the GIFs.
    const QStringList Written{u"out/army.png"_s, u"out/army.json"_s, u"out/army.png.import"_s, u"out/army.tsx"_s, u"out/army-0.tres"_s,
                              u"out/army-1.tres"_s, u"out/$army-0.png"_s, u"out/$army-1.png"_s,
                              u"out/army-0.gif"_s, u"out/army-1.gif"_s};
    QCOMPARE(R.Out, Written.join(u'\n') + u'\n');
    QStringList Files = Written;
    for (QString &Name : Files)
        Name = Name.mid(4);
    Files.sort();
    QCOMPARE(QDir(Folder.filePath(u"out"_s)).entryList(QDir::Files | QDir::Hidden), Files);
    // The engines' files name the page beside them.
    QVERIFY(readAll(Folder.filePath(u"out/army-1.tres"_s)).contains("[ext_resource path=\"army.png\" type=\"Texture\" id=1]"));
    QVERIFY(readAll(Folder.filePath(u"out/army.tsx"_s)).contains("<image source=\"army.png\" width=\"768\" height=\"48\"/>"));
    QCOMPARE(QImage(Folder.filePath(u"out/$army-1.png"_s)).size(), QSize(96, 192));
}

void TestExportCli::atlasUnchangedByTheNewOptions()
{
    // The atlas asked for by name, and in the directions' own order, is byte for byte the
    // atlas of a run without either option.
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    writeFile(Folder.filePath(u"lista.txt"_s), "0 -1 -1 -1\n24 12 36 48\n252 336 384 300\n");
    const QList<QStringList> Runs{
        {},
        {u"--format"_s, u"atlas"_s},
        {u"--directions"_s, u"north,south,west,east"_s, u"--format"_s, u"atlas"_s},
    };
    QList<QMap<QString, QByteArray>> Made;
    for (const QStringList &Options : Runs) {
        // Made grows by one at the end of each pass, so its size numbers the folders run0, run1
        // and run2.
        const QString Sub = u"run%1"_s.arg(Made.size());
        QVERIFY(QDir(Folder.path()).mkdir(Sub));
        writeFile(Folder.filePath(Sub + u"/lista.txt"_s), readAll(Folder.filePath(u"lista.txt"_s)));
        // Each run works inside its own folder with the same relative names; a prefix that named
        // the folder would make the printed names differ.
        const Run R = run(Exporter, QStringList{u"lista.txt"_s, u"--out"_s, u"army"_s, u"--scale"_s, u"2"_s, u"--gif"_s} + Options,
                          Folder.filePath(Sub));
        QCOMPARE(R.Err, QString());
        QCOMPARE(R.Status, 0);
        QCOMPARE(R.Out, u"army.png\narmy.json\narmy-0.gif\narmy-1.gif\narmy-2.gif\n"_s);
        // Keys are relative to the run's folder, so the maps can be equal although the folders
        // differ. The copied list is in each of them as well.
        Made << contentsOf(Folder.filePath(Sub));
    }
    QCOMPARE(Made[1], Made[0]);
    QCOMPARE(Made[2], Made[0]);
}

void TestExportCli::prefixNamesTheFiles_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("files"); // as printed, in order
    QTest::newRow("plain") << u"army"_s << QStringList{u"army.png"_s, u"army.json"_s};
    QTest::newRow("ending .png") << u"army.png"_s << QStringList{u"army.png"_s, u"army.json"_s};
    QTest::newRow("ending .json") << u"army.json"_s << QStringList{u"army.png"_s, u"army.json"_s};
    // The ending is matched without regard to case, but the rest of the name keeps its capitals
    // and the new endings are in lower case.
    QTest::newRow("ending .PNG") << u"Army.PNG"_s << QStringList{u"Army.png"_s, u"Army.json"_s};
    // Only one ending goes: army.png.png becomes army.png, to which .png and .json are then added.
    QTest::newRow("one ending taken off") << u"army.png.png"_s
                                          << QStringList{u"army.png.png"_s, u"army.png.json"_s};
    QTest::newRow("another ending stays") << u"army.v2"_s << QStringList{u"army.v2.png"_s, u"army.v2.json"_s};
    QTest::newRow("a folder to make") << u"out/army"_s << QStringList{u"out/army.png"_s, u"out/army.json"_s};
    QTest::newRow("folders to make, ending .png")
        << u"out/deeper/army.png"_s << QStringList{u"out/deeper/army.png"_s, u"out/deeper/army.json"_s};
    QTest::newRow("a folder that exists") << u"sub/army"_s << QStringList{u"sub/army.png"_s, u"sub/army.json"_s};
}

void TestExportCli::prefixNamesTheFiles()
{
    QFETCH(QString, prefix);
    QFETCH(QStringList, files);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    writeFile(Folder.filePath(u"lista.txt"_s), "84 12 96 0\n");
    QVERIFY(QDir(Folder.path()).mkdir(u"sub"_s));
    const Run R = run(Exporter, {u"lista.txt"_s, u"--out"_s, prefix}, Folder.path());
    QCOMPARE(R.Err, QString());
    QCOMPARE(R.Status, 0);
    QCOMPARE(R.Out, files.join(u'\n') + u'\n');
    // Exactly those files, beside the list and the folder that was there, and the folders made.
    QStringList Expected = files + QStringList{u"lista.txt"_s, u"sub"_s};
    for (const QString &File : files)
        for (QString Made = QFileInfo(File).path(); Made != u"."_s; Made = QFileInfo(Made).path())
            Expected << Made;
    Expected.removeDuplicates();
    Expected.sort();
    const auto After = contentsOf(Folder.path());
    QCOMPARE(After.keys(), Expected);
    QCOMPARE(QImage(Folder.filePath(files.at(0))).size(), QSize(12 * 32, 48));
    const QJsonObject Meta = QJsonDocument::fromJson(After.value(files.at(1))).object()[u"meta"_s].toObject();
    QCOMPARE(Meta[u"image"_s].toString(), QFileInfo(files.at(0)).fileName());
}

void TestExportCli::help()
{
    QTemporaryDir Folder;
    const Run R = run(Exporter, {u"--help"_s}, Folder.path());
    QCOMPARE(R.Status, 0);
    QCOMPARE(R.Err, QString());
    QVERIFY(R.Out.startsWith(u"Usage: "_s));
    for (const QString &Part : {u"LIST.txt"_s, u"--out <PREFIX>"_s, u"--scale <1|2|4>"_s, u"--gif"_s, u"--jobs <N>"_s, u"PREFIX-1.png"_s,
                                u"--format <F[,F...]>"_s, u"--directions <D[,D...]>"_s, u"godot4"_s, u"rpgmaker"_s,
                                u"man taliwor-export"_s})
        QVERIFY2(R.Out.contains(Part), qPrintable(Part));
}

// Starts a QCoreApplication only, so the test needs no display either; QImage works without one.
// The class is declared in a .cpp file, which is why its moc output is included below.
QTEST_GUILESS_MAIN(TestExportCli)
#include "test_export_cli.moc"
