// Starts the real taliwor binary in a private Xvfb server and looks at the screen: the dark-blue
// preview is where the window puts it, the soldier stands where it starts, and it walks.

#include "sprite/layout/preview.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr QRgb DarkBlue = sprite::layout::preview::BackgroundArgb;

QImage screenshot(const QString &Display)
{
    QProcess Import;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(u"DISPLAY"_s, Display);
    Import.setProcessEnvironment(Environment);
    Import.start(u"import"_s, {u"-window"_s, u"root"_s, u"png:-"_s});
    if (!Import.waitForFinished(10'000) || Import.exitCode() != 0)
        return {};
    return QImage::fromData(Import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

// Returns the bounding box of the pixels of exactly Colour.
QRect boundsOf(const QImage &Shot, QRgb Colour)
{
    QRect Bounds;
    for (int Y = 0; Y < Shot.height(); ++Y) {
        const auto *Line = reinterpret_cast<const QRgb *>(Shot.constScanLine(Y));
        for (int X = 0; X < Shot.width(); ++X)
            if (Line[X] == Colour)
                Bounds |= QRect(X, Y, 1, 1);
    }
    return Bounds;
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void previewShowsWalkingSoldier();
    void opensAListAndSavesItAgain();
    void ownSheetsFromTheStart();

private:
    QProcess Server;
    QProcess Program;
    QString Display;
    // The program's temporary files go here, removed with the test even if it is killed.
    QTemporaryDir Temporary;
};

void TestEndToEnd::initTestCase()
{
    const QString Xvfb = QStandardPaths::findExecutable(u"Xvfb"_s);
    QVERIFY2(!Xvfb.isEmpty(), "Xvfb is not installed (tools/taliwor.sh installs it)");
    QVERIFY2(!QStandardPaths::findExecutable(u"import"_s).isEmpty(), "ImageMagick's import is missing");
    // -displayfd 1: the server picks a free display and writes its number on standard output.
    Server.start(Xvfb, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1024x768x24"_s, u"-nolisten"_s, u"tcp"_s});
    QVERIFY(Server.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(Server.canReadLine(), 10'000);
    Display = u":"_s + QString::fromLatin1(Server.readLine()).trimmed();

    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(u"DISPLAY"_s, Display);
    Environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    Environment.insert(u"TMPDIR"_s, Temporary.path());
    Environment.remove(u"XDG_RUNTIME_DIR"_s);
    Program.setProcessEnvironment(Environment);
    Program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Program.start(QString::fromUtf8(TALIWOR_BINARY), {});
    QVERIFY(Program.waitForStarted());
}

void TestEndToEnd::cleanupTestCase()
{
    Program.terminate();
    if (!Program.waitForFinished(5000))
        Program.kill();
    Server.terminate();
    Server.waitForFinished(5000);
}

void TestEndToEnd::previewShowsWalkingSoldier()
{
    // Wait for the preview to appear: the panel's client area, the surface fitted into it. A
    // shot taken while the window is still being painted shows part of it, so wait for the
    // whole size rather than for some blue.
    const QSize Fitted(475, 207); // 479 x 211 less the panel's 2-pixel edge
    QImage Shot;
    QRect Preview;
    QDeadlineTimer Deadline(20'000);
    while (Preview.size() != Fitted && !Deadline.hasExpired()) {
        QTest::qWait(100);
        Shot = screenshot(Display);
        Preview = boundsOf(Shot, DarkBlue);
    }
    QCOMPARE(Preview.size(), Fitted);

    // The soldier starts at (207, 81) of the 479 x 211 surface, drawn into the fitted picture.
    const double Fx = 475.0 / 479.0;
    const double Fy = 207.0 / 211.0;
    const QRect Tile(Preview.left() + int(207 * Fx), Preview.top() + int(81 * Fy), int(32 * Fx) + 1,
                     int(32 * Fy) + 1);
    // A step shows for 0.1 to 0.2 s of the program's clock; a loaded machine may hold the
    // program back for longer, so look until the soldier has changed, within a bound.
    QSet<QByteArray> Looks;
    for (QDeadlineTimer Walking(10'000); Looks.size() < 2 && !Walking.hasExpired();) {
        if (!Looks.isEmpty()) {
            QTest::qWait(60);
            Shot = screenshot(Display);
        }
        // Everything that is not dark blue inside the preview belongs to the soldier.
        QRect Drawn;
        for (int Y = Preview.top(); Y <= Preview.bottom(); ++Y)
            for (int X = Preview.left(); X <= Preview.right(); ++X)
                if (Shot.pixel(X, Y) != DarkBlue)
                    Drawn |= QRect(X, Y, 1, 1);
        QVERIFY2(!Drawn.isEmpty(), "the preview shows no soldier");
        QVERIFY2(Tile.adjusted(-1, -1, 1, 1).contains(Drawn), "the soldier is not at its starting place");
        const QImage Soldier = Shot.copy(Tile);
        Looks << QByteArray(reinterpret_cast<const char *>(Soldier.constBits()), Soldier.sizeInBytes());
    }
    QVERIFY2(Looks.size() >= 2, "the soldier does not walk");
    QCOMPARE(Program.state(), QProcess::Running);
}

// Runs xdotool on the test's display; returns its standard output, or nothing when it failed.
static std::optional<QString> xdotool(const QString &Server, const QStringList &Arguments)
{
    QProcess Tool;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(u"DISPLAY"_s, Server);
    Tool.setProcessEnvironment(Environment);
    Tool.start(u"xdotool"_s, Arguments);
    if (!Tool.waitForFinished(10'000) || Tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(Tool.readAllStandardOutput()).trimmed();
}

// Returns the name of the window that has the keyboard focus.
static QString focusedWindowName(const QString &Server)
{
    return xdotool(Server, {u"getwindowfocus"_s, u"getwindowname"_s}).value_or(QString());
}

// Returns the id of the window that has the keyboard focus.
static QString focusedWindow(const QString &Server)
{
    return xdotool(Server, {u"getwindowfocus"_s}).value_or(QString());
}

// Returns the ids of the windows of process Pid that are mapped now: its main window, its
// dialogs and their pop-ups (Qt marks every window it makes with the process id).
static QStringList shownWindows(const QString &Server, qint64 Pid)
{
    return xdotool(Server, {u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(Pid)})
        .value_or(QString())
        .split(u'\n', Qt::SkipEmptyParts);
}

// Returns the names of Windows, for a message.
static QString windowNames(const QString &Server, const QStringList &Windows)
{
    QStringList Names;
    for (const QString &Window : Windows)
        Names << u"\""_s + xdotool(Server, {u"getwindowname"_s, Window}).value_or(Window) + u"\""_s;
    return Names.join(u", "_s);
}

void TestEndToEnd::opensAListAndSavesItAgain()
{
    QVERIFY2(!QStandardPaths::findExecutable(u"xdotool"_s).isEmpty(),
             "xdotool is missing (tools/taliwor.sh installs it)");
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const QString Opened = Folder.filePath(u"wczoraj.txt"_s);
    const QByteArray List("0 -1 -1 -1\r\n24 12 -1 -1\r\n252 336 384 300\r\n");
    {
        QFile File(Opened);
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write(List);
    }
    // The window as a user reaches it: given the keyboard, then its menu's shortcuts.
    const std::optional<QString> Window =
        xdotool(Display, {u"search"_s, u"--sync"_s, u"--name"_s, u"^Taliwor  "_s});
    QVERIFY2(Window && !Window->isEmpty(), "the main window is not on the screen");
    const QString Main = Window->split(u'\n').constFirst();
    QVERIFY(xdotool(Display, {u"windowfocus"_s, u"--sync"_s, Main}));
    QTRY_VERIFY_WITH_TIMEOUT(focusedWindowName(Display).startsWith(u"Taliwor  "_s), 10'000);

    // Ctrl+O, the file's name typed into the open dialog, Enter. Each step waits for what a user
    // sees before the next one: the dialog on the screen with the keyboard before typing, and
    // after Enter every window but the main one gone, the pop-up of the name's completion
    // included. That pop-up keeps the keyboard grabbed until Qt closes it, after the dialog's
    // own window is gone, and keys pressed in between go to it and are lost: the focus leaving
    // the dialog does not mean the program takes keys again.
    // With no window manager, the focus goes back to the main window by hand after a dialog.
    // Returns what went wrong, or nothing.
    const qint64 Pid = Program.processId();
    const auto Dialogue = [&](const QString &Keys, const QString &Typed) -> QString {
        if (!xdotool(Display, {u"key"_s, Keys}))
            return u"xdotool could not press "_s + Keys;
        QString Dialog;
        for (QDeadlineTimer Wait(10'000); Dialog.isEmpty() && !Wait.hasExpired(); QTest::qWait(50)) {
            const QString Focused = focusedWindow(Display);
            if (Focused != Main && shownWindows(Display, Pid).contains(Focused))
                Dialog = Focused;
        }
        if (Dialog.isEmpty())
            return u"no dialog of the program took the keyboard after "_s + Keys;
        if (!xdotool(Display, {u"type"_s, u"--delay"_s, u"20"_s, Typed}))
            return u"xdotool could not type the name"_s;
        if (!xdotool(Display, {u"key"_s, u"Return"_s}))
            return u"xdotool could not press Return"_s;
        QStringList Shown;
        for (QDeadlineTimer Wait(10'000); !Wait.hasExpired(); QTest::qWait(50)) {
            Shown = shownWindows(Display, Pid);
            if (Shown == QStringList{Main})
                break;
        }
        if (Shown != QStringList{Main})
            return u"after Return the program shows "_s + windowNames(Display, Shown);
        if (!xdotool(Display, {u"windowfocus"_s, u"--sync"_s, Main}))
            return u"the main window did not take the focus back"_s;
        return QString();
    };
    QString Problem = Dialogue(u"ctrl+o"_s, Opened);
    QVERIFY2(Problem.isEmpty(), qPrintable(u"the open dialog did not take the file: "_s + Problem));
    // Ctrl+Shift+S, a new name: the list read is written back byte for byte.
    const QString Saved = Folder.filePath(u"dzisiaj.txt"_s);
    Problem = Dialogue(u"ctrl+shift+s"_s, Saved);
    QVERIFY2(Problem.isEmpty(), qPrintable(u"the save dialog did not take the name: "_s + Problem));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(Saved), 10'000);
    QFile File(Saved);
    QVERIFY(File.open(QIODevice::ReadOnly));
    QCOMPARE(File.readAll(), List);
    QCOMPARE(Program.state(), QProcess::Running);
}

void TestEndToEnd::ownSheetsFromTheStart()
{
    // A body sheet painted all magenta: the standing soldier is one magenta tile.
    constexpr QRgb Magenta = 0xFFFF00FFu;
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    QImage Body(384, 64, QImage::Format_RGB32);
    Body.fill(Magenta);
    QVERIFY(Body.save(Folder.filePath(u"korpus.png"_s)));
    Program.terminate();
    QVERIFY(Program.waitForFinished(5000));
    Program.start(QString::fromUtf8(TALIWOR_BINARY), {u"--sheets"_s, Folder.path()});
    QVERIFY(Program.waitForStarted());

    QImage Shot;
    QRect Preview;
    QRect Soldier;
    // As above: a shot of a window still being painted shows part of the preview, so wait for
    // the whole of it with the soldier in it.
    const QSize Fitted(475, 207);
    for (QDeadlineTimer Deadline(20'000);
         (Preview.size() != Fitted || Soldier.isEmpty()) && !Deadline.hasExpired();) {
        QTest::qWait(100);
        Shot = screenshot(Display);
        Preview = boundsOf(Shot, DarkBlue);
        Soldier = Preview.size() == Fitted
                      ? boundsOf(Shot.copy(Preview), Magenta).translated(Preview.topLeft())
                      : QRect();
    }
    QCOMPARE(Preview.size(), Fitted);
    // The tile at (207, 81) of the surface, fitted into the panel as every frame is.
    const QRect Tile(Preview.left() + int(207 * 475.0 / 479.0), Preview.top() + int(81 * 207.0 / 211.0),
                     32, 32);
    QVERIFY2(Tile.adjusted(-1, -1, 1, 1).contains(Soldier), "the own body is not where the soldier stands");
    QVERIFY(Soldier.width() >= 30 && Soldier.height() >= 30);
    QCOMPARE(Program.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "test_e2e.moc"
