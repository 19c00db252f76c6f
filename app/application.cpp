#include "application.h"

#include <omegaerror.h>

#include <QMessageBox>

#include <cstdlib>

using namespace Qt::StringLiterals;

TApplication *Application = nullptr;

TApplication::TApplication(int &Argc, char **Argv) : Qt(Argc, Argv)
{
    Application = this;
}

TApplication::~TApplication()
{
    delete MainForm;
    Application = nullptr;
}

void TApplication::Initialize()
{
    QApplication::setApplicationName(u"Taliwor"_s);
}

int TApplication::Run()
{
    if (!MainForm)
        return 1;
    MainForm->show();
    return QApplication::exec();
}

QString WithClosingPeriod(const QString &Message)
{
    if (!Message.isEmpty() && Message.back() > u'.')
        return Message + u'.';
    return Message;
}

void TApplication::ShowException(const QString &Message)
{
    const QString Caption = Application ? Application->Title : QApplication::applicationName();
    QMessageBox Box(QMessageBox::Critical, Caption, WithClosingPeriod(Message), QMessageBox::Ok,
                    QApplication::activeWindow());
    Box.exec();
}

void TApplication::HandleException(std::exception_ptr Error)
{
    try {
        std::rethrow_exception(Error);
    } catch (const EOmegaFatal &Fatal) {
        QMessageBox Box(QMessageBox::Critical, Fatal.Caption, Fatal.Message, QMessageBox::Ok);
        Box.exec();
        std::exit(1);
    } catch (const std::exception &Other) {
        ShowException(QString::fromUtf8(Other.what()));
    } catch (...) {
        ShowException(u"Unknown exception"_s);
    }
}
