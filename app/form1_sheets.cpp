// The user's own sheets: loading a folder of sheet files in place of the built-in sheets, and
// going back to the built-in ones.

#include <form1.h>

#include <sheetcheck.h>
#include <sheets.h>

#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

void TForm1::useSheets(const SheetPictures &Pictures)
{
    ::useSheets(*OmegaImageList1, Pictures, BuiltInSheets);
    // The names stay; the picker shows the new picture of the sheet it shows. The soldier's
    // layers keep their sheets and first frames: a frame past a shorter sheet's end draws its
    // last tile.
    if (ComboBox1->currentIndex() >= 0)
        showSheet(ComboBox1->currentIndex());
}

void TForm1::MenuLoadSheetsClick(QObject *)
{
    FolderDialog1->Folder = StartFolder();
    if (!FolderDialog1->Execute(this))
        return;
    UseFolderOf(FolderDialog1->Folder, true);
    // Every file is checked before any sheet changes: one bad file leaves all four as they are.
    const SheetFolderRead Read = readSheetFolder(FolderDialog1->Folder);
    if (Read.Problem) {
        SheetProblem Shown = *Read.Problem;
        Shown.File = QDir::toNativeSeparators(Shown.File);
        throw EUserMessage(sheetProblemTextPolish(Shown));
    }
    useSheets(Read.Pictures);
}

void TForm1::MenuRestoreSheetsClick(QObject *)
{
    useSheets({});
}
