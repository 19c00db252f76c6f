// The command lines of taliwor and of taliwor-export's --sheets, run as a user runs them without
// a display: help and version, bad options and bad sheet folders with their exact messages and
// exit status 2, and own sheets that the export draws from.

#include "tests/support/fifo.h"
#include "tests/support/programrun.h"
#include "tests/support/sheetfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The build passes both paths in as macros that must expand to string literals. QStringLiteral
// accepts such a macro, whereas the _s suffix can't be attached to one.
const QString Taliwor = QStringLiteral(TALIWOR_BINARY);
const QString Exporter = QStringLiteral(TALIWOR_EXPORT_BINARY);

} // namespace

// Starts the real programs as separate processes in a temporary folder and judges them by what a
// script would see: exit status, both output streams and the files left behind. The statuses
// tested are 0 for success, 1 for output that can't be written and 2 for a request that is
// refused.
class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void helpAndVersionNeedNoDisplay();
    void standardOutputFull_data();
    void standardOutputFull();
    void fifosRefused_data();
    void fifosRefused();
    void refused_data();
    void refused();
    void exportDrawsFromOwnSheets();
    void sheetNotices_data();
    void sheetNotices();

private:
    std::unique_ptr<QTemporaryDir> Folder;
};

// Runs before each data row, so files written for one row can't affect the next. Replacing the
// pointer deletes the previous folder with its contents.
void TestCommandLine::init()
{
    Folder = std::make_unique<QTemporaryDir>();
    QVERIFY(Folder->isValid());
}

// The last argument of run is false, which starts the program without a window system. Help and
// version must therefore be answered before anything that needs a display is set up.
void TestCommandLine::helpAndVersionNeedNoDisplay()
{
    const Run Version = run(Taliwor, {u"--version"_s}, Folder->path(), false);
    QCOMPARE(Version.Status, 0);
    QCOMPARE(Version.Out, u"taliwor 1.0\n"_s);
    // An empty error stream shows that not even a warning about the missing display came out.
    QCOMPARE(Version.Err, QString());

    const Run Help = run(Taliwor, {u"--help"_s}, Folder->path(), false);
    QCOMPARE(Help.Status, 0);
    QVERIFY2(Help.Out.startsWith(u"Usage: "_s), qPrintable(Help.Out));
    // The spaces on both sides are compared too, so the option must stand in its indented column
    // of the help and not just be mentioned in a sentence.
    QVERIFY2(Help.Out.contains(u"  --sheets <folder>  "_s), qPrintable(Help.Out));
    QVERIFY(Help.Out.contains(u"korpus.png"_s));
    QVERIFY(Help.Out.contains(u"--version"_s));

    const Run ExportHelp = run(Exporter, {u"--help"_s}, Folder->path(), false);
    QCOMPARE(ExportHelp.Status, 0);
    QVERIFY2(ExportHelp.Out.contains(u"  --sheets <FOLDER>  "_s), qPrintable(ExportHelp.Out));
}

void TestCommandLine::standardOutputFull_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("taliwor --help") << Taliwor << QStringList{u"--help"_s};
    QTest::newRow("taliwor --version") << Taliwor << QStringList{u"--version"_s};
    QTest::newRow("taliwor-export --help") << Exporter << QStringList{u"--help"_s};
    QTest::newRow("taliwor-export --version") << Exporter << QStringList{u"--version"_s};
    // This row needs the list file that the test writes; the export itself can succeed, and the
    // failure lies in reporting the names of the files.
    QTest::newRow("taliwor-export's list of files written")
        << Exporter << QStringList{u"lista.txt"_s, u"--out"_s, u"wynik"_s};
}

// Output that gets lost must not pass for success: a script that stores it in a file on a full
// disk has to see a message and a status other than 0.
void TestCommandLine::standardOutputFull()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    writeFile(Folder->filePath(u"lista.txt"_s), "0 -1 -1 -1\r\n");
    // A process of its own instead of run, because standard output has to go to a file here.
    QProcess Process;
    Process.setWorkingDirectory(Folder->path());
    // On Linux this device accepts being opened and then fails each write with "No space left on
    // device", so a full disk can be had without filling one.
    Process.setStandardOutputFile(u"/dev/full"_s);
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    // Lets the window program start on a machine without a display.
    Environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    Process.setProcessEnvironment(Environment);
    Process.start(program, arguments);
    // Also fails when the program could not be started at all. The exit status is checked next,
    // since the exit code means nothing after a crash.
    QVERIFY(Process.waitForFinished(60'000));
    QCOMPARE(Process.exitStatus(), QProcess::NormalExit);
    // The messages begin with the program's file name, so one expected text serves both programs.
    const QString Name = QFileInfo(program).fileName();
    QCOMPARE(QString::fromUtf8(Process.readAllStandardError()),
             Name + u": cannot write to standard output: No space left on device\n"_s);
    QCOMPARE(Process.exitCode(), 1);
}

void TestCommandLine::fifosRefused_data()
{
    // In arguments and messages alike, %1 stands for the temporary folder, whose path is known
    // only when the test runs.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message"); // %1: the folder
    QTest::newRow("taliwor --sheets, a FIFO as korpus.png")
        << Taliwor << QStringList{u"--sheets"_s, u"%1/arkusze"_s}
        << u"taliwor: %1/arkusze/korpus.png: is a FIFO, not an image file\n"_s;
    QTest::newRow("taliwor-export --sheets, a FIFO as korpus.png")
        << Exporter << QStringList{u"lista.txt"_s, u"--out"_s, u"wynik"_s, u"--sheets"_s, u"%1/arkusze"_s}
        << u"%1/arkusze/korpus.png: is a FIFO, not an image file\n"_s;
    // The list is named relative to the working folder, and the message has to repeat it just as
    // it was typed.
    QTest::newRow("taliwor-export, a FIFO as the list")
        << Exporter << QStringList{u"fifo.txt"_s, u"--out"_s, u"wynik"_s} << u"fifo.txt: is a FIFO, not a list file\n"_s;
}

// The file's type has to be looked at before it is opened, because opening a FIFO for reading
// blocks until a writer comes. A program that opened it first would hang here instead of giving
// its message.
void TestCommandLine::fifosRefused()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QVERIFY(QDir().mkdir(Folder->filePath(u"arkusze"_s)));
    writeFile(Folder->filePath(u"lista.txt"_s), "0 -1 -1 -1\r\n");
    // Nobody writes to them: opening one to read would wait for ever.
    TestFifo Sheet(Folder->filePath(u"arkusze/korpus.png"_s));
    // Both FIFOs are made for each row, though a row uses just one of them. If one can't be made,
    // the test stops at the next line.
    TestFifo List(Folder->filePath(u"fifo.txt"_s));
    QVERIFY(Sheet.made() && List.made());
    for (QString &Argument : arguments)
        Argument = Argument.arg(Folder->path());
    const Run Refused = run(program, arguments, Folder->path(), true);
    QCOMPARE(Refused.Err, message.arg(Folder->path()));
    QCOMPARE(Refused.Status, 2);
    // A refused export must not leave a picture behind.
    QVERIFY(!QFile::exists(Folder->filePath(u"wynik.png"_s)));
}

void TestCommandLine::refused_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments"); // %1 in an argument: the sheets folder
    QTest::addColumn<QString>("message");       // on standard error; %1: the sheets folder
    const QString Sheets = u"%1"_s;
    const QString Hint = u"\nTry 'taliwor --help' for more information.\n"_s;
    QTest::newRow("unknown option") << Taliwor << QStringList{u"--bogus"_s}
                                    << u"taliwor: Unknown option 'bogus'."_s + Hint;
    QTest::newRow("unknown option after a list") << Taliwor << QStringList{u"lista.txt"_s, u"-x"_s}
                                                 << u"taliwor: Unknown option 'x'."_s + Hint;
    QTest::newRow("two lists") << Taliwor << QStringList{u"lista.txt"_s, u"inna.txt"_s}
                               << u"taliwor: one list file at a time, not lista.txt and inna.txt"_s + Hint;
    QTest::newRow("two lists, one of odd name") << Taliwor << QStringList{u"lista.txt"_s, u"it's.txt"_s}
                               << u"taliwor: one list file at a time, not lista.txt and \"it's.txt\""_s + Hint;
    QTest::newRow("an empty list name") << Taliwor << QStringList{QString()}
                                        << u"taliwor: the list file's name is empty"_s + Hint;
    // Qt's own options are its own, with their values: neither an unknown option nor a list.
    QTest::newRow("Qt's options pass") << Taliwor
        << QStringList{u"-platform"_s, u"xcb"_s, u"--style=fusion"_s, u"-reverse"_s, u"--bogus"_s}
        << u"taliwor: Unknown option 'bogus'."_s + Hint;
    QTest::newRow("a Qt option's value is no list") << Taliwor
        << QStringList{u"lista.txt"_s, u"-display"_s, u":99"_s, u"inna.txt"_s}
        << u"taliwor: one list file at a time, not lista.txt and inna.txt"_s + Hint;
    QTest::newRow("--sheets without folder") << Taliwor << QStringList{u"--sheets"_s}
                                             << u"taliwor: Missing value after '--sheets'."_s + Hint;
    QTest::newRow("no such folder") << Taliwor << QStringList{u"--sheets"_s, Sheets + u"/brak"_s}
                                    << u"taliwor: %1/brak: no such folder\n"_s;
    QTest::newRow("wrong height") << Taliwor << QStringList{u"--sheets"_s, Sheets}
                                  << u"taliwor: %1/bron.png: the sheet is 50 pixels high; the height must be a positive multiple of 32\n"_s;
    QTest::newRow("export: wrong height")
        << Exporter << QStringList{u"lista.txt"_s, u"--out"_s, u"wynik"_s, u"--sheets"_s, Sheets}
        << u"%1/bron.png: the sheet is 50 pixels high; the height must be a positive multiple of 32\n"_s;
    QTest::newRow("export: no such folder")
        << Exporter << QStringList{u"lista.txt"_s, u"--out"_s, u"wynik"_s, u"--sheets"_s, Sheets + u"/brak"_s}
        << u"%1/brak: no such folder\n"_s;
}

// Each mistake must be reported with its exact text on the error stream, nothing on standard
// output, status 2 and an unchanged folder.
void TestCommandLine::refused()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const QString Sheets = Folder->filePath(u"arkusze"_s);
    QVERIFY(QDir().mkdir(Sheets));
    writeFile(Sheets + u"/korpus.png"_s, encoded(filled(384, 64, qRgb(10, 20, 30))));
    writeFile(Sheets + u"/bron.png"_s, encoded(filled(384, 50, qRgb(10, 20, 30))));
    writeFile(Folder->filePath(u"lista.txt"_s), "0 -1 -1 -1\r\n");
    // QString::arg prints a warning for a string without a marker, so only strings that hold one
    // are filled in; the expected message is treated alike.
    for (QString &Argument : arguments)
        if (Argument.contains(u"%1"_s))
            Argument = Argument.arg(Sheets);
    // Taken after the test's own files are written, so that any difference at the end comes from
    // the program. entryList sorts by name, which makes the two lists comparable.
    const QStringList Before = QDir(Folder->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    // No window system at all: every mistake is found before one is needed.
    const Run Refused = run(program, arguments, Folder->path(), false);
    QCOMPARE(Refused.Status, 2);
    QCOMPARE(Refused.Err, message.contains(u"%1"_s) ? message.arg(Sheets) : message);
    QCOMPARE(Refused.Out, QString());
    QCOMPARE(QDir(Folder->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), Before);
}

// Proves by colour that an own sheet is really used: the picture has to show the green that exists
// only in the second row of the sheet made here. A second run then asks for a row the sheet
// doesn't have.
void TestCommandLine::exportDrawsFromOwnSheets()
{
    // An own body sheet of two rows, one colour each, on a black key; the other sheets built in.
    QImage Body = filled(384, 64, qRgb(0, 0, 0));
    for (int Y = 4; Y < 28; ++Y)
        for (int X = 0; X < 384; ++X) {
            Body.setPixel(X, Y, qRgb(200, 40, 40));
            Body.setPixel(X, 32 + Y, qRgb(40, 200, 40));
        }
    const QString Sheets = Folder->filePath(u"arkusze"_s);
    QVERIFY(QDir().mkdir(Sheets));
    writeFile(Sheets + u"/korpus.png"_s, encoded(Body));
    // Row 1 exists in the own sheet; the list is checked against it.
    writeFile(Folder->filePath(u"lista.txt"_s), "12 -1 -1 -1\r\n");
    const Run Done = run(Exporter, {u"lista.txt"_s, u"--out"_s, u"wynik"_s, u"--sheets"_s, Sheets},
                         Folder->path(), false);
    QCOMPARE(Done.Err, QString());
    QCOMPARE(Done.Status, 0);
    // Converted so that alpha can be read in the same way whatever format the PNG loads as.
    const QImage Atlas = QImage(Folder->filePath(u"wynik.png"_s)).convertToFormat(QImage::Format_ARGB32);
    // Twelve frames of 32 pixels side by side, each with 16 lines above the 32 of the body tile.
    QCOMPARE(Atlas.size(), QSize(12 * 32, 48));
    for (int Frame = 0; Frame < 12; ++Frame) {
        QCOMPARE(Atlas.pixel(Frame * 32 + 5, 16 + 10), qRgb(40, 200, 40)); // row 1's colour
        QCOMPARE(qAlpha(Atlas.pixel(Frame * 32 + 5, 16 + 1)), 0);         // the key
    }

    // 24 is the start of row 2, while the own sheet has rows 0 and 1. The new output name keeps
    // the first run's wynik.png from being mistaken for a result of this one.
    writeFile(Folder->filePath(u"lista.txt"_s), "24 -1 -1 -1\r\n");
    const Run Refused = run(Exporter, {u"lista.txt"_s, u"--out"_s, u"inny"_s, u"--sheets"_s, Sheets},
                            Folder->path(), false);
    QCOMPARE(Refused.Status, 2);
    QCOMPARE(Refused.Err, u"lista.txt:1: body frame 24 is past the last row of its sheet (2 rows: "
                          "first frames 0 to 12)\n"_s);
    QVERIFY(!QFile::exists(Folder->filePath(u"inny.png"_s)));
}

void TestCommandLine::sheetNotices_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("file");   // beside nothing else, or beside korpus.png
    QTest::addColumn<bool>("withBody");  // korpus.png in the folder too
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // %1: the sheets folder
    // The names are matched with their case, so the rows with both spellings need a file system
    // that can hold KORPUS.PNG and korpus.png side by side.
    const QString NotTaken = u"%1/KORPUS.PNG: not taken; a sheet is read only from a file named exactly korpus.png\n"_s;
    const QString NoSheets = u"%1: the folder holds none of korpus.png, twarze.png, bron.png, tarcze.png\n"_s;
    QTest::newRow("export: upper case beside the sheet")
        << Exporter << u"KORPUS.PNG"_s << true << 0 << u"taliwor-export: warning: "_s + NotTaken;
    // With the misnamed file left out, no sheet remains, so the warning is followed by the error
    // and the status changes from 0 to 2.
    QTest::newRow("export: upper case alone")
        << Exporter << u"KORPUS.PNG"_s << false << 2 << u"taliwor-export: warning: "_s + NotTaken + NoSheets;
    // The window program puts its name before the error as well, whereas the exporter names itself
    // in the warning alone.
    QTest::newRow("upper case alone")
        << Taliwor << u"KORPUS.PNG"_s << false << 2 << u"taliwor: warning: "_s + NotTaken + u"taliwor: "_s + NoSheets;
    // 384 is one full line of pixels across the sheet, the one the test makes partly transparent
    // at y 2. Such a sheet is still used, so the export succeeds.
    QTest::newRow("export: partly transparent")
        << Exporter << u"twarze.png"_s << true << 0
        << u"taliwor-export: warning: %1/twarze.png: partly transparent pixels, drawn opaque: 384 (the first at x 0, y 2)\n"_s;
}

// Separates notices from refusals: a warning alone leaves the status at 0 and the picture is
// written, while an error gives 2 and no picture.
void TestCommandLine::sheetNotices()
{
    QFETCH(QString, program);
    QFETCH(QString, file);
    QFETCH(bool, withBody);
    QFETCH(int, status);
    QFETCH(QString, message);
    const QString Sheets = Folder->filePath(u"arkusze"_s);
    QVERIFY(QDir().mkdir(Sheets));
    // A row of half-transparent pixels in the third pixel row.
    QImage Picture = filled(384, 64, qRgba(10, 20, 30, 255), QImage::Format_ARGB32);
    for (int X = 0; X < 384; ++X)
        Picture.setPixel(X, 2, qRgba(10, 20, 30, 100));
    writeFile(Sheets + u'/' + file, encoded(Picture));
    // Fully opaque and of a valid height, so this sheet adds no notice of its own.
    if (withBody)
        writeFile(Sheets + u"/korpus.png"_s, encoded(filled(384, 64, qRgb(10, 20, 30))));
    writeFile(Folder->filePath(u"lista.txt"_s), "0 -1 -1 -1\r\n");
    // The exporter can't run without a list and an output name. The window program gets just the
    // folder, and its one row ends in a refusal before a window would be needed.
    const QStringList Arguments = program == Exporter
        ? QStringList{u"lista.txt"_s, u"--out"_s, u"wynik"_s, u"--sheets"_s, Sheets}
        : QStringList{u"--sheets"_s, Sheets};
    const Run Done = run(program, Arguments, Folder->path(), false);
    QCOMPARE(Done.Err, message.arg(Sheets));
    QCOMPARE(Done.Status, status);
    QCOMPARE(QFile::exists(Folder->filePath(u"wynik.png"_s)), status == 0);
}

// The test itself needs no window system either: QImage works without a GUI application, and the
// programs under test run in processes of their own.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
