#include "app/application.h"
#include "app/commandline.h"
#include "app/form1.h"
#include "app/start.h"

#include "sprite/check/sheetcheck.h"

#include <QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    // The command line and the own sheets are checked before the window system is started,
    // which ends the program when there is no display: --help, --version and every mistake
    // are answered the same with or without one.
    if (const std::optional<int> Answered = answerInformationRequest(argc, argv))
        return *Answered;
    const std::optional<StartOptions> Options = readStartOptions(argumentsOf(argc, argv));
    if (!Options)
        return 2;
    // Own sheets are checked, all of them, before the window exists.
    sprite::check::SheetPictures Sheets;
    if (!Options->SheetsFolder.isEmpty()) {
        // Image readers other than PNG's are plugins, found through the application object.
        const QCoreApplication Core(argc, argv);
        const sprite::check::SheetFolderRead Read = sprite::check::readSheetFolder(Options->SheetsFolder);
        for (const sprite::check::SheetNotice &Notice : Read.Notices)
            std::fprintf(stderr, "taliwor: warning: %s\n", qPrintable(sprite::check::englishText(Notice)));
        if (Read.Problem) {
            std::fprintf(stderr, "taliwor: %s\n", qPrintable(sprite::check::englishText(*Read.Problem)));
            return 2;
        }
        Sheets = Read.Pictures;
    }
    TApplication App(argc, argv);
    App.Initialize();
    App.Title = u"Taliwor"_s;
    App.CreateForm(Form1);
    if (Form1)
        applyStartOptions(*Form1, *Options, Sheets);
    return App.Run();
}
