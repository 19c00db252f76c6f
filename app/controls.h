#pragma once

// Small widgets that give Qt the behaviour the main window's controls rely on: a form with
// create/show/close events, a panel that frames are presented into, a scroll box whose range
// follows its children, an image that reports mouse presses, a radio group with an item index,
// and a save dialog with its stored settings.

#include <omegasurface.h>

#include <QFrame>
#include <QGroupBox>
#include <QImage>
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
    // Centre on the screen when shown (poScreenCenter).
    bool CenterOnScreen = true;

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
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
    void Present(const QImage &Picture) override;
    // Returns the last picture presented, null before the first.
    const QImage &PresentedPicture() const { return Presented; }
    // Frames presented so far.
    quint64 PresentCount() const { return Presents; }

Q_SIGNALS:
    void Resized();
    // Emitted once, when the first presented frame has been painted on screen.
    void FirstFramePainted();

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
    QWidget *Canvas() const { return widget(); }
    // Fits the canvas to the bounding box of its children.
    void UpdateRange();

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

Q_SIGNALS:
    void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;

private:
    QImage Shown;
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
    QRadioButton *Button(int Index) const;

Q_SIGNALS:
    // The user checked another item, with the mouse or the arrow keys.
    void OnClick();

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    void Arrange();

    QButtonGroup *Group;
    int Current = -1;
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
    QStringList NameFilters() const;

    QString InitialDir;
    QString FileName;
    QString DefaultExt;
    QString Filter;
};
