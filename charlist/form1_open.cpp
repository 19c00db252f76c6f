// Opening a list file: the strict reader's compositions in place of the list's entries.

#include <application.h>
#include <background.h>
#include <form1.h>

#include <listerrors.h>
#include <listreader.h>
#include <sheets.h>
#include <usermessage.h>

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>

#include <utility>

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
    QPushButton *Yes = Box.addButton(u"Tak"_s, QMessageBox::YesRole);
    QPushButton *No = Box.addButton(u"Nie"_s, QMessageBox::NoRole);
    Box.setDefaultButton(Yes);
    Box.setEscapeButton(No);
    Box.exec();
    return Box.clickedButton() == Yes;
}

// The entries of a list read, as the items ComboBox2 holds (each the text of its character line,
// as addItem makes them), made off the GUI thread: putting 271,000 items into the combo box
// one by one would stall the window. Owns them until they are taken.
class ListItems
{
public:
    ListItems() = default;
    explicit ListItems(QList<QStandardItem *> Made) : Items(std::move(Made)) {}
    ListItems(ListItems &&Other) noexcept : Items(std::exchange(Other.Items, {})) {}
    ListItems &operator=(ListItems &&Other) noexcept
    {
        std::swap(Items, Other.Items);
        return *this;
    }
    ~ListItems() { qDeleteAll(Items); }

    qsizetype size() const { return Items.size(); }
    QList<QStandardItem *> take() { return std::exchange(Items, {}); }
    QStringList lines() const
    {
        QStringList Lines;
        for (const QStandardItem *Item : Items)
            Lines << Item->text();
        return Lines;
    }

private:
    QList<QStandardItem *> Items;
};

ListItems listItems(const QList<Composition> &Read)
{
    QList<QStandardItem *> Items;
    Items.reserve(Read.size());
    for (const Composition &Character : Read)
        Items.append(new QStandardItem(Character.toCharacterLine()));
    return ListItems(std::move(Items));
}

} // namespace

void TForm1::MenuOpenListClick(QObject *)
{
    OpenDialog1->InitialDir = QCoreApplication::applicationDirPath() + u'/';
    if (!OpenDialog1->Execute(this))
        return;
    openListFile(OpenDialog1->FileName);
}

void TForm1::openListFile(const QString &FileName)
{
    // The whole file is read and checked before the list is touched; a first frame must name a
    // row of the sheet in use now, built-in or the user's own. Reading, and making the list's
    // items, happen off the GUI thread: the window goes on answering, with the user's input held
    // back until the list is read.
    const SheetRowCounts Rows = sheetRowCounts(*OmegaImageList1);
    ListItems Read;
    try {
        Read = runInBackground([&FileName, &Rows] { return listItems(readListFile(FileName, Rows)); });
    } catch (const EListFileError &Error) {
        // A list file refused whole, in the window's words around the reader's own.
        throw EUserMessage(openProblemText(Error));
    }
    if (Read.size() > ComboBox2->maxCount())
        throw EInsertLineError();
    if (ComboBox2->count() > 0 && !mayReplaceList(this))
        return;
    ComboBox2->clear();
    if (auto *Model = qobject_cast<QStandardItemModel *>(ComboBox2->model()))
        Model->invisibleRootItem()->appendRows(Read.take());
    else
        ComboBox2->addItems(Read.lines());
    // The combo box selects the first item put into an empty list; opening selects none.
    ComboBox2->setCurrentIndex(-1);
}
