// Opening a list file: the strict reader's compositions in place of the list's entries.

#include "app/application.h"
#include "app/background.h"
#include "app/form1.h"
#include "app/question.h"

#include "charlist/listerrors.h"
#include "charlist/listreader.h"
#include "sprite/layout/randomarmy.h"
#include "sprite/sheets.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpressionValidator>
#include <QSpinBox>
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

void TForm1::MenuRandomListClick(QObject *)
{
    if (!mayDiscardList())
        return;
    QDialog Ask(this);
    Ask.setObjectName(u"RandomList"_s);
    Ask.setWindowTitle(u"Losuj listę"_s);
    auto *Form = new QFormLayout(&Ask);
    auto *Count = new QSpinBox(&Ask);
    Count->setObjectName(u"RandomCount"_s);
    Count->setRange(1, std::min(sprite::layout::MaxRandomFigures, ComboBox2->maxCount()));
    Count->setValue(20);
    Form->addRow(u"&Liczba postaci:"_s, Count);
    // The seed offered is new each time; the same seed gives the same figures again, here and
    // in taliwor-export --random N --seed S.
    auto *Seed = new QLineEdit(QString::number(QRandomGenerator::global()->generate()), &Ask);
    Seed->setObjectName(u"RandomSeed"_s);
    Seed->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{1,10}"_s), Seed));
    Form->addRow(u"&Ziarno losowania:"_s, Seed);
    auto *Buttons = new QDialogButtonBox(&Ask);
    QPushButton *Draw = Buttons->addButton(u"Losuj"_s, QDialogButtonBox::AcceptRole);
    Buttons->addButton(u"Anuluj"_s, QDialogButtonBox::RejectRole);
    Draw->setDefault(true);
    Form->addRow(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, &Ask, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, &Ask, &QDialog::reject);
    // A seed is at most 4294967295: a longer number cannot be drawn from.
    const auto seedValue = [Seed]() -> std::optional<quint32> {
        bool Fits = false;
        const qulonglong Value = Seed->text().toULongLong(&Fits);
        return Fits && !Seed->text().isEmpty() && Value <= 0xffffffffu ? std::optional(quint32(Value)) : std::nullopt;
    };
    connect(Seed, &QLineEdit::textChanged, Draw, [Draw, seedValue] { Draw->setEnabled(seedValue().has_value()); });
    if (Ask.exec() != QDialog::Accepted || !seedValue())
        return;
    ListItems Drawn = listItems(sprite::layout::randomArmy(Count->value(), *seedValue(), sheetRowCounts(*OmegaImageList1)));
    recorded(u"Losuj listę"_s, [&] {
        ComboBox2->clear();
        if (auto *Model = qobject_cast<QStandardItemModel *>(ComboBox2->model()))
            Model->invisibleRootItem()->appendRows(Drawn.take());
        else
            ComboBox2->addItems(Drawn.lines());
        ComboBox2->setCurrentIndex(-1);
    });
    // A drawn list is not saved anywhere yet.
    SavedLines.clear();
    ListFileName.clear();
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
