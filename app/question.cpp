#include "app/question.h"

#include <QPushButton>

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
    Box.exec();
    // A box closed by other means than a button (the window manager) counts as Escape.
    const qsizetype Given = Buttons.indexOf(Box.clickedButton());
    return Given >= 0 ? Given : Safe;
}

void tell(QWidget *Parent, QMessageBox::Icon Icon, const QString &Title, const QString &Text)
{
    QMessageBox Box(Icon, Title, Text, QMessageBox::Ok, Parent);
    Box.setTextFormat(Qt::PlainText);
    Box.exec();
}
