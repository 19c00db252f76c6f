#include "application.h"

#include <omegaerror.h>

#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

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
    QApplication::setApplicationVersion(QString::fromLatin1(TALIWOR_VERSION));
    // The window speaks Polish whatever the system's language, so Qt's own texts (the save
    // dialog's buttons and labels) do too, where the translation is installed.
    auto *Translator = new QTranslator(&Qt);
    if (Translator->load(QLocale(QLocale::Polish), u"qtbase"_s, u"_"_s,
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(Translator);
    else
        delete Translator;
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
