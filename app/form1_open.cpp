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

// The character lines of a list read or drawn, in list order, packed into one block.
charlist::LineTable linesOf(const QList<sprite::layout::Composition> &Read)
{
    charlist::LineTable Lines = charlist::LineTable::packed();
    for (const sprite::layout::Composition &Character : Read)
        Lines.appendUtf8(Character.toCharacterLine().toUtf8());
    Lines.squeeze();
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
    const sprite::layout::SheetRowCounts Rows = sprite::sheetRowCounts(*OmegaImageList1);
    // A list file refused whole is said by the window's words around the reader's own
    // (polishText of charlist's refusals).
    // Each line goes into the packed table as it is read, in the form adding it would give
    // (Composition::toCharacterLine), with no composition kept for it on the way.
    const charlist::LineTable Read = runInBackground([&FileName, &Rows] {
        charlist::LineTable Lines = charlist::LineTable::packed();
        // Room for the largest file's lines (a line takes 8 bytes or more with its line end, and
        // its packed form no more than it had in the file), given back once they are in; pages
        // not filled are never touched, so they cost no memory meanwhile.
        Lines.reserve(charlist::MaxListFileBytes / 8, charlist::MaxListFileBytes);
        charlist::readListFile(FileName, Rows, [&Lines](sprite::layout::Composition &&Character) {
            Lines.appendUtf8(Character.toCharacterLine().toUtf8());
        });
        Lines.squeeze();
        return Lines;
    });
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
    const charlist::LineTable Drawn = linesOf(sprite::layout::randomArmy(Count->value(), *seedValue(), sprite::sheetRowCounts(*OmegaImageList1)));
    // A drawn list belongs to no file and is not saved yet; undo brings back the list before,
    // with its file and saved state.
    recorded(u"Losuj listę"_s, [&] { listReplace({Drawn, QString(), {}, -1}); });
}

void TForm1::MenuNewListClick(QObject *)
{
    if (!mayDiscardList())
        return;
    recorded(u"Nowa lista"_s, [this] { listReplace({}); });
}
