// Opening a list file: the strict reader's compositions in place of the list's entries.

#include "app/application.h"
#include "app/background.h"
#include "app/form1.h"

#include "charlist/listerrors.h"
#include "charlist/listreader.h"
#include "sprite/sheets.h"
#include "sprite/layout/usermessage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>


using namespace Qt::StringLiterals;

namespace {

QString openProblemText(const EListFileError &Error)
{
    const QString File = QDir::toNativeSeparators(Error.fileName());
    if (Error.line() > 0)
        return u"Plik %1 nie jest poprawną listą postaci.\nWiersz %2: %3"_s.arg(File)
            .arg(Error.line())
            .arg(Error.problemPolish());
    return u"Nie można otworzyć listy %1: %2"_s.arg(File, Error.problemPolish());
}

// Asks whether the entries of the list may go. Returns true for "Tak".
bool mayReplaceList(QWidget *Parent)
{
    QMessageBox Box(QMessageBox::Question, Application ? Application->Title : u"Taliwor"_s,
                    u"Zastąpić bieżącą listę?"_s, QMessageBox::NoButton, Parent);
    Box.setTextFormat(Qt::PlainText);
    QPushButton *Yes = Box.addButton(u"&Tak"_s, QMessageBox::YesRole);
    QPushButton *No = Box.addButton(u"&Nie"_s, QMessageBox::NoRole);
    Box.setDefaultButton(Yes);
    Box.setEscapeButton(No);
    Box.exec();
    return Box.clickedButton() == Yes;
}

// The character lines of a list read, in list order, made off the GUI thread.
QStringList linesOf(const QList<Composition> &Read)
{
    QStringList Lines;
    Lines.reserve(Read.size());
    for (const Composition &Character : Read)
        Lines.append(Character.toCharacterLine());
    return Lines;
}

} // namespace

void TForm1::MenuOpenListClick(QObject *)
{
    // Unsaved entries are asked about first, before the dialog.
    const bool Unsaved = listHasUnsavedChanges();
    if (!mayDiscardList())
        return;
    OpenDialog1->Title = u"Otwórz listę"_s;
    OpenDialog1->InitialDir = startFolder();
    // The file opened last is offered by its name, in the start folder.
    OpenDialog1->FileName = OpenDialog1->FileName.isEmpty() ? QString() : QFileInfo(OpenDialog1->FileName).fileName();
    if (!OpenDialog1->Execute(this))
        return;
    useFolderOf(OpenDialog1->FileName);
    // Once unsaved entries may go, the list is not asked about again.
    openListFile(OpenDialog1->FileName, !Unsaved);
}

void TForm1::openListFile(const QString &FileName, bool AskBeforeReplacing)
{
    // The whole file is read and checked before the list is touched; a first frame must name a
    // row of the sheet in use now, built-in or the user's own. Reading, and making the list's
    // items, happen off the GUI thread: the window goes on answering, and the user's input waits
    // until the list is read.
    const SheetRowCounts Rows = sheetRowCounts(*OmegaImageList1);
    QStringList Read;
    try {
        Read = runInBackground([&FileName, &Rows] { return linesOf(readListFile(FileName, Rows)); });
    } catch (const EListFileError &Error) {
        // A list file refused whole, in the window's words around the reader's own.
        throw EUserMessage(openProblemText(Error));
    }
    if (Read.size() > ComboBox2->maxCount())
        throw EInsertLineError();
    // A saved list loses nothing by being replaced: only unsaved entries are asked about.
    if (AskBeforeReplacing && CharacterList1->count() > 0 && CharacterList1->isModified()
        && !mayReplaceList(this))
        return;
    // The lines read count as saved, and the file is the list's own; nothing is selected. Undo
    // brings back the list before, with its file and saved state.
    recorded(u"Otwórz listę"_s, [&] { listReplace({Read, FileName, Read, -1}); });
}

void TForm1::MenuNewListClick(QObject *)
{
    if (!mayDiscardList())
        return;
    recorded(u"Nowa lista"_s, [this] { listReplace({}); });
}
