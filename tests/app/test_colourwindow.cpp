// The colour window "Kolory postaci" on the real main window: where it opens, a size that stays
// as layers come and go, and "Inny kolor…" whose colour the preview follows while it is dragged.

#include "app/application.h"
#include "app/colourwindow.h"
#include "tests/support/formdriver.h"
#include "sprite/zolnierz.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

using namespace Qt::StringLiterals;
using sprite::layout::Layer;

class TestColourWindow : public QObject, public FormDriver
{
    Q_OBJECT

private Q_SLOTS:
    void init() { openForm(); }
    void cleanup() { delete Form; }

    void placement_data();
    void placement();
    void opensClearOfPreviewAndControls();
    void sizeStaysAcrossLayers();
    void previewFollowsDraggedColour_data();
    void previewFollowsDraggedColour();
    void teamColourAtTheTop();

private:
    // Opens the colour window with Ctrl+K and waits until it shows.
    void openColours()
    {
        shortcut(Qt::Key_K);
        QVERIFY(Form->ColourWindow1);
        QTRY_VERIFY(Form->ColourWindow1->isVisible());
    }
};

void TestColourWindow::placement_data()
{
    QTest::addColumn<QRect>("main");     // the main window's frame on a 1280 x 800 screen
    QTest::addColumn<QRect>("expected"); // the colour window's, 560 x 640 wanted
    // The preview ends 240 px below the main window's top; the list controls start 485 px
    // from its left.
    QTest::newRow("room on the right") << QRect(0, 0, 681, 497) << QRect(681, 0, 560, 640);
    QTest::newRow("room on the left only") << QRect(599, 100, 681, 497) << QRect(39, 100, 560, 640);
    QTest::newRow("right first, top kept on the screen") << QRect(10, 300, 681, 497) << QRect(691, 160, 560, 640);
    QTest::newRow("centred: below the preview, left of the controls")
        << QRect(299, 151, 681, 497) << QRect(224, 391, 560, 409);
    QTest::newRow("at the bottom: nowhere free, the screen's right edge")
        << QRect(299, 700, 681, 497) << QRect(720, 0, 560, 640);
}

void TestColourWindow::placement()
{
    QFETCH(QRect, main);
    QFETCH(QRect, expected);
    const QRect Screen(0, 0, 1280, 800);
    const QRect Placed = colourWindowPlace(Screen, main, main.top() + 239, main.left() + 485, QSize(560, 640));
    QCOMPARE(Placed, expected);
    QVERIFY(Screen.contains(Placed));
}

void TestColourWindow::opensClearOfPreviewAndControls()
{
    // The offscreen screen (800 x 600) has no room beside the window: the colour window goes
    // where it covers neither the preview nor the list controls.
    Form->move(60, 40);
    QTRY_COMPARE(Form->pos(), QPoint(60, 40));
    openColours();
    if (QTest::currentTestFailed())
        return;
    TColourWindow &Colours = *Form->ColourWindow1;
    const QRect Window = Colours.frameGeometry();
    const QRect Preview(Form->Panel1->mapToGlobal(QPoint(0, 0)), Form->Panel1->size());
    const QRect Controls(Form->GroupBox1->mapToGlobal(QPoint(0, 0)), Form->GroupBox1->size());
    QVERIFY2(!Window.intersects(Preview), qPrintable(u"%1,%2 %3x%4"_s.arg(Window.x()).arg(Window.y()).arg(Window.width()).arg(Window.height())));
    QVERIFY(!Window.intersects(Controls));
    QVERIFY(Form->screen()->availableGeometry().contains(Window));
    // Compact enough to sit beside the main window on a 1280 x 800 screen: the width it takes
    // here is the one that shows every role of every layer (the screen cuts only the height).
    QVERIFY2(Window.width() <= 1280 - Form->frameGeometry().width(), qPrintable(QString::number(Window.width())));
    auto *Rows = Colours.findChild<QScrollArea *>(u"ColourRows"_s);
    QVERIFY(Rows);
    QVERIFY(Rows->widget()->minimumSizeHint().width() <= Rows->viewport()->width());
    // Every role's buttons can be reached: the rows scroll in the window's height.
    QVERIFY(Colours.teamButton(Layer::Body, sprite::layout::body::Main, 0));
}

void TestColourWindow::sizeStaysAcrossLayers()
{
    openColours();
    if (QTest::currentTestFailed())
        return;
    TColourWindow &Colours = *Form->ColourWindow1;
    const QSize First = Colours.size();
    // Random figures put layers on and take them off; undo and redo go back and forth over them.
    QStringList Sizes;
    for (int Draw = 0; Draw < 8; ++Draw) {
        shortcut(Qt::Key_R);
        frame(0);
        Sizes << u"%1x%2"_s.arg(Colours.width()).arg(Colours.height());
    }
    for (int Step = 0; Step < 8; ++Step) {
        shortcut(Qt::Key_Z);
        frame(0);
        Sizes << u"%1x%2"_s.arg(Colours.width()).arg(Colours.height());
    }
    for (int Step = 0; Step < 8; ++Step) {
        shortcut(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        frame(0);
        Sizes << u"%1x%2"_s.arg(Colours.width()).arg(Colours.height());
    }
    QCOMPARE(Sizes, QStringList(24, u"%1x%2"_s.arg(First.width()).arg(First.height())));
}

void TestColourWindow::previewFollowsDraggedColour_data()
{
    QTest::addColumn<bool>("accept"); // OK; else Anuluj
    QTest::newRow("OK") << true;
    QTest::newRow("Anuluj") << false;
}

void TestColourWindow::previewFollowsDraggedColour()
{
    QFETCH(bool, accept);
    openColours();
    if (QTest::currentTestFailed())
        return;
    TColourWindow &Colours = *Form->ColourWindow1;
    frame(0);
    const QImage Plain = drawnSurface();
    const int Steps = Form->UndoStack->count();
    // A modal colour dialog would hold the click until it closes; this ends it and says so.
    QString HeldModal;
    QTimer Guard;
    Guard.setSingleShot(true);
    connect(&Guard, &QTimer::timeout, &Guard, [&] {
        if (QWidget *Modal = QApplication::activeModalWidget()) {
            HeldModal = QString::fromLatin1(Modal->metaObject()->className());
            if (auto *Dialog = qobject_cast<QDialog *>(Modal))
                Dialog->reject();
        }
    });
    Guard.start(3000);
    QTest::mouseClick(Colours.otherButton(Layer::Body, sprite::layout::body::Main), Qt::LeftButton);
    Guard.stop();
    QCOMPARE(HeldModal, QString());
    QPointer<QColorDialog> Dialog = Colours.colourDialog();
    QVERIFY(Dialog);
    QTRY_VERIFY(Dialog->isVisible());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(Dialog->windowTitle().startsWith(u"Inny kolor"_s));

    // Dragging: each colour shows in the preview's next frame, and no step is recorded.
    QImage Previous = Plain;
    for (const QColor Dragged : {QColor(200, 20, 20), QColor(180, 60, 20), QColor(20, 160, 40)}) {
        Dialog->setCurrentColor(Dragged);
        const quint64 Presented = Form->OmegaSurface1->presentedFrames();
        // The frame loop itself runs while the dialog is open.
        QTRY_VERIFY(Form->OmegaSurface1->presentedFrames() > Presented);
        const QImage Shown = drawnSurface();
        QVERIFY(Shown != Previous);
        QCOMPARE(Soldier->Colours.colour(Layer::Body, sprite::layout::body::Main),
                 (std::optional<sprite::layout::Rgb>{{Dragged.red(), Dragged.green(), Dragged.blue()}}));
        QCOMPARE(Form->UndoStack->count(), Steps);
        Previous = Shown;
    }
    auto *Buttons = Dialog->findChild<QDialogButtonBox *>();
    QVERIFY(Buttons);
    QPushButton *Press = Buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    QVERIFY(Press);
    QTest::mouseClick(Press, Qt::LeftButton);
    QTRY_VERIFY(!Dialog);
    frame(0);
    if (accept) {
        // One step for the whole choice; undo brings back the colour before the dialog.
        QCOMPARE(Form->UndoStack->count(), Steps + 1);
        QCOMPARE(drawnSurface(), Previous);
        shortcut(Qt::Key_Z);
        frame(0);
        QCOMPARE(drawnSurface(), Plain);
        QVERIFY(Soldier->Colours.empty());
    } else {
        QCOMPARE(Form->UndoStack->count(), Steps);
        QCOMPARE(drawnSurface(), Plain);
        QVERIFY(Soldier->Colours.empty());
    }
}

// "Kolor drużyny" is the first box of the window; a team colour there is one step that puts
// the colour on the body's and the shield's team roles, and the preview shows the figure as the
// roles the variants declare (the tabard, the shield's field and back) recoloured by hand.
void TestColourWindow::teamColourAtTheTop()
{
    Soldier->SetLayer(0, 0, 6 * sprite::layout::FramesPerRow); // the red tabard over mail
    Soldier->SetLayer(3, 3, 0);
    openColours();
    if (QTest::currentTestFailed())
        return;
    TColourWindow &Colours = *Form->ColourWindow1;
    frame(0);
    auto *Team = Colours.findChild<QGroupBox *>(u"team"_s);
    auto *Body = Colours.findChild<QGroupBox *>(u"body"_s);
    QVERIFY(Team && Body);
    QCOMPARE(Team->title(), u"Kolor drużyny"_s);
    QVERIFY(Team->isVisible());
    QVERIFY(Team->mapTo(&Colours, QPoint(0, 0)).y() < Body->mapTo(&Colours, QPoint(0, 0)).y());
    // No role row of its own in the layers' boxes.
    QVERIFY(Body->findChildren<QPushButton *>(u"body.team:niebieski"_s).isEmpty());
    const QImage Plain = drawnSurface();
    const int Steps = Form->UndoStack->count();
    QPushButton *Blue = Colours.teamButton(Layer::Body, sprite::layout::body::Team, 1);
    QVERIFY(Blue);
    QCOMPARE(Blue->parentWidget(), static_cast<QWidget *>(Team));
    QCOMPARE(Blue->toolTip(), u"niebieski"_s);
    QTest::mouseClick(Blue, Qt::LeftButton);
    frame(0);
    const sprite::layout::Rgb Niebieski{0x2c, 0x50, 0xb0};
    QCOMPARE(Soldier->Colours.colour(Layer::Body, sprite::layout::body::Team), std::optional(Niebieski));
    QCOMPARE(Soldier->Colours.colour(Layer::Shield, sprite::layout::shield::Team), std::optional(Niebieski));
    QCOMPARE(Form->UndoStack->count(), Steps + 1);
    const QImage Blued = drawnSurface();
    QVERIFY(Blued != Plain);
    QCOMPARE(Colours.swatch(Layer::Body, sprite::layout::body::Team)->toolTip(), u"#2c50b0"_s);

    // The same figure with the declared roles recoloured one by one.
    const sprite::layout::Recolours WithTeam = Soldier->Colours;
    sprite::layout::Recolours ByHand;
    ByHand.set(Layer::Body, sprite::layout::body::Under, Niebieski);
    ByHand.set(Layer::Shield, sprite::layout::shield::Field, Niebieski);
    ByHand.set(Layer::Shield, sprite::layout::shield::Back, Niebieski);
    Soldier->Colours = ByHand;
    frame(0);
    QCOMPARE(drawnSurface(), Blued);
    Soldier->Colours = WithTeam;
    frame(0);

    shortcut(Qt::Key_Z);
    frame(0);
    QVERIFY(Soldier->Colours.empty());
    QCOMPARE(drawnSurface(), Plain);
    QCOMPARE(Colours.swatch(Layer::Body, sprite::layout::body::Team)->toolTip(), u"kolory arkusza"_s);
}

int main(int argc, char *argv[])
{
    TApplication App(argc, argv);
    App.Initialize();
    App.Title = u"Taliwor"_s;
    TestColourWindow Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "test_colourwindow.moc"
