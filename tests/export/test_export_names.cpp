// File names as bytes: taliwor-export given a list, a sheets folder or a prefix whose names are
// not UTF-8 text, or hold a newline, a quote or a leading dash. The program is started with its
// arguments as those very bytes (QProcess would pass them through UTF-8), the files it reads are
// made and the files it writes are looked at with the system's calls (readdir, never Qt's
// names), and its messages and its list of files written must show each name quoted as
// ls --quoting-style=shell-escape does.

#include "fileio/filename.h"
#include "fileio/messages.h"
#include "tests/support/sheetfiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace Qt::StringLiterals;

namespace {

const QByteArray Exporter = QByteArrayLiteral(TALIWOR_EXPORT_BIN);

struct Result
{
    int Status = -1; // -1: it did not end by itself
    QByteArray Out;
    QByteArray Err;
};

QByteArray contentOf(const QByteArray &Path)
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

bool writeBytes(const QByteArray &Path, const QByteArray &Bytes)
{
    const int Handle = ::open(Path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (Handle < 0)
        return false;
    const bool Whole = ::write(Handle, Bytes.constData(), size_t(Bytes.size())) == Bytes.size();
    return ::close(Handle) == 0 && Whole;
}

// Runs Program (looked up in PATH) in Folder with Arguments given as the bytes they are, its
// standard output and error into Out and Err; returns its exit status, -1 when it did not end by
// itself.
int runProgram(const QByteArray &Program, const QList<QByteArray> &Arguments, const QByteArray &Folder,
               const QByteArray &Out = "/dev/null", const QByteArray &Err = "/dev/null")
{
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addchdir_np(&Actions, Folder.constData());
    posix_spawn_file_actions_addopen(&Actions, 1, Out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&Actions, 2, Err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char *> Argv{const_cast<char *>(Program.constData())};
    for (const QByteArray &Argument : Arguments)
        Argv.push_back(const_cast<char *>(Argument.constData()));
    Argv.push_back(nullptr);
    pid_t Child = -1;
    const int Spawned = ::posix_spawnp(&Child, Program.constData(), &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    if (Spawned != 0)
        return -1;
    int Status = 0;
    while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// Runs taliwor-export in Folder with Arguments given as the bytes they are; its standard output
// and error go to files outside Folder.
Result runBytes(const QList<QByteArray> &Arguments, const QByteArray &Folder)
{
    QTemporaryDir Streams;
    const QByteArray OutPath = QFile::encodeName(Streams.filePath(u"out"_s));
    const QByteArray ErrPath = QFile::encodeName(Streams.filePath(u"err"_s));
    Result Got;
    Got.Status = runProgram(Exporter, Arguments, Folder, OutPath, ErrPath);
    Got.Out = contentOf(OutPath);
    Got.Err = contentOf(ErrPath);
    return Got;
}

// A temporary folder removed with the system's calls: QTemporaryDir cannot remove a name that
// is not UTF-8 (it lists and removes through Qt's names).
struct Scratch
{
    QTemporaryDir Dir;
    QByteArray Path = QFile::encodeName(Dir.path());
    ~Scratch()
    {
        ::nftw(Path.constData(), [](const char *Name, const struct stat *, int, FTW *) { return ::remove(Name); }, 16,
               FTW_DEPTH | FTW_PHYS);
    }
};

// The names in Folder, as the system gives them, in byte order.
QList<QByteArray> entriesOf(const QByteArray &Folder)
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

// The folder part of a name with one, else "".
QByteArray folderPart(const QByteArray &Name)
{
    const qsizetype Slash = Name.lastIndexOf('/');
    return Slash < 0 ? QByteArray() : Name.first(Slash);
}

QByteArray filePart(const QByteArray &Name)
{
    return Name.sliced(Name.lastIndexOf('/') + 1);
}

// The names every test below is run with, each with how the messages must show it: "%1" stands
// for what follows the name (an extension, a file in the folder), inside the quotes.
void addNames()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a byte that is not UTF-8") << QByteArray("arm\xe9y") << u"'arm'$'\\351''y%1'"_s;
    QTest::newRow("two of them") << QByteArray("a\xff\xfez") << u"'a'$'\\377\\376''z%1'"_s;
    // What UTF-8 would make of U+DCE9, the character that stands for the byte 0xe9 inside: the
    // three bytes are a name of their own, not the byte 0xe9.
    QTest::newRow("an encoded surrogate") << QByteArray("s\xed\xb3\xa9t") << u"'s'$'\\355\\263\\251''t%1'"_s;
    QTest::newRow("an overlong slash") << QByteArray("o\xc0\xafx") << u"'o'$'\\300\\257''x%1'"_s;
    QTest::newRow("a sequence cut short") << QByteArray("c\xe2\x82y") << u"'c'$'\\342\\202''y%1'"_s;
    QTest::newRow("UTF-8") << QByteArray("arm\xc3\xa9\xf0\x9f\x97\xa1y") << u"armé🗡y%1"_s;
    QTest::newRow("a newline") << QByteArray("a\nb") << u"'a'$'\\n''b%1'"_s;
    QTest::newRow("a quote") << QByteArray("it's") << u"\"it's%1\""_s;
    QTest::newRow("a quote and a dollar") << QByteArray("$it's") << u"'$it'\\''s%1'"_s;
    QTest::newRow("a leading dash") << QByteArray("-army") << u"-army%1"_s;
    QTest::newRow("a blank") << QByteArray("my army") << u"my army%1"_s;
    QTest::newRow("a folder not UTF-8") << QByteArray("d\xe9/army") << u"'d'$'\\351''/army%1'"_s;
}

const QByteArray OneFigure = "0 -1 -1 -1\r\n";

} // namespace

class TestExportNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outWritesTheBytes_data() { addNames(); }
    void outWritesTheBytes();
    void outputRefusalQuotesTheName_data() { addNames(); }
    void outputRefusalQuotesTheName();
    void listIsOpenedByItsBytes_data() { addNames(); }
    void listIsOpenedByItsBytes();
    void sheetsFolderIsOpenedByItsBytes_data() { addNames(); }
    void sheetsFolderIsOpenedByItsBytes();
    void namesGiveTheirBytesBack_data();
    void namesGiveTheirBytesBack();
};

void TestExportNames::outWritesTheBytes()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    const Scratch Temporary;
    const QByteArray &Folder = Temporary.Path;
    QVERIFY(writeBytes(Folder + "/lista.txt", OneFigure));
    const Result R = runBytes({"lista.txt", "--out", name}, Folder);
    QCOMPARE(R.Err, QByteArray());
    QCOMPARE(R.Status, 0);
    QCOMPARE(QString::fromUtf8(R.Out), shown.arg(u".png"_s) + u'\n' + shown.arg(u".json"_s) + u'\n');
    // The files carry exactly the bytes given, in the folder given (made for the run).
    QList<QByteArray> Expected{filePart(name) + ".png", filePart(name) + ".json"};
    QByteArray Where = Folder;
    if (const QByteArray Sub = folderPart(name); !Sub.isEmpty()) {
        QCOMPARE(entriesOf(Folder), (QList<QByteArray>{Sub, "lista.txt"}));
        Where += '/' + Sub;
    } else {
        Expected << "lista.txt";
    }
    std::sort(Expected.begin(), Expected.end());
    QCOMPARE(entriesOf(Where), Expected);
    QVERIFY(contentOf(Where + '/' + filePart(name) + ".png").startsWith("\x89PNG"));
}

void TestExportNames::outputRefusalQuotesTheName()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    const Scratch Temporary;
    const QByteArray &Folder = Temporary.Path;
    QVERIFY(writeBytes(Folder + "/lista.txt", OneFigure));
    if (const QByteArray Sub = folderPart(name); !Sub.isEmpty())
        QCOMPARE(::mkdir(Folder + '/' + Sub, 0777), 0);
    // A folder where the page goes: the run is refused, naming it.
    QCOMPARE(::mkdir(Folder + '/' + name + ".png", 0777), 0);
    const QList<QByteArray> Before = entriesOf(Folder);
    const Result R = runBytes({"lista.txt", "--out", name}, Folder);
    QCOMPARE(QString::fromUtf8(R.Err), u"taliwor-export: cannot write %1: it is a folder\n"_s.arg(shown.arg(u".png"_s)));
    QCOMPARE(R.Status, 1);
    QCOMPARE(R.Out, QByteArray());
    QCOMPARE(entriesOf(Folder), Before);
}

void TestExportNames::listIsOpenedByItsBytes()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    const Scratch Temporary;
    const QByteArray &Folder = Temporary.Path;
    if (const QByteArray Sub = folderPart(name); !Sub.isEmpty())
        QCOMPARE(::mkdir(Folder + '/' + Sub, 0777), 0);
    const QByteArray List = name + ".txt";
    // Missing, it is named as missing.
    Result R = runBytes({"--out", "out", "--", List}, Folder);
    QCOMPARE(QString::fromUtf8(R.Err), u"%1: no such file\n"_s.arg(shown.arg(u".txt"_s)));
    QCOMPARE(R.Status, 2);
    // There, it is read.
    QVERIFY(writeBytes(Folder + '/' + List, OneFigure));
    R = runBytes({"--out", "out", "--", List}, Folder);
    QCOMPARE(R.Err, QByteArray());
    QCOMPARE(R.Status, 0);
    QCOMPARE(R.Out, QByteArray("out.png\nout.json\n"));
    // A fault of one of its lines names it.
    QVERIFY(writeBytes(Folder + '/' + List, "0 -1 -1 -1\n0 x -1 -1\n"));
    R = runBytes({"--out", "other", "--", List}, Folder);
    QCOMPARE(QString::fromUtf8(R.Err), u"%1:2: 'x' is not a valid integer value\n"_s.arg(shown.arg(u".txt"_s)));
    QCOMPARE(R.Status, 2);
    // The list is an input: an output of its name is refused, naming both.
    QVERIFY(writeBytes(Folder + '/' + List, OneFigure));
    const QByteArray Atlas = name + ".json";
    QVERIFY(writeBytes(Folder + '/' + Atlas, OneFigure));
    R = runBytes({"--out", name, "--", Atlas}, Folder);
    QCOMPARE(QString::fromUtf8(R.Err), u"taliwor-export: cannot write %1: it is %1, an input of this run\n"_s.arg(
                                           shown.arg(u".json"_s)));
    QCOMPARE(R.Status, 2);
}

void TestExportNames::sheetsFolderIsOpenedByItsBytes()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    const Scratch Temporary;
    const QByteArray &Folder = Temporary.Path;
    QVERIFY(writeBytes(Folder + "/lista.txt", OneFigure));
    if (const QByteArray Sub = folderPart(name); !Sub.isEmpty())
        QCOMPARE(::mkdir(Folder + '/' + Sub, 0777), 0);
    Result R = runBytes({"lista.txt", "--sheets", name, "--out", "out"}, Folder);
    QCOMPARE(QString::fromUtf8(R.Err), u"%1: no such folder\n"_s.arg(shown.arg(QString())));
    QCOMPARE(R.Status, 2);
    QCOMPARE(::mkdir(Folder + '/' + name, 0777), 0);
    QVERIFY(writeBytes(Folder + '/' + name + "/korpus.png", encoded(filled(384, 64, qRgb(9, 90, 9)))));
    R = runBytes({"lista.txt", "--sheets", name, "--out", "out"}, Folder);
    QCOMPARE(R.Err, QByteArray());
    QCOMPARE(R.Status, 0);
    // The page is drawn from the folder's body sheet: its colour is in the figure.
    QImage Page;
    QVERIFY(Page.loadFromData(contentOf(Folder + "/out.png")));
    bool Found = false;
    for (int Y = 0; Y < Page.height() && !Found; ++Y)
        for (int X = 0; X < Page.width() && !Found; ++X)
            Found = Page.pixel(X, Y) == qRgb(9, 90, 9);
    QVERIFY(Found);
    // A sheet of it that is refused is named with the folder.
    QVERIFY(writeBytes(Folder + '/' + name + "/twarze.png", QByteArray()));
    R = runBytes({"lista.txt", "--sheets", name, "--out", "out"}, Folder);
    QCOMPARE(QString::fromUtf8(R.Err), u"%1: the file is empty\n"_s.arg(shown.arg(u"/twarze.png"_s)));
    QCOMPARE(R.Status, 2);
    // A file that looks like a sheet is named as it is.
    QVERIFY(::unlink(Folder + '/' + name + "/twarze.png") == 0);
    QVERIFY(writeBytes(Folder + '/' + name + "/KORPUS.PNG", QByteArray()));
    R = runBytes({"lista.txt", "--sheets", name, "--out", "out"}, Folder);
    QCOMPARE(QString::fromUtf8(R.Err),
             u"taliwor-export: warning: %1: not taken; a sheet is read only from a file named exactly korpus.png\n"_s.arg(
                 shown.arg(u"/KORPUS.PNG"_s)));
    QCOMPARE(R.Status, 0);
}

void TestExportNames::namesGiveTheirBytesBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ASCII") << QByteArray("army.png") << u"army.png"_s;
    QTest::newRow("a byte that is not UTF-8") << QByteArray("arm\xe9y") << u"'arm'$'\\351''y'"_s;
    QTest::newRow("at the start and the end") << QByteArray("\xe9x\xe9") << u"$'\\351''x'$'\\351'"_s;
    QTest::newRow("a lone continuation byte") << QByteArray("\x80") << u"$'\\200'"_s;
    QTest::newRow("four bytes") << QByteArray("\xf0\x90\x82\x80") << QString::fromUcs4(U"\U00010080", 1);
    QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << u"$'\\364\\220\\200\\200'"_s;
    QTest::newRow("a surrogate pair in CESU-8") << QByteArray("\xed\xa0\x80\xed\xb0\x80")
                                                << u"$'\\355\\240\\200\\355\\260\\200'"_s;
    QTest::newRow("a tab and DEL") << QByteArray("a\tb\x7f") << u"'a'$'\\t''b'$'\\177'"_s;
    QTest::newRow("a C1 control") << QByteArray("a\xc2\x85z") << u"'a'$'\\302\\205''z'"_s;
    QTest::newRow("a backslash with a quote") << QByteArray("a\\'b") << u"'a\\'\\''b'"_s;
    QTest::newRow("only quotes") << QByteArray("''") << u"\"''\""_s;
}

void TestExportNames::namesGiveTheirBytesBack()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString Name = fileio::nameOf(bytes);
    QCOMPARE(fileio::nameBytes(Name), bytes);
    QCOMPARE(fileio::quotedName(Name), shown);
    // And a shell reads the quoted name back as the bytes.
    const Scratch Temporary;
    const QByteArray &Folder = Temporary.Path;
    QCOMPARE(runProgram("bash", {"-c", "printf %s " + fileio::quotedName(Name).toUtf8() + " > printed"}, Folder), 0);
    QCOMPARE(contentOf(Folder + "/printed"), bytes);
}

QTEST_GUILESS_MAIN(TestExportNames)
#include "test_export_names.moc"
