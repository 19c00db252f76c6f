// Opening a list file: the strict reader's compositions in place of the list's entries.

#include "app/application.h"
#include "app/background.h"
#include "app/form1.h"
#include "app/question.h"

#include "charlist/listerrors.h"
#include "charlist/listreader.h"
#include "sprite/sheets.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardItemModel>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Asks whether the entries of the list may go. Returns true for "Tak".
bool mayReplaceList(QWidget *Parent)
{
    // The safe answer, for Enter as for Escape, keeps the list.
    enum { Yes, No };
    return ask(Parent, QMessageBox::Question, Application ? Application->Title : u"Taliwor"_s,
               u"Zastąpić bieżącą listę?"_s, {{u"&Tak"_s, QMessageBox::YesRole}, {u"&Nie"_s, QMessageBox::NoRole}},
               No, No)
        == Yes;
}

// The entries of a list read, as the items ComboBox2 holds (each the text of its character line,
// as addItem makes them), made off the GUI thread: putting 271,000 items into the combo box
// one by one would stall the window. Owns them until they are taken.
class ListItems
{
public:
    ListItems() = default;
    ListItems(QList<QStandardItem *> Made, QStringList Text)
        : Items(std::move(Made)), Lines(std::move(Text))
    {
    }
    ListItems(ListItems &&Other) noexcept
        : Items(std::exchange(Other.Items, {})), Lines(std::exchange(Other.Lines, {}))
    {
    }
    ListItems &operator=(ListItems &&Other) noexcept
    {
        std::swap(Items, Other.Items);
        std::swap(Lines, Other.Lines);
        return *this;
    }
    ~ListItems() { qDeleteAll(Items); }

    qsizetype size() const { return Lines.size(); }
    // The items, given away: whoever takes them owns them.
    QList<QStandardItem *> take() { return std::exchange(Items, {}); }
    // The character lines, in list order: the items' texts.
    const QStringList &lines() const { return Lines; }

private:
    QList<QStandardItem *> Items;
    QStringList Lines;
};

ListItems listItems(const QList<Composition> &Read)
{
    QList<QStandardItem *> Items;
    QStringList Lines;
    Items.reserve(Read.size());
    Lines.reserve(Read.size());
    for (const Composition &Character : Read) {
        Lines.append(Character.toCharacterLine());
        Items.append(new QStandardItem(Lines.constLast()));
    }
    return ListItems(std::move(Items), std::move(Lines));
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
    // A list file refused whole is said by the window's words around the reader's own
    // (polishText of charlist's refusals).
    ListItems Read =
        runInBackground([&FileName, &Rows] { return listItems(charlist::readListFile(FileName, Rows)); });
    if (Read.size() > ComboBox2->maxCount())
        throw EInsertLineError();
    if (AskBeforeReplacing && ComboBox2->count() > 0 && !mayReplaceList(this))
        return;
    recorded(u"Otwórz listę"_s, [&] {
        ComboBox2->clear();
        if (auto *Model = qobject_cast<QStandardItemModel *>(ComboBox2->model()))
            Model->invisibleRootItem()->appendRows(Read.take());
        else
            ComboBox2->addItems(Read.lines());
        // The combo box selects the first item put into an empty list; opening selects none.
        ComboBox2->setCurrentIndex(-1);
    });
    // The lines the items hold, shared: the check for unsaved changes then finds them equal
    // without comparing every line.
    SavedLines = listLines();
    ListFileName = FileName;
    updateCaption();
}

void TForm1::MenuNewListClick(QObject *)
{
    if (!mayDiscardList())
        return;
    recorded(u"Nowa lista"_s, [this] { ComboBox2->clear(); });
    SavedLines.clear();
    ListFileName.clear();
    updateCaption();
}
