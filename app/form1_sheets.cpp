// The user's own sheets: loading a folder of sheet files in place of the built-in sheets, and
// going back to the built-in ones.

#include "app/application.h"
#include "app/background.h"
#include "app/form1.h"

#include "sprite/check/sheetcheck.h"
#include "sprite/sheets.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Returns the folder's notices in Polish, one a line, each a sentence.
QString noticeLines(const QList<SheetNotice> &Notices)
{
    QStringList Lines;
    for (SheetNotice Shown : Notices) {
        Shown.File = QDir::toNativeSeparators(Shown.File);
        const QString Line = sheetNoticeTextPolish(Shown);
        Lines << (Line.endsWith(u'.') ? Line : Line + u'.');
    }
    return Lines.join(u'\n');
}

} // namespace

void TForm1::useSheets(const SheetPictures &Pictures, const SheetRoleMaps &Roles)
{
    ::useSheets(*OmegaImageList1, Pictures, BuiltInSheets, Roles);
    showSelectedSheet();
}

void TForm1::useSheets(const SheetTextures &Textures, const SheetRoleMaps &Roles)
{
    ::useSheets(*OmegaImageList1, Textures, BuiltInSheets, Roles);
    showSelectedSheet();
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
    SheetTextures Made;
    const SheetFolderRead Read = runInBackground([&Folder, &Made] {
        SheetFolderRead Got = readSheetFolder(Folder);
        if (!Got.Problem)
            Made = sheetTextures(std::exchange(Got.Pictures, {}));
        return Got;
    });
    if (Read.Problem) {
        SheetProblem Shown = *Read.Problem;
        Shown.File = QDir::toNativeSeparators(Shown.File);
        const QString Problem = sheetProblemTextPolish(Shown);
        throw EUserMessage(Read.Notices.isEmpty() ? Problem
                                                 : withClosingPeriod(Problem) + u'\n' + noticeLines(Read.Notices));
    }
    useSheets(Made, Read.Roles);
    // The sheets are in use; what the user may not have meant is said after.
    if (!Read.Notices.isEmpty()) {
        QMessageBox Box(QMessageBox::Warning, Application ? Application->Title : u"Taliwor"_s,
                        noticeLines(Read.Notices), QMessageBox::Ok, this);
        // File names may hold anything, markup included.
        Box.setTextFormat(Qt::PlainText);
        Box.exec();
    }
}

void TForm1::MenuRestoreSheetsClick(QObject *)
{
    useSheets({});
}
