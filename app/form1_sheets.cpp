// The user's own sheets: loading a folder of sheet files in place of the built-in sheets, and
// going back to the built-in ones.

#include "app/application.h"
#include "app/background.h"
#include "app/form1.h"
#include "app/polish_sprite_check.h"
#include "app/question.h"

#include "sprite/check/sheetcheck.h"
#include "sprite/layout/usermessage.h"
#include "sprite/sheets.h"

#include <QCoreApplication>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Returns the folder's notices in Polish, one a line, each a sentence.
QString noticeLines(const QList<sprite::check::SheetNotice> &Notices)
{
    QStringList Lines;
    for (const sprite::check::SheetNotice &Shown : Notices) {
        const QString Line = polishText(Shown);
        Lines << (Line.endsWith(u'.') ? Line : Line + u'.');
    }
    return Lines.join(u'\n');
}

} // namespace

void TForm1::useSheets(const sprite::check::SheetPictures &Pictures, const sprite::check::SheetRoleMaps &Roles)
{
    sprite::useSheets(*OmegaImageList1, Pictures, BuiltInSheets, Roles);
    showSelectedSheet();
    updateAnimationItems();
}

void TForm1::useSheets(const sprite::SheetTextures &Textures, const sprite::check::SheetRoleMaps &Roles)
{
    sprite::useSheets(*OmegaImageList1, Textures, BuiltInSheets, Roles);
    showSelectedSheet();
    updateAnimationItems();
}

void TForm1::showSelectedSheet()
{
    // The names stay; the picker shows the new picture of the sheet it shows. The soldier's
    // layers keep their sheets and first frames: a frame past a shorter sheet's end draws its
    // last tile.
    if (ComboBox1->currentIndex() >= 0)
        showSheet(ComboBox1->currentIndex());
}

void TForm1::MenuLoadSheetsClick(QObject *)
{
    FolderDialog1->Folder = startFolder();
    if (!FolderDialog1->Execute(this))
        return;
    useFolderOf(FolderDialog1->Folder, true);
    loadSheetFolder(FolderDialog1->Folder);
}

void TForm1::loadSheetFolder(const QString &Folder)
{
    // Every file is checked before any sheet changes: one bad file leaves all four as they are.
    // The files are decoded, checked and made into textures off the GUI thread, all four at
    // once; the window goes on answering, and the user's input waits until they are in.
    sprite::SheetTextures Made;
    const sprite::check::SheetFolderRead Read = runInBackground([&Folder, &Made] {
        sprite::check::SheetFolderRead Got = sprite::check::readSheetFolder(Folder);
        if (!Got.Problem)
            Made = sprite::sheetTextures(std::exchange(Got.Pictures, {}));
        return Got;
    });
    if (Read.Problem) {
        // The refusal, then what the user should know of the folder's other files.
        const QString Problem = polishText(*Read.Problem);
        throw EUserMessage(Read.Notices.isEmpty() ? Problem
                                                 : withClosingPeriod(Problem) + u'\n' + noticeLines(Read.Notices));
    }
    useSheets(Made, Read.Roles);
    // The sheets are in use; what the user may not have meant is said after, with the
    // animations they lack, whose items are now disabled: once, in the same box.
    const QList<sprite::check::SheetNotice> Told = Read.Notices + Read.Unavailable;
    if (!Told.isEmpty()) {
        tell(this, QMessageBox::Warning, Application ? Application->Title : u"Taliwor"_s, noticeLines(Told));
    }
}

void TForm1::MenuRestoreSheetsClick(QObject *)
{
    useSheets({});
}
