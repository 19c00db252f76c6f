// The character list as a document on its own, without a window: its lines, the selection that
// follows its line through insertions and removals, the saved state and its signal, and
// replacing the whole list and putting it back; and a list packed into one block (as opening
// or drawing makes it) doing exactly what a list of strings does.

#include "charlist/characterlist.h"
#include "charlist/listfile.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using charlist::CharacterList;

class TestCharacterList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selectionFollowsItsLine();
    void modifiedFollowsTheSavedLines();
    void restorePutsEverythingBack();
    void modelRowsForTheControl();
    void packedListActsAsItsLines_data();
    void packedListActsAsItsLines();
    void packedLinesSharedUntilChanged();
};

namespace {

// A packed table of Lines, as opening a list file makes it.
charlist::LineTable packedTable(const QStringList &Lines)
{
    charlist::LineTable Table = charlist::LineTable::packed();
    for (const QString &Line : Lines)
        Table.appendUtf8(Line.toUtf8());
    return Table;
}

// Runs one edit on List: "+R text" puts text in at row R, "-R" takes row R out, "=R text" sets
// row R's text as the list control does, "*R" puts an empty row in at R as the control does,
// "s" marks the list saved.
void edit(CharacterList &List, const QString &Edit)
{
    const int Row = Edit.mid(1).section(u' ', 0, 0).toInt();
    const QString Text = Edit.section(u' ', 1);
    switch (Edit.front().unicode()) {
    case '+':
        List.insertLine(Row, Text);
        break;
    case '-':
        List.removeLine(Row);
        break;
    case '=':
        QVERIFY(List.setData(List.index(Row), Text));
        break;
    case '*':
        QVERIFY(List.insertRows(Row, 1));
        break;
    case 's':
        List.markSaved(u"/tmp/lista.txt"_s);
        break;
    default:
        QFAIL("unknown edit");
    }
}

} // namespace

void TestCharacterList::selectionFollowsItsLine()
{
    CharacterList List;
    List.insertLine(0, u"0 -1 -1 -1"_s);
    List.insertLine(1, u"12 -1 -1 -1"_s);
    QCOMPARE(List.selected(), -1); // putting lines in selects nothing
    List.setSelected(1);
    QSignalSpy Moved(&List, &CharacterList::selectedChanged);
    List.insertLine(0, u"24 -1 -1 -1"_s);
    QCOMPARE(List.selected(), 2);
    QCOMPARE(List.line(List.selected()), u"12 -1 -1 -1"_s);
    List.insertLine(3, u"36 -1 -1 -1"_s); // after it: stays
    QCOMPARE(List.selected(), 2);
    List.removeLine(0);
    QCOMPARE(List.selected(), 1);
    // The selected line taken out: none selected.
    List.removeLine(1);
    QCOMPARE(List.selected(), -1);
    QCOMPARE(Moved.count(), 3);
    QCOMPARE(List.lines(), (QStringList{u"0 -1 -1 -1"_s, u"36 -1 -1 -1"_s}));
    List.setSelected(5);
    QCOMPARE(List.selected(), -1);
}

void TestCharacterList::modifiedFollowsTheSavedLines()
{
    CharacterList List;
    QSignalSpy Modified(&List, &CharacterList::modifiedChanged);
    QSignalSpy File(&List, &CharacterList::fileNameChanged);
    QVERIFY(!List.isModified());
    List.insertLine(0, u"0 -1 -1 -1"_s);
    QVERIFY(List.isModified());
    // Back to the saved lines, by any way: saved again.
    List.removeLine(0);
    QVERIFY(!List.isModified());
    List.insertLine(0, u"0 -1 -1 -1"_s);
    List.markSaved(u"/tmp/lista.txt"_s);
    QVERIFY(!List.isModified());
    QCOMPARE(List.fileName(), u"/tmp/lista.txt"_s);
    QCOMPARE(File.count(), 1);
    List.insertLine(1, u"12 -1 -1 -1"_s);
    List.removeLine(0);
    QVERIFY(List.isModified()); // one line, another one than saved
    QCOMPARE(Modified.count(), 5);
    QCOMPARE(Modified.constLast().constFirst().toBool(), true);
}

void TestCharacterList::restorePutsEverythingBack()
{
    CharacterList List;
    List.insertLine(0, u"0 -1 -1 -1"_s);
    List.setSelected(0);
    const CharacterList::State Before = List.state();
    const QStringList Read{u"24 12 -1 -1"_s, u"36 -1 -1 -1"_s};
    QSignalSpy Reset(&List, &QAbstractItemModel::modelReset);
    List.restore({Read, u"/tmp/inna.txt"_s, Read, -1});
    QCOMPARE(Reset.count(), 1);
    QCOMPARE(List.lines(), Read);
    // The lines are shared with the state given, not copied.
    QCOMPARE(List.lines().constData(), Read.constData());
    QVERIFY(!List.isModified());
    QCOMPARE(List.selected(), -1);
    List.restore(Before);
    QCOMPARE(List.state(), Before);
    QVERIFY(List.isModified());
    QCOMPARE(List.fileName(), QString());
    QCOMPARE(List.selected(), 0);
}

void TestCharacterList::modelRowsForTheControl()
{
    // What a combo box's own insertItem does: a row put in, then its text set.
    CharacterList List;
    QVERIFY(List.insertRows(0, 1));
    QVERIFY(List.setData(List.index(0), u"0 x -1 -1"_s));
    QCOMPARE(List.data(List.index(0)).toString(), u"0 x -1 -1"_s);
    QCOMPARE(List.rowCount(), 1);
    QVERIFY(List.flags(List.index(0)).testFlag(Qt::ItemIsSelectable));
    QVERIFY(List.removeRows(0, 1));
    QCOMPARE(List.count(), 0);
    QVERIFY(!List.removeRows(0, 1));
}

void TestCharacterList::packedListActsAsItsLines_data()
{
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QStringList>("edits");
    const QStringList Three{u"0 -1 -1 -1"_s, u"24 12 -1 -1"_s, u"252 336 384 300 body.skin=#a0b0c0"_s};
    QTest::newRow("added at the end") << Three << QStringList{u"+3 36 -1 -1 -1"_s, u"+4 48 0 -1 -1"_s};
    QTest::newRow("put in at the front and the middle") << Three << QStringList{u"+0 12 -1 -1 -1"_s, u"+2 36 0 -1 -1"_s};
    QTest::newRow("taken out first, middle, last") << Three << QStringList{u"-1"_s, u"-1"_s, u"-0"_s};
    QTest::newRow("back to the lines opened") << Three << QStringList{u"+1 36 -1 -1 -1"_s, u"-1"_s};
    QTest::newRow("a row of the control") << Three << QStringList{u"*1"_s, u"=1 0 x -1 -1"_s, u"=3 12 -1 -1 -1"_s};
    QTest::newRow("a line beyond ASCII") << Three << QStringList{u"+1 0 \u017c\u00f3\u0142w -1 -1"_s, u"=0 \u0444 -1 -1 -1"_s};
    QTest::newRow("saved, then changed") << Three << QStringList{u"+3 36 -1 -1 -1"_s, u"s"_s, u"-3"_s, u"+3 36 -1 -1 -1"_s};
    QTest::newRow("emptied and refilled") << QStringList{u"0 -1 -1 -1"_s} << QStringList{u"-0"_s, u"+0 0 -1 -1 -1"_s, u"+0 12 -1 -1 -1"_s};
    QTest::newRow("opened empty") << QStringList{} << QStringList{u"+0 0 -1 -1 -1"_s, u"-0"_s};
}

void TestCharacterList::packedListActsAsItsLines()
{
    QFETCH(QStringList, opened);
    QFETCH(QStringList, edits);
    CharacterList Packed, Strings;
    Packed.restore({packedTable(opened), u"/tmp/lista.txt"_s, packedTable(opened), -1});
    Strings.restore({opened, u"/tmp/lista.txt"_s, opened, -1});
    QSignalSpy PackedModified(&Packed, &CharacterList::modifiedChanged);
    QSignalSpy StringsModified(&Strings, &CharacterList::modifiedChanged);
    for (const QString &Each : edits) {
        edit(Packed, Each);
        edit(Strings, Each);
        QCOMPARE(Packed.lines(), Strings.lines());
        QCOMPARE(Packed.count(), Strings.count());
        for (int Row = 0; Row < Strings.count(); ++Row) {
            QCOMPARE(Packed.line(Row), Strings.line(Row));
            QCOMPARE(Packed.data(Packed.index(Row)), Strings.data(Strings.index(Row)));
        }
        QCOMPARE(Packed.isModified(), Strings.isModified());
        // What saving writes: the same bytes.
        QCOMPARE(charlist::listFileBytes(Packed.lineTable()), charlist::listFileBytes(Strings.lines()));
    }
    QCOMPARE(PackedModified.count(), StringsModified.count());
}

void TestCharacterList::packedLinesSharedUntilChanged()
{
    // Opening: the list, its saved lines and the undo step's state are one block.
    const QStringList Read{u"0 -1 -1 -1"_s, u"24 12 -1 -1"_s};
    const CharacterList::State Opened{packedTable(Read), u"/tmp/lista.txt"_s, packedTable(Read), -1};
    CharacterList List;
    List.restore(Opened);
    QVERIFY(List.lineTable().isSharedWith(Opened.Lines));
    QVERIFY(!List.isModified());
    // A change leaves the state it was opened with as it was, for undo to bring back.
    List.insertLine(1, u"36 -1 -1 -1"_s);
    List.removeLine(0);
    QVERIFY(!List.lineTable().isSharedWith(Opened.Lines));
    QCOMPARE(Opened.Lines.toStringList(), Read);
    QCOMPARE(List.lines(), (QStringList{u"36 -1 -1 -1"_s, u"24 12 -1 -1"_s}));
    QVERIFY(List.isModified());
    QSignalSpy Reset(&List, &QAbstractItemModel::modelReset);
    List.restore(Opened);
    QCOMPARE(Reset.count(), 1);
    QCOMPARE(List.lines(), Read);
    QVERIFY(!List.isModified());
    QCOMPARE(charlist::listFileBytes(List.lineTable()), QByteArray("0 -1 -1 -1\r\n24 12 -1 -1\r\n"));
}

QTEST_GUILESS_MAIN(TestCharacterList)

#include "test_characterlist.moc"
