// The character list as a document on its own, without a window: its lines, the selection that
// follows its line through insertions and removals, the saved state and its signal, and
// replacing the whole list and putting it back.

#include "charlist/characterlist.h"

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
};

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

QTEST_GUILESS_MAIN(TestCharacterList)

#include "test_characterlist.moc"
