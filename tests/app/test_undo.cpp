// Undo and redo as the user reaches them, on the real window: their keys while the colour
// window has the focus, Ctrl+Y as a second key for redo, the Edycja items naming the step they
// take back or do again, and the title following the list's file through undo and redo. Also
// the sheet picker's mark of the row the soldier wears, which undo moves with the soldier.

#include "tests/support/listsupport.h"

#include "app/application.h"
#include "app/colourwindow.h"
#include "tests/support/formdriver.h"
#include "tests/support/modalscript.h"

#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// The ways a step is made, one per row of the naming test.
enum Step { Add, Remove, Dress, Colours, Direction, Open, NewList };

} // namespace

class TestUndo : public QObject, public FormDriver
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void keysWorkInColourWindow();
    void ctrlYRedoes();
    void itemsNameTheStep_data();
    void itemsNameTheStep();
    void titleFollowsUndoOfOpening();
    void wornRowIsMarked();

private:
    QString writeList(const QString &Name, const QByteArray &Bytes);
    // Presses Key with Modifiers in the colour window, made the active window first.
    void keyInColourWindow(Qt::Key Key, Qt::KeyboardModifiers Modifiers);
    // Returns whether the sheet picker, as it shows on the screen, marks row Row beside the
    // picture: the margin left of it in the mark's colour, unlike the margin beside other rows.
    bool marked(int Row) const;

    std::unique_ptr<TestFolder> Folder;
};

void TestUndo::init()
{
    openForm();
    Folder = std::make_unique<TestFolder>();
    QVERIFY(Folder->isValid());
}

void TestUndo::cleanup()
{
    delete Form;
    Folder.reset();
}

QString TestUndo::writeList(const QString &Name, const QByteArray &Bytes)
{
    const QString Path = Folder->filePath(Name);
    writeBytes(Path, Bytes);
    return Path;
}

void TestUndo::keyInColourWindow(Qt::Key Key, Qt::KeyboardModifiers Modifiers)
{
    TColourWindow *Window = Form->ColourWindow1;
    QVERIFY(Window);
    Window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(Window));
    QWidget *Target = QApplication::focusWidget() ? QApplication::focusWidget() : Window;
    QCOMPARE(Target->window(), static_cast<QWidget *>(Window));
    QTest::keyClick(Target, Key, Modifiers);
}

bool TestUndo::marked(int Row) const
{
    const QImage Shown = Form->ScrollBox1->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int Y = Row * 32 + 16;
    if (Y >= Shown.height())
        return false;
    // The margin is 4 pixels wide: every one of them is the mark's, a strong yellow.
    for (int X = 0; X < 4; ++X) {
        const QColor Pixel = Shown.pixelColor(X, Y);
        if (Pixel.red() < 200 || Pixel.green() < 160 || Pixel.blue() > 80)
            return false;
    }
    return true;
}

void TestUndo::keysWorkInColourWindow()
{
    chooseSheet(Twarze);
    clickRow(32 + 4);
    shortcut(Qt::Key_K);
    QVERIFY(Form->ColourWindow1);
    TColourWindow &Colours = *Form->ColourWindow1;
    QTRY_VERIFY(Colours.isVisible());
    QPushButton *Red = Colours.teamButton(sprite::layout::Layer::Body, sprite::layout::body::Main, 0);
    QVERIFY(Red);
    QTest::mouseClick(Red, Qt::LeftButton);
    frame(0);
    const QImage RedBody = drawnSurface();
    QVERIFY(!Soldier->Colours.empty());

    // Ctrl+Z in the colour window: the colour goes, in the preview and in the colour window.
    keyInColourWindow(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Soldier->Colours.empty());
    QVERIFY(Colours.swatch(sprite::layout::Layer::Body, sprite::layout::body::Main)->toolTip().endsWith(u" (kolor arkusza)"_s));
    frame(0);
    QVERIFY(drawnSurface() != RedBody);
    // Both redo keys there.
    keyInColourWindow(Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(!Soldier->Colours.empty());
    frame(0);
    QCOMPARE(drawnSurface(), RedBody);
    keyInColourWindow(Qt::Key_Z, Qt::ControlModifier);
    keyInColourWindow(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!Soldier->Colours.empty());
    // Ctrl+Z again, twice: the colour, then the face.
    keyInColourWindow(Qt::Key_Z, Qt::ControlModifier);
    keyInColourWindow(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Soldier->FaceFrame, -1);
    QCOMPARE(Form->UndoStack->index(), 0);
}

void TestUndo::ctrlYRedoes()
{
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    shortcut(Qt::Key_Z);
    shortcut(Qt::Key_Z);
    QCOMPARE(lines(), QStringList());
    shortcut(Qt::Key_Y);
    QCOMPARE(lines(), QStringList{u"0 -1 -1 -1"_s});
    shortcut(Qt::Key_Y);
    QCOMPARE(lines().size(), 2);
    QVERIFY(!Form->MenuRedo->isEnabled());
}

void TestUndo::itemsNameTheStep_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("name");
    QTest::newRow("adding") << int(Add) << u"Dodaj do listy"_s;
    QTest::newRow("removing") << int(Remove) << u"Usuń z listy"_s;
    QTest::newRow("dressing") << int(Dress) << u"Ubierz postać"_s;
    QTest::newRow("colours") << int(Colours) << u"Kolory"_s;
    QTest::newRow("direction") << int(Direction) << u"Kierunek ruchu"_s;
    QTest::newRow("opening") << int(Open) << u"Otwórz listę"_s;
    QTest::newRow("new list") << int(NewList) << u"Nowa lista"_s;
}

void TestUndo::itemsNameTheStep()
{
    QFETCH(int, step);
    QFETCH(QString, name);
    QCOMPARE(Form->MenuUndo->text(), u"&Cofnij"_s);
    QCOMPARE(Form->MenuRedo->text(), u"&Ponów"_s);
    ModalScript Script;
    switch (Step(step)) {
    case Add:
        QTest::mouseClick(Form->Button1, Qt::LeftButton);
        break;
    case Remove:
        addLine(0, -1, -1, -1);
        pickLine(0);
        QTest::mouseClick(Form->Button2, Qt::LeftButton);
        break;
    case Dress:
        clickRow(3 * 32 + 4);
        break;
    case Colours:
        shortcut(Qt::Key_K);
        QTRY_VERIFY(Form->ColourWindow1 && Form->ColourWindow1->isVisible());
        QTest::mouseClick(Form->ColourWindow1->teamButton(sprite::layout::Layer::Body, sprite::layout::body::Main, 1),
                          Qt::LeftButton);
        break;
    case Direction:
        QTest::mouseClick(Form->RadioGroup1->button(2), Qt::LeftButton, {}, QPoint(6, 8));
        break;
    case Open:
        Script.fileDialog(writeList(u"lista.txt"_s, "12 -1 -1 -1\r\n"));
        shortcut(Qt::Key_O);
        break;
    case NewList:
        addLine(0, -1, -1, -1);
        Script.messageBox(nullptr, u"&Nie zapisuj"_s);
        shortcut(Qt::Key_N);
        break;
    }
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    // The menu shows the item as the user opens it.
    chooseFromMenu(Form->MenuEdit, Form->MenuUndo);
    QCOMPARE(Form->MenuRedo->text(), u"&Ponów: "_s + name);
    QTest::mouseClick(Form->menuBar(), Qt::LeftButton, {},
                      Form->menuBar()->actionGeometry(Form->MenuEdit->menuAction()).center());
    QTRY_VERIFY(Form->MenuEdit->isVisible());
    QStringList Shown;
    for (QAction *Item : Form->MenuEdit->actions())
        Shown << Item->text();
    Form->MenuEdit->close();
    QCOMPARE(Shown.constLast(), u"&Ponów: "_s + name);
    shortcut(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Form->MenuUndo->text(), u"&Cofnij: "_s + name);
    QCOMPARE(Form->MenuRedo->text(), u"&Ponów"_s);
}

void TestUndo::titleFollowsUndoOfOpening()
{
    const QString Caption = u"Taliwor  (część 1)  www.example.org   15.06.2006 "_s;
    ModalScript Script;
    Script.fileDialog(writeList(u"starsza.txt"_s, "0 -1 -1 -1\r\n12 -1 -1 -1\r\n"));
    shortcut(Qt::Key_O);
    QVERIFY(Script.done());
    Script.fileDialog(writeList(u"nowsza.txt"_s, "24 12 -1 -1\r\n"));
    shortcut(Qt::Key_O);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(shownTitle(), Caption + u"– nowsza.txt: 1 postać"_s);

    // Undone: the older list under its own file's name, saved as it was.
    shortcut(Qt::Key_Z);
    QCOMPARE(lines(), (QStringList{u"0 -1 -1 -1"_s, u"12 -1 -1 -1"_s}));
    QCOMPARE(shownTitle(), Caption + u"– starsza.txt: 2 postacie"_s);
    // Ctrl+S now writes the older file, not the newer one.
    addLine(36, -1, -1, -1);
    shortcut(Qt::Key_S);
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(bytesOf(Folder->filePath(u"starsza.txt"_s)), QByteArray("0 -1 -1 -1\r\n12 -1 -1 -1\r\n36 -1 -1 -1\r\n"));
    QCOMPARE(bytesOf(Folder->filePath(u"nowsza.txt"_s)), QByteArray("24 12 -1 -1\r\n"));

    // A new list, undone: the file's name comes back too.
    shortcut(Qt::Key_N);
    QCOMPARE(shownTitle(), Caption);
    shortcut(Qt::Key_Z);
    QCOMPARE(shownTitle(), Caption + u"– starsza.txt: 3 postacie"_s);
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
}

void TestUndo::wornRowIsMarked()
{
    // At the start the body wears row 0 of korpus, the sheet shown.
    QVERIFY(marked(0));
    QVERIFY(!marked(5));
    clickRow(5 * 32 + 4);
    QVERIFY(marked(5));
    QVERIFY(!marked(0));
    // Twarze: the face wears nothing, nothing is marked.
    chooseSheet(Twarze);
    for (int Row = 0; Row < 7; ++Row)
        QVERIFY(!marked(Row));
    clickRow(3 * 32 + 4);
    QVERIFY(marked(3));
    // Undo takes the face off, and the mark with it; redo brings both back.
    shortcut(Qt::Key_Z);
    QVERIFY(!marked(3));
    shortcut(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(marked(3));
    // From the keyboard as with the mouse.
    Form->Image1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Form->Image1, Qt::Key_Down);
    QTest::keyClick(Form->Image1, Qt::Key_Return);
    QVERIFY(marked(4));
    QVERIFY(!marked(3));
    // Delete takes the face off: no mark.
    QTest::keyClick(Form->Image1, Qt::Key_Delete);
    QVERIFY(!marked(4));
    // Back on korpus, the body's row.
    chooseSheet(Korpus);
    QVERIFY(marked(5));
}

int main(int argc, char *argv[])
{
    honourFilePermissions();
    TApplication App(argc, argv);
    App.Initialize();
    App.Title = u"Taliwor"_s;
    QStandardPaths::setTestModeEnabled(true);
    TestUndo Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "test_undo.moc"
