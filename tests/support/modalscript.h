#pragma once

// Drives the real modal dialogs of the window as a user does: the file dialogs (open, save,
// folder) and the message boxes, one step per dialog, in the order they open. A modal window that
// no step waits for is recorded and closed, so an unexpected question fails the test instead of
// hanging it.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QTest>
#include <QCheckBox>
#include <QTimer>

#include <functional>

// What a file dialog offered when it opened.
struct OfferedFile
{
    QFileDialog::AcceptMode Mode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode Files = QFileDialog::AnyFile;
    QString Title, Directory, FileName, ShownFilter, DefaultSuffix, TypeLabel;
    // The label beside the file types once the check boxes asked for have been clicked.
    QString ToggledTypeLabel;
    // Where the file types stand in the dialog, as it opens and once the boxes have been clicked.
    QRect TypesPlace, ToggledTypesPlace;
    QStringList NameFilters;
    // The check boxes under the file types, each "text" or "[x] text" when checked, in order.
    QStringList Checks;
    bool Native = true;
    bool Resizable = false;
};

// What a message box showed.
struct ShownBox
{
    QString Title, Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QStringList Buttons;
    Qt::TextFormat Format = Qt::AutoText;
    QString Default; // the default button's text
};

class ModalScript : public QObject
{
public:
    ModalScript()
    {
        connect(&Poll, &QTimer::timeout, this, &ModalScript::poll);
        Poll.start(10);
    }

    // Waits for a file dialog: records what it offers, then types Typed into its name field key
    // by key, each key carrying its character, Polish letters included (when not empty) and presses its accepting button, or "Cancel" when Cancel is true.
    // With FileType, first picks that entry of the dialog's file types with the keyboard.
    // With Toggle, clicks the check boxes of those texts before accepting.
    void fileDialog(const QString &Typed, OfferedFile *Seen = nullptr, bool Cancel = false,
                    const QString &FileType = {}, const QStringList &Toggle = {})
    {
        Steps.append([=, this](QWidget *Modal) {
            auto *Dialog = qobject_cast<QFileDialog *>(Modal);
            if (!Dialog)
                return false;
            auto *Edit = Dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            auto *Types = Dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            if (Seen) {
                Seen->Mode = Dialog->acceptMode();
                Seen->Files = Dialog->fileMode();
                Seen->Title = Dialog->windowTitle();
                Seen->Directory = Dialog->directory().absolutePath();
                Seen->FileName = Edit ? Edit->text() : QStringLiteral("<no name field>");
                Seen->ShownFilter = Types ? Types->currentText() : QString();
                Seen->NameFilters = Dialog->nameFilters();
                Seen->DefaultSuffix = Dialog->defaultSuffix();
                Seen->TypeLabel = Dialog->labelText(QFileDialog::FileType);
                if (Types)
                    Seen->TypesPlace = Types->geometry();
                Seen->Native = !Dialog->testOption(QFileDialog::DontUseNativeDialog);
                Seen->Resizable = Dialog->minimumSize() != Dialog->maximumSize();
                Seen->Checks.clear();
                for (const QCheckBox *Box : Dialog->findChildren<QCheckBox *>())
                    Seen->Checks << (Box->isChecked() ? QStringLiteral("[x] ") : QString()) + Box->text();
            }
            for (const QString &Text : Toggle) {
                QCheckBox *Found = nullptr;
                for (QCheckBox *Box : Dialog->findChildren<QCheckBox *>())
                    if (Box->text() == Text)
                        Found = Box;
                if (Found)
                    QTest::mouseClick(Found, Qt::LeftButton, {}, QPoint(6, Found->height() / 2));
                else
                    Unexpected << QStringLiteral("no check box ") + Text;
            }
            if (Seen) {
                Seen->ToggledTypeLabel = Dialog->labelText(QFileDialog::FileType);
                // The layout follows a new text at the next turn of the event loop.
                QCoreApplication::sendPostedEvents();
                if (Types)
                    Seen->ToggledTypesPlace = Types->geometry();
            }
            // The dialog lets go of the folders typed on the way to a name only while its name
            // field has the focus, as it has for the user.
            Dialog->activateWindow();
            if (!QTest::qWaitFor([Dialog] { return QApplication::activeWindow() == Dialog; }))
                Unexpected << QStringLiteral("the file dialog never became active");
            if (Types && !FileType.isEmpty()) {
                Types->setFocus();
                QTest::keyClick(Types, Qt::Key_Home);
                for (int Index = 0; Index < Types->count() && Types->currentText() != FileType; ++Index)
                    QTest::keyClick(Types, Qt::Key_Down);
                if (Types->currentText() != FileType)
                    Unexpected << QStringLiteral("no file type ") + FileType;
            }
            if (Edit && !Typed.isEmpty()) {
                Edit->setFocus();
                QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
                for (const QChar Char : Typed)
                    QTest::sendKeyEvent(QTest::Click, Edit, Qt::Key(Char.toUpper().unicode()),
                                        QString(Char), Qt::NoModifier);
                // The user's click on the accepting button closes the completion list first.
                if (QCompleter *Completer = Edit->completer())
                    Completer->popup()->hide();
            }
            QAbstractButton *Button = buttonOf(Dialog, Cancel ? QDialogButtonBox::RejectRole
                                                              : QDialogButtonBox::AcceptRole);
            if (Button && Button->isEnabled()) {
                QTest::mouseClick(Button, Qt::LeftButton);
            } else {
                Unexpected << QStringLiteral("the file dialog's button is disabled");
                Dialog->reject();
            }
            return true;
        });
    }

    // Waits for a message box: records it, runs While (when given) as long as it is shown, and
    // presses the button whose text is Press (the first button when Press is empty).
    void messageBox(ShownBox *Seen, const QString &Press = {}, const std::function<void()> &While = {})
    {
        Steps.append([=, this](QWidget *Modal) {
            auto *Box = qobject_cast<QMessageBox *>(Modal);
            if (!Box)
                return false;
            if (Seen)
                *Seen = shownOf(Box);
            if (While)
                While();
            QAbstractButton *Chosen = Box->buttons().isEmpty() ? nullptr : Box->buttons().constFirst();
            for (QAbstractButton *Button : Box->buttons())
                if (!Press.isEmpty() && Button->text() == Press)
                    Chosen = Button;
            if (Chosen)
                QTest::mouseClick(Chosen, Qt::LeftButton);
            else
                Box->reject();
            return true;
        });
    }

    // Waits for a message box: records it, makes it active as the user's window, and presses
    // Key with Modifiers in it (a mnemonic, Enter, Escape).
    void messageBoxKey(ShownBox *Seen, Qt::Key Key, Qt::KeyboardModifiers Modifiers = {})
    {
        Steps.append([=, this](QWidget *Modal) {
            auto *Box = qobject_cast<QMessageBox *>(Modal);
            if (!Box)
                return false;
            if (Seen)
                *Seen = shownOf(Box);
            Box->activateWindow();
            if (!QTest::qWaitFor([Box] { return QApplication::activeWindow() == Box; }))
                Unexpected << QStringLiteral("the message box never became active");
            QWidget *Target = QApplication::focusWidget() ? QApplication::focusWidget() : Box;
            QTest::keyClick(Target, Key, Modifiers);
            if (!QTest::qWaitFor([Box] { return !Box->isVisible(); }, 1000)) {
                Unexpected << QStringLiteral("the key left the message box open");
                Box->reject();
            }
            return true;
        });
    }

    // The progress dialog of an export (object name "ExportProgress") is the window's own wait,
    // not a question: it is left alone, and its label texts are collected in order, each once.
    // Waits for it when Cancel is true, and presses its "Anuluj" when it first shows.
    void progressDialog(QStringList *Labels, bool Cancel = false)
    {
        ProgressLabels = Labels;
        if (!Cancel)
            return;
        Steps.append([this](QWidget *Modal) {
            if (Modal->objectName() != QStringLiteral("ExportProgress"))
                return false;
            noteProgress(Modal);
            auto *Button = Modal->findChild<QAbstractButton *>(QStringLiteral("ExportProgressCancel"));
            if (Button)
                QTest::mouseClick(Button, Qt::LeftButton);
            else
                Unexpected << QStringLiteral("the progress dialog has no Anuluj");
            return true;
        });
    }

    // Waits for the window's own modal dialog of object name Name and runs Answer on it, which
    // fills it in and closes it as the user does.
    void dialog(const QString &Name, std::function<void(QDialog *)> Answer)
    {
        Steps.append([=](QWidget *Modal) {
            auto *Dialog = qobject_cast<QDialog *>(Modal);
            if (!Dialog || Dialog->objectName() != Name)
                return false;
            Answer(Dialog);
            return true;
        });
    }

    bool done() const { return Steps.isEmpty(); }
    QStringList Unexpected;

private:
    static ShownBox shownOf(const QMessageBox *Box)
    {
        ShownBox Shown{Box->windowTitle(), Box->text(), Box->icon(), {}, Box->textFormat(),
                       Box->defaultButton() ? Box->defaultButton()->text() : QString()};
        for (QAbstractButton *Button : Box->buttons())
            Shown.Buttons << Button->text();
        return Shown;
    }

    static QAbstractButton *buttonOf(QFileDialog *Dialog, QDialogButtonBox::ButtonRole Role)
    {
        auto *Box = Dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        for (QAbstractButton *Button : Box ? Box->buttons() : QList<QAbstractButton *>{})
            if (Box->buttonRole(Button) == Role)
                return Button;
        return nullptr;
    }

    void poll()
    {
        // A step that waits runs the event loop, and with it this timer again.
        if (Busy)
            return;
        const QScopedValueRollback guard(Busy, true);
        QWidget *Modal = QApplication::activeModalWidget();
        if (!Modal || !Modal->isVisible())
            return;
        if (!Steps.isEmpty() && Steps.constFirst()(Modal)) {
            Steps.removeFirst();
            return;
        }
        if (Modal->objectName() == QStringLiteral("ExportProgress")) {
            noteProgress(Modal);
            return;
        }
        const auto *Box = qobject_cast<QMessageBox *>(Modal);
        Unexpected << QString::fromLatin1(Modal->metaObject()->className()) + QStringLiteral(": ")
                          + (Box ? Box->text() : Modal->windowTitle());
        if (auto *Dialog = qobject_cast<QDialog *>(Modal))
            Dialog->reject();
        else
            Modal->close();
    }

    void noteProgress(QWidget *Dialog)
    {
        auto *Label = Dialog->findChild<QLabel *>(QStringLiteral("ExportProgressLabel"));
        if (ProgressLabels && Label && (ProgressLabels->isEmpty() || ProgressLabels->constLast() != Label->text()))
            ProgressLabels->append(Label->text());
    }

    QTimer Poll;
    QStringList *ProgressLabels = nullptr;
    QList<std::function<bool(QWidget *)>> Steps;
    bool Busy = false;
};
