#pragma once

// The window's hand-built message boxes: a question with named buttons, and a plain notice.
// Their texts are plain text, never markup: they carry file names, which may hold anything.
// Neither is answered by a key that was already down when it showed (Enter held from the
// dialog before): its repeats and its release are taken from the box; a fresh press answers.

#include <QList>
#include <QMessageBox>
#include <QString>

class QWidget;

// One answer of a question: its button's label, with its mnemonic marked by '&' ("&Zapisz"),
// and the button's role, which places it in the platform's order.
struct Answer
{
    QString Label;
    QMessageBox::ButtonRole Role = QMessageBox::AcceptRole;
};

// Asks Text in a box titled Title with Icon, one button per answer in the order given. Enter
// gives answer Enter (the safe one, or one that loses nothing); Escape and closing the box give
// answer Safe, the one that changes nothing. Returns the index of the answer given.
// ASSUMPTION: Enter and Safe are indexes of Answers.
qsizetype ask(QWidget *Parent, QMessageBox::Icon Icon, const QString &Title, const QString &Text,
              const QList<Answer> &Answers, qsizetype Enter, qsizetype Safe);

// Shows Text in a box titled Title with Icon and one "OK" button, and waits until it is closed.
void tell(QWidget *Parent, QMessageBox::Icon Icon, const QString &Title, const QString &Text);
