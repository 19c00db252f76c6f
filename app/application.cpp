#include "app/application.h"
#include "app/polish.h"
#include "app/question.h"

#include "sprite/layout/taliworversion.h"

#include "omega/omegaerror.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>

#include <csignal>
#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

TApplication *Application = nullptr;

namespace {

// The folder that takes the settings Qt's own dialogs keep (the save dialog's history, last
// folder and view): private to this run and removed with it, also when a fatal error ends the
// program through exit().
std::unique_ptr<QTemporaryDir> QtSettingsFolder;

// The program keeps no state of its own between runs. Qt's file dialog saves and restores its
// state through QSettings(UserScope, "QtProject") whenever one is destroyed or made, with no
// switch to turn that off; the program itself uses no user-scope settings, so all of them are
// Qt's and go to the private folder.
void keepQtSettingsForThisRunOnly()
{
    // The session's runtime folder where there is one: private to the user, and emptied at the
    // end of the session should the program be killed before it can remove its folder.
    const QString Runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!Runtime.isEmpty() && QFileInfo(Runtime).isDir())
        QtSettingsFolder = std::make_unique<QTemporaryDir>(Runtime + u"/taliwor-XXXXXX"_s);
    else
        QtSettingsFolder = std::make_unique<QTemporaryDir>();
    if (!QtSettingsFolder->isValid())
        return;
    for (const QSettings::Format Format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(Format, QSettings::UserScope, QtSettingsFolder->path());
}

} // namespace

int &TApplication::prepareWindowSystem(int &Argc)
{
    // The preview shows a new picture 7.5 times a second in the same small part of the window.
    // Through X11 shared memory, Qt waits for a reply from the X server before it paints again
    // where the server may still be reading (a round trip and two thread switches a picture);
    // the few kilobytes that changed cost less sent over the connection (measured under Xvfb:
    // about a quarter of the program's CPU while the preview walks, and a faster start).
    // A value set by the user is kept.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    return Argc;
}

TApplication::TApplication(int &Argc, char **Argv) : Qt(prepareWindowSystem(Argc), Argv)
{
    Application = this;
#ifdef SIGXFSZ
    // A write past the file-size limit then fails with EFBIG, and saving reports it, instead of
    // the signal ending the program with the list unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    keepQtSettingsForThisRunOnly();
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
    // The installed desktop entry's name, so that a Wayland shell matches the window to it.
    QGuiApplication::setDesktopFileName(u"org.example.Taliwor"_s);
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

QString withClosingPeriod(const QString &Message)
{
    if (!Message.isEmpty() && Message.back() > u'.')
        return Message + u'.';
    return Message;
}

void TApplication::ShowException(const QString &Message)
{
    const QString Caption = Application ? Application->Title : QApplication::applicationName();
    tell(QApplication::activeWindow(), QMessageBox::Critical, Caption, withClosingPeriod(Message));
}

void TApplication::HandleException(std::exception_ptr Error)
{
    try {
        std::rethrow_exception(Error);
    } catch (const EOmegaFatal &Fatal) {
        tell(nullptr, QMessageBox::Critical, Fatal.Caption, Fatal.Message);
        std::exit(1);
    } catch (const std::exception &Other) {
        ShowException(polishTextOf(Other).value_or(QString::fromUtf8(Other.what())));
    } catch (...) {
        ShowException(u"Unknown exception"_s);
    }
}
