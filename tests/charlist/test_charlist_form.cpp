// The character list on the real main window: adding, removing and loading lines as the user
// does it, and saving through the real save dialog into a real temporary folder, with every
// failure shown in the application's error box.

#include "tests/support/listsupport.h"

#include "app/application.h"
#include "tests/support/formdriver.h"
#include "tests/support/modalscript.h"
#include "charlist/listfile.h"
#include "sprite/zolnierz.h"

#include <QAbstractItemView>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// Everything of the soldier and the preview that a load must leave alone or set.
struct SoldierState
{
    // state() fills these by position, so a field added or moved here must be added or moved in
    // its return list too. The same goes for the numbered places in toString().
    int BodySheet, FaceSheet, WeaponSheet, ShieldSheet;
    int BodyFrame, FaceFrame, WeaponFrame, ShieldFrame;
    int Direction;
    // The coordinates, scales and phase can be compared exactly, because the tests compare copies
    // of stored values and never recompute them.
    double WalkPhase;
    float X, Y, ScaleX, ScaleY;
    // Compared by address: a load must leave the soldier with the very same image object, not an
    // equal one.
    const TImageListItem *Image;
    friend bool operator==(const SoldierState &, const SoldierState &) = default;
};

// QCOMPARE finds this overload through the argument's type and prints its text when two states
// differ. QTest frees the returned buffer, so it has to come from QTest::toString.
char *toString(const SoldierState &S)
{
    // Each arg() fills the lowest place number still left, so the chain must keep the order of the
    // numbers. Image is not part of the text, so states that differ only there print alike.
    return QTest::toString(u"sheets %1 %2 %3 %4, frames %5 %6 %7 %8, direction %9, phase %10, "
                           "at %11,%12, scale %13x%14"_s.arg(S.BodySheet).arg(S.FaceSheet)
                               .arg(S.WeaponSheet).arg(S.ShieldSheet).arg(S.BodyFrame)
                               .arg(S.FaceFrame).arg(S.WeaponFrame).arg(S.ShieldFrame)
                               .arg(S.Direction).arg(S.WalkPhase).arg(S.X).arg(S.Y)
                               .arg(S.ScaleX).arg(S.ScaleY));
}

} // namespace

// QTest runs each private slot as a test, with init() before and cleanup() after it, once for each
// data row. This gives every case a new window and an empty folder. QObject has to stay the first
// base, as moc requires.
class TestCharlistForm : public QObject, public FormDriver
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void addAfterStart();
    void addingTwiceAndKeepingSelection();
    void fullListTakesNoLine();
    void removeFromEmptyList();
    void removeWithNoneSelected();
    void removeSelectedThenAgain();
    void loadSetsFourFramesOnly();
    void loadLineWithoutWeaponDrawsNoWeapon();
    void addAndPickCarryColours();
    // A slot ending in _data is not run as a test of its own; it supplies the rows for the slot of
    // the same name.
    void loadFields_data();
    void loadFields();
    void saveDialogOffersItsSettings();
    void savedName_data();
    void savedName();
    void lastFileOfferedAndReplacedWithoutQuestion();
    void cancelWritesNothing();
    void saveFails_data();
    void saveFails();
    void writeStopsShortKeepsOldFile();
    void saveDialogLeavesNoSettings();

private:
    SoldierState state() const;

    std::unique_ptr<TestFolder> Folder;
};

void TestCharlistForm::init()
{
    openForm();
    Folder = std::make_unique<TestFolder>();
    // A failed check in init() makes QTest skip the test body, so no test goes on without its
    // folder.
    QVERIFY(Folder->isValid());
}

void TestCharlistForm::cleanup()
{
    // The window goes first, while the folder it may have saved into still exists.
    delete Form;
    Folder.reset();
}

// Takes one snapshot of soldier and preview. Tests take it before an action and compare it
// afterwards, either unchanged or with just the expected fields edited, so an unwanted side effect
// on any listed value shows up.
SoldierState TestCharlistForm::state() const
{
    const tZolnierz &S = *Soldier;
    return {S.BodySheet, S.FaceSheet, S.WeaponSheet, S.ShieldSheet, S.BodyFrame, S.FaceFrame,
            S.WeaponFrame, S.ShieldFrame, S.Direction, S.WalkPhase, S.GetX(), S.GetY(),
            Form->OmegaScreen1->ScaleX, Form->OmegaScreen1->ScaleY, S.Image()};
}

void TestCharlistForm::addAfterStart()
{
    const SoldierState Before = state();
    // Nothing is scripted here, so a dialog that comes up at all is recorded in Unexpected and
    // fails the last check.
    ModalScript Script;
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    // The fields are body, face, weapon and shield frame. At the start only the body is worn, at
    // frame 0, and -1 stands for a layer without a frame.
    QCOMPARE(lines(), QStringList{u"0 -1 -1 -1"_s});
    // Qt by itself makes the first item added to an empty combo box current. The form must end
    // with no selection, since selecting a line loads it.
    QCOMPARE(Form->ComboBox2->currentIndex(), -1);
    QCOMPARE(Form->ComboBox2->currentText(), QString());
    QCOMPARE(state(), Before);
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
}

void TestCharlistForm::addingTwiceAndKeepingSelection()
{
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    // Equal lines are kept side by side; adding does not look for duplicates.
    QCOMPARE(lines(), (QStringList{u"0 -1 -1 -1"_s, u"0 -1 -1 -1"_s}));
    QCOMPARE(Form->ComboBox2->currentIndex(), -1);

    pickLine(1);
    QCOMPARE(Form->ComboBox2->currentIndex(), 1);
    chooseSheet(Twarze);
    // Rows are 32 pixels high, so y = 40 falls in row 1, and a row is 12 frames: the face gets
    // frame 12.
    clickRow(40); // face row 1
    // Passing the soldier's own face frame keeps what the click chose, so the 12 in the new line
    // comes from the click and not from the test.
    addLine(24, Soldier->FaceFrame, -1, -1);
    QCOMPARE(lines(), (QStringList{u"0 -1 -1 -1"_s, u"0 -1 -1 -1"_s, u"24 12 -1 -1"_s}));
    // Adding with a line selected must neither drop the selection nor move it to the new line.
    QCOMPARE(Form->ComboBox2->currentIndex(), 1);
}

void TestCharlistForm::fullListTakesNoLine()
{
    // A combo box drops items past its maximum count without reporting it, so the form has to find
    // out by itself that the line did not go in. A limit of 2 reaches that case with three
    // additions.
    Form->ComboBox2->setMaxCount(2);
    addLine(0, -1, -1, -1);
    addLine(12, -1, -1, -1);
    ShownBox Box;
    ModalScript Script;
    // The answer is scripted before the click, because a modal box runs its own event loop inside
    // the click, which returns only after the box has closed.
    Script.messageBox(&Box);
    addLine(24, -1, -1, -1);
    // Fails when the scripted box never appeared, which would otherwise leave the checks below
    // reading an untouched Box.
    QVERIFY(Script.done());
    QCOMPARE(Box.Title, u"Taliwor"_s);
    QCOMPARE(Box.Text, u"Unable to insert a line."_s);
    QCOMPARE(Box.Icon, QMessageBox::Critical);
    QCOMPARE(Box.Buttons.size(), 1);
    QCOMPARE(lines(), (QStringList{u"0 -1 -1 -1"_s, u"12 -1 -1 -1"_s}));
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
}

void TestCharlistForm::removeFromEmptyList()
{
    // Removing from an empty list must be a silent no-op: no box, no change to the soldier.
    const SoldierState Before = state();
    ModalScript Script;
    QTest::mouseClick(Form->Button2, Qt::LeftButton);
    QCOMPARE(Form->ComboBox2->count(), 0);
    QCOMPARE(state(), Before);
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
}

void TestCharlistForm::removeWithNoneSelected()
{
    addLine(0, -1, -1, -1);
    addLine(12, -1, -1, -1);
    ModalScript Script;
    QTest::mouseClick(Form->Button2, Qt::LeftButton);
    // With index -1 there is no line to remove; the button must not fall back to the first or last
    // one.
    QCOMPARE(lines(), (QStringList{u"0 -1 -1 -1"_s, u"12 -1 -1 -1"_s}));
    QCOMPARE(Form->ComboBox2->currentIndex(), -1);
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
}

void TestCharlistForm::removeSelectedThenAgain()
{
    addLine(0, -1, -1, -1);
    addLine(12, -1, -1, -1);
    addLine(24, -1, -1, -1);
    pickLine(1);
    // The soldier now differs from all remaining lines but the last, so a neighbour loaded by
    // mistake during the removal would change the state.
    addLine(36, 0, 0, 0); // the soldier as it stands when the line is removed
    QCOMPARE(Form->ComboBox2->currentIndex(), 1);
    const SoldierState Before = state();
    ModalScript Script;

    QTest::mouseClick(Form->Button2, Qt::LeftButton);
    QCOMPARE(lines(), (QStringList{u"0 -1 -1 -1"_s, u"24 -1 -1 -1"_s, u"36 0 0 0"_s}));
    // Qt would move the selection on to a neighbouring item when the current one is removed. The
    // form clears it instead, so no other line is loaded.
    QCOMPARE(Form->ComboBox2->currentIndex(), -1);
    QCOMPARE(Form->ComboBox2->currentText(), QString());

    // With the selection gone, a second click finds nothing to remove. Had the selection slid to a
    // neighbour, this click would delete that line too.
    QTest::mouseClick(Form->Button2, Qt::LeftButton);
    QCOMPARE(lines(), (QStringList{u"0 -1 -1 -1"_s, u"24 -1 -1 -1"_s, u"36 0 0 0"_s}));
    QCOMPARE(state(), Before);
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
}

void TestCharlistForm::loadSetsFourFramesOnly()
{
    // Body row 2 and face row 1 picked, then the line added.
    chooseSheet(Korpus);
    // y = 70 is row 2 (70 / 32), so body frame 2 * 12 = 24; the face click at 40 is row 1, frame
    // 12.
    clickRow(70);
    chooseSheet(Twarze);
    clickRow(40);
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QCOMPARE(lines(), QStringList{u"24 12 -1 -1"_s});

    // Then every layer dressed differently, turned west, shown at 2:1, walked a little.
    chooseSheet(Korpus);
    // The 4 pixels put the click safely inside the row. Row 5 gives body frame 60, and the rows
    // below give face 36, weapon 36 and shield 48.
    clickRow(5 * 32 + 4);
    chooseSheet(Twarze);
    clickRow(3 * 32 + 4);
    chooseSheet(Bron);
    clickRow(3 * 32 + 4);
    chooseSheet(Tarcze);
    clickRow(4 * 32 + 4);
    // The position is given because QTest otherwise clicks the widget's centre, which on a wide
    // radio button can lie outside the part that reacts.
    QTest::mouseClick(Form->RadioGroup1->button(2), Qt::LeftButton, {}, QPoint(6, 8));
    QTest::mouseClick(Form->RadioGroup2->button(1), Qt::LeftButton, {}, QPoint(6, 8));
    // The argument moves the clock on, so the walk phase leaves zero and a load that reset it
    // would be noticed.
    frame(50);
    frame(50);
    // The snapshot is taken as the expected result, and only the four frames are edited below.
    // Sheets, direction, phase, position, scale and image must therefore come through the load
    // unchanged.
    SoldierState Expected = state();
    QCOMPARE(QList<int>({Expected.BodyFrame, Expected.FaceFrame, Expected.WeaponFrame,
                         Expected.ShieldFrame}),
             QList<int>({60, 36, 36, 48}));
    QCOMPARE(Expected.Direction, 6);
    QCOMPARE(Expected.ScaleX, 2.0f);
    // These checks make sure the values really left their defaults; otherwise a load that reset
    // them could pass unseen.
    QVERIFY(Expected.WalkPhase > 0);

    pickLine(0);
    Expected.BodyFrame = 24;
    Expected.FaceFrame = 12;
    Expected.WeaponFrame = -1;
    Expected.ShieldFrame = -1;
    QCOMPARE(state(), Expected);
    QCOMPARE(lines(), QStringList{u"24 12 -1 -1"_s});
    QCOMPARE(Form->ComboBox2->currentIndex(), 0);
}

void TestCharlistForm::loadLineWithoutWeaponDrawsNoWeapon()
{
    QTest::mouseClick(Form->Button1, Qt::LeftButton); // 0 -1 -1 -1: no weapon yet
    // The clock stands still, so every frame shows the same step of the walk.
    frame(0);
    // The reference picture for the end of the test, taken before any weapon was chosen.
    const QImage BodyOnly = drawnSurface();
    int Drawn = 0;
    for (int Y = 0; Y < BodyOnly.height(); ++Y)
        for (int X = 0; X < BodyOnly.width(); ++X)
            Drawn += BodyOnly.pixel(X, Y) != DarkBlue;
    // Guards against comparing empty pictures: pixels that are not the background colour must be
    // there, or the equality at the end would prove nothing.
    QVERIFY(Drawn > 100); // the body stands there

    chooseSheet(Bron);
    clickRow(3 * 32 + 4);
    QCOMPARE(Soldier->WeaponFrame, 36);
    frame(0);
    // The weapon has to change the picture, or its later absence could not be told from a weapon
    // that is never drawn.
    QVERIFY(drawnSurface() != BodyOnly); // the weapon shows

    pickLine(0);
    QCOMPARE(Soldier->WeaponFrame, -1);
    // Loading -1 takes the weapon off but leaves the layer on the sheet the user had chosen.
    QCOMPARE(Soldier->WeaponSheet, int(Bron));
    frame(0);
    QCOMPARE(drawnSurface(), BodyOnly);
}

// "Dodaj do listy" writes the recolours as tokens after the numbers; picking a line sets them
// and the preview draws them; picking a line without tokens clears them; saving writes them.
void TestCharlistForm::addAndPickCarryColours()
{
    addLine(0, -1, -1, -1);
    frame(0);
    const QImage Plain = drawnSurface();
    Soldier->Colours.set(sprite::layout::Layer::Body, sprite::layout::body::Main, {0xa0, 0x28, 0x28});
    Soldier->Colours.set(sprite::layout::Layer::Shield, sprite::layout::shield::Field, {0x28, 0x48, 0xa0});
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    frame(0);
    const QImage Red = drawnSurface();
    QVERIFY(Red != Plain);
    QCOMPARE(lines(), (QStringList{u"0 -1 -1 -1"_s, u"0 -1 -1 -1 body.main=#a02828 shield.field=#2848a0"_s}));

    pickLine(0);
    QVERIFY(Soldier->Colours.empty());
    frame(0);
    QCOMPARE(drawnSurface(), Plain);
    pickLine(1);
    QCOMPARE(Soldier->Colours.tokens(), u"body.main=#a02828 shield.field=#2848a0"_s);
    frame(0);
    QCOMPARE(drawnSurface(), Red);

    ModalScript Script;
    Script.fileDialog(Folder->filePath(u"lista"_s));
    QTest::mouseClick(Form->Button3, Qt::LeftButton);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(bytesOf(Folder->filePath(u"lista.txt"_s)),
             QByteArray("0 -1 -1 -1\r\n0 -1 -1 -1 body.main=#a02828 shield.field=#2848a0\r\n"));
}

void TestCharlistForm::loadFields_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QList<int>>("frames"); // after the load, from 111 222 333 444
    QTest::addColumn<QString>("message");   // shown, empty: none
    // The bad field is quoted as it was read, so an empty or missing field gives a pair of quotes
    // with nothing between them.
    const QString NoInteger = u"'%1' is not a valid integer value."_s;
    QTest::newRow("plain") << u"24 12 -1 -1"_s << QList<int>{24, 12, -1, -1} << QString();
    QTest::newRow("trailing blank") << u"24 12 -1 -1 "_s << QList<int>{24, 12, -1, -1}
                                    << QString();
    QTest::newRow("trailing tab") << u"24 12 -1 -1\t"_s << QList<int>{24, 12, -1, -1}
                                  << QString();
    // Fields are split at blanks only, and control characters at the end of a field are dropped:
    // "24 followed by a tab" reads as 24. At the start of a field they are an error, as the
    // leading tab row shows.
    QTest::newRow("controls before blanks") << u"24\t 12\u0001 -1\r -1"_s
                                            << QList<int>{24, 12, -1, -1} << QString();
    QTest::newRow("five fields: the fifth, no colour token, ignored") << u"24 12 -1 -1 99"_s
                                                    << QList<int>{24, 12, -1, -1} << QString();
    // A leading zero does not mean octal: 012 is twelve. -0 is stored as 0, which counts as a real
    // frame and not as "no layer".
    QTest::newRow("plus sign and leading zeros") << u"+24 012 -1 -0"_s
                                                 << QList<int>{24, 12, -1, 0} << QString();
    // The blank in front makes the first field empty, so reading stops before anything is stored.
    QTest::newRow("leading blank: nothing stored") << u" 24 12 -1 -1"_s
                                                   << QList<int>{111, 222, 333, 444}
                                                   << NoInteger.arg(QString());
    // Each field is stored as soon as it is read. The second blank makes field two empty, so the
    // body already holds 24 while the other three keep their values.
    QTest::newRow("double blank: body stored") << u"24  12 -1 -1"_s
                                               << QList<int>{24, 222, 333, 444}
                                               << NoInteger.arg(QString());
    // A missing field counts as an empty one: body and face are stored, then the weapon fails.
    QTest::newRow("two fields: body and face stored") << u"24 12"_s
                                                      << QList<int>{24, 12, 333, 444}
                                                      << NoInteger.arg(QString());
    QTest::newRow("non-numeric weapon") << u"24 12 x -1"_s << QList<int>{24, 12, 333, 444}
                                        << NoInteger.arg(u"x"_s);
    QTest::newRow("non-numeric shield") << u"24 12 -1 -1a"_s << QList<int>{24, 12, -1, 444}
                                        << NoInteger.arg(u"-1a"_s);
    QTest::newRow("leading tab") << u"\t24 12 -1 -1"_s << QList<int>{111, 222, 333, 444}
                                 << NoInteger.arg(u"\t24"_s);
    QTest::newRow("hexadecimal") << u"0x18 12 -1 -1"_s << QList<int>{111, 222, 333, 444}
                                 << NoInteger.arg(u"0x18"_s);
    // 2147483648 is one more than the largest 32-bit signed integer, so it is refused and not
    // wrapped to a negative frame.
    QTest::newRow("past the 32-bit range") << u"24 2147483648 -1 -1"_s
                                           << QList<int>{24, 222, 333, 444}
                                           << NoInteger.arg(u"2147483648"_s);
    QTest::newRow("empty line") << QString() << QList<int>{111, 222, 333, 444}
                                << NoInteger.arg(QString());
}

void TestCharlistForm::loadFields()
{
    QFETCH(QString, line);
    QFETCH(QList<int>, frames);
    QFETCH(QString, message);
    // The user can only add well-formed lines; others are put into the list directly.
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    // The list already has a line, so Qt does not make this one current on insertion, and the load
    // happens only at pickLine(1).
    Form->ComboBox2->addItem(line);
    // Four different values that no row of the table uses, so a field left alone can be told from
    // one that was stored.
    Soldier->BodyFrame = 111;
    Soldier->FaceFrame = 222;
    Soldier->WeaponFrame = 333;
    Soldier->ShieldFrame = 444;
    SoldierState Expected = state();
    Expected.BodyFrame = frames[0];
    Expected.FaceFrame = frames[1];
    Expected.WeaponFrame = frames[2];
    Expected.ShieldFrame = frames[3];
    // A frame stored as 0 or more puts its layer on its own sheet; -1 leaves the sheet alone.
    const QList<int> Untouched{111, 222, 333, 444};
    // Pointers into Expected let the loop set the sheets by layer number, in the same order as the
    // frames. For "24 12 x -1" it sets body to sheet 0 and face to sheet 1, and leaves weapon and
    // shield as they were.
    int *Sheets[] = {&Expected.BodySheet, &Expected.FaceSheet, &Expected.WeaponSheet,
                     &Expected.ShieldSheet};
    for (int Layer = 0; Layer < 4; ++Layer)
        if (frames[Layer] >= 0 && frames[Layer] != Untouched[Layer])
            *Sheets[Layer] = Layer;

    ShownBox Box;
    ModalScript Script;
    if (!message.isEmpty())
        Script.messageBox(&Box);
    pickLine(1);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    // Without a box Box.Text stays empty, which matches the empty message of the good rows, so one
    // check covers both cases.
    QCOMPARE(Box.Text, message);
    if (!message.isEmpty()) {
        QCOMPARE(Box.Title, u"Taliwor"_s);
        QCOMPARE(Box.Icon, QMessageBox::Critical);
    }
    QCOMPARE(state(), Expected);
    QCOMPARE(lines(), (QStringList{u"0 -1 -1 -1"_s, line}));
    // A line that fails to load still stays selected and in the list.
    QCOMPARE(Form->ComboBox2->currentIndex(), 1);
}

void TestCharlistForm::saveDialogOffersItsSettings()
{
    OfferedFile Seen;
    ModalScript Script;
    Script.fileDialog(Folder->filePath(u"lista"_s), &Seen);
    QTest::mouseClick(Form->Button3, Qt::LeftButton);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Form->SaveDialog1->InitialDir, QCoreApplication::applicationDirPath() + u'/');
    QCOMPARE(Seen.Directory, QCoreApplication::applicationDirPath());
    QCOMPARE(Seen.FileName, QString());
    QCOMPARE(Seen.Title, u"Zapisz listę do pliku"_s);
    QCOMPARE(Seen.TypeLabel, u"Rodzaj pliku:"_s);
    QCOMPARE(Seen.NameFilters, QStringList{u"Lista postaci (*.txt)"_s});
    QCOMPARE(Seen.ShownFilter, u"Lista postaci"_s);
    QCOMPARE(Seen.DefaultSuffix, u"txt"_s);
    QVERIFY(Seen.Resizable);
    // The empty list makes an empty file.
    QCOMPARE(entriesOf(Folder->path()), QStringList{u"lista.txt"_s});
    QCOMPARE(bytesOf(Folder->filePath(u"lista.txt"_s)), QByteArray(""));
    QCOMPARE(Form->SaveDialog1->FileName, Folder->filePath(u"lista.txt"_s));
}

void TestCharlistForm::savedName_data()
{
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension") << QString() << u"lista"_s << u"lista.txt"_s;
    QTest::newRow("with .txt") << QString() << u"lista.txt"_s << u"lista.txt"_s;
    // The default suffix is added only to a name without one, so .dat does not become .dat.txt.
    QTest::newRow("other extension kept") << QString() << u"lista.dat"_s << u"lista.dat"_s;
    QTest::newRow("Polish folder and name") << u"zażółć"_s << u"postać"_s << u"postać.txt"_s;
}

void TestCharlistForm::savedName()
{
    QFETCH(QString, subfolder);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QString Target = Folder->path();
    if (!subfolder.isEmpty()) {
        QVERIFY(QDir(Target).mkdir(subfolder));
        Target += u'/' + subfolder;
    }
    addLine(0, -1, -1, -1);
    addLine(24, 12, -1, -1);
    ModalScript Script;
    Script.fileDialog(Target + u'/' + typed);
    QTest::mouseClick(Form->Button3, Qt::LeftButton);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    // The saved file must be the only entry: no second file under the typed name and no temporary
    // file left behind.
    QCOMPARE(entriesOf(Target), QStringList{saved});
    QCOMPARE(bytesOf(Target + u'/' + saved), bytesOf(QFINDTESTDATA("../support/golden/two_lines.txt")));
    QCOMPARE(Form->SaveDialog1->FileName, Target + u'/' + saved);
    QCOMPARE(lines(), (QStringList{u"0 -1 -1 -1"_s, u"24 12 -1 -1"_s}));
}

void TestCharlistForm::lastFileOfferedAndReplacedWithoutQuestion()
{
    addLine(0, -1, -1, -1);
    addLine(24, 12, -1, -1);
    ModalScript Script;
    Script.fileDialog(Folder->filePath(u"lista"_s));
    QTest::mouseClick(Form->Button3, Qt::LeftButton);
    QVERIFY(Script.done());
    const QString Saved = Folder->filePath(u"lista.txt"_s);
    QCOMPARE(bytesOf(Saved), bytesOf(QFINDTESTDATA("../support/golden/two_lines.txt")));

    // Shown again, the dialog offers that file; saving it as offered replaces it unasked.
    pickLine(0);
    QTest::mouseClick(Form->Button2, Qt::LeftButton);
    OfferedFile Seen;
    // An empty name accepts the dialog with the file it offers.
    Script.fileDialog(QString(), &Seen);
    QTest::mouseClick(Form->Button3, Qt::LeftButton);
    QVERIFY(Script.done());
    // A question about overwriting would be an unscripted box and would be listed here.
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Seen.Directory, Folder->path());
    QCOMPARE(Seen.FileName, u"lista.txt"_s);
    // The new content is shorter than the old, 13 bytes against 25, so the comparison also shows
    // that no tail of the old file remains.
    QCOMPARE(bytesOf(Saved), QByteArray("24 12 -1 -1\r\n"));
    QCOMPARE(entriesOf(Folder->path()), QStringList{u"lista.txt"_s});
}

void TestCharlistForm::cancelWritesNothing()
{
    addLine(0, -1, -1, -1);
    const QString Existing = Folder->filePath(u"lista.txt"_s);
    // The old content cannot be mistaken for a saved list, so any write to the file would show.
    writeBytes(Existing, "stara lista\r\n");
    ModalScript Script;
    Script.fileDialog(Existing, nullptr, true);
    QTest::mouseClick(Form->Button3, Qt::LeftButton);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(entriesOf(Folder->path()), QStringList{u"lista.txt"_s});
    QCOMPARE(bytesOf(Existing), QByteArray("stara lista\r\n"));
    // A cancelled dialog must not hand its name to the form, or the next save would offer a file
    // the user never confirmed.
    QCOMPARE(Form->SaveDialog1->FileName, QString());
}

void TestCharlistForm::saveFails_data()
{
    QTest::addColumn<QString>("typed");  // relative to the folder
    QTest::addColumn<QString>("target"); // the file the message names
    QTest::addColumn<int>("fileMode");   // of lista.txt made before, 0: none
    QTest::addColumn<int>("folderMode");
    QTest::newRow("no such folder") << u"brak/lista"_s << u"brak/lista.txt"_s << 0 << 0700;
    // The folder is writable here, so replacing the file by a rename would succeed despite its
    // mode. The row requires that a read-only file is refused all the same.
    QTest::newRow("read-only file") << u"lista"_s << u"lista.txt"_s << 0444 << 0700;
    QTest::newRow("read-only folder") << u"lista"_s << u"lista.txt"_s << 0 << 0555;
}

void TestCharlistForm::saveFails()
{
    QFETCH(QString, typed);
    QFETCH(QString, target);
    QFETCH(int, fileMode);
    QFETCH(int, folderMode);
    addLine(0, -1, -1, -1);
    addLine(24, 12, -1, -1);
    const QByteArray Old("stara lista\r\n");
    const QString Existing = Folder->filePath(u"lista.txt"_s);
    if (fileMode) {
        writeBytes(Existing, Old);
        // The modes are set after the old file is written and before the save; a folder already at
        // 0555 would not take the file.
        QVERIFY(setMode(Existing, mode_t(fileMode)));
    }
    const QStringList Before = entriesOf(Folder->path());
    QVERIFY(setMode(Folder->path(), mode_t(folderMode)));
    if (folderMode == 0555)
        QVERIFY2(refusesNewFiles(Folder->path()), "permission bits do not bind here");

    ShownBox Box;
    ModalScript Script;
    Script.fileDialog(Folder->filePath(typed));
    // The two steps are queued in the order they must appear: first the save dialog, then the
    // error box raised by the failed save.
    Script.messageBox(&Box);
    QTest::mouseClick(Form->Button3, Qt::LeftButton);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Box.Title, u"Taliwor"_s);
    QCOMPARE(Box.Text, u"Cannot create file %1."_s.arg(Folder->filePath(target)));
    QCOMPARE(Box.Icon, QMessageBox::Critical);
    // A failed save must leave no new entry, neither an empty target nor a temporary file.
    QCOMPARE(entriesOf(Folder->path()), Before);
    if (fileMode)
        QCOMPARE(bytesOf(Existing), Old);
    QCOMPARE(lines(), (QStringList{u"0 -1 -1 -1"_s, u"24 12 -1 -1"_s}));
}

// Child mode: the real window fills its list with Count lines, then saves it through the save
// dialog to Target while files may grow to Limit bytes only. Prints the error box's text and
// the list afterwards.
static int saveWithSizeLimit(qint64 Limit, const QString &Target, int Count)
{
    TForm1 Window;
    Window.show();
    // The script and the clicks need a window that is shown and active. Exit code 2 means the
    // setup failed, 3 that the dialogs did not go as scripted, and 0 that they did.
    if (!QTest::qWaitForWindowExposed(&Window) || !Soldier
        || !QTest::qWaitFor([&] { return QApplication::activeWindow() == &Window; }))
        return 2;
    for (int Index = 0; Index < Count; ++Index) {
        Soldier->BodyFrame = Index * 12;
        QTest::mouseClick(Window.Button1, Qt::LeftButton);
    }
    // SIGXFSZ stays as the program left it: past the limit the write must fail, not kill.
    const rlimit Size{rlim_t(Limit), rlim_t(Limit)};
    if (setrlimit(RLIMIT_FSIZE, &Size) != 0)
        return 2;
    ShownBox Box;
    ModalScript Script;
    Script.fileDialog(Target);
    Script.messageBox(&Box);
    QTest::mouseClick(Window.Button3, Qt::LeftButton);
    QStringList Lines;
    for (int Index = 0; Index < Window.ComboBox2->count(); ++Index)
        Lines << Window.ComboBox2->itemText(Index);
    // Standard output is a pipe to the parent, which the file size limit does not touch. The
    // parent compares this text exactly, so both sides must change together.
    std::printf("%s\n%s\n", Box.Text.toUtf8().constData(), Lines.join(u'|').toUtf8().constData());
    return Script.done() && Script.Unexpected.isEmpty() ? 0 : 3;
}

void TestCharlistForm::writeStopsShortKeepsOldFile()
{
    const QString Target = Folder->filePath(u"lista.txt"_s);
    const QByteArray Old = bytesOf(QFINDTESTDATA("../support/golden/two_lines.txt"));
    writeBytes(Target, Old);
    // Six lines need 67 bytes; the disk takes 20.
    QProcess Child;
    // The child is this same program; main() recognises the mode by the option and the argument
    // count. The first line takes 12 bytes with its line end and the second 13, so a limit of 20
    // ends within the second.
    Child.start(QCoreApplication::applicationFilePath(),
                {u"--save-with-size-limit"_s, u"20"_s, Target, u"6"_s});
    QVERIFY(Child.waitForFinished(60'000));
    // A child killed by SIGXFSZ would report a crash here, so this check shows that the write
    // failed as an ordinary error.
    QCOMPARE(Child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Child.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(Child.readAllStandardOutput()),
             u"Stream write error.\n"
             "0 -1 -1 -1|12 -1 -1 -1|24 -1 -1 -1|36 -1 -1 -1|48 -1 -1 -1|60 -1 -1 -1\n"_s);
    // The old list must survive byte for byte: neither cut short nor partly overwritten, and with
    // no unfinished file beside it.
    QCOMPARE(bytesOf(Target), Old);
    QCOMPARE(entriesOf(Folder->path()), QStringList{u"lista.txt"_s});
}

// Child mode: the real window saves its list through the save dialog into Folder, shows the
// dialog once more and cancels it, and the program ends as it does when closed. Run with the
// home and configuration folders pointed at empty folders of the test.
static int saveAndQuit(const QString &Folder)
{
    // Stays 3 unless both dialogs came up as scripted and nothing else did.
    int Code = 3;
    {
        // The inner block destroys the window before the function returns, and so before main()
        // destroys the application.
        TForm1 Window;
        Window.show();
        if (!QTest::qWaitForWindowExposed(&Window)
            || !QTest::qWaitFor([&] { return QApplication::activeWindow() == &Window; }))
            return 2;
        QTest::mouseClick(Window.Button1, Qt::LeftButton);
        ModalScript Script;
        Script.fileDialog(Folder + u"/lista"_s);
        QTest::mouseClick(Window.Button3, Qt::LeftButton);
        // The second showing gives the dialog a chance to keep what the first one used, such as
        // the last folder.
        Script.fileDialog(QString(), nullptr, true);
        QTest::mouseClick(Window.Button3, Qt::LeftButton);
        if (Script.done() && Script.Unexpected.isEmpty())
            Code = 0;
        Window.close();
    }
    return Code;
}

void TestCharlistForm::saveDialogLeavesNoSettings()
{
    QTemporaryDir Home, Config, Temporary, Runtime;
    QVERIFY(Home.isValid() && Config.isValid() && Temporary.isValid() && Runtime.isValid());
    QProcess Child;
    // Starts from the real environment so that the child still finds its display and libraries;
    // only the places where settings or leftovers could land are redirected.
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(u"HOME"_s, Home.path());
    Environment.insert(u"XDG_CONFIG_HOME"_s, Config.path());
    Environment.insert(u"TMPDIR"_s, Temporary.path());
    // As a session provides it (without one Qt makes a runtime folder in TMPDIR).
    Environment.insert(u"XDG_RUNTIME_DIR"_s, Runtime.path());
    Child.setProcessEnvironment(Environment);
    Child.start(QCoreApplication::applicationFilePath(), {u"--save-and-quit"_s, Folder->path()});
    QVERIFY(Child.waitForFinished(60'000));
    QCOMPARE(Child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Child.exitCode(), 0);
    QCOMPARE(entriesOf(Folder->path()), QStringList{u"lista.txt"_s});
    QCOMPARE(bytesOf(Folder->filePath(u"lista.txt"_s)), QByteArray("0 -1 -1 -1\r\n"));
    // Nothing kept for the next run, not even for the run itself once it has ended.
    QCOMPARE(entriesOf(Home.path()), QStringList());
    QCOMPARE(entriesOf(Config.path()), QStringList());
    QCOMPARE(entriesOf(Temporary.path()), QStringList());
    QCOMPARE(entriesOf(Runtime.path()), QStringList());
}

int main(int argc, char *argv[])
{
    honourFilePermissions();
    // The signal at its default, as a shell leaves it: the program itself must ignore it.
    std::signal(SIGXFSZ, SIG_DFL);
    const bool SaveAndQuit = argc == 3 && qstrcmp(argv[1], "--save-and-quit") == 0;
    // The application object must exist before any window, in the child modes as well as in the
    // test run.
    TApplication App(argc, argv);
    App.Initialize();
    App.Title = u"Taliwor"_s;
    // Returns before the test mode below is switched on: this child has to use the ordinary
    // settings paths, or leftovers would not land where the parent looks for them.
    if (SaveAndQuit)
        return saveAndQuit(QString::fromLocal8Bit(argv[2]));
    // The dialog keeps its history in the test's own settings, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    // Expects the option, the limit in bytes, the target file and the number of lines. Any other
    // command line goes on to QTest, which reads its own options and test names from it.
    if (argc == 5 && qstrcmp(argv[1], "--save-with-size-limit") == 0)
        return saveWithSizeLimit(QByteArray(argv[2]).toLongLong(), QString::fromLocal8Bit(argv[3]),
                                 QByteArray(argv[4]).toInt());
    TestCharlistForm Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "test_charlist_form.moc"
