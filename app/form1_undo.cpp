// Undo and redo of every change to the soldier and to the character list, through Qt's
// QUndoStack. A step keeps only what it changed: its parts are a line put in or taken out, the
// whole list replaced (opening, a new list), and the soldier before and after; the step itself
// keeps the list's selection before and after. So the memory of a step does not grow with the
// list, except for the list that opening or a new list replaced.

#include "app/form1.h"

#include "sprite/layout/previewgeometry.h"
#include "sprite/zolnierz.h"

#include <QUndoCommand>

using namespace Qt::StringLiterals;
using charlist::CharacterList;

// One step: the change has already been made when it is pushed, so the stack's first redo does
// nothing. Its parts are undone in the reverse order of their making, then the selection that
// the list had before is put back; the list's own moves of the selection along the way do not
// count.
class TUndoStep final : public QUndoCommand
{
public:
    TUndoStep(TForm1 &Owner, const QString &Text, int Before)
        : QUndoCommand(Text), Form(Owner), SelectedBefore(Before)
    {
    }

    void undo() override
    {
        ++Form.Changing;
        QUndoCommand::undo();
        Form.CharacterList1->setSelected(SelectedBefore);
        --Form.Changing;
        Form.stepUndone();
    }
    void redo() override
    {
        if (!Done) {
            Done = true;
            return;
        }
        ++Form.Changing;
        QUndoCommand::redo();
        Form.CharacterList1->setSelected(SelectedAfter);
        --Form.Changing;
        Form.stepUndone();
    }

    TForm1 &Form;
    const int SelectedBefore;
    int SelectedAfter = -1;
    bool Done = false;
};

namespace {

// A line put in at Row, or (Inserted false) taken out from Row.
class TLineChange final : public QUndoCommand
{
public:
    TLineChange(CharacterList &Owner, int At, QString Text, bool Inserts, QUndoCommand *Step)
        : QUndoCommand(Step), List(Owner), Row(At), Line(std::move(Text)), Inserted(Inserts)
    {
    }
    void undo() override { apply(!Inserted); }
    void redo() override { apply(Inserted); }

private:
    void apply(bool Insert)
    {
        if (Insert)
            List.insertLine(Row, Line);
        else
            List.removeLine(Row);
    }

    CharacterList &List;
    const int Row;
    const QString Line;
    const bool Inserted;
};

// The whole list replaced: its lines, file and saved state, before and after; both share their
// lines with the list whenever it holds them.
class TListReplaced final : public QUndoCommand
{
public:
    TListReplaced(CharacterList &Owner, CharacterList::State Old, CharacterList::State New,
                  QUndoCommand *Step)
        : QUndoCommand(Step), List(Owner), Before(std::move(Old)), After(std::move(New))
    {
    }
    void undo() override { List.restore(Before); }
    void redo() override { List.restore(After); }

private:
    CharacterList &List;
    const CharacterList::State Before, After;
};

// The soldier before and after.
class TSoldierChange final : public QUndoCommand
{
public:
    TSoldierChange(TForm1 &Owner, TSoldierState Old, TSoldierState New, QUndoCommand *Step)
        : QUndoCommand(Step), Form(Owner), Before(std::move(Old)), After(std::move(New))
    {
    }
    void undo() override { Form.restoreSoldier(Before); }
    void redo() override { Form.restoreSoldier(After); }

private:
    TForm1 &Form;
    const TSoldierState Before, After;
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

TSoldierState TForm1::soldierState() const
{
    TSoldierState State;
    if (Soldier) {
        State.Layers = Soldier->composition();
        State.Direction = Soldier->Direction;
        State.Animation = Soldier->animation();
        State.X = Soldier->GetX();
        State.Y = Soldier->GetY();
    }
    State.Scale = OmegaScreen1->ScaleX;
    return State;
}

TFormState TForm1::captureState() const
{
    const TSoldierState Now = soldierState();
    return {Now.Layers, Now.Direction, Now.Animation, Now.Scale, Now.X, Now.Y, CharacterList1->lines(),
            CharacterList1->selected()};
}

void TForm1::restoreSoldier(const TSoldierState &State)
{
    Soldier->setComposition(State.Layers);
    // Played from its first frame, as when it was chosen; a non-looping one also when only the
    // direction comes back, as a change of direction restarts it.
    if (Soldier->animation() != State.Animation)
        Soldier->setAnimation(State.Animation);
    else if (Soldier->Direction != State.Direction)
        Soldier->directionChanged();
    Soldier->Direction = State.Direction;
    showAnimationItem();
    // An animation whose sheets have gone since the step was made: the walk, as loading them
    // does.
    updateAnimationItems();
    Soldier->SetX(State.X);
    Soldier->SetY(State.Y);
    // The controls show the restored values; setting them from the program runs no handler.
    RadioGroup1->SetItemIndex(State.Direction / 3);
    OmegaScreen1->ScaleX = State.Scale;
    OmegaScreen1->ScaleY = State.Scale;
    RadioGroup2->SetItemIndex(scaleItemOf(State.Scale));
}

void TForm1::stepUndone()
{
    ++Changing;
    coloursChanged();
    --Changing;
    showWornRow();
    LastSoldier = soldierState();
}

void TForm1::beginStep(const QString &Text, int SelectedBefore)
{
    if (OpenDepth++ > 0)
        return; // a change within a recorded one is part of it
    ++Changing;
    OpenStep = new TUndoStep(*this, Text, SelectedBefore >= -1 ? SelectedBefore : CharacterList1->selected());
    StepSoldier = soldierState();
}

void TForm1::endStep()
{
    if (--OpenDepth > 0)
        return;
    --Changing;
    std::unique_ptr<TUndoStep> Step(std::exchange(OpenStep, nullptr));
    const TSoldierState Now = soldierState();
    if (!(Now == StepSoldier))
        new TSoldierChange(*this, StepSoldier, Now, Step.get());
    LastSoldier = Now;
    showWornRow();
    Step->SelectedAfter = CharacterList1->selected();
    if (Step->childCount() == 0 && Step->SelectedAfter == Step->SelectedBefore)
        return; // nothing changed
    UndoStack->push(Step.release());
}

void TForm1::listInsert(int Row, const QString &Line)
{
    auto *Part = new TLineChange(*CharacterList1, Row, Line, true, OpenStep);
    Part->redo();
    if (!OpenStep)
        delete Part; // outside a recorded change: done, and no step of its own
}

void TForm1::listRemove(int Row)
{
    if (Row < 0 || Row >= CharacterList1->count())
        return;
    auto *Part = new TLineChange(*CharacterList1, Row, CharacterList1->line(Row), false, OpenStep);
    Part->redo();
    if (!OpenStep)
        delete Part;
}

void TForm1::listReplace(const CharacterList::State &State)
{
    const CharacterList::State Now = CharacterList1->state();
    if (Now == State)
        return;
    auto *Part = new TListReplaced(*CharacterList1, Now, State, OpenStep);
    Part->redo();
    if (!OpenStep)
        delete Part;
}

void TForm1::recordColours()
{
    // Outside a recorded change or an undo, the colour window made this change: it is a step of
    // its own, from the state the last step left, of the colours only.
    if (Changing > 0 || !Soldier)
        return;
    const TSoldierState After = soldierState();
    if (After.Layers.recolours() == LastSoldier.Layers.recolours())
        return;
    TSoldierState Before = After;
    Before.Layers.setRecolours(LastSoldier.Layers.recolours());
    const int Selected = CharacterList1->selected();
    auto *Step = new TUndoStep(*this, u"Kolory"_s, Selected);
    Step->SelectedAfter = Selected;
    new TSoldierChange(*this, Before, After, Step);
    LastSoldier = After;
    UndoStack->push(Step);
}
