#pragma once

// The character list as a document, without widgets: its entries, the one selected, the file
// it belongs to and what counts as saved. The window's list control shows it as its model; the
// window's undo steps change it through insertLine, removeLine, setSelected and restore.

#include "charlist/linetable.h"

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

namespace charlist {

class CharacterList : public QAbstractListModel
{
    Q_OBJECT

public:
    // What replacing the whole list puts in place, and what undoing it brings back. The lines
    // are shared with the list, not copied, until one side changes.
    struct State
    {
        LineTable Lines;
        QString FileName; // empty: the list belongs to no file
        LineTable Saved;  // the lines as last opened, saved or started anew
        int Selected = -1;
        friend bool operator==(const State &, const State &) = default;
    };

    explicit CharacterList(QObject *Parent = nullptr);

    // The entries, in list order, each the text of its character line ("0 -1 -1 -1" followed by
    // its colour tokens). A line is kept as it was put in: checking a line is the reader's job,
    // and loading a bad line is refused field by field by the window.
    int count() const { return int(Lines.size()); }
    // The lines as strings, made now for a packed list (see LineTable); the table itself, which
    // the list file's bytes are made from, costs nothing.
    QStringList lines() const { return Lines.toStringList(); }
    const LineTable &lineTable() const { return Lines; }
    QString line(int Row) const { return Lines.at(Row); }
    // Puts Line in at Row (0 to count()); a line selected at or after Row stays selected.
    void insertLine(int Row, const QString &Line);
    // Takes out the line at Row (0 to count() - 1). When it was the selected one, no line is
    // selected afterwards; a selected line after it stays selected.
    void removeLine(int Row);

    // The selected line, -1 for none.
    int selected() const { return Selected; }
    // Selects Row; anything outside 0 to count() - 1 selects none.
    void setSelected(int Row);

    // The file the list was last opened from or saved to; empty for a new list.
    const QString &fileName() const { return FileName; }
    // True when the lines differ from those last opened, saved or started anew.
    bool isModified() const { return Modified; }
    // The list has just been written to FileName: its lines now count as saved.
    void markSaved(const QString &SavedTo);

    // The whole list as it is, and every part of it put back at once (opening, a new list, and
    // undoing them).
    State state() const { return {Lines, FileName, Saved, Selected}; }
    void restore(const State &Value);

    // The model the list control shows: one row per line, its text for display and editing.
    // Rows put in by the control's own insertItem start empty and take their text by setData.
    int rowCount(const QModelIndex &Parent = {}) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &Index, const QVariant &Value, int Role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;
    bool insertRows(int Row, int Count, const QModelIndex &Parent = {}) override;
    bool removeRows(int Row, int Count, const QModelIndex &Parent = {}) override;

Q_SIGNALS:
    // The list became unsaved, or saved again (by saving, or by going back to the saved lines).
    void modifiedChanged(bool Modified);
    void selectedChanged(int Row);
    void fileNameChanged(const QString &FileName);

private:
    // Emits modifiedChanged when the answer of isModified changed. The comparison is cheap in
    // the common cases: lists of another length, or the very lines that were saved; else one
    // comparison of two blocks of bytes for a packed list.
    void checkModified();

    LineTable Lines;
    LineTable Saved;
    QString FileName;
    int Selected = -1;
    bool Modified = false;
};

} // namespace charlist
