#include "charlist/characterlist.h"

#include <algorithm>

namespace charlist {

CharacterList::CharacterList(QObject *Parent) : QAbstractListModel(Parent) {}

void CharacterList::insertLine(int Row, const QString &Line)
{
    Row = std::clamp(Row, 0, count());
    beginInsertRows({}, Row, Row);
    Lines.insert(Row, Line);
    const bool Moved = Selected >= Row;
    if (Moved)
        ++Selected;
    endInsertRows();
    if (Moved)
        Q_EMIT selectedChanged(Selected);
    checkModified();
}

void CharacterList::removeLine(int Row)
{
    if (Row < 0 || Row >= count())
        return;
    const int Before = Selected;
    beginRemoveRows({}, Row, Row);
    Lines.remove(Row);
    if (Selected == Row)
        Selected = -1;
    else if (Selected > Row)
        --Selected;
    endRemoveRows();
    if (Selected != Before)
        Q_EMIT selectedChanged(Selected);
    checkModified();
}

void CharacterList::setSelected(int Row)
{
    if (Row < 0 || Row >= count())
        Row = -1;
    if (Row == Selected)
        return;
    Selected = Row;
    Q_EMIT selectedChanged(Selected);
}

void CharacterList::markSaved(const QString &SavedTo)
{
    Saved = Lines;
    if (FileName != SavedTo) {
        FileName = SavedTo;
        Q_EMIT fileNameChanged(FileName);
    }
    checkModified();
}

void CharacterList::restore(const State &Value)
{
    // Lines that are the list's own already need no reset of the control.
    if (!Lines.isSharedWith(Value.Lines)) {
        beginResetModel();
        Lines = Value.Lines;
        Selected = -1;
        endResetModel();
    }
    Saved = Value.Saved;
    if (FileName != Value.FileName) {
        FileName = Value.FileName;
        Q_EMIT fileNameChanged(FileName);
    }
    const int Before = Selected;
    Selected = Value.Selected >= 0 && Value.Selected < count() ? Value.Selected : -1;
    if (Selected != Before)
        Q_EMIT selectedChanged(Selected);
    checkModified();
}

int CharacterList::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : count();
}

QVariant CharacterList::data(const QModelIndex &Index, int Role) const
{
    if (!checkIndex(Index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (Role == Qt::DisplayRole || Role == Qt::EditRole)
        return Lines.at(Index.row());
    return {};
}

bool CharacterList::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
    if (!checkIndex(Index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || (Role != Qt::DisplayRole && Role != Qt::EditRole))
        return false;
    Lines.replace(Index.row(), Value.toString());
    Q_EMIT dataChanged(Index, Index, {Qt::DisplayRole, Qt::EditRole});
    checkModified();
    return true;
}

Qt::ItemFlags CharacterList::flags(const QModelIndex &Index) const
{
    if (!Index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

bool CharacterList::insertRows(int Row, int Count, const QModelIndex &Parent)
{
    if (Parent.isValid() || Row < 0 || Row > count() || Count <= 0)
        return false;
    beginInsertRows({}, Row, Row + Count - 1);
    for (int Index = 0; Index < Count; ++Index)
        Lines.insert(Row, QString());
    const bool Moved = Selected >= Row;
    if (Moved)
        Selected += Count;
    endInsertRows();
    if (Moved)
        Q_EMIT selectedChanged(Selected);
    checkModified();
    return true;
}

bool CharacterList::removeRows(int Row, int Count, const QModelIndex &Parent)
{
    if (Parent.isValid() || Row < 0 || Count <= 0 || Row + Count > count())
        return false;
    const int Before = Selected;
    beginRemoveRows({}, Row, Row + Count - 1);
    Lines.remove(Row, Count);
    if (Selected >= Row + Count)
        Selected -= Count;
    else if (Selected >= Row)
        Selected = -1;
    endRemoveRows();
    if (Selected != Before)
        Q_EMIT selectedChanged(Selected);
    checkModified();
    return true;
}

void CharacterList::checkModified()
{
    const bool Now = Lines != Saved;
    if (Now == Modified)
        return;
    Modified = Now;
    Q_EMIT modifiedChanged(Modified);
}

} // namespace charlist
