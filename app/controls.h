#pragma once

// Small widgets that give Qt the behaviour the main window's controls rely on: a form with
// create/show/close events, a panel that frames are presented into, a scroll box whose range
// follows its children, an image that reports mouse presses, a radio group with an item index,
// and a save dialog with its stored settings.

#include "omega/omegasurface.h"

#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QMenuBar>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QRadioButton;

// A top-level window with the events of a form. FormShow-style work runs on the first show only
// when the handler asks for it; OnShow runs on every show. Enter and the keypad's Enter press
// the focused push button, as Space does.
class TForm : public QWidget
{
    Q_OBJECT

public:
    explicit TForm(QWidget *Parent = nullptr);

    std::function<void()> OnShow;
    std::function<void()> OnClose;
    // Asked before the window closes; false keeps it open, and OnClose does not run.
    std::function<bool()> OnCloseQuery;
    // Centre on the screen when shown (poScreenCenter).
    bool CenterOnScreen = true;

    // The window has a menu bar above its client area, as a form's menu sits outside the client
    // area: the controls are children of clientArea(), placed in its coordinates, and the window
    // is taller than the client area by the menu bar's height.
    QWidget *clientArea() const { return Client; }
    QMenuBar *menuBar() const { return Menu; }
    // Fixes the client area at Size: the window is as wide, and as much taller as the menu bar
    // is high; neither can be resized by the user.
    void SetClientSize(QSize Size);

private:
    // Fits the window again when the menu bar's height may have changed.
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void fitClientArea();

    QMenuBar *Menu;
    QWidget *Client;
    QSize ClientSize;
    // The key last released here and the window system's time of its release, in ms.
    int ReleasedKey = 0;
    quint64 ReleasedAt = 0;

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void keyReleaseEvent(QKeyEvent *Event) override;
};

// A panel: a bevelled frame with a centred caption. As a presentation window it shows the last
// picture presented into its client area, pixel for pixel.
class TPanel : public QFrame, public TOmegaWindow
{
    Q_OBJECT

public:
    explicit TPanel(QWidget *Parent = nullptr);

    void SetCaption(const QString &Text);
    QString Caption() const { return CaptionText; }

    QSize ClientSize() const override { return contentsRect().size(); }
    void present(const QImage &Picture) override;
    // Repaints only the part of the client area that Changed covers.
    void presentPart(const QImage &Picture, const QRect &Changed) override;
    // Returns the last picture presented, null before the first.
    const QImage &presentedPicture() const { return Presented; }
    // Frames presented so far.
    quint64 presentCount() const { return Presents; }

Q_SIGNALS:
    void Resized();
    // Emitted once, when the first presented frame has been painted on screen.
    void firstFramePainted();

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    QString CaptionText;
    QImage Presented;
    quint64 Presents = 0;
    bool FirstPainted = false;
};

// A scroll box: children are placed on its canvas at their own positions, and the scroll range
// covers them all.
class TScrollBox : public QScrollArea
{
    Q_OBJECT

public:
    explicit TScrollBox(QWidget *Parent = nullptr);
    // Returns the widget that children of the scroll box are parented to.
    QWidget *canvas() const { return widget(); }
    // Fits the canvas to the bounding box of its children.
    void updateRange();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

// An image control: shows its picture unscaled from its top-left corner, over black where the
// picture has an alpha channel, and reports every mouse press (any button, double clicks
// included) with the pixel under the pointer: the position truncated toward minus infinity.
// While a button is held down Qt sends further presses here even with the pointer outside, so
// the pixel may lie off the picture.
class TImage : public QWidget
{
    Q_OBJECT

public:
    explicit TImage(QWidget *Parent = nullptr);
    // Keeps its own copy of the picture.
    void SetPicture(const QImage &Picture);
    const QImage &Picture() const { return Shown; }

    // Keyboard picking: with a row height set, the image takes the focus by Tab; Up and Down
    // move a highlighted row (Page Up and Page Down by the rows that fit in the scroll area
    // around it, Home and End to either end), and Enter or Space reports the highlighted row as
    // chosen; Delete reports that the layer is to be taken off. The highlight shows only while
    // the image has the focus.
    // Turns keyboard picking on for rows of Height pixels (0 turns it off).
    void setRowHeight(int Height);
    // Returns the highlighted row, from 0; kept inside the rows of the current height.
    int highlightedRow() const { return Row; }
    void setHighlightedRow(int NewRow);
    // Returns the number of whole rows the image holds.
    int rowCount() const;

Q_SIGNALS:
    void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    // Enter or Space on the highlighted row.
    void rowChosen(int Row, Qt::KeyboardModifiers Shift);
    // Delete: the picked variant is to be taken off.
    void rowCleared();

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    // Returns the rows that fit in the visible part of the scroll area holding the image.
    int pageRows() const;
    // Scrolls the scroll area holding the image so that the highlighted row is in sight.
    void showRow();

    QImage Shown;
    int RowHeight = 0;
    int Row = 0;
};

// A captioned group of radio buttons, one per item, laid out in one column.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    TRadioGroup(const QString &Caption, const QStringList &Items, QWidget *Parent = nullptr);

    // Returns the index of the checked item, -1 if none.
    int ItemIndex() const;
    // Checks item Index from the program; OnClick does not fire.
    void SetItemIndex(int Index);
    int Count() const;
    QRadioButton *button(int Index) const;

Q_SIGNALS:
    // The user checked another item, with the mouse or the arrow keys.
    void OnClick();

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    void arrange();

    QButtonGroup *Group;
    int Current = -1;
};

// The settings of an open dialog and its showing, in the style of the save dialog.
class TOpenDialog
{
public:
    // Shows the dialog modally over Parent. Returns true, with FileName the full path of an
    // existing file, if the user confirmed one; false if cancelled.
    bool Execute(QWidget *Parent);

    QString InitialDir;
    QString FileName;
    QString Filter; // "description|pattern" pairs, as TSaveDialog's
    QString Title;  // Qt's own when empty
};

// The choice of a folder, in the style of the save dialog.
class TFolderDialog
{
public:
    // Shows the dialog modally over Parent. Returns true, with Folder the full path of the
    // chosen folder, if the user confirmed one; false if cancelled.
    bool Execute(QWidget *Parent);

    QString Title;
    QString Folder; // offered first when set
};

// The settings of a save dialog and its showing. Filter holds "description|pattern" pairs, one
// after the other, as the form stores them.
class TSaveDialog
{
public:
    // Shows the dialog modally over Parent. Returns true, with FileName the full path of the
    // chosen file, if the user confirmed a name; false if cancelled.
    bool Execute(QWidget *Parent);

    // Returns Filter in Qt's "description (patterns)" form, one entry per pair.
    QStringList nameFilters() const;

    QString InitialDir;
    QString FileName;
    QString DefaultExt;
    QString Filter;
    QString Title; // Qt's own when empty
    QString TypeLabel; // the label beside the file types; Qt's own when empty
    // The file type shown, counted from 1 in Filter's pairs; after Execute, the one the user
    // chose. Picking a type whose pattern is one "*.ext" makes ext the extension a name typed
    // without one gets.
    int FilterIndex = 1;
    // Check boxes shown in a row under the file types, after ChecksLabel, each with its text
    // and state; after Execute with a name confirmed, the states the user left them in. None
    // shown when empty.
    struct TCheck
    {
        QString Text;
        bool Checked = false;
    };
    QString ChecksLabel;
    QList<TCheck> Checks;
    // When set, the label beside the file types follows the check boxes: it is what this returns
    // for the boxes' states, as the dialog opens and after every change of a box, in place of
    // TypeLabel.
    std::function<QString(const QList<TCheck> &)> TypeLabelOf;
};
