// Keyboard picking in the sheet picker of the real main window (app/form1_picker.cpp).

#include "tests/support/menudriver.h"

#include "sprite/zolnierz.h"

using namespace Qt::StringLiterals;

class TestMenuPicker : public QObject, public MenuDriver
{
    Q_OBJECT

private Q_SLOTS:
    void init() { openMenuForm(); }
    void cleanup() { closeMenuForm(); }

    void keyboardPickingEqualsClicks_data();
    void keyboardPickingEqualsClicks();
    void highlightOnlyWhileFocused();

private:
    void focusPicker();
};

// Reaches the sheet picker as a keyboard user does: Tab from the last button.
void TestMenuPicker::focusPicker()
{
    Form->Button3->setFocus();
    QTRY_VERIFY(Form->Button3->hasFocus());
    QTest::keyClick(Form->Button3, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), Form->Image1);
}

void TestMenuPicker::keyboardPickingEqualsClicks_data()
{
    QTest::addColumn<int>("sheet");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("row");
    QTest::newRow("korpus: Down, Down, Enter")
        << int(Korpus) << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << 2;
    QTest::newRow("korpus: Up at the top stays") << int(Korpus) << QList<int>{Qt::Key_Up, Qt::Key_Space} << 0;
    QTest::newRow("korpus: Down past the end stays")
        << int(Korpus) << QList<int>{Qt::Key_End, Qt::Key_Down, Qt::Key_Return} << 21;
    QTest::newRow("twarze: End, Space") << int(Twarze) << QList<int>{Qt::Key_End, Qt::Key_Space} << 28;
    // The scroll box shows seven whole rows: a page.
    QTest::newRow("bron: Page Down twice, Up, keypad Enter")
        << int(Bron) << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_Enter} << 13;
    QTest::newRow("bron: End, Page Up") << int(Bron) << QList<int>{Qt::Key_End, Qt::Key_PageUp, Qt::Key_Return} << 25;
    QTest::newRow("tarcze: End, Home, Down")
        << int(Tarcze) << QList<int>{Qt::Key_End, Qt::Key_Home, Qt::Key_Down, Qt::Key_Return} << 1;
}

void TestMenuPicker::keyboardPickingEqualsClicks()
{
    QFETCH(int, sheet);
    QFETCH(QList<int>, keys);
    QFETCH(int, row);
    chooseSheet(sheet);
    const Layers Before = layersOf(*Soldier);
    focusPicker();
    for (int Key : keys)
        QTest::keyClick(Form->Image1, Qt::Key(Key));
    const Layers ByKeys = layersOf(*Soldier);
    QVERIFY(ByKeys != Before || row == 0);

    // The row stands inside the scroll box's view.
    QWidget *View = Form->ScrollBox1->viewport();
    const QRect Row(Form->Image1->mapTo(View, QPoint(0, row * 32)), QSize(384, 32));
    QVERIFY2(View->rect().contains(Row), qPrintable(u"row at %1 in a view of height %2"_s
                                                        .arg(Row.top()).arg(View->height())));

    // A click on that row, from the same soldier, dresses it the same.
    Soldier->SetLayer(quint8(sheet), sheet == Korpus ? 0 : -1, sheet == Korpus ? 0 : -1);
    QCOMPARE(layersOf(*Soldier), Before);
    QTest::mouseClick(Form->Image1, Qt::LeftButton, {}, QPoint(200, row * 32 + 17));
    QCOMPARE(layersOf(*Soldier), ByKeys);
    const int Frames[] = {Soldier->BodyFrame, Soldier->FaceFrame, Soldier->WeaponFrame,
                          Soldier->ShieldFrame};
    QCOMPARE(Frames[sheet], row * 12);
}

void TestMenuPicker::highlightOnlyWhileFocused()
{
    const auto Look = [this] { return Form->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const QImage Sheet = Form->Image1->Picture().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(Look(), Sheet);
    focusPicker();
    QTest::keyClick(Form->Image1, Qt::Key_Down);
    const QImage Focused = Look();
    QVERIFY(Focused != Sheet);
    // Only row 1 changed.
    QCOMPARE(Focused.copy(0, 0, 384, 32), Sheet.copy(0, 0, 384, 32));
    QCOMPARE(Focused.copy(0, 64, 384, 704 - 64), Sheet.copy(0, 64, 384, 704 - 64));
    QTest::keyClick(Form->Image1, Qt::Key_Tab);
    QTRY_VERIFY(!Form->Image1->hasFocus());
    QCOMPARE(Look(), Sheet);
    // A click moves the highlight to its row, for the keyboard to go on from there; a click does
    // not take the focus, so nothing shows.
    clickRow(5 * 32 + 3);
    QCOMPARE(Form->Image1->highlightedRow(), 5);
    QCOMPARE(Look(), Sheet);
    focusPicker();
    QTest::keyClick(Form->Image1, Qt::Key_Down);
    QTest::keyClick(Form->Image1, Qt::Key_Return);
    QCOMPARE(Soldier->BodyFrame, 6 * 12);
}

TALIWOR_MENU_TEST_MAIN(TestMenuPicker)

#include "test_menu_picker.moc"
