// Undo and redo of every change to the soldier and to the character list, through Qt's
// QUndoStack: each step keeps the state before and after it.

#include "app/form1.h"

#include "sprite/layout/previewgeometry.h"
#include "sprite/zolnierz.h"

#include <QAbstractItemModel>
#include <QUndoCommand>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// One change: the window's state before and after it. The change has already been made when
// the step is pushed, so the stack's first redo does nothing.
class TStateChange final : public QUndoCommand
{
public:
    TStateChange(TForm1 &Owner, const QString &Text, TFormState Old, TFormState New)
        : QUndoCommand(Text), Form(Owner), Before(std::move(Old)), After(std::move(New))
    {
    }

    void undo() override { Form.restoreState(Before); }
    void redo() override
    {
        if (Done)
            Form.restoreState(After);
        Done = true;
    }

private:
    TForm1 &Form;
    TFormState Before, After;
    bool Done = false;
};

// Returns the item of the scale group that shows Scale, -1 for none.
int scaleItemOf(float Scale)
{
    for (int Item = 0; Item < 3; ++Item)
        if (sprite::layout::preview::scaleOfItem(Item) == Scale)
            return Item;
    return -1;
}

} // namespace

QStringList TForm1::listLines() const
{
    // Each step keeps the lines before and after it: made afresh each time, a list of 300,000
    // lines cost 14 MB a step (the strings are shared with the items, their array is not) and
    // as many string comparisons to find that a step left the list alone.
    if (!ListLinesCurrent) {
        QStringList Lines;
        Lines.reserve(ComboBox2->count());
        for (int Index = 0; Index < ComboBox2->count(); ++Index)
            Lines.append(ComboBox2->itemText(Index));
        ListLinesShared = std::move(Lines);
        ListLinesCurrent = true;
    }
    return ListLinesShared;
}

void TForm1::watchListItems()
{
    const QAbstractItemModel *Items = ComboBox2->model();
    const auto changed = [this] { ListLinesCurrent = false; };
    connect(Items, &QAbstractItemModel::rowsInserted, this, changed);
    connect(Items, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(Items, &QAbstractItemModel::rowsMoved, this, changed);
    connect(Items, &QAbstractItemModel::dataChanged, this, changed);
    connect(Items, &QAbstractItemModel::modelReset, this, changed);
    connect(Items, &QAbstractItemModel::layoutChanged, this, changed);
}

TFormState TForm1::captureState() const
{
    TFormState State;
    if (Soldier) {
        State.Layers = Soldier->composition();
        State.Direction = Soldier->Direction;
        State.X = Soldier->GetX();
        State.Y = Soldier->GetY();
    }
    State.Scale = OmegaScreen1->ScaleX;
    State.Lines = listLines();
    State.Selected = ComboBox2->currentIndex();
    return State;
}

void TForm1::restoreState(const TFormState &State)
{
    ++Changing;
    Soldier->setComposition(State.Layers);
    Soldier->Direction = State.Direction;
    Soldier->SetX(State.X);
    Soldier->SetY(State.Y);
    // The controls show the restored values; setting them from the program runs no handler.
    RadioGroup1->SetItemIndex(State.Direction / 3);
    OmegaScreen1->ScaleX = State.Scale;
    OmegaScreen1->ScaleY = State.Scale;
    RadioGroup2->SetItemIndex(scaleItemOf(State.Scale));
    if (listLines() != State.Lines) {
        ComboBox2->clear();
        ComboBox2->addItems(State.Lines);
    }
    ComboBox2->setCurrentIndex(State.Selected);
    updateCaption();
    coloursChanged();
    --Changing;
    LastState = State;
}

void TForm1::recordChange(const QString &Text, const TFormState &Before)
{
    TFormState After = captureState();
    LastState = After;
    if (After == Before)
        return;
    pushStep(Text, Before, After);
}

void TForm1::pushStep(const QString &Text, const TFormState &Before, const TFormState &After)
{
    LastState = After;
    UndoStack->push(new TStateChange(*this, Text, Before, After));
    updateCaption();
}
