#include "app/start.h"

#include "app/application.h"
#include "app/form1.h"

#include <QMetaObject>

void applyStartOptions(TForm1 &Form, const StartOptions &Options, const sprite::SheetTextures &Sheets,
                       const sprite::check::SheetRoleMaps &Roles)
{
    Form.OmegaTimer1->setBusyLoop(Options.BusyLoop);
    if (!Options.SheetsFolder.isEmpty())
        guard([&] { Form.useSheets(Sheets, Roles); });
    if (Options.ListFile.isEmpty())
        return;
    // Queued, so that it runs in the message loop after the window has been shown: a message
    // then stands over the window, as it does for the menu's command.
    QMetaObject::invokeMethod(
        &Form, [&Form, File = Options.ListFile] { guard([&] { Form.openListFile(File); }); },
        Qt::QueuedConnection);
}
