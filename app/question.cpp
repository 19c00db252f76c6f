#include "app/question.h"

#include <QKeyEvent>
#include <QPushButton>

#include <QSet>

namespace {

// Keeps a key that was already down when Box was shown from answering it. Enter held from the
// file dialog or the box before repeats; Qt's default button would take the first repeat that
// reaches the box and close it before the user has seen it. A repeat is told as the main
// window's buttons tell it (app/controls.cpp): marked as repeated, or X's release and press of
// one time, unmarked when Qt read the release before the press had come. A release of a key
// whose press the box never had is the end of a key held from before: it is taken too, and the
// press that X pairs with it. A fresh press, and what follows it, reaches the box as always.
class THeldKeys final : public QObject
{
public:
    // On the box and each of its widgets, where a key event is delivered and goes up, not on
    // the application: the box may open from inside an application filter, whose list must
    // not change while Qt walks it.
    explicit THeldKeys(QMessageBox &Box)
    {
        Box.installEventFilter(this);
        for (QWidget *Part : Box.findChildren<QWidget *>())
            Part->installEventFilter(this);
    }
    THeldKeys(const THeldKeys &) = delete;
    THeldKeys &operator=(const THeldKeys &) = delete;

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        const QEvent::Type Type = Event->type();
        if (Type != QEvent::KeyPress && Type != QEvent::KeyRelease && Type != QEvent::ShortcutOverride)
            return false;
        // A key event goes up from the focused button to the box, and is seen here at each: what
        // is decided of it must come out the same every time.
        const auto *Key = static_cast<QKeyEvent *>(Event);
        if (Type == QEvent::KeyRelease) {
            ReleasedKey = Key->key();
            ReleasedAt = Key->timestamp();
            return !Pressed.contains(Key->key());
        }
        const bool Held = Key->isAutoRepeat() || (ReleasedAt != 0 && Key->timestamp() == ReleasedAt && Key->key() == ReleasedKey);
        if (!Held) {
            Pressed.insert(Key->key());
            return false;
        }
        // Taken as a shortcut's key too: the box's mnemonics answer it as a press would.
        Event->accept();
        return true;
    }

private:
    QSet<int> Pressed; // the keys pressed anew since the box was shown
    int ReleasedKey = 0;
    quint64 ReleasedAt = 0; // the window system's time of the last release, in ms
};

// Runs Box modally, deaf to keys held from before it showed.
void execute(QMessageBox &Box)
{
    const THeldKeys Filter(Box);
    Box.exec();
}

} // namespace

qsizetype ask(QWidget *Parent, QMessageBox::Icon Icon, const QString &Title, const QString &Text,
              const QList<Answer> &Answers, qsizetype Enter, qsizetype Safe)
{
    QMessageBox Box(Icon, Title, Text, QMessageBox::NoButton, Parent);
    Box.setTextFormat(Qt::PlainText);
    QList<QPushButton *> Buttons;
    for (const Answer &Each : Answers)
        Buttons << Box.addButton(Each.Label, Each.Role);
    Box.setDefaultButton(Buttons.value(Enter));
    Box.setEscapeButton(Buttons.value(Safe));
    execute(Box);
    // A box closed by other means than a button (the window manager) counts as Escape.
    const qsizetype Given = Buttons.indexOf(Box.clickedButton());
    return Given >= 0 ? Given : Safe;
}

void tell(QWidget *Parent, QMessageBox::Icon Icon, const QString &Title, const QString &Text)
{
    QMessageBox Box(Icon, Title, Text, QMessageBox::Ok, Parent);
    Box.setTextFormat(Qt::PlainText);
    execute(Box);
}
