// Changes to the soldier and the list on the real main window, driven through its menus, keys
// and real dialogs: undo and redo, taking a layer off, a random figure, a new list, the question
// before unsaved entries are lost, the list's count in the title and the focus shown at start.

#include "tests/support/listsupport.h"

#include "app/application.h"
#include "tests/support/formdriver.h"
#include "app/colourwindow.h"
#include "tests/support/modalscript.h"
#include "sprite/zolnierz.h"

#include "exporter/render.h"

#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// Compared letter for letter with the text of the box that unsavedQuestion catches, so a change of
// wording in the window has to be made here too.
const QString Unsaved = u"Lista ma niezapisane zmiany. Zapisać ją przed zamknięciem?"_s;
// The ampersands are part of the compared texts, as they mark the keyboard mnemonics. A new button
// goes in at its sorted place, not where the box shows it.
const QStringList UnsavedButtons{u"&Anuluj"_s, u"&Nie zapisuj"_s, u"&Zapisz"_s}; // sorted

// The ways a change reaches the window, one per row of the undo test.
enum Change {
    // The data rows carry these values as plain int, and undoRedo turns them back with
    // Change(change). A new value therefore needs both a data row and a case in the switch;
    // without the case, the check that the state has changed fails.
    Dress, DressByKey, TakeOffByMenu, TakeOffByDelete, Turn, Scale, Add, Remove, Load, Open,
    NewList, Random
};

} // namespace

class TestChanges : public QObject, public FormDriver
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void undoRedo_data();
    void undoRedo();
    void undoByMenuAndManySteps();
    void undoKeepsTheNewestSteps();
    void undoColours();
    void takeOffDrawsWithoutLayer_data();
    void takeOffDrawsWithoutLayer();
    void bodyStaysOn();
    void randomFigures();
    void unsavedQuestion_data();
    void unsavedQuestion();
    void nothingUnsavedClosesAtOnce();
    void titleShowsOpenedList();
    void countTexts_data();
    void countTexts();
    void focusShownFromStart();

private:
    QString writeList(const QString &Name, const QByteArray &Bytes);
    // Returns the preview as the exporter draws Value's frame Frame over dark blue.
    QImage expectedSurface(const sprite::layout::Composition &Value, int Frame) const;

    // Holds the lists that a test opens or saves; made in init and removed with its files in
    // cleanup.
    std::unique_ptr<TestFolder> Folder;
};

void TestChanges::init()
{
    openForm();
    Folder = std::make_unique<TestFolder>();
    QVERIFY(Folder->isValid());
}

// The tests that close the window still read it afterwards, so closing must leave the object
// alive, and the deletion here is the one that frees it. The window goes first, while the folder
// with its list files still exists.
void TestChanges::cleanup()
{
    delete Form;
    Folder.reset();
}

// The bytes go to the file as given, so callers write the \r\n line ends themselves. The path
// comes back ready to be handed to a scripted file dialog.
QString TestChanges::writeList(const QString &Name, const QByteArray &Bytes)
{
    const QString Path = Folder->filePath(Name);
    writeBytes(Path, Bytes);
    return Path;
}

QImage TestChanges::expectedSurface(const sprite::layout::Composition &Value, int Frame) const
{
    exporter::CharacterRenderer Renderer(1);
    const QImage Exported = Renderer.renderFrame(Value, Frame);
    QImage Expected(Form->OmegaSurface1->Width, Form->OmegaSurface1->Height, QImage::Format_RGB32);
    Expected.fill(DarkBlue);
    for (int Y = 0; Y < Exported.height(); ++Y)
        for (int X = 0; X < Exported.width(); ++X)
            if (qAlpha(Exported.pixel(X, Y)) == 255)
                Expected.setPixel(207 + X, 81 - 16 + Y, Exported.pixel(X, Y));
    return Expected;
}

void TestChanges::undoRedo_data()
{
    QTest::addColumn<int>("change");
    QTest::newRow("dressing by a click") << int(Dress);
    QTest::newRow("dressing from the keyboard") << int(DressByKey);
    QTest::newRow("taking off by the menu") << int(TakeOffByMenu);
    QTest::newRow("taking off by Delete") << int(TakeOffByDelete);
    QTest::newRow("direction") << int(Turn);
    QTest::newRow("scale") << int(Scale);
    QTest::newRow("adding") << int(Add);
    QTest::newRow("removing") << int(Remove);
    QTest::newRow("loading a line") << int(Load);
    QTest::newRow("opening") << int(Open);
    QTest::newRow("new list") << int(NewList);
    QTest::newRow("random figure") << int(Random);
}

// Runs one change per data row from a fixed start, then one undo and one redo. The state, the
// lines and the picture are kept on both sides of the change, so undo must bring back exactly the
// first set and redo exactly the second. A change that recorded two steps would fail, since one
// undo would then stop halfway.
void TestChanges::undoRedo()
{
    QFETCH(int, change);
    // A dressed soldier and a list of two lines, the second selected.
    chooseSheet(Twarze);
    // A row is 32 pixels high, so this y of 100 lies 4 pixels inside row 3. A row holds 12 frames,
    // which makes the face's first frame 36; the weapon's row 5 gives 60 in the same way.
    clickRow(3 * 32 + 4);
    chooseSheet(Bron);
    clickRow(5 * 32 + 4);
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    chooseSheet(Korpus);
    clickRow(2 * 32 + 4);
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    pickLine(1);
    // The same call comes before each picture taken in this test, so that pictures from different
    // moments can be compared.
    frame(0);
    const QImage DrawnBefore = drawnSurface();
    const TFormState Before = Form->captureState();
    const QStringList LinesBefore = lines();

    // Answers are queued before the action that opens the dialog: a modal dialog holds up the
    // handler, and the test with it, until something answers.
    ModalScript Script;
    switch (Change(change)) {
    // The start leaves the shield off, so putting on any shield is sure to change the state. The
    // next case relies on the same.
    case Dress:
        chooseSheet(Tarcze);
        clickRow(4 * 32 + 4);
        break;
    case DressByKey:
        chooseSheet(Tarcze);
        Form->Image1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Form->Image1, Qt::Key_Down);
        QTest::keyClick(Form->Image1, Qt::Key_Return);
        break;
    case TakeOffByMenu:
        chooseFromMenu(Form->MenuCharacter, Form->MenuTakeOffWeapon);
        break;
    case TakeOffByDelete:
        chooseSheet(Twarze);
        Form->Image1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Form->Image1, Qt::Key_Delete);
        break;
    // A radio button takes clicks on its indicator and text alone. The point near the left edge
    // hits them, while the default centre of a wide button could miss.
    case Turn:
        QTest::mouseClick(Form->RadioGroup1->button(3), Qt::LeftButton, {}, QPoint(6, 8));
        break;
    case Scale:
        QTest::mouseClick(Form->RadioGroup2->button(2), Qt::LeftButton, {}, QPoint(6, 8));
        break;
    case Add:
        QTest::mouseClick(Form->Button1, Qt::LeftButton);
        break;
    case Remove:
        QTest::mouseClick(Form->Button2, Qt::LeftButton);
        break;
    case Load:
        pickLine(0);
        break;
    // The two added lines are unsaved, so the question comes first and the file dialog second; the
    // script has to hold them in that order. The file is written while the script is being filled,
    // before the dialog looks for it.
    case Open:
        Script.messageBox(nullptr, u"&Nie zapisuj"_s);
        Script.fileDialog(writeList(u"inna.txt"_s, "12 -1 -1 -1\r\n"));
        shortcut(Qt::Key_O);
        break;
    // The empty list is checked here because the common part below compares the lines after the
    // redo with those seen after the change, and would accept any lines that stay the same.
    case NewList:
        Script.messageBox(nullptr, u"&Nie zapisuj"_s);
        shortcut(Qt::Key_N);
        QCOMPARE(lines(), QStringList());
        break;
    case Random:
        // Until the figure differs: a draw may repeat the figure, and then no step is recorded.
        for (int Tries = 0; Tries < 50 && Form->captureState() == Before; ++Tries)
            shortcut(Qt::Key_R);
        break;
    }
    // Both checks are needed: done() tells that the queued answers were used, and Unexpected that
    // no other dialog came up. A case that queues nothing thus also proves that its change asks
    // nothing.
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    const TFormState After = Form->captureState();
    // Without this, a change that did nothing would pass the undo and redo checks below.
    QVERIFY(After != Before);
    frame(0);
    const QImage DrawnAfter = drawnSurface();
    const QStringList LinesAfter = lines();

    shortcut(Qt::Key_Z);
    QVERIFY(Form->captureState() == Before);
    QCOMPARE(lines(), LinesBefore);
    // Undo also has to restore the selected line and the radio buttons. The group's index and the
    // button's own check mark are compared separately, as one could be right while the other still
    // shows the undone choice.
    QCOMPARE(Form->ComboBox2->currentIndex(), 1);
    QCOMPARE(Form->RadioGroup1->ItemIndex(), 0);
    QVERIFY(Form->RadioGroup1->button(0)->isChecked());
    QVERIFY(Form->RadioGroup2->button(0)->isChecked());
    frame(0);
    QCOMPARE(drawnSurface(), DrawnBefore);

    shortcut(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(Form->captureState() == After);
    QCOMPARE(lines(), LinesAfter);
    frame(0);
    QCOMPARE(drawnSurface(), DrawnAfter);
    // Redo must move the marked button as well as the soldier; the other cases leave both groups
    // at their first button.
    if (change == Turn)
        QVERIFY(Form->RadioGroup1->button(3)->isChecked());
    if (change == Scale)
        QVERIFY(Form->RadioGroup2->button(2)->isChecked());
}

// Follows the stack through two steps, dressing and adding: back to the start, forward to the end,
// then one back and on along a new branch. The menu entries must be enabled exactly while there is
// a step to take in their direction.
void TestChanges::undoByMenuAndManySteps()
{
    QVERIFY(!Form->MenuUndo->isEnabled());
    QVERIFY(!Form->MenuRedo->isEnabled());
    const TFormState Start = Form->captureState();
    chooseSheet(Twarze);
    clickRow(32 + 4);
    const TFormState Dressed = Form->captureState();
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    const TFormState Added = Form->captureState();
    // Choosing another sheet to show changes neither the soldier nor the list: no step.
    chooseSheet(Bron);
    // The count would be 3 if choosing a sheet were recorded, and the first undo below would then
    // seem to do nothing.
    QCOMPARE(Form->UndoStack->count(), 2);

    chooseFromMenu(Form->MenuEdit, Form->MenuUndo);
    QVERIFY(Form->captureState() == Dressed);
    chooseFromMenu(Form->MenuEdit, Form->MenuUndo);
    QVERIFY(Form->captureState() == Start);
    QVERIFY(!Form->MenuUndo->isEnabled());
    chooseFromMenu(Form->MenuEdit, Form->MenuRedo);
    chooseFromMenu(Form->MenuEdit, Form->MenuRedo);
    QVERIFY(Form->captureState() == Added);
    QVERIFY(!Form->MenuRedo->isEnabled());
    // A new change after an undo drops what could have been redone.
    shortcut(Qt::Key_Z);
    // The undone addition is still waiting to be redone here. Pushing a new command makes
    // QUndoStack delete the commands beyond the current position, so Redo goes grey and the added
    // line is gone for good.
    clickRow(2 * 32 + 4);
    QVERIFY(!Form->MenuRedo->isEnabled());
    QCOMPARE(lines(), QStringList());
}

// With a limit of L, the test makes L + 3 additions; the stack keeps L of them, and L undos leave
// the 3 lines whose steps were dropped. Undo therefore ends at a list that isn't empty, and the
// window must cope with that as its oldest state.
void TestChanges::undoKeepsTheNewestSteps()
{
    // Past the limit the oldest steps go: undoing everything that is left brings back the list
    // as it stood after the first Over additions, not the empty list of the start.
    constexpr int Over = 3;
    QStringList Kept;
    // The same soldier is added each time, so a duplicate has to count as a line and an undo step
    // of its own.
    for (int Step = 0; Step < TForm1::UndoLimit + Over; ++Step) {
        QTest::mouseClick(Form->Button1, Qt::LeftButton);
        // True at Step 2, just after the third addition: the oldest list that can still be
        // reached.
        if (Step == Over - 1)
            Kept = lines();
    }
    QCOMPARE(lines().size(), TForm1::UndoLimit + Over);
    QCOMPARE(Form->UndoStack->count(), TForm1::UndoLimit);
    int Undone = 0;
    // The enabled state of the entry is what ends the loop, and the number of undos is compared
    // with the limit afterwards.
    while (Form->MenuUndo->isEnabled()) {
        Form->MenuUndo->trigger();
        ++Undone;
    }
    QCOMPARE(Undone, TForm1::UndoLimit);
    QCOMPARE(lines(), Kept);
    QCOMPARE(Kept.size(), Over);
    // What was undone can all be redone.
    while (Form->MenuRedo->isEnabled())
        Form->MenuRedo->trigger();
    QCOMPARE(lines().size(), TForm1::UndoLimit + Over);
}

void TestChanges::undoColours()
{
    // A dressed soldier, then two colours chosen in the colour window: two steps.
    chooseSheet(Twarze);
    clickRow(32 + 4);
    frame(0);
    const QImage Plain = drawnSurface();
    const TFormState Dressed = Form->captureState();
    shortcut(Qt::Key_K);
    QVERIFY(Form->ColourWindow1);
    TColourWindow &Colours = *Form->ColourWindow1;
    QTRY_VERIFY(Colours.isVisible());
    QPushButton *Red = Colours.teamButton(sprite::layout::Layer::Body, sprite::layout::body::Main, 0);
    QVERIFY(Red);
    QTest::mouseClick(Red, Qt::LeftButton);
    frame(0);
    const QImage RedBody = drawnSurface();
    QVERIFY(RedBody != Plain);
    const TFormState Recoloured = Form->captureState();
    QTest::mouseClick(Colours.teamButton(sprite::layout::Layer::Face, sprite::layout::face::Hair, 3), Qt::LeftButton);
    QCOMPARE(Form->UndoStack->count(), 3);

    // Undo from the main window: the hair, then the body, as they were; drawn as before.
    shortcut(Qt::Key_Z);
    QVERIFY(Form->captureState() == Recoloured);
    frame(0);
    QCOMPARE(drawnSurface(), RedBody);
    shortcut(Qt::Key_Z);
    QVERIFY(Form->captureState() == Dressed);
    QVERIFY(Soldier->Colours.empty());
    frame(0);
    QCOMPARE(drawnSurface(), Plain);
    // The colour window follows: the body's swatch shows the sheet's own colour again.
    QVERIFY(Colours.swatch(sprite::layout::Layer::Body, sprite::layout::body::Main)->toolTip().endsWith(u" (kolor arkusza)"_s));
    shortcut(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(Form->captureState() == Recoloured);
    frame(0);
    QCOMPARE(drawnSurface(), RedBody);
    // An undo records nothing of its own.
    QCOMPARE(Form->UndoStack->count(), 3);
}

// The expected frames come from the rows clicked in the test, at 12 frames a row: 7, 1, 8 and 0
// give 84, 12, 96 and 0, with -1 for the layer taken off. The shield's 0 is a real shield, so
// these rows also catch code that confuses frame 0 with no layer.
void TestChanges::takeOffDrawsWithoutLayer_data()
{
    QTest::addColumn<int>("layer");
    QTest::addColumn<bool>("byDelete");
    QTest::addColumn<QList<int>>("left"); // the first frames afterwards
    QTest::newRow("face, menu") << 1 << false << QList<int>{84, -1, 96, 0};
    QTest::newRow("weapon, menu") << 2 << false << QList<int>{84, 12, -1, 0};
    QTest::newRow("shield, menu") << 3 << false << QList<int>{84, 12, 96, -1};
    QTest::newRow("face, Delete") << 1 << true << QList<int>{84, -1, 96, 0};
    QTest::newRow("shield, Delete") << 3 << true << QList<int>{84, 12, 96, -1};
}

void TestChanges::takeOffDrawsWithoutLayer()
{
    QFETCH(int, layer);
    QFETCH(bool, byDelete);
    QFETCH(QList<int>, left);
    const int Rows[] = {7, 1, 8, 0};
    for (int Sheet = 0; Sheet < 4; ++Sheet) {
        chooseSheet(Sheet);
        clickRow(Rows[Sheet] * 32 + 4);
    }
    if (byDelete) {
        chooseSheet(layer);
        Form->Image1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Form->Image1, Qt::Key_Delete);
    } else {
        QAction *Items[] = {nullptr, Form->MenuTakeOffFace, Form->MenuTakeOffWeapon,
                            Form->MenuTakeOffShield};
        chooseFromMenu(Form->MenuCharacter, Items[layer]);
    }
    QCOMPARE(QList<int>({Soldier->BodyFrame, Soldier->FaceFrame, Soldier->WeaponFrame,
                         Soldier->ShieldFrame}),
             left);
    frame(0);
    QCOMPARE(drawnSurface(), expectedSurface(sprite::layout::Composition::fromFirstFrames(left[0], left[1], left[2], left[3]), 0));
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QCOMPARE(lines().constLast(), u"%1 %2 %3 %4"_s.arg(left[0]).arg(left[1]).arg(left[2]).arg(left[3]));
}

void TestChanges::bodyStaysOn()
{
    chooseSheet(Korpus);
    clickRow(3 * 32 + 4);
    const Layers Before = layersOf(*Soldier);
    Form->Image1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Form->Image1, Qt::Key_Delete);
    QCOMPARE(layersOf(*Soldier), Before);
    // The one step is the click on row 3. Delete on the body must leave no step behind, or the
    // user would meet an undo that changes nothing.
    QCOMPARE(Form->UndoStack->count(), 1);
}

void TestChanges::randomFigures()
{
    QTest::mouseClick(Form->RadioGroup1->button(2), Qt::LeftButton, {}, QPoint(6, 8)); // west
    const int Rows[] = {22, 29, 33, 26};
    bool SeenBare[4] = {};
    bool SeenDressed[4] = {};
    for (int Draw = 0; Draw < 60; ++Draw) {
        shortcut(Qt::Key_R);
        const int Frames[] = {Soldier->BodyFrame, Soldier->FaceFrame, Soldier->WeaponFrame,
                              Soldier->ShieldFrame};
        for (int Layer = 0; Layer < 4; ++Layer) {
            if (Frames[Layer] < 0) {
                SeenBare[Layer] = true;
                QCOMPARE(Frames[Layer], -1);
                continue;
            }
            SeenDressed[Layer] = true;
            QCOMPARE(Frames[Layer] % 12, 0);
            QVERIFY(Frames[Layer] < Rows[Layer] * 12);
        }
        frame(0);
        QCOMPARE(drawnSurface(), expectedSurface(sprite::layout::Composition::fromFirstFrames(Frames[0], Frames[1], Frames[2], Frames[3]), 6));
    }
    // A random figure always has a body and a face.
    QVERIFY(!SeenBare[0]);
    QVERIFY(!SeenBare[1]);
    for (int Layer = 0; Layer < 4; ++Layer)
        QVERIFY(SeenDressed[Layer]);
    // Once in four, over 60 draws: the chance of never seeing a bare weapon or shield is below
    // 1 in 30,000, and of a face left on by chance 60 times over, as the layers used to be
    // drawn, about 1 in 32 million.
    for (int Layer = 2; Layer < 4; ++Layer)
        QVERIFY(SeenBare[Layer]);
    // The direction stays.
    QCOMPARE(int(Soldier->Direction), 6);
}

void TestChanges::unsavedQuestion_data()
{
    QTest::addColumn<QString>("how"); // "Ctrl+Q", "close", "Ctrl+N", "Ctrl+O"
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("saveDialogConfirmed");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QStringList>("linesAfter");
    QTest::addColumn<bool>("written");
    // What the test's clicks produce: the untouched soldier first, then body row 2 and face row 1,
    // that is 2 * 12 = 24 and 12.
    const QStringList Two{u"0 -1 -1 -1"_s, u"24 12 -1 -1"_s};
    QTest::newRow("Ctrl+Q, Anuluj") << u"Ctrl+Q"_s << u"&Anuluj"_s << false << false << Two << false;
    QTest::newRow("Ctrl+Q, Nie zapisuj") << u"Ctrl+Q"_s << u"&Nie zapisuj"_s << false << true << Two << false;
    QTest::newRow("Ctrl+Q, Zapisz") << u"Ctrl+Q"_s << u"&Zapisz"_s << true << true << Two << true;
    // Cancelling the save dialog has to cancel the closing too: the window stays open, the list
    // stays and no file appears. Otherwise the user would lose the entries they had just asked to
    // save.
    QTest::newRow("Ctrl+Q, Zapisz, dialog cancelled") << u"Ctrl+Q"_s << u"&Zapisz"_s << false << false << Two << false;
    QTest::newRow("title bar, Anuluj") << u"close"_s << u"&Anuluj"_s << false << false << Two << false;
    QTest::newRow("title bar, Zapisz") << u"close"_s << u"&Zapisz"_s << true << true << Two << true;
    QTest::newRow("Ctrl+N, Nie zapisuj") << u"Ctrl+N"_s << u"&Nie zapisuj"_s << false << false << QStringList() << false;
    QTest::newRow("Ctrl+N, Anuluj") << u"Ctrl+N"_s << u"&Anuluj"_s << false << false << Two << false;
    QTest::newRow("Ctrl+N, Zapisz") << u"Ctrl+N"_s << u"&Zapisz"_s << true << false << QStringList() << true;
    QTest::newRow("Ctrl+O, Anuluj") << u"Ctrl+O"_s << u"&Anuluj"_s << false << false << Two << false;
}

// Builds a list with two unsaved lines, tries to leave it in the way the row names, and answers
// the question. Afterwards it checks the box itself, whether the window is still open, the lines
// left in the list and the files in the folder.
void TestChanges::unsavedQuestion()
{
    QFETCH(QString, how);
    QFETCH(QString, answer);
    QFETCH(bool, saveDialogConfirmed);
    QFETCH(bool, closed);
    QFETCH(QStringList, linesAfter);
    QFETCH(bool, written);
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    chooseSheet(Korpus);
    clickRow(2 * 32 + 4);
    chooseSheet(Twarze);
    clickRow(32 + 4);
    QTest::mouseClick(Form->Button1, Qt::LeftButton);

    ShownBox Box;
    ModalScript Script;
    Script.messageBox(&Box, answer);
    // The save dialog comes up after this one answer, so it is queued for no other; left unused,
    // it would make done() fail. The name is given without an ending, and the file is expected as
    // zachowana.txt.
    if (answer == u"&Zapisz"_s)
        Script.fileDialog(Folder->filePath(u"zachowana"_s), nullptr, !saveDialogConfirmed);
    if (how == u"Ctrl+Q"_s)
        shortcut(Qt::Key_Q);
    else if (how == u"Ctrl+N"_s)
        shortcut(Qt::Key_N);
    else if (how == u"Ctrl+O"_s)
        shortcut(Qt::Key_O);
    else
        Form->close(); // as the window manager closes it
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Box.Text, Unsaved);
    QStringList Buttons = Box.Buttons; // in the order of the platform's convention
    Buttons.sort();
    QCOMPARE(Buttons, UnsavedButtons);
    QCOMPARE(Box.Icon, QMessageBox::Question);
    QCOMPARE(Box.Title, u"Taliwor"_s);
    QCOMPARE(Form->isVisible(), !closed);
    // The timer has to stop with the window and keep running when the closing is called off, or
    // the soldier would stand still in a window that stays open.
    QCOMPARE(Form->OmegaTimer1->Enabled(), !closed);
    QCOMPARE(lines(), linesAfter);
    // The whole folder is compared, so a leftover temporary file fails the test just as a missing
    // list does.
    QCOMPARE(entriesOf(Folder->path()), written ? QStringList{u"zachowana.txt"_s} : QStringList());
    if (written)
        QCOMPARE(bytesOf(Folder->filePath(u"zachowana.txt"_s)),
                 bytesOf(QFINDTESTDATA("../support/golden/two_lines.txt")));
}

void TestChanges::nothingUnsavedClosesAtOnce()
{
    // Added and taken back by undo: the list is as it started.
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    // Undoing the addition brings the list back to its unchanged state, so the new list below must
    // come without a question. A flag that was merely set at each change would still ask.
    shortcut(Qt::Key_Z);
    QCOMPARE(lines(), QStringList());
    ModalScript Script;
    // Nothing is queued in the script, so a question would be recorded in Unexpected.
    shortcut(Qt::Key_N);
    QCOMPARE(Script.Unexpected.join(u" / "), QString());

    // Saved, then closed: no question.
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    Script.fileDialog(Folder->filePath(u"lista"_s));
    QTest::mouseClick(Form->Button3, Qt::LeftButton);
    QVERIFY(Script.done());
    shortcut(Qt::Key_Q);
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QVERIFY(!Form->isVisible());
}

void TestChanges::titleShowsOpenedList()
{
    const QString Caption = shownTitle();
    QCOMPARE(Caption, u"Taliwor  (część 1)  www.example.org   15.06.2006 "_s);
    const QString Opened = writeList(u"oddzial.txt"_s, "0 -1 -1 -1\r\n24 12 -1 -1\r\n12 -1 -1 -1\r\n");
    ModalScript Script;
    Script.fileDialog(Opened);
    shortcut(Qt::Key_O);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(shownTitle(), Caption + u"– oddzial.txt: 3 postacie"_s);
    // The selection rule stays: nothing is selected after opening.
    QCOMPARE(Form->ComboBox2->currentIndex(), -1);
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    // Unsaved: the file's name carries the mark.
    QCOMPARE(shownTitle(), Caption + u"– oddzial.txt*: 5 postaci"_s);
    shortcut(Qt::Key_Z);
    QCOMPARE(shownTitle(), Caption + u"– oddzial.txt*: 4 postacie"_s);
    shortcut(Qt::Key_Z);
    QCOMPARE(shownTitle(), Caption + u"– oddzial.txt: 3 postacie"_s);
    shortcut(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    Script.messageBox(nullptr, u"&Nie zapisuj"_s);
    shortcut(Qt::Key_N);
    QVERIFY(Script.done());
    QCOMPARE(shownTitle(), Caption);
}

// The rows cover the Polish plural: 1 alone is singular; a last digit of 2 to 4 takes "postacie",
// except in 12 to 14; the rest take "postaci". So 22 and 1024 go with 2, while 12 goes with 5, and
// 111 isn't singular although it ends in 1.
void TestChanges::countTexts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << u"0 postaci"_s;
    QTest::newRow("1") << 1 << u"1 postać"_s;
    QTest::newRow("2") << 2 << u"2 postacie"_s;
    QTest::newRow("4") << 4 << u"4 postacie"_s;
    QTest::newRow("5") << 5 << u"5 postaci"_s;
    QTest::newRow("12") << 12 << u"12 postaci"_s;
    QTest::newRow("22") << 22 << u"22 postacie"_s;
    QTest::newRow("111") << 111 << u"111 postaci"_s;
    QTest::newRow("1024") << 1024 << u"1024 postacie"_s;
}

void TestChanges::countTexts()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(characterCountText(count), text);
}

void TestChanges::focusShownFromStart()
{
    // The first control of the tab order has the focus, and its focus frame is drawn.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(Form->ComboBox1));
    const QImage Focused = Form->ComboBox1->grab().toImage();
    Form->Button1->setFocus(Qt::OtherFocusReason);
    // The second picture is taken only after the focus has really left the box; otherwise both
    // could show the same focus frame.
    QTRY_VERIFY(!Form->ComboBox1->hasFocus());
    const QImage Unfocused = Form->ComboBox1->grab().toImage();
    QVERIFY(Focused != Unfocused);
}

// Written out instead of using QTEST_MAIN because the window needs a TApplication, set up before
// the first test opens a form.
int main(int argc, char *argv[])
{
    honourFilePermissions();
    TApplication App(argc, argv);
    App.Initialize();
    App.Title = u"Taliwor"_s;
    // Sends Qt's standard locations to separate test folders, so that the tests neither read nor
    // change the user's own files there.
    QStandardPaths::setTestModeEnabled(true);
    TestChanges Test;
    // qExec returns the number of failed checks, so the exit status is 0 exactly when the tests
    // pass.
    return QTest::qExec(&Test, argc, argv);
}

#include "test_changes.moc"
