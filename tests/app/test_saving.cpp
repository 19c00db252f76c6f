// Saving the list as a desktop program does, on the real window through its menu, keys and real
// dialogs: "Zapisz listę" (Ctrl+S) writes to the list's own file, "Zapisz listę jako…"
// (Ctrl+Shift+S) asks before replacing another file, "Zapisz" in the unsaved question saves to
// the list's own file, and the button "Zapisz listę do pliku" keeps its dialog every time.

#include "tests/support/listsupport.h"

#include "app/application.h"
#include "tests/support/formdriver.h"
#include "tests/support/modalscript.h"

#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

const QByteArray Opened("0 -1 -1 -1\r\n");
const QByteArray OpenedAndAdded("0 -1 -1 -1\r\n0 -1 -1 -1\r\n");

} // namespace

class TestSaving : public QObject, public FormDriver
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void saveWritesToItsOwnFile_data();
    void saveWritesToItsOwnFile();
    void saveWithoutFileAsksForName();
    void saveAsAsksBeforeReplacingAnother_data();
    void saveAsAsksBeforeReplacingAnother();
    void saveAsOwnFileAsksNothing();
    void buttonKeepsItsDialog();
    void unsavedQuestionSavesToItsOwnFile();

private:
    // Opens a list file of one line from the folder through Ctrl+O, then adds the soldier's line
    // by "Dodaj do listy": the list has its own file and an unsaved change.
    QString openAndAdd();

    std::unique_ptr<TestFolder> Folder;
};

void TestSaving::init()
{
    openForm();
    Folder = std::make_unique<TestFolder>();
    QVERIFY(Folder->isValid());
}

void TestSaving::cleanup()
{
    delete Form;
    Folder.reset();
}

QString TestSaving::openAndAdd()
{
    const QString Own = Folder->filePath(u"wlasna.txt"_s);
    writeBytes(Own, Opened);
    ModalScript Script;
    Script.fileDialog(Own);
    shortcut(Qt::Key_O);
    if (!Script.done() || !Script.Unexpected.isEmpty())
        return {};
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    return Own;
}

void TestSaving::saveWritesToItsOwnFile_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("Ctrl+S") << false;
    QTest::newRow("Plik → Zapisz listę") << true;
}

void TestSaving::saveWritesToItsOwnFile()
{
    QFETCH(bool, byMenu);
    const QString Own = openAndAdd();
    QVERIFY(!Own.isEmpty());
    QVERIFY(shownTitle().endsWith(u"– wlasna.txt*: 2 postacie"_s));
    // No dialog: the script fails the test on any modal window.
    ModalScript Script;
    if (byMenu)
        chooseFromMenu(Form->MenuFile, Form->MenuSaveList);
    else
        shortcut(Qt::Key_S);
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(bytesOf(Own), OpenedAndAdded);
    QCOMPARE(entriesOf(Folder->path()), QStringList{u"wlasna.txt"_s});
    // Saved: the mark is gone, and closing asks nothing.
    QVERIFY(shownTitle().endsWith(u"– wlasna.txt: 2 postacie"_s));
    shortcut(Qt::Key_Q);
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QVERIFY(!Form->isVisible());
}

void TestSaving::saveWithoutFileAsksForName()
{
    // A new list has no file: Ctrl+S shows the list's save dialog, which then makes the file
    // the list's own; the next Ctrl+S writes there without a dialog.
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    OfferedFile Seen;
    ModalScript Script;
    Script.fileDialog(Folder->filePath(u"nowa"_s), &Seen);
    shortcut(Qt::Key_S);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(int(Seen.Mode), int(QFileDialog::AcceptSave));
    QCOMPARE(bytesOf(Folder->filePath(u"nowa.txt"_s)), Opened);
    QVERIFY(shownTitle().endsWith(u"– nowa.txt: 1 postać"_s));
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    shortcut(Qt::Key_S);
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(bytesOf(Folder->filePath(u"nowa.txt"_s)), OpenedAndAdded);
}

void TestSaving::saveAsAsksBeforeReplacingAnother_data()
{
    QTest::addColumn<int>("key");        // pressed in the question
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("Enter: the safe answer") << int(Qt::Key_Return) << 0 << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << false;
    QTest::newRow("Alt+Z replaces") << int(Qt::Key_Z) << int(Qt::AltModifier) << true;
}

void TestSaving::saveAsAsksBeforeReplacingAnother()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, replaced);
    const QString Own = openAndAdd();
    QVERIFY(!Own.isEmpty());
    const QString Other = Folder->filePath(u"other.txt"_s);
    writeBytes(Other, "12 -1 -1 -1\r\n");
    OfferedFile Seen, Again;
    ShownBox Question;
    ModalScript Script;
    Script.fileDialog(u"other.txt"_s, &Seen);
    Script.messageBoxKey(&Question, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (!replaced)
        Script.fileDialog(QString(), &Again, true); // asked again, then cancelled
    shortcut(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    // The dialog starts at the list's own file.
    QCOMPARE(Seen.Title, u"Zapisz listę jako"_s);
    QCOMPARE(Seen.Directory, Folder->path());
    QCOMPARE(Seen.FileName, u"wlasna.txt"_s);
    QCOMPARE(Question.Text, u"Plik other.txt już istnieje. Zastąpić go bieżącą listą?"_s);
    QCOMPARE(Question.Buttons, (QStringList{u"&Zastąp"_s, u"&Nie zastępuj"_s}));
    QCOMPARE(Question.Default, u"&Nie zastępuj"_s);
    QCOMPARE(Question.Icon, QMessageBox::Warning);
    QCOMPARE(bytesOf(Own), Opened);
    QCOMPARE(bytesOf(Other), replaced ? OpenedAndAdded : QByteArray("12 -1 -1 -1\r\n"));
    if (replaced) {
        // The other file is the list's own now.
        QVERIFY(shownTitle().endsWith(u"– other.txt: 2 postacie"_s));
    } else {
        QCOMPARE(Again.FileName, u"other.txt"_s);
        QVERIFY(shownTitle().endsWith(u"– wlasna.txt*: 2 postacie"_s));
    }
}

void TestSaving::saveAsOwnFileAsksNothing()
{
    // The list's own file is replaced without a question, as Ctrl+S replaces it; a new name is
    // simply written.
    const QString Own = openAndAdd();
    QVERIFY(!Own.isEmpty());
    ModalScript Script;
    Script.fileDialog(QString());
    chooseFromMenu(Form->MenuFile, Form->MenuSaveListAs);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(bytesOf(Own), OpenedAndAdded);
    Script.fileDialog(u"kopia"_s);
    shortcut(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(bytesOf(Folder->filePath(u"kopia.txt"_s)), OpenedAndAdded);
    QVERIFY(shownTitle().endsWith(u"– kopia.txt: 2 postacie"_s));
}

void TestSaving::buttonKeepsItsDialog()
{
    // "Zapisz listę do pliku" shows its dialog even when the list has its own file, in the
    // program's folder, and replaces a file without asking, as designed.
    const QString Own = openAndAdd();
    QVERIFY(!Own.isEmpty());
    OfferedFile Seen;
    ModalScript Script;
    Script.fileDialog(Own, &Seen);
    QTest::mouseClick(Form->Button3, Qt::LeftButton);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Seen.Directory, QDir(QCoreApplication::applicationDirPath()).absolutePath());
    QCOMPARE(bytesOf(Own), OpenedAndAdded);
}

void TestSaving::unsavedQuestionSavesToItsOwnFile()
{
    const QString Own = openAndAdd();
    QVERIFY(!Own.isEmpty());
    ShownBox Box;
    ModalScript Script;
    Script.messageBox(&Box, u"&Zapisz"_s);
    shortcut(Qt::Key_Q);
    QVERIFY(Script.done());
    // No save dialog came.
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Box.Text, u"Lista ma niezapisane zmiany. Zapisać ją przed zamknięciem?"_s);
    QCOMPARE(bytesOf(Own), OpenedAndAdded);
    QVERIFY(!Form->isVisible());
}

int main(int argc, char *argv[])
{
    honourFilePermissions();
    TApplication App(argc, argv);
    App.Initialize();
    App.Title = u"Taliwor"_s;
    QStandardPaths::setTestModeEnabled(true);
    TestSaving Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "test_saving.moc"
