#include "application.h"
#include "commandline.h"
#include "form1.h"

#include <sheetcheck.h>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    // --help and --version need no window system.
    if (const std::optional<int> Answered = answerInformationRequest(argc, argv))
        return *Answered;
    TApplication App(argc, argv);
    const std::optional<StartOptions> Options = readStartOptions(QCoreApplication::arguments());
    if (!Options)
        return 2;
    // Own sheets are checked, all of them, before the window exists.
    SheetPictures Sheets;
    if (!Options->SheetsFolder.isEmpty()) {
        const SheetFolderRead Read = readSheetFolder(Options->SheetsFolder);
        if (Read.Problem) {
            std::fprintf(stderr, "taliwor: %s\n", qPrintable(sheetProblemText(*Read.Problem)));
            return 2;
        }
        Sheets = Read.Pictures;
    }
    App.Initialize();
    App.Title = u"Taliwor"_s;
    App.CreateForm(Form1);
    if (Form1 && !Options->SheetsFolder.isEmpty())
        guard([&] { Form1->useSheets(Sheets); });
    return App.Run();
}
