// The sheet picker and the direction and scale controls on the real main window, driven by mouse
// and keyboard events, with the preview's pixels checked against the sheets themselves.

#include "app/application.h"
#include "tests/support/formdriver.h"
#include "sprite/zolnierz.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One layer's tile as it should land on the surface: frame Frame of sheet Sheet with its
// top-left corner at (X, Y) in drawing units.
struct Tile
{
    int Sheet;
    int Frame;
    int X;
    int Y;
};

} // namespace

class TestEditingForm : public QObject, public FormDriver
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void clickOnRow_data();
    void clickOnRow();
    void pressAt_data();
    void pressAt();
    void repeatedClicksOnOneRow();
    void faceRowDrawsHeadOverUnchangedBody();
    void showingSheetLeavesSoldierAlone();
    void switchingSheetResizesImageAndScrollRange();
    void comboPickedFromItsList();
    void comboPickedWithKeyboard();
    void westKeepsPlaceAndPhaseAndDrawsWeaponUnderBody();
    void scale_data();
    void scale();
    void resizeWaitsForScaleChoice();
    void radioGroupsByKeyboard();

private:
    static void clickItem(TRadioGroup *Group, int Index);
    QImage expectedSurface(const QList<Tile> &Bottom, float Scale) const;

};

void TestEditingForm::init()
{
    openForm();
}

void TestEditingForm::cleanup()
{
    delete Form;
}

// Clicks item Index of a radio group on its round button, where a user aims.
void TestEditingForm::clickItem(TRadioGroup *Group, int Index)
{
    QRadioButton *Item = Group->button(Index);
    QTest::mouseClick(Item, Qt::LeftButton, {}, QPoint(6, Item->height() / 2));
}

// Returns the surface as it should look: dark blue, with the tiles drawn over it in order (the
// first lowest), pure black left out, every sheet pixel a solid Scale x Scale block.
QImage TestEditingForm::expectedSurface(const QList<Tile> &Bottom, float Scale) const
{
    QImage Surface(Form->OmegaSurface1->Width, Form->OmegaSurface1->Height, QImage::Format_RGB32);
    Surface.fill(DarkBlue);
    const int S = int(Scale);
    for (const Tile &T : Bottom) {
        const QImage &Picture = Form->OmegaImageList1->ImageList[T.Sheet].Picture;
        const int Left = T.Frame % 12 * 32;
        const int Top = T.Frame / 12 * 32;
        for (int V = 0; V < 32; ++V)
            for (int U = 0; U < 32; ++U) {
                const QRgb Pixel = Picture.pixel(Left + U, Top + V) | 0xFF000000u;
                if ((Pixel & 0xFFFFFFu) == 0)
                    continue;
                for (int Dy = 0; Dy < S; ++Dy)
                    for (int Dx = 0; Dx < S; ++Dx) {
                        const QPoint At((T.X + U) * S + Dx, (T.Y + V) * S + Dy);
                        if (Surface.rect().contains(At))
                            Surface.setPixel(At, Pixel);
                    }
            }
    }
    return Surface;
}

void TestEditingForm::clickOnRow_data()
{
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("x");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("shift");
    QTest::addColumn<int>("firstFrame");
    const Qt::MouseButton Left = Qt::LeftButton;
    const Qt::KeyboardModifiers None;
    QTest::newRow("korpus top row, y 0") << int(Korpus) << 0 << 10 << Left << None << 0;
    QTest::newRow("korpus top row, y 31") << int(Korpus) << 31 << 200 << Left << None << 0;
    QTest::newRow("korpus row 1, y 32") << int(Korpus) << 32 << 10 << Left << None << 12;
    QTest::newRow("korpus last pixel row") << int(Korpus) << 703 << 10 << Left << None << 252;
    QTest::newRow("korpus row 5, east end") << int(Korpus) << 170 << 383 << Left << None << 60;
    QTest::newRow("twarze y 31") << int(Twarze) << 31 << 100 << Left << None << 0;
    QTest::newRow("twarze y 32") << int(Twarze) << 32 << 100 << Left << None << 12;
    QTest::newRow("bron last pixel row") << int(Bron) << 1055 << 10 << Left << None << 384;
    QTest::newRow("bron right click") << int(Bron) << 64 << 300 << Qt::RightButton << None << 24;
    QTest::newRow("tarcze y 0") << int(Tarcze) << 0 << 1 << Left << None << 0;
    QTest::newRow("tarcze middle click") << int(Tarcze) << 95 << 50 << Qt::MiddleButton << None
                                         << 24;
    QTest::newRow("korpus shift+ctrl click")
        << int(Korpus) << 64 << 10 << Left
        << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier) << 24;
}

void TestEditingForm::clickOnRow()
{
    QFETCH(int, sheet);
    QFETCH(int, y);
    QFETCH(int, x);
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, shift);
    QFETCH(int, firstFrame);

    // A body variant that no row under test gives, so that a click on row 0 shows too.
    Soldier->SetLayer(0, 0, 132);
    chooseSheet(sheet);
    Layers Expected = layersOf(*Soldier);
    int *Sheets[] = {&Expected.BodySheet, &Expected.FaceSheet, &Expected.WeaponSheet,
                     &Expected.ShieldSheet};
    int *Frames[] = {&Expected.BodyFrame, &Expected.FaceFrame, &Expected.WeaponFrame,
                     &Expected.ShieldFrame};
    *Sheets[sheet] = sheet;
    *Frames[sheet] = firstFrame;
    const QPointF Place(Soldier->GetX(), Soldier->GetY());

    clickRow(y, button, x, shift);
    QCOMPARE(layersOf(*Soldier), Expected);
    // The sprite draws the body from the body sheet; the soldier does not move.
    QCOMPARE(Soldier->Image(), &Form->OmegaImageList1->ImageList[0]);
    QCOMPARE(QPointF(Soldier->GetX(), Soldier->GetY()), Place);
}

void TestEditingForm::pressAt_data()
{
    QTest::addColumn<QPointF>("position"); // in Image1, showing "korpus" (384 x 704)
    QTest::addColumn<int>("firstFrame");   // of the body afterwards; 132: unchanged
    constexpr int Unchanged = 132;
    QTest::newRow("above the picture") << QPointF(10, -12) << Unchanged;
    QTest::newRow("just above the picture") << QPointF(10, -0.4) << Unchanged;
    QTest::newRow("just below the picture") << QPointF(10, 704) << Unchanged;
    QTest::newRow("far below the picture") << QPointF(10, 2000) << Unchanged;
    QTest::newRow("left of the picture") << QPointF(-3, 40) << Unchanged;
    QTest::newRow("just left of the picture") << QPointF(-0.5, 40) << Unchanged;
    QTest::newRow("right of the picture") << QPointF(384, 40) << Unchanged;
    QTest::newRow("y 31.6: lower half of row 0's last line") << QPointF(10, 31.6) << 0;
    QTest::newRow("y 63.5: row 1") << QPointF(10, 63.5) << 12;
    QTest::newRow("y 32.0: row 1") << QPointF(10, 32.0) << 12;
    QTest::newRow("y 703.9: the last line") << QPointF(10, 703.9) << 252;
    QTest::newRow("x 383.7, y 0.2: the last column") << QPointF(383.7, 0.2) << 0;
}

// A press that Qt delivers to Image1 while the left button, pressed on the sheet, is still held:
// a right press wherever the pointer has moved since, even off the picture.
void TestEditingForm::pressAt()
{
    QFETCH(QPointF, position);
    QFETCH(int, firstFrame);
    Soldier->SetLayer(0, 0, 132);
    Layers Expected = layersOf(*Soldier);
    Expected.BodyFrame = firstFrame;
    QMouseEvent Press(QEvent::MouseButtonPress, position, Form->Image1->mapToGlobal(position),
                      Qt::RightButton, Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(Form->Image1, &Press);
    QCOMPARE(layersOf(*Soldier), Expected);
    // "Dodaj do listy" then saves a line of the sheet.
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QCOMPARE(Form->ComboBox2->itemText(0), u"%1 -1 -1 -1"_s.arg(firstFrame));
}

void TestEditingForm::repeatedClicksOnOneRow()
{
    chooseSheet(Bron);
    clickRow(5 * 32 + 3, Qt::LeftButton, 20);
    const Layers After = layersOf(*Soldier);
    QCOMPARE(After.WeaponFrame, 60);
    clickRow(5 * 32 + 30, Qt::LeftButton, 370);
    QCOMPARE(layersOf(*Soldier), After);
    QTest::mouseDClick(Form->Image1, Qt::LeftButton, {}, QPoint(200, 5 * 32 + 16));
    QCOMPARE(layersOf(*Soldier), After);
}

void TestEditingForm::faceRowDrawsHeadOverUnchangedBody()
{
    chooseSheet(Twarze);
    clickRow(100);
    QCOMPARE(Soldier->FaceSheet, 1);
    QCOMPARE(Soldier->FaceFrame, 36);
    QCOMPARE(Soldier->BodySheet, 0);
    QCOMPARE(Soldier->BodyFrame, 0);
    QCOMPARE(Soldier->Image(), &Form->OmegaImageList1->ImageList[0]);

    // Walking north at phase 0: body tile 0, then face tile 36 sixteen units higher.
    frame();
    QCOMPARE(drawnSurface(), expectedSurface({{Korpus, 0, 207, 81}, {Twarze, 36, 207, 65}}, 1));
}

void TestEditingForm::showingSheetLeavesSoldierAlone()
{
    const Layers Before = layersOf(*Soldier);
    for (int Sheet : {Tarcze, Twarze, Bron}) {
        chooseSheet(Sheet);
        QCOMPARE(Form->Image1->Picture(), Form->OmegaImageList1->ImageList[Sheet].Picture);
    }
    QCOMPARE(layersOf(*Soldier), Before);
    frame();
    QCOMPARE(drawnSurface(), expectedSurface({{Korpus, 0, 207, 81}}, 1));
}

void TestEditingForm::switchingSheetResizesImageAndScrollRange()
{
    QScrollBar *Range = Form->ScrollBox1->verticalScrollBar();
    chooseSheet(Bron);
    QCOMPARE(Form->Image1->size(), QSize(384, 1056));
    const int Bron = Range->maximum();
    chooseSheet(Korpus);
    QCOMPARE(Form->Image1->size(), QSize(384, 704));
    QCOMPARE(Form->Image1->Picture(), Form->OmegaImageList1->ImageList[Korpus].Picture);
    QCOMPARE(Range->maximum(), Bron - (1056 - 704));
    // The whole sheet can still be scrolled into view.
    QCOMPARE(Range->maximum() + Form->ScrollBox1->viewport()->height(),
             Form->ScrollBox1->canvas()->height());
}

void TestEditingForm::comboPickedFromItsList()
{
    Form->ComboBox1->showPopup();
    QAbstractItemView *List = Form->ComboBox1->view();
    QVERIFY(QTest::qWaitForWindowExposed(List->window()));
    const QRect Item = List->visualRect(List->model()->index(Bron, 0));
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, Item.center());
    QTRY_VERIFY(!List->window()->isVisible());
    QCOMPARE(Form->ComboBox1->currentIndex(), int(Bron));
    QCOMPARE(Form->Image1->size(), QSize(384, 1056));
    clickRow(1055);
    QCOMPARE(Soldier->WeaponSheet, 2);
    QCOMPARE(Soldier->WeaponFrame, 384);
}

void TestEditingForm::comboPickedWithKeyboard()
{
    // Tab from the last control of the parameters group passes the sheet's keyboard picking and
    // wraps round to the sheet picker.
    Form->Button3->setFocus();
    QTRY_VERIFY(Form->Button3->hasFocus());
    QTest::keyClick(Form->Button3, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), Form->Image1);
    QTest::keyClick(Form->Image1, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), Form->ComboBox1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(Form->Image1->size(), QSize(384, 1056));
    QCOMPARE(Form->Image1->Picture(), Form->OmegaImageList1->ImageList[Bron].Picture);
    clickRow(1055);
    QCOMPARE(Soldier->WeaponSheet, 2);
    QCOMPARE(Soldier->WeaponFrame, 384);
}

void TestEditingForm::westKeepsPlaceAndPhaseAndDrawsWeaponUnderBody()
{
    chooseSheet(Bron);
    clickRow(2 * 32 + 10); // weapon row 2: first frame 24
    frame(100);
    frame(100); // phase 1.0: the middle step of each group
    QCOMPARE(Soldier->WalkPhase, 5.0 * double(0.1f) * 2);
    const double Phase = Soldier->WalkPhase;

    clickItem(Form->RadioGroup1, 2);
    QCOMPARE(Form->RadioGroup1->ItemIndex(), 2);
    QCOMPARE(Soldier->Direction, 6);
    QCOMPARE(Soldier->WalkPhase, Phase);
    QCOMPARE(Soldier->GetX(), 207.0f);
    QCOMPARE(Soldier->GetY(), 81.0f);
    QCOMPARE(Form->OmegaScreen1->ScaleX, 1.0f);

    // West, middle step: column 7 of each layer's row; the weapon first, under the body.
    frame(0);
    const QList<Tile> WeaponUnder{{Bron, 24 + 7, 207, 81}, {Korpus, 7, 207, 81}};
    const QList<Tile> WeaponOver{{Korpus, 7, 207, 81}, {Bron, 24 + 7, 207, 81}};
    QVERIFY(expectedSurface(WeaponUnder, 1) != expectedSurface(WeaponOver, 1));
    QVERIFY(expectedSurface(WeaponUnder, 1) != expectedSurface({{Bron, 24 + 6, 207, 81}, {Korpus, 6, 207, 81}}, 1));
    QCOMPARE(drawnSurface(), expectedSurface(WeaponUnder, 1));
}

void TestEditingForm::scale_data()
{
    QTest::addColumn<QList<int>>("items");
    QTest::addColumn<float>("scale");
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QRect>("bodyOnSurface");
    QTest::newRow("2:1") << QList<int>{1} << 2.0f << QPointF(96, 37) << QRect(192, 74, 64, 64);
    QTest::newRow("4:1") << QList<int>{2} << 4.0f << QPointF(40, 14) << QRect(160, 56, 128, 128);
    QTest::newRow("4:1 then 1:1") << QList<int>{2, 0} << 1.0f << QPointF(207, 81)
                                  << QRect(207, 81, 32, 32);
    QTest::newRow("2:1 then 4:1") << QList<int>{1, 2} << 4.0f << QPointF(40, 14)
                                  << QRect(160, 56, 128, 128);
}

void TestEditingForm::scale()
{
    QFETCH(QList<int>, items);
    QFETCH(float, scale);
    QFETCH(QPointF, position);
    QFETCH(QRect, bodyOnSurface);

    for (int Item : items) {
        clickItem(Form->RadioGroup2, Item);
        QCOMPARE(Form->RadioGroup2->ItemIndex(), Item);
        frame();
    }
    QCOMPARE(Form->OmegaScreen1->ScaleX, scale);
    QCOMPARE(Form->OmegaScreen1->ScaleY, scale);
    QCOMPARE(QPointF(Soldier->GetX(), Soldier->GetY()), position);
    QCOMPARE(Soldier->Direction, 0);

    // Body tile 0 as a block of solid sheet pixels, dark blue around and between them, and
    // nothing drawn outside the block.
    const QImage Expected = expectedSurface({{Korpus, 0, int(position.x()), int(position.y())}},
                                            scale);
    QCOMPARE(drawnSurface(), Expected);
    const QImage Blue = expectedSurface({}, scale);
    QImage Outside = drawnSurface();
    for (int Y = bodyOnSurface.top(); Y <= bodyOnSurface.bottom(); ++Y)
        for (int X = bodyOnSurface.left(); X <= bodyOnSurface.right(); ++X)
            Outside.setPixel(X, Y, DarkBlue);
    QCOMPARE(Outside, Blue);
}

void TestEditingForm::resizeWaitsForScaleChoice()
{
    Form->Panel1->resize(300, 150);
    QCOMPARE(Form->OmegaSurface1->Width, 300);
    clickItem(Form->RadioGroup1, 1);
    QCOMPARE(Soldier->Direction, 3);
    chooseSheet(Twarze);
    clickRow(40);
    QCOMPARE(QPointF(Soldier->GetX(), Soldier->GetY()), QPointF(207, 81));

    // (300 - 32) / 2 = 134, halved 67; (150 - 32) / 2 = 59, halved (toward zero) 29.
    clickItem(Form->RadioGroup2, 1);
    QCOMPARE(QPointF(Soldier->GetX(), Soldier->GetY()), QPointF(67 - 16, 29 - 8));
    clickItem(Form->RadioGroup2, 0);
    QCOMPARE(QPointF(Soldier->GetX(), Soldier->GetY()), QPointF(134 - 16, 59 - 8));
}

void TestEditingForm::radioGroupsByKeyboard()
{
    Form->ComboBox1->setFocus();
    QTRY_VERIFY(Form->ComboBox1->hasFocus());
    auto Key = [](Qt::Key Which) { QTest::keyClick(QApplication::focusWidget(), Which); };

    // Tab enters the scale group at its checked item; an arrow key checks the next one.
    Key(Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), Form->RadioGroup2->button(0));
    Key(Qt::Key_Down);
    QCOMPARE(Form->RadioGroup2->ItemIndex(), 1);
    QCOMPARE(Form->OmegaScreen1->ScaleX, 2.0f);
    QCOMPARE(QPointF(Soldier->GetX(), Soldier->GetY()), QPointF(96, 37));
    Key(Qt::Key_Down);
    QCOMPARE(Form->OmegaScreen1->ScaleY, 4.0f);
    QCOMPARE(QPointF(Soldier->GetX(), Soldier->GetY()), QPointF(40, 14));

    // On to the direction group.
    Key(Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), Form->RadioGroup1->button(0));
    Key(Qt::Key_Down);
    QCOMPARE(Soldier->Direction, 3);
    Key(Qt::Key_Down);
    QCOMPARE(Soldier->Direction, 6);
    Key(Qt::Key_Down);
    QCOMPARE(Soldier->Direction, 9);
    Key(Qt::Key_Up);
    QCOMPARE(Soldier->Direction, 6);
    QCOMPARE(Form->RadioGroup1->ItemIndex(), 2);
    // Turning does not move the soldier or change the scale.
    QCOMPARE(QPointF(Soldier->GetX(), Soldier->GetY()), QPointF(40, 14));
    QCOMPARE(Form->OmegaScreen1->ScaleX, 4.0f);
}

int main(int argc, char *argv[])
{
    TApplication App(argc, argv);
    App.Initialize();
    App.Title = u"Taliwor"_s;
    TestEditingForm Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "test_editing_form.moc"
