#pragma once

// The real main window driven as a user drives it, its preview on a clock that stands still
// until the test moves it. A test class takes it as its second base, after QObject.

#include "app/form1.h"
#include "tests/support/manualclock.h"
#include "sprite/layout/preview.h"
#include "sprite/zolnierz.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QWindow>

// The preview's background.
constexpr QRgb DarkBlue = sprite::layout::preview::BackgroundArgb;
// The sheet picker's entries, in order.
enum Sheet { Korpus, Twarze, Bron, Tarcze };

// The soldier's variant choices, to tell what a click changed from what it left alone.
struct Layers
{
    int BodySheet, FaceSheet, WeaponSheet, ShieldSheet;
    int BodyFrame, FaceFrame, WeaponFrame, ShieldFrame;
    friend bool operator==(const Layers &, const Layers &) = default;
};

inline Layers layersOf(const tZolnierz &S)
{
    return {S.BodySheet, S.FaceSheet, S.WeaponSheet, S.ShieldSheet,
            S.BodyFrame, S.FaceFrame, S.WeaponFrame, S.ShieldFrame};
}

inline char *toString(const Layers &L)
{
    return QTest::toString(QStringLiteral("sheets %1 %2 %3 %4, frames %5 %6 %7 %8")
                               .arg(L.BodySheet).arg(L.FaceSheet).arg(L.WeaponSheet)
                               .arg(L.ShieldSheet).arg(L.BodyFrame).arg(L.FaceFrame)
                               .arg(L.WeaponFrame).arg(L.ShieldFrame));
}

class FormDriver
{
protected:
    // Makes the window, not shown yet, with its clock at 1000 ms.
    void makeForm()
    {
        Form = new TForm1;
        Now = 1000;
        Form->OmegaTimer1->setClock(std::make_unique<ManualClock>(Now));
    }

    // Shows the window made by makeForm and waits until it is on the screen.
    void showForm()
    {
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form));
    }

    // Makes and shows the window with its clock at 1000 ms, and waits until it is active: a
    // late activation could take the focus from a dialog.
    void openForm()
    {
        makeForm();
        showForm();
        QTRY_COMPARE(QApplication::activeWindow(), Form.data());
        QVERIFY(Soldier);
    }

    // Picks entry Index of the sheet picker as a keyboard user does: arrow keys on the closed
    // list.
    void chooseSheet(int Index)
    {
        while (Form->ComboBox1->currentIndex() < Index)
            QTest::keyClick(Form->ComboBox1, Qt::Key_Down);
        while (Form->ComboBox1->currentIndex() > Index)
            QTest::keyClick(Form->ComboBox1, Qt::Key_Up);
        QCOMPARE(Form->ComboBox1->currentIndex(), Index);
    }

    // Clicks pixel (X, Y) of the sheet shown: a left click puts the row's variant on the sheet's
    // layer.
    void clickRow(int Y, Qt::MouseButton Button = Qt::LeftButton, int X = 10,
                  Qt::KeyboardModifiers Shift = {})
    {
        QVERIFY(Form->Image1->rect().contains(X, Y));
        // QTest takes the point (0, 0) for "no point" and clicks the middle instead.
        QVERIFY(QPoint(X, Y) != QPoint(0, 0));
        QTest::mouseClick(Form->Image1, Button, Shift, QPoint(X, Y));
    }

    // Picks line Index of the character list as the user does: opens the list and clicks the
    // line.
    void pickLine(int Index)
    {
        Form->ComboBox2->showPopup();
        QAbstractItemView *List = Form->ComboBox2->view();
        QVERIFY(QTest::qWaitForWindowExposed(List->window()));
        const QRect Item = List->visualRect(List->model()->index(Index, 0));
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, Item.center());
        QTRY_VERIFY(!List->window()->isVisible());
    }

    // Adds the line of a soldier with these first frames by pressing "Dodaj do listy".
    void addLine(int Body, int Face, int Weapon, int Shield)
    {
        Soldier->BodyFrame = Body;
        Soldier->FaceFrame = Face;
        Soldier->WeaponFrame = Weapon;
        Soldier->ShieldFrame = Shield;
        QTest::mouseClick(Form->Button1, Qt::LeftButton);
    }

    // Opens Menu from the menu bar with the mouse and clicks Item in it.
    void chooseFromMenu(QMenu *Menu, QAction *Item)
    {
        QMenuBar *Bar = Form->menuBar();
        QTest::mouseClick(Bar, Qt::LeftButton, {}, Bar->actionGeometry(Menu->menuAction()).center());
        QTRY_VERIFY(Menu->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(Menu));
        QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(Item).center());
        QTRY_VERIFY(!Menu->isVisible());
    }

    // Presses a key combination in the window, wherever its focus is.
    void shortcut(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::ControlModifier)
    {
        // Shortcuts belong to the active window; a dialog just closed gives it back a little later.
        Form->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), Form.data());
        QWidget *Target = QApplication::focusWidget() ? QApplication::focusWidget() : Form.data();
        QTest::keyClick(Target, Key, Modifiers);
    }

    // Runs one frame of the preview, Milliseconds after the previous one (16: about 60 a
    // second).
    void frame(qint64 Milliseconds = 16)
    {
        Now += Milliseconds;
        Form->OmegaTimer1->tick();
    }

    // Returns the lines of the character list, in order.
    QStringList lines() const
    {
        QStringList Result;
        for (int Index = 0; Index < Form->ComboBox2->count(); ++Index)
            Result << Form->ComboBox2->itemText(Index);
        return Result;
    }

    // Returns the title as the window shows it: the unsaved mark "[*]" as "*" while the list has
    // unsaved changes, left out otherwise.
    QString shownTitle() const
    {
        if (Form->windowHandle())
            return Form->windowHandle()->title();
        QString Title = Form->windowTitle();
        return Title.replace(QStringLiteral("[*]"), Form->isWindowModified() ? QStringLiteral("*") : QString());
    }

    // Returns the surface's rectangle of the back buffer after the last frame.
    QImage drawnSurface() const
    {
        return Form->OmegaScreen1->backBuffer().copy(0, 0, Form->OmegaSurface1->Width,
                                                     Form->OmegaSurface1->Height);
    }

    QPointer<TForm1> Form;
    qint64 Now = 0;
};
