#include "app/application.h"
#include "app/commandline.h"
#include "app/form1.h"
#include "app/start.h"

#include "sprite/check/sheetcheck.h"
#include "sprite/sheets.h"

#include <QByteArray>
#include <QImageReader>
#include <QMessageLogContext>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Own sheets read, checked and made into the textures they are drawn from.
struct StartSheets
{
    sprite::check::SheetFolderRead Read;
    sprite::SheetTextures Made;
};

StartSheets readStartSheets(const QString &Folder)
{
    StartSheets Got;
    Got.Read = sprite::check::readSheetFolder(Folder);
    if (!Got.Read.Problem)
        Got.Made = sprite::sheetTextures(std::exchange(Got.Read.Pictures, {}));
    return Got;
}

// Writes the folder's notices and its problem, if any, on standard error; returns whether the
// folder was refused.
bool reportSheets(const sprite::check::SheetFolderRead &Read)
{
    for (const sprite::check::SheetNotice &Notice : Read.Notices + Read.Unavailable)
        std::fprintf(stderr, "taliwor: warning: %s\n", qPrintable(sprite::check::englishText(Notice)));
    if (Read.Problem)
        std::fprintf(stderr, "taliwor: %s\n", qPrintable(sprite::check::englishText(*Read.Problem)));
    std::fflush(stderr);
    return Read.Problem.has_value();
}

// While the application object starts the window system with own sheets still being read: Qt's
// messages are held back, and when the window system cannot start (no display: Qt ends the
// program with a fatal message), the sheets are waited for, so that a refused folder is answered
// exactly as with a display, by its problem alone and exit status 2.
struct WindowSystemStart
{
    struct Held
    {
        QtMsgType Type;
        QByteArray File, Function, Category;
        int Line;
        QString Text;
    };
    static inline std::shared_future<StartSheets> Sheets;
    static inline QtMessageHandler Before = nullptr;
    static inline std::vector<Held> Messages;

    static void pass(const Held &Each)
    {
        const QMessageLogContext Context(Each.File.isNull() ? nullptr : Each.File.constData(), Each.Line,
                                         Each.Function.isNull() ? nullptr : Each.Function.constData(),
                                         Each.Category.isNull() ? nullptr : Each.Category.constData());
        Before(Each.Type, Context, Each.Text);
    }
    static void hold(QtMsgType Type, const QMessageLogContext &Context, const QString &Text)
    {
        Held Each{Type, QByteArray(Context.file), QByteArray(Context.function), QByteArray(Context.category),
                  Context.line, Text};
        if (Type != QtFatalMsg) {
            Messages.push_back(std::move(Each));
            return;
        }
        if (reportSheets(Sheets.get().Read))
            std::_Exit(2);
        release();
        pass(Each);
    }
    // Puts Qt's own handler back and gives it what was held.
    static void release()
    {
        qInstallMessageHandler(Before);
        for (const Held &Each : std::exchange(Messages, {}))
            pass(Each);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    // The command line is checked before the window system is started, which ends the program
    // when there is no display: --help, --version and every mistake are answered the same with
    // or without one.
    if (const std::optional<int> Answered = answerInformationRequest(argc, argv))
        return *Answered;
    const std::optional<StartOptions> Options = readStartOptions(argumentsOf(argc, argv));
    if (!Options)
        return 2;
    // Own sheets are read, checked (all of them, before any is used) and made into their
    // textures on threads of their own, the four at once, while the window system starts and
    // the window is made; the window is shown once they are in, and not at all when the folder
    // is refused. Each sheet is held once, its picture made into its texture in place.
    const bool OwnSheets = !Options->SheetsFolder.isEmpty();
    if (OwnSheets) {
        // The image readers' plugins are looked up here, once, before the worker reads: the
        // lookup reads Qt's library paths, which the application object's construction resets
        // without a lock, so the two must not meet. Later readers use the list found now.
        QImageReader::supportedImageFormats();
        WindowSystemStart::Sheets = std::async(std::launch::async, readStartSheets, Options->SheetsFolder).share();
        WindowSystemStart::Before = qInstallMessageHandler(WindowSystemStart::hold);
    }
    TApplication App(argc, argv);
    if (OwnSheets)
        WindowSystemStart::release();
    App.Initialize();
    App.Title = u"Taliwor"_s;
    App.CreateForm(Form1);
    if (OwnSheets) {
        // Taken out of the shared state, so that the textures are held by the sheets in use
        // alone: loading others from the menu later frees them.
        const StartSheets Sheets = std::exchange(WindowSystemStart::Sheets, {}).get();
        if (reportSheets(Sheets.Read))
            return 2;
        if (Form1)
            applyStartOptions(*Form1, *Options, Sheets.Made, Sheets.Read.Roles);
    } else if (Form1) {
        applyStartOptions(*Form1, *Options, {}, {});
    }
    return App.Run();
}
