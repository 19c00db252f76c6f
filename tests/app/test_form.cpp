// The main window on the offscreen platform: every control where it belongs, the state after
// start-up, the frame loop with a replaced clock, close and resize, and the error display.

#include "app/application.h"
#include "app/question.h"
#include "tests/support/formdriver.h"
#include "tests/support/modalscript.h"
#include "sprite/zolnierz.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QWindow>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QString textOf(const QWidget *Widget)
{
    if (auto *Box = qobject_cast<const QGroupBox *>(Widget))
        return Box->title();
    if (auto *Label = qobject_cast<const QLabel *>(Widget))
        return Label->text();
    if (auto *Button = qobject_cast<const QAbstractButton *>(Widget))
        return Button->text();
    if (auto *Panel = qobject_cast<const TPanel *>(Widget))
        return Panel->Caption();
    return {};
}

// Runs Check on the next modal window as soon as it shows, then closes it.
void onNextModal(std::function<void(QWidget *)> Check)
{
    auto *Poll = new QTimer;
    QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, Check] {
        if (QWidget *Modal = QApplication::activeModalWidget()) {
            Poll->stop();
            Poll->deleteLater();
            Check(Modal);
            Modal->close();
        }
    });
    Poll->start(10);
}

} // namespace

class TestForm : public QObject, public FormDriver
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void window();
    void controls_data();
    void controls();
    void radioGroups();
    void tabOrder();
    void noTextIsClipped();
    void stateAfterStart();
    void firstFrameShowsStartingPhase();
    void frameAfterPauseAdvancesByCap();
    void noFrameWhileModalLoopRuns_data();
    void noFrameWhileModalLoopRuns();
    void walksAgainAfterFailedSave_data();
    void walksAgainAfterFailedSave();
    void heldEnterAfterFailedSaveOpensNothing_data();
    void heldEnterAfterFailedSaveOpensNothing();
    void heldKeyDoesNotAnswerBox_data();
    void heldKeyDoesNotAnswerBox();
    void walksAgainAfterNestedModalLoops_data();
    void walksAgainAfterNestedModalLoops();
    void walksAgainAfterModalWindowEnds_data();
    void walksAgainAfterModalWindowEnds();
    void enterPressesFocusedButton_data();
    void enterPressesFocusedButton();
    void repeatedPictureIsNotPresentedAgain();
    void loopSleepsUntilTheWalksNextStep();
    void handlersChangeShowsInTheNextFrame_data();
    void handlersChangeShowsInTheNextFrame();
    void imageShowsSheetExactlyAsItsPng_data();
    void imageShowsSheetExactlyAsItsPng();
    void closeStopsFrames();
    void panelResizeKeepsSoldier();
    void periodRule_data();
    void periodRule();
    void handlerExceptionIsShownAndProgramGoesOn();
    void errorTextIsShownAsPlainText();

private:
    // Sends Key with Modifiers to the main window (or to To) as the window system delivers it,
    // one step of Steps every 40 ms of its clock: "press", "release", "repeat" (a press marked as
    // repeated) and "pair" (X's repeat, a release and a press of the same time, unmarked, as Qt
    // leaves it when the press has not arrived by the time it reads the release).
    void sendKeys(Qt::Key Key, Qt::KeyboardModifiers Modifiers, const QStringList &Steps, QWidget *To = nullptr)
    {
        const auto send = [&](QEvent::Type Type, bool Repeat) {
            QKeyEvent Event(Type, Key, Modifiers, QString(), Repeat);
            Event.setTimestamp(KeyTime);
            // To the main window's focused control, as X sends it to the window under the
            // key; the application's may have gone with a dialog.
            QWidget *Target = To ? To : Form->focusWidget() ? Form->focusWidget() : Form.data();
            QApplication::sendEvent(Target, &Event);
        };
        for (const QString &Step : Steps) {
            KeyTime += 40;
            if (Step == u"press"_s || Step == u"repeat"_s)
                send(QEvent::KeyPress, Step == u"repeat"_s);
            else if (Step == u"release"_s)
                send(QEvent::KeyRelease, false);
            else if (Step == u"pair"_s) {
                send(QEvent::KeyRelease, false);
                send(QEvent::KeyPress, false);
            } else
                QFAIL(qPrintable(u"no key step "_s + Step));
        }
    }
    quint64 KeyTime = 5'000'000; // ms

    // Frames run, whether their picture is presented or repeats the one shown and is skipped.
    quint64 framesRun() const
    {
        return Form->OmegaSurface1->presentedFrames() + Form->OmegaSurface1->skippedFrames();
    }
    // Moves the clock on 20 ms a frame, each waited for, until the preview shows another
    // picture than Before; the walk's next tile is at most 0.2 s away. Returns whether it did.
    bool previewWalksFrom(const QImage &Before)
    {
        for (int Step = 0; Step < 20 && Form->Panel1->presentedPicture() == Before; ++Step) {
            const quint64 Frames = framesRun();
            Now += 20;
            if (!QTest::qWaitFor([&] { return framesRun() > Frames; }))
                return false;
        }
        return Form->Panel1->presentedPicture() != Before;
    }
};

void TestForm::init()
{
    makeForm();
}

void TestForm::cleanup()
{
    delete Form;
    QVERIFY(!Soldier); // freed with the sprite engine
}

void TestForm::window()
{
    QCOMPARE(shownTitle(), u"Taliwor  (część 1)  www.example.org   15.06.2006 "_s);
    // The client area is 681 x 479 below the menu bar; the window is taller by the bar alone.
    QCOMPARE(Form->clientArea()->geometry(),
             QRect(0, Form->menuBar()->height(), 681, 479));
    QVERIFY(Form->menuBar()->height() > 0);
    QCOMPARE(Form->menuBar()->geometry(), QRect(0, 0, 681, Form->menuBar()->height()));
    QCOMPARE(Form->size(), QSize(681, 479 + Form->menuBar()->height()));
    QCOMPARE(Form->minimumSize(), Form->maximumSize()); // fixed, as a dialog frame
    QVERIFY(!(Form->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint)));
    QVERIFY(Form->windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(Form->font().pixelSize(), 11);
    QCOMPARE(Form->SaveDialog1->DefaultExt, u"txt"_s);
    QCOMPARE(Form->SaveDialog1->nameFilters(), QStringList{u"Lista postaci (*.txt)"_s});
    QCOMPARE(Form->ComboBox2->toolTip(), u"Kliknij aby załadować"_s);
    QCOMPARE(Form->ComboBox2->count(), 0);
    // Qt's own texts, such as the save dialog's, are Polish too.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Save As"), u"Zachowaj jako"_s);
}

void TestForm::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kind");
    auto Row = [](const char *Name, const char *Parent, QRect Place, const QString &Text, const char *Kind) {
        QTest::newRow(Name) << QString::fromLatin1(Name) << QString::fromLatin1(Parent) << Place << Text
                            << QString::fromLatin1(Kind);
    };
    // "ClientArea": the window's client area below its menu bar.
    Row("GroupBox1", "ClientArea", {485, 0, 196, 479}, u"Parametry:"_s, "QGroupBox");
    Row("ComboBox1", "GroupBox1", {32, 52, 125, 21}, {}, "QComboBox");
    Row("RadioGroup1", "GroupBox1", {32, 88, 121, 105}, u"Kierunek ruchu:"_s, "TRadioGroup");
    Row("RadioGroup2", "GroupBox1", {32, 204, 121, 77}, u"Skala:"_s, "TRadioGroup");
    Row("Button1", "GroupBox1", {32, 292, 121, 25}, u"Dodaj do listy"_s, "QPushButton");
    Row("ComboBox2", "GroupBox1", {32, 348, 145, 21}, {}, "QComboBox");
    Row("Button2", "GroupBox1", {36, 388, 121, 25}, u"Usuń z listy"_s, "QPushButton");
    Row("Button3", "GroupBox1", {36, 424, 121, 25}, u"Zapisz listę do pliku"_s, "QPushButton");
    Row("Panel2", "ClientArea", {0, 0, 485, 479}, u"Panel2"_s, "TPanel");
    Row("GroupBox2", "Panel2", {1, 1, 483, 228}, u"Ekran podglądu tworzonej postaci:"_s, "QGroupBox");
    Row("Panel1", "GroupBox2", {2, 15, 479, 211}, u"Panel1"_s, "TPanel");
    Row("GroupBox3", "Panel2", {1, 229, 483, 249},
        u"Podgląd aktywnego zasobu grafiki/ Kliknij aby wybrać klatkę"_s, "QGroupBox");
    Row("ScrollBox1", "GroupBox3", {2, 15, 479, 232}, {}, "TScrollBox");
    // Image1 sits on the scroll box's canvas; its size follows the sheet shown.
    Row("Image1", "", {4, 0, 453, 221}, {}, "TImage");
}

void TestForm::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    QFETCH(QString, kind);
    auto *Control = Form->findChild<QWidget *>(name);
    QVERIFY(Control);
    QVERIFY(Control->inherits(kind.toLatin1().constData()));
    if (!parent.isEmpty())
        QCOMPARE(Control->parentWidget()->objectName(), parent);
    QCOMPARE(Control->geometry(), place);
    QCOMPARE(textOf(Control), text);
}

void TestForm::radioGroups()
{
    const QStringList Directions{u"na północ"_s, u"na południe"_s, u"na zachód"_s, u"na wschód"_s};
    const QStringList Scales{u"1:1"_s, u"2:1"_s, u"4:1"_s};
    for (auto [Group, Items] : {std::pair{Form->RadioGroup1, Directions}, std::pair{Form->RadioGroup2, Scales}}) {
        QCOMPARE(Group->Count(), Items.size());
        for (int Index = 0; Index < Items.size(); ++Index) {
            QCOMPARE(Group->button(Index)->text(), Items[Index]);
            QVERIFY(Group->rect().contains(Group->button(Index)->geometry()));
        }
        QCOMPARE(Group->ItemIndex(), 0);
    }
    QCOMPARE(Form->Label1->text(), u"Wybierz grafikę:"_s);
    QCOMPARE(Form->Label1->pos(), QPoint(12, 24));
    QCOMPARE(Form->Label2->text(), u"Wybierz postać:"_s);
    QCOMPARE(Form->Label2->pos(), QPoint(32, 328));
}

void TestForm::tabOrder()
{
    showForm();
    Form->ComboBox1->setFocus();
    QTRY_VERIFY(Form->ComboBox1->hasFocus());
    // The radio groups are entered at their checked item; the preview side takes no focus.
    // The sheet takes the focus for keyboard picking after every control of the parameters.
    const QList<QWidget *> Expected{Form->RadioGroup2->button(0), Form->RadioGroup1->button(0),
                                    Form->Button1, Form->Button2, Form->ComboBox2, Form->Button3,
                                    Form->Image1, Form->ComboBox1};
    for (QWidget *Next : Expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), Next);
    }
}

void TestForm::noTextIsClipped()
{
    showForm();
    for (QWidget *Control : Form->findChildren<QWidget *>()) {
        const QString Text = textOf(Control);
        if (Text.isEmpty() || qobject_cast<TPanel *>(Control))
            continue;
        const int Needed = Control->fontMetrics().horizontalAdvance(Text);
        int Room = Control->width();
        if (qobject_cast<QPushButton *>(Control))
            Room -= 8; // the button's frame and margins
        else if (qobject_cast<QGroupBox *>(Control))
            Room -= 12; // the title's indent
        else if (qobject_cast<QRadioButton *>(Control))
            Room -= 20; // the indicator
        QVERIFY2(Needed <= Room, qPrintable(u"%1: \"%2\" needs %3 px, has %4"_s.arg(
                                     Control->objectName(), Text).arg(Needed).arg(Room)));
    }
}

void TestForm::stateAfterStart()
{
    QVERIFY(!Soldier);
    QVERIFY(!Form->OmegaTimer1->Enabled());
    QVERIFY(Form->OmegaScreen1->IsReady());
    QCOMPARE(Form->OmegaSurface1->Width, 479);
    QCOMPARE(Form->OmegaSurface1->Height, 211);
    showForm();
    QCOMPARE(Form->ComboBox1->count(), 4);
    const QStringList Names{u"korpus"_s, u"twarze"_s, u"bron"_s, u"tarcze"_s};
    for (int Index = 0; Index < 4; ++Index)
        QCOMPARE(Form->ComboBox1->itemText(Index), Names[Index]);
    QCOMPARE(Form->ComboBox1->currentIndex(), 0);
    QCOMPARE(Form->Image1->size(), QSize(384, 704));
    QCOMPARE(Form->Image1->Picture(), Form->OmegaImageList1->ImageList[0].Picture);
    QVERIFY(Soldier);
    QCOMPARE(Soldier->GetX(), 207.0f);
    QCOMPARE(Soldier->GetY(), 81.0f);
    QVERIFY(Form->OmegaTimer1->Enabled());
}

void TestForm::firstFrameShowsStartingPhase()
{
    showForm();
    Now += 16;
    Form->OmegaTimer1->tick();
    // Drawn at phase 0, then moved by the 16 ms that passed.
    QCOMPARE(Soldier->GetFrameIndex(), 0);
    QCOMPARE(Soldier->WalkPhase, 5.0 * double(0.016f));

    const QImage &Frame = Form->Panel1->presentedPicture();
    QCOMPARE(Frame.size(), Form->Panel1->contentsRect().size());
    // Away from the soldier the preview is dark blue.
    QCOMPARE(Frame.pixel(2, 2), DarkBlue);
    QCOMPARE(Frame.pixel(Frame.width() - 3, Frame.height() - 3), DarkBlue);
    // The back buffer holds tile 0 of the body sheet at (207, 81), key colour left out.
    const QImage Tile = Form->OmegaImageList1->ImageList[0].Picture.copy(0, 0, 32, 32).convertToFormat(QImage::Format_RGB32);
    const QImage &Buffer = Form->OmegaScreen1->backBuffer();
    int Drawn = 0;
    for (int Y = 0; Y < 32; ++Y)
        for (int X = 0; X < 32; ++X) {
            const QRgb Sheet = Tile.pixel(X, Y);
            const QRgb Expected = (Sheet & 0xFFFFFFu) == 0 ? DarkBlue : Sheet;
            QCOMPARE(Buffer.pixel(207 + X, 81 + Y), Expected);
            Drawn += Expected != DarkBlue;
        }
    QVERIFY(Drawn > 100); // the body tile holds a figure
}

void TestForm::frameAfterPauseAdvancesByCap()
{
    showForm();
    Now += 16;
    Form->OmegaTimer1->tick();
    const double Before = Soldier->WalkPhase;
    Now += 30'000; // thirty seconds in a modal dialog
    Form->OmegaTimer1->tick();
    QCOMPARE(Soldier->WalkPhase, Before + 5.0 * double(0.1f));
}

void TestForm::noFrameWhileModalLoopRuns_data()
{
    QTest::addColumn<bool>("saveDialog"); // the save dialog; else the error box
    QTest::addColumn<bool>("busy");       // the back-to-back loop; else the sleeping one
    QTest::newRow("error box") << false << false;
    QTest::newRow("save dialog") << true << false;
    QTest::newRow("error box, back to back") << false << true;
    QTest::newRow("save dialog, back to back") << true << true;
}

void TestForm::noFrameWhileModalLoopRuns()
{
    QFETCH(bool, saveDialog);
    QFETCH(bool, busy);
    Form->OmegaTimer1->setBusyLoop(busy);
    showForm();
    // Frames run, whether their picture is presented or repeats the one shown and is skipped.
    const auto FramesRun = [this] {
        return Form->OmegaSurface1->presentedFrames() + Form->OmegaSurface1->skippedFrames();
    };
    // The idle loop itself runs the frames; the clock stands still until the dialog opens.
    QTRY_VERIFY(FramesRun() > 0);
    const double Phase = Soldier->WalkPhase;
    quint64 Frames = FramesRun();

    // Inside the modal loop the clock runs on: 20 turns of the loop, 50 ms apart on the clock.
    int Turns = 0;
    double PhaseInside = -1;
    quint64 FramesInside = 0;
    QString Modal;
    QTimer Inside;
    connect(&Inside, &QTimer::timeout, &Inside, [&] {
        auto *Dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!Dialog)
            return;
        Now += 50;
        if (++Turns < 20)
            return;
        Inside.stop();
        PhaseInside = Soldier->WalkPhase;
        FramesInside = FramesRun();
        Modal = QString::fromLatin1(Dialog->metaObject()->className());
        Dialog->reject();
    });
    Inside.start(1);
    // The frame counter of the loop before the dialog: frames with the still clock add nothing.
    Frames = FramesRun();
    if (saveDialog)
        QTest::mouseClick(Form->Button3, Qt::LeftButton);
    else
        guard([] { throw std::runtime_error("Stream write error"); });
    QCOMPARE(Modal, saveDialog ? u"QFileDialog"_s : u"QMessageBox"_s);
    QCOMPARE(Turns, 20);
    QCOMPARE(FramesInside, Frames);
    QCOMPARE(PhaseInside, Phase);

    // Afterwards the frames resume, the first with one capped step, the rest with none.
    QTRY_VERIFY(FramesRun() > Frames + 1);
    QCOMPARE(Soldier->WalkPhase, Phase + 5.0 * double(0.1f));
}

void TestForm::walksAgainAfterFailedSave_data()
{
    QTest::addColumn<bool>("busy"); // the back-to-back loop; else the sleeping one
    QTest::newRow("sleeping") << false;
    QTest::newRow("back to back") << true;
}

void TestForm::walksAgainAfterFailedSave()
{
    // The save into a folder that does not exist fails; its message box is closed with Enter,
    // as the user does. The preview must walk from the next frame on, every time: a frame loop
    // left waiting for an event that never comes stands still until the mouse moves.
    QFETCH(bool, busy);
    Form->OmegaTimer1->setBusyLoop(busy);
    // The real clock: the walk moves as time passes, as in the program.
    Form->OmegaTimer1->setClock(std::make_unique<TSteadyClock>());
    showForm();
    QTRY_VERIFY(Form->OmegaSurface1->presentedFrames() > 0);
    const QString Missing = QDir::tempPath() + u"/taliwor-no-such-folder/lista.txt"_s;
    QVERIFY(!QFileInfo::exists(QFileInfo(Missing).absolutePath()));
    constexpr int Repetitions = 40;
    QStringList Stalls;
    for (int Repetition = 0; Repetition < Repetitions; ++Repetition) {
        ModalScript Script;
        ShownBox Box;
        Script.fileDialog(Missing);
        Script.messageBoxKey(&Box, Qt::Key_Return);
        QTest::mouseClick(Form->Button3, Qt::LeftButton);
        QVERIFY(Script.done());
        QCOMPARE(Script.Unexpected.join(u" / "), QString());
        QVERIFY2(Box.Icon == QMessageBox::Critical, qPrintable(Box.Text));
        // Whatever the box left queued runs first; no input comes after it.
        const double Phase = Soldier->WalkPhase;
        QElapsedTimer Since;
        Since.start();
        // The walk's next tile is at most 0.2 s away; a frame loop that runs moves the phase
        // within a few of them. 0.5 s leaves room for a loaded machine; the stall lasted 1.5 s.
        while (Soldier->WalkPhase == Phase && Since.elapsed() < 500)
            QTest::qWait(1);
        if (Soldier->WalkPhase == Phase)
            Stalls << QString::number(Repetition);
    }
    QVERIFY2(Stalls.isEmpty(), qPrintable(u"stood still after repetitions "_s + Stalls.join(u", ")));
}

void TestForm::heldEnterAfterFailedSaveOpensNothing_data()
{
    QTest::addColumn<bool>("busy");        // the back-to-back loop; else the sleeping one
    QTest::addColumn<QStringList>("keys"); // what the held key sends the main window (sendKeys)
    const QStringList OneRepeat{u"repeat"_s, u"release"_s};
    QStringList Second(25, u"repeat"_s);
    Second << u"release"_s;
    QStringList SecondUnmarked(25, u"pair"_s);
    SecondUnmarked << u"release"_s;
    for (const bool Busy : {false, true}) {
        const QString Loop = Busy ? u"back to back, "_s : u"sleeping, "_s;
        QTest::newRow(qPrintable(Loop + u"one repeat"_s)) << Busy << OneRepeat;
        QTest::newRow(qPrintable(Loop + u"a second held"_s)) << Busy << Second;
        QTest::newRow(qPrintable(Loop + u"a second held, its repeats unmarked"_s)) << Busy << SecondUnmarked;
    }
}

void TestForm::heldEnterAfterFailedSaveOpensNothing()
{
    // The message box of a failed save is closed with Enter, and the key stays down: once the
    // box has gone, its repeats reach the main window, where the save button still has the
    // focus. They must open nothing (each one opened the save dialog again, took the same name
    // and failed into the box again, the preview standing under them), and the preview walks
    // on from its next frame.
    QFETCH(bool, busy);
    QFETCH(QStringList, keys);
    Form->OmegaTimer1->setBusyLoop(busy);
    showForm();
    QTRY_COMPARE(QApplication::activeWindow(), Form.data());
    const QString Missing = QDir::tempPath() + u"/taliwor-no-such-folder/lista.txt"_s;
    QVERIFY(!QFileInfo::exists(QFileInfo(Missing).absolutePath()));
    ModalScript Script;
    ShownBox Box;
    Script.fileDialog(Missing);
    Script.messageBoxKey(&Box, Qt::Key_Return);
    QTest::mouseClick(Form->Button3, Qt::LeftButton);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "_s), QString());
    QVERIFY2(Box.Icon == QMessageBox::Critical, qPrintable(Box.Text));
    // The window manager gives the focus back to the main window, to the button clicked.
    Form->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), Form.data());
    QCOMPARE(QApplication::focusWidget(), Form->Button3);

    const QImage Before = Form->Panel1->presentedPicture().copy();
    // The box had the first press; the repeats and the release come here. A dialog that one
    // of them opened has run its loop inside it, where the script took it as unexpected.
    sendKeys(Qt::Key_Return, Qt::NoModifier, keys);
    QCOMPARE(Script.Unexpected.join(u" / "_s), QString());
    QVERIFY(!QApplication::activeModalWidget());

    QVERIFY2(previewWalksFrom(Before), "the preview stood still after the box");
}

void TestForm::heldKeyDoesNotAnswerBox_data()
{
    QTest::addColumn<bool>("question");    // a question (ask); else a notice (tell)
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("held"); // what the key, down before the box showed, sends it
    QTest::addColumn<int>("answer");       // the question's answer to the fresh press after
    const QStringList Marked{u"repeat"_s, u"repeat"_s, u"repeat"_s, u"release"_s};
    const QStringList Unmarked{u"pair"_s, u"pair"_s, u"pair"_s, u"release"_s};
    QTest::newRow("question, Enter repeated") << true << int(Qt::Key_Return) << Marked << 0;
    QTest::newRow("question, Enter repeated unmarked") << true << int(Qt::Key_Return) << Unmarked << 0;
    QTest::newRow("question, Enter released alone") << true << int(Qt::Key_Return) << QStringList{u"release"_s} << 0;
    QTest::newRow("question, keypad Enter repeated unmarked") << true << int(Qt::Key_Enter) << Unmarked << 0;
    QTest::newRow("question, Escape repeated") << true << int(Qt::Key_Escape) << Marked << 1;
    QTest::newRow("notice, Enter repeated unmarked") << false << int(Qt::Key_Return) << Unmarked << 0;
}

// A key still down from the dialog before (Enter that confirmed a file name) reaches the box as
// repeats and a release: the box stays open for the user to read; a fresh press answers it.
void TestForm::heldKeyDoesNotAnswerBox()
{
    QFETCH(bool, question);
    QFETCH(int, key);
    QFETCH(QStringList, held);
    QFETCH(int, answer);
    showForm();
    QTRY_COMPARE(QApplication::activeWindow(), Form.data());
    bool Shown = false, Active = false, OpenAfterHeld = false, ClosedByPress = false;
    QTimer Poll;
    connect(&Poll, &QTimer::timeout, this, [&] {
        auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!Box || Shown)
            return;
        Shown = true;
        Box->activateWindow();
        Active = QTest::qWaitFor([Box] { return QApplication::activeWindow() == Box; });
        QWidget *Target = QApplication::focusWidget() ? QApplication::focusWidget() : Box;
        sendKeys(Qt::Key(key), Qt::NoModifier, held, Target);
        OpenAfterHeld = Box->isVisible();
        if (OpenAfterHeld) {
            sendKeys(Qt::Key(key), Qt::NoModifier, {u"press"_s, u"release"_s}, Target);
            ClosedByPress = QTest::qWaitFor([Box] { return !Box->isVisible(); }, 1000);
        }
        if (Box->isVisible())
            Box->reject();
    });
    Poll.start(10);
    qsizetype Given = -1;
    if (question)
        Given = ask(Form, QMessageBox::Question, u"Pytanie"_s, u"Zastąpić plik?"_s,
                    {{u"&Zastąp"_s, QMessageBox::AcceptRole}, {u"&Nie zastępuj"_s, QMessageBox::RejectRole}}, 0, 1);
    else
        tell(Form, QMessageBox::Information, u"Informacja"_s, u"Zapisano."_s);
    Poll.stop();
    QVERIFY(Shown);
    QVERIFY2(Active, "the box never became active");
    QVERIFY2(OpenAfterHeld, "the held key closed the box");
    QVERIFY2(ClosedByPress, "the fresh press left the box open");
    if (question)
        QCOMPARE(Given, qsizetype(answer));
}

void TestForm::walksAgainAfterNestedModalLoops_data()
{
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("where"); // where the message box opens from
    for (const bool Busy : {false, true}) {
        const QString Loop = Busy ? u"back to back, "_s : u"sleeping, "_s;
        // Two modal loops, one inside the other: the inner one's end must not resume the
        // frames under the outer box, nor the outer one's end leave them waiting.
        QTest::newRow(qPrintable(Loop + u"a box inside a box"_s)) << Busy << u"box"_s;
        // The frame's handler fails: its box runs inside the frame.
        QTest::newRow(qPrintable(Loop + u"a box from a frame"_s)) << Busy << u"frame"_s;
        // Another event filter of the application opens the box, inside the event's delivery.
        QTest::newRow(qPrintable(Loop + u"a box from an event filter"_s)) << Busy << u"filter"_s;
    }
}

namespace {

// Shows an error box, as a failing handler does, when Target gets an event of type Type.
class FailingFilter : public QObject
{
public:
    FailingFilter(QObject *Watched, QEvent::Type Kind) : Target(Watched), Type(Kind) {}

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched == Target && Event->type() == Type)
            guard([] { throw std::runtime_error("From a filter"); });
        return QObject::eventFilter(Watched, Event);
    }

private:
    QObject *Target;
    QEvent::Type Type;
};

} // namespace

void TestForm::walksAgainAfterNestedModalLoops()
{
    QFETCH(bool, busy);
    QFETCH(QString, where);
    Form->OmegaTimer1->setBusyLoop(busy);
    showForm();
    QTRY_COMPARE(QApplication::activeWindow(), Form.data());
    QTRY_VERIFY(framesRun() > 0);
    const QImage Before = Form->Panel1->presentedPicture().copy();
    ModalScript Script;
    ShownBox Outer;
    bool InnerSuspended = false;
    bool OuterSuspendedAfterInner = false;
    if (where == u"box"_s) {
        Script.messageBox(&Outer, {}, [&] {
            // The inner box, closed by its own poll: the script waits inside the outer one.
            onNextModal([&](QWidget *) { InnerSuspended = Form->OmegaTimer1->suspended(); });
            guard([] { throw std::runtime_error("Inner"); });
            QCoreApplication::processEvents();
            OuterSuspendedAfterInner = Form->OmegaTimer1->suspended();
        });
        guard([] { throw std::runtime_error("Outer"); });
        QVERIFY(InnerSuspended);
        QVERIFY2(OuterSuspendedAfterInner, "frames ran under the outer box");
    } else if (where == u"frame"_s) {
        Script.messageBoxKey(&Outer, Qt::Key_Return);
        bool Failed = false;
        const std::function<void()> Frame = Form->OmegaTimer1->OnTimer;
        Form->OmegaTimer1->OnTimer = [&] {
            if (!std::exchange(Failed, true))
                guard([] { throw std::runtime_error("In a frame"); });
            Frame();
        };
        Now += 20;
        QTRY_VERIFY(Script.done());
        Form->OmegaTimer1->OnTimer = Frame;
    } else {
        Script.messageBoxKey(&Outer, Qt::Key_Return);
        const auto Type = QEvent::Type(QEvent::registerEventType());
        FailingFilter Filter(Form->Button1, Type);
        QCoreApplication::instance()->installEventFilter(&Filter);
        QEvent Event(Type);
        QCoreApplication::sendEvent(Form->Button1, &Event);
        QCoreApplication::instance()->removeEventFilter(&Filter);
    }
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "_s), QString());
    QVERIFY2(Outer.Icon == QMessageBox::Critical, qPrintable(Outer.Text));
    QVERIFY(!QApplication::activeModalWidget());
    QCoreApplication::processEvents();
    QVERIFY2(!Form->OmegaTimer1->suspended(), "the frames still wait for a modal window");
    QVERIFY2(previewWalksFrom(Before), "the preview stood still after the boxes");
}

void TestForm::walksAgainAfterModalWindowEnds_data()
{
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("ending"); // how the modal window goes
    for (const bool Busy : {false, true}) {
        const QString Loop = Busy ? u"back to back, "_s : u"sleeping, "_s;
        QTest::newRow(qPrintable(Loop + u"hidden"_s)) << Busy << u"hidden"_s;
        QTest::newRow(qPrintable(Loop + u"destroyed"_s)) << Busy << u"destroyed"_s;
        // Qt takes a window that is no longer modal off its modal windows only when it is
        // destroyed, after its last event: nothing passes the loop's filter after that.
        QTest::newRow(qPrintable(Loop + u"modality dropped, then destroyed"_s))
            << Busy << u"modality dropped"_s;
    }
}

void TestForm::walksAgainAfterModalWindowEnds()
{
    // A modal window ends from a handler of its own; nothing else happens afterwards (no
    // input, no timer of the test): the frames must go on by themselves, from the next turn of
    // the event loop.
    QFETCH(bool, busy);
    QFETCH(QString, ending);
    Form->OmegaTimer1->setBusyLoop(busy);
    showForm();
    QTRY_VERIFY(framesRun() > 0);
    QPointer<QWindow> Modal = new QWindow;
    Modal->setModality(Qt::ApplicationModal);
    Modal->resize(100, 100);
    Modal->show();
    QVERIFY(QTest::qWaitForWindowExposed(Modal));
    QCOMPARE(QGuiApplication::modalWindow(), Modal.data());
    // The first frame that comes under the modal window stops the frames.
    Now += 20;
    QTRY_VERIFY(Form->OmegaTimer1->suspended());
    const QImage Before = Form->Panel1->presentedPicture().copy();
    if (ending == u"modality dropped"_s) {
        Modal->setModality(Qt::NonModal);
        QCoreApplication::processEvents();
        QCOMPARE(QGuiApplication::modalWindow(), Modal.data());
    }
    if (ending == u"hidden"_s)
        Modal->hide();
    else
        delete Modal.data();
    QVERIFY(!QGuiApplication::modalWindow());
    // One turn of the event loop, with nothing posted by the test.
    QCoreApplication::processEvents();
    QVERIFY2(!Form->OmegaTimer1->suspended(), "the frames still wait for the modal window");
    QVERIFY2(previewWalksFrom(Before), "the preview stood still after the modal window");
    delete Modal.data();
}

void TestForm::enterPressesFocusedButton_data()
{
    QTest::addColumn<QString>("focus"); // the control with the focus
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QStringList>("keys"); // what the key sends (sendKeys); empty: one click
    QTest::addColumn<int>("lines");     // in the list afterwards
    QTest::addColumn<QString>("dialog"); // the modal window it opened, if any
    const Qt::KeyboardModifiers None;
    const Qt::KeyboardModifiers Keypad = Qt::KeypadModifier;
    const QStringList Click; // QTest's click
    QTest::newRow("Dodaj do listy, Enter")
        << u"Button1"_s << int(Qt::Key_Return) << None << Click << 1 << QString();
    QTest::newRow("Dodaj do listy, keypad Enter")
        << u"Button1"_s << int(Qt::Key_Enter) << Keypad << Click << 1 << QString();
    QTest::newRow("Dodaj do listy, Space")
        << u"Button1"_s << int(Qt::Key_Space) << None << Click << 1 << QString();
    // A key held down clicks once, with its press; its repeats click nothing, marked or not.
    QStringList Held{u"press"_s};
    QStringList HeldUnmarked{u"press"_s};
    for (int Repeat = 0; Repeat < 6; ++Repeat) {
        Held << u"repeat"_s;
        HeldUnmarked << u"pair"_s;
    }
    Held << u"release"_s;
    HeldUnmarked << u"release"_s;
    QTest::newRow("Dodaj do listy, Enter held: one line")
        << u"Button1"_s << int(Qt::Key_Return) << None << Held << 1 << QString();
    QTest::newRow("Dodaj do listy, keypad Enter held: one line")
        << u"Button1"_s << int(Qt::Key_Enter) << Keypad << Held << 1 << QString();
    QTest::newRow("Dodaj do listy, Enter held, its repeats unmarked: one line")
        << u"Button1"_s << int(Qt::Key_Return) << None << HeldUnmarked << 1 << QString();
    QTest::newRow("Dodaj do listy, Enter twice: two lines")
        << u"Button1"_s << int(Qt::Key_Return) << None
        << QStringList{u"press"_s, u"release"_s, u"press"_s, u"release"_s} << 2 << QString();
    QTest::newRow("Zapisz listę do pliku, Enter")
        << u"Button3"_s << int(Qt::Key_Return) << None << Click << 0 << u"QFileDialog"_s;
    QTest::newRow("sheet picker, Enter: nothing")
        << u"ComboBox1"_s << int(Qt::Key_Return) << None << Click << 0 << QString();
    QTest::newRow("direction item, Enter: nothing")
        << u"RadioGroup1"_s << int(Qt::Key_Return) << None << Click << 0 << QString();
    QTest::newRow("character list, keypad Enter: nothing")
        << u"ComboBox2"_s << int(Qt::Key_Enter) << Keypad << Click << 0 << QString();
}

void TestForm::enterPressesFocusedButton()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QStringList, keys);
    QFETCH(int, lines);
    QFETCH(QString, dialog);
    showForm();
    QTRY_COMPARE(QApplication::activeWindow(), Form.data());
    QWidget *Target = focus == u"RadioGroup1"_s ? Form->RadioGroup1->button(0)
                                               : Form->findChild<QWidget *>(focus);
    QVERIFY(Target);
    Target->setFocus();
    QTRY_VERIFY(Target->hasFocus());
    const int Sheet = Form->ComboBox1->currentIndex();
    const int Direction = Form->RadioGroup1->ItemIndex();

    QString Opened;
    if (!dialog.isEmpty())
        onNextModal([&](QWidget *Modal) {
            Opened = QString::fromLatin1(Modal->metaObject()->className());
        });
    if (keys.isEmpty())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    else
        sendKeys(Qt::Key(key), modifiers, keys);
    QCOMPARE(Opened, dialog);
    QCOMPARE(Form->ComboBox2->count(), lines);
    QCOMPARE(Form->ComboBox1->currentIndex(), Sheet);
    QCOMPARE(Form->RadioGroup1->ItemIndex(), Direction);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestForm::repeatedPictureIsNotPresentedAgain()
{
    showForm();
    Now += 16;
    Form->OmegaTimer1->tick(); // draws phase 0, moves to 0.08
    const quint64 Presented = Form->Panel1->presentCount();
    const QImage Shown = Form->Panel1->presentedPicture().copy();
    Form->OmegaTimer1->tick(); // phase 0.08: the same tile, the same picture
    QCOMPARE(Form->Panel1->presentCount(), Presented);
    Now += 100;
    // Ends the wait for phase 0.5, due at 100 ms, 16 ms late: still draws phase 0.08, then moves
    // up to the due time only, 0.5, which still shows the first tile (halves go to even).
    Form->OmegaTimer1->tick();
    QCOMPARE(Form->Panel1->presentCount(), Presented);
    QCOMPARE(Form->Panel1->presentedPicture(), Shown);
    const double AtDue = 5.0 * double(float(0.084)) + 5.0 * double(0.016f);
    QCOMPARE(Soldier->WalkPhase, AtDue);
    QVERIFY(std::abs(AtDue - 0.5) < 1e-6);
    Form->OmegaTimer1->tick(); // phase 0.5, then on by the 16 ms the wake-up came late, to 0.58
    QCOMPARE(Form->Panel1->presentCount(), Presented);
    QCOMPARE(Soldier->WalkPhase, 5.0 * double(0.016f) + AtDue);
    Form->OmegaTimer1->tick(); // phase 0.58: the walk's second tile
    QCOMPARE(Soldier->GetFrameIndex(), 1);
    QCOMPARE(Form->Panel1->presentCount(), Presented + 1);
    QVERIFY(Form->Panel1->presentedPicture() != Shown);
    // The scale control changes the picture: presented at once.
    Form->RadioGroup2->button(1)->click();
    Form->OmegaTimer1->tick();
    QCOMPARE(Form->Panel1->presentCount(), Presented + 2);
}

void TestForm::loopSleepsUntilTheWalksNextStep()
{
    showForm();
    Now += 16;
    Form->OmegaTimer1->tick(); // draws phase 0, moves to 0.08: the second tile is 0.084 s away
    const qint64 Start = Now;
    QVERIFY(Form->OmegaTimer1->nextTick());
    const qint64 Wait = *Form->OmegaTimer1->nextTick() - Now;
    QVERIFY2(Wait >= 84 && Wait <= 85, qPrintable(QString::number(Wait)));
    // Waking when each tick is due: the second tile shows once the phase has passed 0.5, in the
    // frame after the one that moved it there, and then the wait is long again.
    const quint64 Presented = Form->Panel1->presentCount();
    int Ticks = 0;
    while (Soldier->GetFrameIndex() != 1 && Ticks < 5) {
        Now = std::max(Now, *Form->OmegaTimer1->nextTick());
        Form->OmegaTimer1->tick();
        ++Ticks;
    }
    QCOMPARE(Soldier->GetFrameIndex(), 1);
    QVERIFY2(Ticks <= 3, qPrintable(QString::number(Ticks)));
    QVERIFY2(Now - Start >= 84 && Now - Start <= 86, qPrintable(QString::number(Now - Start)));
    QCOMPARE(Form->Panel1->presentCount(), Presented + 1);
    QVERIFY(*Form->OmegaTimer1->nextTick() - Now >= 90);
    // A walk that stands still waits for events alone.
    Soldier->WalkRate = 0;
    Form->OmegaTimer1->tick();
    QVERIFY(!Form->OmegaTimer1->nextTick());
}

void TestForm::handlersChangeShowsInTheNextFrame_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("direction: south") << u"RadioGroup1"_s;
    QTest::newRow("scale: 2:1") << u"RadioGroup2"_s;
}

void TestForm::handlersChangeShowsInTheNextFrame()
{
    // The walk stands still, so no step brings a frame: the click's own frame shows the change.
    QFETCH(QString, control);
    showForm();
    Soldier->WalkRate = 0;
    QTRY_VERIFY(Form->Panel1->presentCount() > 0);
    QTRY_VERIFY(!Form->OmegaTimer1->nextTick());
    const quint64 Presented = Form->Panel1->presentCount();
    const QImage Before = Form->Panel1->presentedPicture().copy();
    TRadioGroup *Group = control == u"RadioGroup1"_s ? Form->RadioGroup1 : Form->RadioGroup2;
    QTest::mouseClick(Group->button(1), Qt::LeftButton);
    QTRY_COMPARE(Form->Panel1->presentCount(), Presented + 1);
    QVERIFY(Form->Panel1->presentedPicture() != Before);
    if (control == u"RadioGroup1"_s)
        QCOMPARE(Soldier->GetFrameIndex(), 3);
}

void TestForm::imageShowsSheetExactlyAsItsPng_data()
{
    QTest::addColumn<int>("sheet");
    QTest::addColumn<QString>("png");
    QTest::newRow("korpus") << 0 << u"korpus.png"_s;
    QTest::newRow("twarze") << 1 << u"twarze.png"_s;
    QTest::newRow("bron") << 2 << u"bron.png"_s;
    QTest::newRow("tarcze") << 3 << u"tarcze.png"_s;
}

void TestForm::imageShowsSheetExactlyAsItsPng()
{
    // The sheets are held as their textures, black made transparent; Image1 must still show
    // every pixel of the PNG as it is, black included.
    QFETCH(int, sheet);
    QFETCH(QString, png);
    showForm();
    Form->ComboBox1->setCurrentIndex(sheet);
    Q_EMIT Form->ComboBox1->activated(sheet);
    const QImage Expected = QImage(QStringLiteral(SHEET_PNG_DIR) + u'/' + png).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!Expected.isNull());
    QCOMPARE(Form->Image1->size(), Expected.size());
    const QImage Shown = Form->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(Shown.size(), Expected.size());
    QCOMPARE(Shown, Expected);
}

void TestForm::closeStopsFrames()
{
    showForm();
    Now += 16;
    Form->OmegaTimer1->tick();
    const quint64 Presented = Form->Panel1->presentCount();
    const double Phase = Soldier->WalkPhase;
    Form->close();
    QVERIFY(!Form->OmegaTimer1->Enabled());
    QTest::qWait(30);
    Now += 200; // time passes: a frame that ran would move the soldier
    Form->OmegaTimer1->tick();
    QCOMPARE(Soldier->WalkPhase, Phase);
    QCOMPARE(Form->Panel1->presentCount(), Presented);
    QVERIFY(Soldier); // lives until the sprite engine goes
}

void TestForm::panelResizeKeepsSoldier()
{
    showForm();
    Form->Panel1->resize(300, 150);
    QCOMPARE(Form->OmegaSurface1->Width, 300);
    QCOMPARE(Form->OmegaSurface1->Height, 150);
    QCOMPARE(Soldier->GetX(), 207.0f);
    QCOMPARE(Soldier->GetY(), 81.0f);
}

void TestForm::periodRule_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << u"Stream write error"_s << u"Stream write error."_s;
    QTest::newRow("period") << u"Done."_s << u"Done."_s;
    QTest::newRow("quote sorts before") << u"'x' is not a valid integer value"_s
                                        << u"'x' is not a valid integer value."_s;
    QTest::newRow("closing quote") << u"Bad 'x'"_s << u"Bad 'x'"_s;
    QTest::newRow("exclamation") << u"Stop!"_s << u"Stop!"_s;
    QTest::newRow("slash sorts after") << u"C:/"_s << u"C:/."_s;
    QTest::newRow("digit") << u"Cannot create file list1"_s << u"Cannot create file list1."_s;
    QTest::newRow("Polish letter") << u"Błąd zapisu: ą"_s << u"Błąd zapisu: ą."_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestForm::periodRule()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(withClosingPeriod(message), shown);
}

void TestForm::handlerExceptionIsShownAndProgramGoesOn()
{
    showForm();
    QString Title, Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    qsizetype Buttons = 0;
    onNextModal([&](QWidget *Modal) {
        auto *Box = qobject_cast<QMessageBox *>(Modal);
        QVERIFY(Box);
        Title = Box->windowTitle();
        Text = Box->text();
        Icon = Box->icon();
        Buttons = Box->buttons().size();
    });
    guard([] { throw std::runtime_error("Unable to insert a line"); });
    QCOMPARE(Title, u"Taliwor"_s);
    QCOMPARE(Text, u"Unable to insert a line."_s);
    QCOMPARE(Icon, QMessageBox::Critical);
    QCOMPARE(Buttons, 1);
    // The program goes on: the window stays, and the next click runs its handler.
    QVERIFY(Form->isVisible());
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QCOMPARE(Form->ComboBox2->count(), 1);
}

void TestForm::errorTextIsShownAsPlainText()
{
    // As in a folder named <b>x</b>: the tags must show, not make the text bold.
    QString Shown;
    Qt::TextFormat Format = Qt::AutoText;
    int Needed = 0, Given = 0;
    onNextModal([&](QWidget *Modal) {
        auto *Box = qobject_cast<QMessageBox *>(Modal);
        QVERIFY(Box);
        auto *Label = Box->findChild<QLabel *>(u"qt_msgbox_label"_s);
        QVERIFY(Label);
        Shown = Label->text();
        Format = Label->textFormat();
        Needed = Label->fontMetrics().horizontalAdvance(Shown);
        Given = Label->sizeHint().width();
    });
    guard([] { throw std::runtime_error("Cannot create file /tmp/<b>x</b>/lista.txt"); });
    QCOMPARE(Shown, u"Cannot create file /tmp/<b>x</b>/lista.txt."_s);
    QCOMPARE(Format, Qt::PlainText);
    // Room for every character, the tags included.
    QVERIFY2(Given >= Needed, qPrintable(u"%1 px for %2 px of text"_s.arg(Given).arg(Needed)));
}

int main(int argc, char *argv[])
{
    TApplication App(argc, argv);
    App.Initialize();
    App.Title = u"Taliwor"_s;
    TestForm Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "test_form.moc"
