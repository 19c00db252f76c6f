// The menu bar on the real main window (app/form1_menu.cpp): its menus, items, mnemonics and
// shortcuts, through the real dialogs in a real temporary folder; quitting; the about box.

#include "tests/support/menudriver.h"

#include <QFileDialog>
#include <QHash>
#include <QMenuBar>
#include <QSet>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

class TestMenu : public QObject, public MenuDriver
{
    Q_OBJECT

private Q_SLOTS:
    void init() { openMenuForm(); }
    void cleanup() { closeMenuForm(); }

    void menuItems();
    void shortcuts_data();
    void shortcuts();
    void quitShortcutClosesWindow();
    void about();
};

void TestMenu::menuItems()
{
    QMenuBar *Bar = Form->menuBar();
    QStringList Menus;
    for (QAction *Item : Bar->actions())
        Menus << Item->text();
    QCOMPARE(Menus, (QStringList{u"&Plik"_s, u"&Edycja"_s, u"Pos&tać"_s, u"Pomo&c"_s}));
    const auto itemsOf = [](QMenu *Menu) {
        QStringList Items;
        for (QAction *Item : Menu->actions())
            if (!Item->isSeparator())
                Items << Item->text() + u" | "_s + Item->shortcut().toString(QKeySequence::PortableText);
        return Items;
    };
    QCOMPARE(itemsOf(Form->MenuFile), (QStringList{u"&Nowa lista | Ctrl+N"_s,
                                                   u"&Otwórz listę… | Ctrl+O"_s,
                                                   u"&Zapisz listę | Ctrl+S"_s,
                                                   u"Zapisz listę &jako… | Ctrl+Shift+S"_s,
                                                   u"&Eksportuj postać… | Ctrl+E"_s,
                                                   u"Eksportuj &listę… | Ctrl+Shift+E"_s,
                                                   u"Eksportuj animację &GIF… | "_s,
                                                   u"&Wczytaj własne arkusze… | "_s,
                                                   u"P&rzywróć wbudowane arkusze | "_s,
                                                   u"Za&kończ | Ctrl+Q"_s}));
    QCOMPARE(itemsOf(Form->MenuEdit), (QStringList{u"&Cofnij | Ctrl+Z"_s, u"&Ponów | Ctrl+Shift+Z"_s}));
    QCOMPARE(itemsOf(Form->MenuCharacter), (QStringList{u"&Losuj | Ctrl+R"_s,
                                                        u"Losuj l&istę… | "_s,
                                                        u"Zdejmij &twarz | "_s,
                                                        u"Zdejmij &broń | "_s,
                                                        u"Zdejmij t&arczę | "_s,
                                                        u"&Kolory… | Ctrl+K"_s,
                                                        u"A&nimacja | "_s}));
    QCOMPARE(Form->MenuCharacter->actions().last()->menu(), Form->MenuAnimation);
    QCOMPARE(itemsOf(Form->MenuAnimation), (QStringList{u"&Chód | "_s, u"&Spoczynek | "_s, u"C&ios | "_s,
                                                        u"&Trafienie | "_s, u"&Upadek | "_s,
                                                        u"&Powtórz animację | F5"_s}));
    QHash<QString, bool> Checked;
    for (QAction *Item : Form->MenuAnimation->actions())
        if (Item->isCheckable())
            Checked.insert(Item->text(), Item->isChecked());
    QCOMPARE(Checked, (QHash<QString, bool>{{u"&Chód"_s, true}, {u"&Spoczynek"_s, false}, {u"C&ios"_s, false},
                                           {u"&Trafienie"_s, false}, {u"&Upadek"_s, false}}));
    QCOMPARE(itemsOf(Form->MenuHelp), QStringList{u"&O programie | "_s});
    // Every item of a menu has its own mnemonic.
    for (QMenu *Menu : {Form->MenuFile, Form->MenuEdit, Form->MenuCharacter, Form->MenuAnimation, Form->MenuHelp}) {
        QSet<QChar> Keys;
        for (QAction *Item : Menu->actions()) {
            if (Item->isSeparator())
                continue;
            const qsizetype At = Item->text().indexOf(u'&');
            QVERIFY2(At >= 0, qPrintable(Item->text()));
            QVERIFY2(!Keys.contains(Item->text()[At + 1].toLower()), qPrintable(Item->text()));
            Keys.insert(Item->text()[At + 1].toLower());
        }
    }
    // The bar takes no place of the client area's controls: it lies above it.
    QCOMPARE(Bar->geometry().bottom() + 1, Form->clientArea()->geometry().top());
    QCOMPARE(Form->GroupBox1->mapTo(Form, QPoint(0, 0)), QPoint(485, Bar->height()));
    QCOMPARE(Form->Panel2->mapTo(Form, QPoint(0, 0)), QPoint(0, Bar->height()));
}

void TestMenu::shortcuts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("mode"); // QFileDialog::AcceptMode
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QString>("typed");        // in the folder
    QTest::addColumn<QStringList>("written");  // the folder afterwards
    const int Ctrl = int(Qt::ControlModifier);
    const QStringList Formats{u"Atlas PNG + JSON (*.png)"_s, u"Godot 4 (*.tres)"_s, u"Godot 3 (*.tres)"_s,
                              u"Tiled (*.tsx)"_s, u"RPG Maker (*.png)"_s};
    QTest::newRow("Ctrl+O opens") << int(Qt::Key_O) << Ctrl << int(QFileDialog::AcceptOpen)
                                  << QStringList{u"*.txt (*.txt)"_s} << u"stara.txt"_s
                                  << QStringList{u"stara.txt"_s};
    QTest::newRow("Ctrl+S saves") << int(Qt::Key_S) << Ctrl << int(QFileDialog::AcceptSave)
                                  << QStringList{u"Lista postaci (*.txt)"_s} << u"lista"_s
                                  << QStringList{u"lista.txt"_s, u"stara.txt"_s};
    QTest::newRow("Ctrl+E exports the soldier")
        << int(Qt::Key_E) << Ctrl << int(QFileDialog::AcceptSave) << Formats
        << u"postac"_s << QStringList{u"postac.json"_s, u"postac.png"_s, u"stara.txt"_s};
    QTest::newRow("Ctrl+Shift+E exports the list")
        << int(Qt::Key_E) << (Ctrl | int(Qt::ShiftModifier)) << int(QFileDialog::AcceptSave)
        << Formats << u"lista.png"_s
        << QStringList{u"lista.json"_s, u"lista.png"_s, u"stara.txt"_s};
}

// The window starts with two unsaved lines, so every command has something to lose, to save or to
// export. Opening replaces them; the other commands must leave them as they are.
void TestMenu::shortcuts()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, mode);
    QFETCH(QStringList, filters);
    QFETCH(QString, typed);
    QFETCH(QStringList, written);
    writeList(u"stara.txt"_s, "36 0 -1 -1\r\n");
    addLine(0, -1, -1, -1);
    addLine(24, 12, -1, -1);
    // The shortcut has to work while another control holds the focus, here a combo box.
    Form->ComboBox1->setFocus();
    OfferedFile Seen;
    ShownBox Question;
    ModalScript Script;
    // The two lines are unsaved: opening asks about them before its dialog.
    if (key == Qt::Key_O)
        Script.messageBox(&Question, u"&Nie zapisuj"_s);
    // Types the full path and accepts the dialog; Seen keeps what the dialog offered, for the
    // checks after the shortcut.
    Script.fileDialog(Folder->filePath(typed), &Seen);
    ShownBox Report;
    // An export ends with a box that reports its files, while opening and saving end without one.
    // Scripting a box for those would leave a step undone, and Script.done() would fail.
    if (key == Qt::Key_E)
        Script.messageBox(&Report); // what was written
    shortcut(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(int(Seen.Mode), mode);
    QVERIFY(!Seen.Native); // the save dialog's own style
    QCOMPARE(Seen.NameFilters, filters);
    // The whole folder is compared, so a stray extra file fails the test just as a missing one
    // does.
    QCOMPARE(entriesOf(Folder->path()), written);
    if (key == Qt::Key_O) {
        QCOMPARE(Question.Text, u"Lista ma niezapisane zmiany. Zapisać ją przed zamknięciem?"_s);
        QCOMPARE(lines(), QStringList{u"36 0 -1 -1"_s});
    } else {
        QCOMPARE(lines(), (QStringList{u"0 -1 -1 -1"_s, u"24 12 -1 -1"_s}));
    }
    // Compared as bytes with a stored file, so that line ends and the end of the last line count
    // too, not just the four numbers.
    if (key == Qt::Key_S)
        QCOMPARE(bytesOf(Folder->filePath(u"lista.txt"_s)),
                 bytesOf(QFINDTESTDATA("../support/golden/two_lines.txt")));
}

void TestMenu::quitShortcutClosesWindow()
{
    QSignalSpy Closed(Form->MenuQuit, &QAction::triggered);
    // With the modifiers left out, shortcut() presses Ctrl. The list is empty, so nothing is
    // unsaved and no question has to be scripted before the window closes.
    shortcut(Qt::Key_Q);
    QCOMPARE(Closed.count(), 1);
    QVERIFY(!Form->isVisible());
    // The window object outlives its closing, since this check still reads it and cleanup()
    // deletes it. The timer must be off by then, or it would go on drawing for a hidden window.
    QVERIFY(!Form->OmegaTimer1->Enabled());
}

void TestMenu::about()
{
    ShownBox Box;
    ModalScript Script;
    Script.messageBox(&Box);
    chooseFromMenu(Form->MenuHelp, Form->MenuAbout);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Box.Title, u"O programie"_s);
    QCOMPARE(Box.Text, u"Taliwor 1.0\n\n"
                       "Składa chodzącą postać z czterech warstw arkuszy kafelków.\n\n"
                       "Licencja: MIT (kod), CC0 (grafika)\n"
                       "https://example.org/taliwor"_s);
    // As plain text the line breaks are shown as they stand and nothing in the message is read as
    // markup.
    QCOMPARE(Box.Format, Qt::PlainText);
    QCOMPARE(Box.Icon, QMessageBox::Information);
}

TALIWOR_MENU_TEST_MAIN(TestMenu)

#include "test_menu.moc"
