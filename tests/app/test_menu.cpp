// The menu bar on the real main window, driven through its shortcuts and its menus, with the
// real dialogs in a real temporary folder: opening a list, the user's own sheets, the exports,
// and keyboard picking in the sheet picker.

#include "tests/support/listsupport.h"

#include "app/application.h"
#include "tests/support/fifo.h"
#include "tests/support/formdriver.h"
#include "tests/support/modalscript.h"
#include "tests/support/programrun.h"
#include "tests/support/sheetfiles.h"
#include "app/colourwindow.h"
#include "app/start.h"
#include "sprite/zolnierz.h"

#include "charlist/listfile.h"
#include "fileio/outputset.h"
#include "exporter/render.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QHeaderView>
#include <QTreeView>
#include <QTimer>
#include <QLabel>
#include <QFileDialog>
#include <QComboBox>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using Files = QMap<QString, QByteArray>; // file name in the folder -> its bytes

// Returns Picture as a sheet seen through the preview: every pure black pixel left out.
bool isKey(QRgb Pixel)
{
    return (Pixel & 0x00FFFFFFu) == 0;
}

// Returns Sheet with every colour but the key turned into its opposite, never black: art that
// shares no pixel with the built-in sheets.
QImage inverted(const QImage &Sheet)
{
    QImage Result = Sheet.convertToFormat(QImage::Format_RGB32);
    for (int Y = 0; Y < Result.height(); ++Y)
        for (int X = 0; X < Result.width(); ++X) {
            const QRgb Pixel = Result.pixel(X, Y);
            if (!isKey(Pixel))
                Result.setPixel(X, Y, qRgb(255 - qRed(Pixel), 255 - qGreen(Pixel),
                                           std::max(1, 255 - qBlue(Pixel))));
        }
    return Result;
}

} // namespace

class TestMenu : public QObject, public FormDriver
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void menuItems();
    void shortcuts_data();
    void shortcuts();
    void quitShortcutClosesWindow();
    void about();
    void randomListIsOneStep_data();
    void randomListIsOneStep();

    void openThenSave_data();
    void openThenSave();
    void openRefusesBadFile_data();
    void openRefusesBadFile();
    void openAsksBeforeReplacing_data();
    void openAsksBeforeReplacing();
    void openedLineLoadsAsAdded_data();
    void openedLineLoadsAsAdded();
    void startOpensList_data();
    void startOpensList();
    void startSheetsAreHeldOnce();

    void badSheets_data();
    void badSheets();
    void ownSheetsChangePreviewAndExports();
    void sheetNotices_data();
    void sheetNotices();

    void keyboardPickingEqualsClicks_data();
    void keyboardPickingEqualsClicks();
    void highlightOnlyWhileFocused();

    void exportCharacterAtPreviewScale();
    void exportListWritesEveryLine();
    void exportListRefusesBadLine();
    void exportGif();
    void exportInEachFormat_data();
    void exportInEachFormat();
    void exportFailureLosesNothing();
    void exportRefusalsInPolish_data();
    void exportRefusalsInPolish();
    void exportSaysKilledRunFinishedFirst();
    void exportAsksBeforeReplacing_data();
    void exportAsksBeforeReplacing();
    void offeredNameIsNotOverwrittenByEnter();
    void exportCharacterRefusesShortSheet_data();
    void exportCharacterRefusesShortSheet();
    void exportRunsBehindProgress();
    void exportCancelLeavesFilesAsTheyWere();
    void dialogsStartInLastFolder();
    void qtDialogsSpeakPolish();
    void listSaveStartsWhereUserMayWrite_data();
    void listSaveStartsWhereUserMayWrite();
    void exportsEqualCommandLine_data();
    void exportsEqualCommandLine();

private:
    QString writeFolder(const QString &Name, const Files &Contents);
    QString writeList(const QString &Name, const QByteArray &Bytes);
    QList<QImage> sheetPictures() const;
    void focusPicker();

    std::unique_ptr<TestFolder> Folder;
    std::vector<std::unique_ptr<TestFifo>> Fifos; // "<fifo>" in writeFolder's contents
};

void TestMenu::init()
{
    openForm();
    Folder = std::make_unique<TestFolder>();
    QVERIFY(Folder->isValid());
}

void TestMenu::cleanup()
{
    delete Form;
    Fifos.clear();
    Folder.reset();
}

QString TestMenu::writeFolder(const QString &Name, const Files &Contents)
{
    const QString Path = Folder->filePath(Name);
    QDir().mkpath(Path);
    for (auto File = Contents.cbegin(); File != Contents.cend(); ++File) {
        if (File.value() == "<fifo>")
            Fifos.push_back(std::make_unique<TestFifo>(Path + u'/' + File.key()));
        else
            writeBytes(Path + u'/' + File.key(), File.value());
    }
    return Path;
}

QString TestMenu::writeList(const QString &Name, const QByteArray &Bytes)
{
    const QString Path = Folder->filePath(Name);
    writeBytes(Path, Bytes);
    return Path;
}

QList<QImage> TestMenu::sheetPictures() const
{
    QList<QImage> Result;
    for (int Index = 0; Index < Form->OmegaImageList1->ImageList.Count(); ++Index)
        Result << Form->OmegaImageList1->ImageList[Index].Picture;
    return Result;
}

// Reaches the sheet picker as a keyboard user does: Tab from the last button.
void TestMenu::focusPicker()
{
    Form->Button3->setFocus();
    QTRY_VERIFY(Form->Button3->hasFocus());
    QTest::keyClick(Form->Button3, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), Form->Image1);
}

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
                                                        u"&Kolory… | Ctrl+K"_s}));
    QCOMPARE(itemsOf(Form->MenuHelp), QStringList{u"&O programie | "_s});
    // Every item of a menu has its own mnemonic.
    for (QMenu *Menu : {Form->MenuFile, Form->MenuEdit, Form->MenuCharacter, Form->MenuHelp}) {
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
    Form->ComboBox1->setFocus();
    OfferedFile Seen;
    ShownBox Question;
    ModalScript Script;
    // The two lines are unsaved: opening asks about them before its dialog.
    if (key == Qt::Key_O)
        Script.messageBox(&Question, u"&Nie zapisuj"_s);
    Script.fileDialog(Folder->filePath(typed), &Seen);
    ShownBox Report;
    if (key == Qt::Key_E)
        Script.messageBox(&Report); // what was written
    shortcut(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(int(Seen.Mode), mode);
    QVERIFY(!Seen.Native); // the save dialog's own style
    QCOMPARE(Seen.NameFilters, filters);
    QCOMPARE(entriesOf(Folder->path()), written);
    if (key == Qt::Key_O) {
        QCOMPARE(Question.Text, u"Lista ma niezapisane zmiany. Zapisać ją przed zamknięciem?"_s);
        QCOMPARE(lines(), QStringList{u"36 0 -1 -1"_s});
    } else {
        QCOMPARE(lines(), (QStringList{u"0 -1 -1 -1"_s, u"24 12 -1 -1"_s}));
    }
    if (key == Qt::Key_S)
        QCOMPARE(bytesOf(Folder->filePath(u"lista.txt"_s)),
                 bytesOf(QFINDTESTDATA("../support/golden/two_lines.txt")));
}

void TestMenu::quitShortcutClosesWindow()
{
    QSignalSpy Closed(Form->MenuQuit, &QAction::triggered);
    shortcut(Qt::Key_Q);
    QCOMPARE(Closed.count(), 1);
    QVERIFY(!Form->isVisible());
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
    QCOMPARE(Box.Format, Qt::PlainText);
    QCOMPARE(Box.Icon, QMessageBox::Information);
}

void TestMenu::randomListIsOneStep_data()
{
    QTest::addColumn<bool>("draw"); // "Losuj"; else "Anuluj"
    QTest::newRow("Losuj") << true;
    QTest::newRow("Anuluj") << false;
}

// "Losuj listę…" asks for the number of figures and shows a fresh seed, which the user may
// change; the figures fill the list as one step, the same as taliwor-export --random 6 --seed
// 2027 draws (its test holds the same lines).
void TestMenu::randomListIsOneStep()
{
    QFETCH(bool, draw);
    const int Steps = Form->UndoStack->count();
    QString Offered, Title;
    ModalScript Script;
    Script.dialog(u"RandomList"_s, [&](QDialog *Dialog) {
        Title = Dialog->windowTitle();
        auto *Count = Dialog->findChild<QSpinBox *>(u"RandomCount"_s);
        auto *Seed = Dialog->findChild<QLineEdit *>(u"RandomSeed"_s);
        if (!Count || !Seed) {
            Dialog->reject();
            return;
        }
        Offered = Seed->text();
        Count->selectAll();
        QTest::keyClicks(Count, u"6"_s);
        Seed->selectAll();
        QTest::keyClicks(Seed, u"2027"_s);
        for (QAbstractButton *Button : Dialog->findChild<QDialogButtonBox *>()->buttons())
            if (Button->text() == (draw ? u"Losuj"_s : u"Anuluj"_s))
                QTest::mouseClick(Button, Qt::LeftButton);
    });
    chooseFromMenu(Form->MenuCharacter, Form->MenuRandomList);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Title, u"Losuj listę"_s);
    bool Number = false;
    QVERIFY2(!Offered.isEmpty() && Offered.toULongLong(&Number) <= 0xffffffffu && Number, qPrintable(Offered));
    QStringList Lines;
    for (int Index = 0; Index < Form->ComboBox2->count(); ++Index)
        Lines << Form->ComboBox2->itemText(Index);
    if (!draw) {
        QCOMPARE(Lines, QStringList());
        QCOMPARE(Form->UndoStack->count(), Steps);
        return;
    }
    const QStringList Drawn{u"60 264 168 -1"_s, u"228 120 -1 24"_s, u"84 336 -1 132"_s,
                            u"108 288 36 24"_s, u"48 48 -1 108"_s,  u"60 60 336 192"_s};
    QCOMPARE(Lines, Drawn);
    QCOMPARE(Form->UndoStack->count(), Steps + 1);
    QCOMPARE(Form->UndoStack->undoText(), u"Losuj listę"_s);
    shortcut(Qt::Key_Z);
    QCOMPARE(Form->ComboBox2->count(), 0);
    shortcut(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    Lines.clear();
    for (int Index = 0; Index < Form->ComboBox2->count(); ++Index)
        Lines << Form->ComboBox2->itemText(Index);
    QCOMPARE(Lines, Drawn);
}

void TestMenu::openThenSave_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QByteArray>("saved");
    const QByteArray Two = bytesOf(QFINDTESTDATA("../support/golden/two_lines.txt"));
    QTest::newRow("two lines") << Two << QStringList{u"0 -1 -1 -1"_s, u"24 12 -1 -1"_s} << Two;
    QTest::newRow("empty") << QByteArray() << QStringList() << QByteArray();
    const QByteArray Last("252 336 384 300\r\n0 0 0 0\r\n12 -1 24 -1\r\n252 336 384 300\r\n");
    QTest::newRow("last rows, repeats") << Last
                                        << QStringList{u"252 336 384 300"_s, u"0 0 0 0"_s,
                                                       u"12 -1 24 -1"_s, u"252 336 384 300"_s}
                                        << Last;
    const QByteArray Colours("84 12 96 0 body.main=#a02828 shield.field=#2848a0\r\n0 -1 -1 -1\r\n"
                             "0 -1 -1 -1 face.band=#ffffff\r\n");
    QTest::newRow("colour tokens") << Colours
                                   << QStringList{u"84 12 96 0 body.main=#a02828 shield.field=#2848a0"_s,
                                                  u"0 -1 -1 -1"_s, u"0 -1 -1 -1 face.band=#ffffff"_s}
                                   << Colours;
    // Other forms the reader takes come back in the program's own.
    QTest::newRow("tokens in another order")
        << QByteArray("84 12 96 0 shield.field=#2848a0 body.main=#a02828\n")
        << QStringList{u"84 12 96 0 body.main=#a02828 shield.field=#2848a0"_s}
        << QByteArray("84 12 96 0 body.main=#a02828 shield.field=#2848a0\r\n");
    QTest::newRow("LF, mark, no last end, signs")
        << QByteArray("\xEF\xBB\xBF" "0 -1 -1 -1\n+024 012 -1 -01")
        << QStringList{u"0 -1 -1 -1"_s, u"24 12 -1 -1"_s} << Two;
}

void TestMenu::openThenSave()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, list);
    QFETCH(QByteArray, saved);
    const QString Opened = writeList(u"wczoraj.txt"_s, file);
    ModalScript Script;
    Script.fileDialog(Opened);
    shortcut(Qt::Key_O);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(lines(), list);
    QCOMPARE(Form->ComboBox2->currentIndex(), -1);
    QCOMPARE(Form->OpenDialog1->FileName, Opened);

    Script.fileDialog(Folder->filePath(u"dzisiaj"_s));
    QTest::mouseClick(Form->Button3, Qt::LeftButton);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(bytesOf(Folder->filePath(u"dzisiaj.txt"_s)), saved);
}

void TestMenu::openRefusesBadFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message"); // %1: the file
    const QString OnLine = u"Plik %1 nie jest poprawną listą postaci.\nWiersz "_s;
    QTest::newRow("letter in a field") << QByteArray("0 -1 -1 -1\r\n24 x12 -1 -1\r\n")
                                       << OnLine + u"2: 'x12' nie jest poprawną liczbą całkowitą."_s;
    QTest::newRow("bad colour token") << QByteArray("0 -1 -1 -1\r\n24 12 -1 -1 body.main=#A02828\r\n")
        << OnLine + u"2: 'body.main=#A02828': kolor nie ma postaci #rrggbb z małymi cyframi szesnastkowymi."_s;
    QTest::newRow("no body") << QByteArray("-1 12 -1 -1\r\n")
                             << OnLine + u"1: korpus nie może być -1: każda postać ma korpus."_s;
    QTest::newRow("not a first frame") << QByteArray("0 -1 -1 -1\r\n0 -1 -1 -1\r\n0 13 -1 -1\r\n")
                                       << OnLine + u"3: klatka twarzy 13 nie jest pierwszą klatką wiersza (wielokrotnością 12)"_s;
    QTest::newRow("past the last row") << QByteArray("264 -1 -1 -1\r\n")
                                       << OnLine + u"1: klatka korpusu 264 leży za ostatnim wierszem arkusza (wierszy: 22; pierwsze klatki od 0 do 252)"_s;
    QTest::newRow("three fields") << QByteArray("0 -1 -1\r\n")
                                  << OnLine + u"1: liczba pól: 3; wiersz zawiera dokładnie 4 pola (korpus twarz broń tarcza) oddzielone pojedynczymi spacjami."_s;
    QTest::newRow("empty line") << QByteArray("0 -1 -1 -1\r\n\r\n0 -1 -1 -1\r\n")
                                << OnLine + u"2: pusty wiersz; wiersz zawiera cztery pierwsze klatki \"korpus twarz broń tarcza\""_s;
    QTest::newRow("not text: a picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                         << OnLine + u"1: nie jest poprawnym tekstem UTF-8."_s;
    QTest::newRow("not text: a NUL byte") << QByteArray("0 -1 -1 -1\r\n0 -1\0 -1 -1\r\n", 24)
                                          << OnLine + u"2: zawiera bajt NUL: to nie jest plik tekstowy."_s;
    QTest::newRow("a hidden U+200B") << QByteArray("0 -1\xE2\x80\x8B -1 -1\r\n")
                                     << OnLine + u"1: niewidoczny znak U+200B w polu 2: pole zawiera tylko znak liczby i cyfry."_s;
    QTest::newRow("a long field, shortened to fit the box")
        << QByteArray("0 -1 -1 1" + QByteArray(200, 'x') + "\r\n")
        << OnLine + u"1: '1xxxxxxxxxxxxxxx…xxxx' (długość: 201) nie jest poprawną liczbą całkowitą."_s;
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE" "0\0 \0-\0" "1\0")
                            << u"Nie można otworzyć listy %1: to plik w UTF-16: zapisz go w UTF-8."_s;
    QTest::newRow("a FIFO, with no writer") << QByteArray("<fifo>")
                                            << u"Nie można otworzyć listy %1: to potok FIFO, a nie plik listy."_s;
    QTest::newRow("too large") << QByteArray("0 -1 -1 -1\r\n").repeated(400'000)
                               << u"Nie można otworzyć listy %1: jest większy niż 4 MiB; plik listy to tekst o długości najwyżej 4194304 bajtów."_s;
}

void TestMenu::openRefusesBadFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    std::unique_ptr<TestFifo> Pipe;
    const QString Opened = file == "<fifo>" ? Folder->filePath(u"zla.txt"_s) : writeList(u"zla.txt"_s, file);
    if (file == "<fifo>")
        Pipe = std::make_unique<TestFifo>(Opened);
    addLine(0, -1, -1, -1);
    addLine(24, 12, -1, -1);
    pickLine(1);
    const Layers Before = layersOf(*Soldier);
    ShownBox Box;
    ModalScript Script;
    Script.messageBox(nullptr, u"&Nie zapisuj"_s);
    Script.fileDialog(Opened);
    Script.messageBox(&Box);
    shortcut(Qt::Key_O);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Box.Title, u"Taliwor"_s);
    QCOMPARE(Box.Icon, QMessageBox::Critical);
    QCOMPARE(Box.Text, message.arg(Opened));
    QCOMPARE(lines(), (QStringList{u"0 -1 -1 -1"_s, u"24 12 -1 -1"_s}));
    QCOMPARE(Form->ComboBox2->currentIndex(), 1);
    QCOMPARE(layersOf(*Soldier), Before);
}

void TestMenu::openAsksBeforeReplacing_data()
{
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("answer"); // the button clicked, or none for a key
    QTest::addColumn<int>("key");        // the key pressed in the box instead
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("selected");
    const QStringList Opened{u"36 0 -1 -1"_s, u"48 -1 0 -1"_s};
    // Over a saved list nothing can be lost: no question.
    QTest::newRow("saved list") << true << QString() << 0 << Opened << -1;
    // Over unsaved entries, when nothing asked about them before.
    const QStringList Kept{u"0 -1 -1 -1"_s, u"0 -1 -1 -1"_s};
    QTest::newRow("Tak") << false << u"&Tak"_s << 0 << Opened << -1;
    QTest::newRow("Nie") << false << u"&Nie"_s << 0 << Kept << 0;
    QTest::newRow("T, the mnemonic of Tak") << false << QString() << int(Qt::Key_T) << Opened << -1;
    QTest::newRow("N, the mnemonic of Nie") << false << QString() << int(Qt::Key_N) << Kept << 0;
    // The safe answer, for Enter as for Escape.
    QTest::newRow("Enter") << false << QString() << int(Qt::Key_Return) << Kept << 0;
    QTest::newRow("Escape") << false << QString() << int(Qt::Key_Escape) << Kept << 0;
}

void TestMenu::openAsksBeforeReplacing()
{
    QFETCH(bool, saved);
    QFETCH(QString, answer);
    QFETCH(int, key);
    QFETCH(QStringList, after);
    QFETCH(int, selected);
    const QString Opened = writeList(u"lista.txt"_s, "36 0 -1 -1\r\n48 -1 0 -1\r\n");
    // A list with nothing unsaved: one opened from a file.
    ModalScript Script;
    Script.fileDialog(writeList(u"pierwsza.txt"_s, "0 -1 -1 -1\r\n"));
    shortcut(Qt::Key_O);
    QVERIFY(Script.done());
    pickLine(0);
    ShownBox Box;
    if (saved) {
        Script.fileDialog(Opened);
        chooseFromMenu(Form->MenuFile, Form->MenuOpenList);
    } else {
        // An entry added: the list as the start-up's opening finds it, not asked about before.
        QTest::mouseClick(Form->Button1, Qt::LeftButton);
        if (key)
            Script.messageBoxKey(&Box, Qt::Key(key));
        else
            Script.messageBox(&Box, answer);
        guard([&] { Form->openListFile(Opened); });
    }
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    if (!saved) {
        QCOMPARE(Box.Text, u"Zastąpić bieżącą listę?"_s);
        QCOMPARE(Box.Buttons, (QStringList{u"&Tak"_s, u"&Nie"_s}));
        QCOMPARE(Box.Default, u"&Nie"_s);
        QCOMPARE(Box.Format, Qt::PlainText);
        QCOMPARE(Box.Icon, QMessageBox::Question);
    }
    QCOMPARE(lines(), after);
    QCOMPARE(Form->ComboBox2->currentIndex(), selected);
}

void TestMenu::openedLineLoadsAsAdded_data()
{
    QTest::addColumn<int>("direction"); // item of "Kierunek ruchu:"
    QTest::newRow("north") << 0;
    QTest::newRow("south") << 1;
    QTest::newRow("west") << 2;
    QTest::newRow("east") << 3;
}

void TestMenu::openedLineLoadsAsAdded()
{
    QFETCH(int, direction);
    // A new run: no sheet but the body's has been clicked.
    const QString Opened = writeList(u"lista.txt"_s, "0 -1 -1 -1\r\n84 12 96 0\r\n");
    ModalScript Script;
    Script.fileDialog(Opened);
    shortcut(Qt::Key_O);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    if (direction != 0)
        QTest::mouseClick(Form->RadioGroup1->button(direction), Qt::LeftButton, {}, QPoint(6, 8));
    pickLine(1);
    QCOMPARE(QList<int>({Soldier->BodyFrame, Soldier->FaceFrame, Soldier->WeaponFrame,
                         Soldier->ShieldFrame}),
             QList<int>({84, 12, 96, 0}));

    // What is drawn is the whole figure, exactly as the exporter draws the same line: its frame
    // at phase 0 over the preview's dark blue, the body tile at (207, 81).
    frame(0);
    exporter::CharacterRenderer Renderer(1);
    const QImage Exported = Renderer.renderFrame(Composition::fromFirstFrames(84, 12, 96, 0),
                                                 direction * 3);
    QImage Expected(Form->OmegaSurface1->Width, Form->OmegaSurface1->Height, QImage::Format_RGB32);
    Expected.fill(DarkBlue);
    for (int Y = 0; Y < Exported.height(); ++Y)
        for (int X = 0; X < Exported.width(); ++X)
            if (qAlpha(Exported.pixel(X, Y)) == 255)
                Expected.setPixel(207 + X, 81 - 16 + Y, Exported.pixel(X, Y));
    QCOMPARE(drawnSurface(), Expected);
}

void TestMenu::startOpensList_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no such file
    QTest::addColumn<int>("ownBodyRows"); // 0: the built-in sheets
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("refused");
    QTest::newRow("a list") << QByteArray("84 12 96 0\r\n0 -1 -1 -1\n24 12 36 48") << 0
                            << QStringList{u"84 12 96 0"_s, u"0 -1 -1 -1"_s, u"24 12 36 48"_s} << false;
    QTest::newRow("a bad line") << QByteArray("0 -1 -1 -1\r\n24 x12 -1 -1\r\n") << 0 << QStringList() << true;
    QTest::newRow("past the built-in body") << QByteArray("336 -1 -1 -1\r\n") << 0 << QStringList() << true;
    QTest::newRow("within own sheets given too") << QByteArray("336 -1 -1 -1\r\n") << 30
                                                 << QStringList{u"336 -1 -1 -1"_s} << false;
    QTest::newRow("no such file") << QByteArray() << 0 << QStringList() << true;
}

void TestMenu::startSheetsAreHeldOnce()
{
    // `taliwor --sheets DIR`: the textures made off the window's thread are the sheets in use,
    // picture and texture, not copies of them; the picker shows them.
    StartOptions Options;
    Options.SheetsFolder = writeFolder(u"arkusze"_s, {});
    sprite::check::SheetPictures Own;
    Own[Korpus] = filled(384, 32 * 30, qRgb(200, 40, 40));
    const SheetTextures Made = sheetTextures(std::exchange(Own, {}));
    applyStartOptions(*Form, Options, Made, {});
    const TImageListItem &Item = Form->OmegaImageList1->ImageList[Korpus];
    QCOMPARE(Item.texture().constBits(), Made.Textures[Korpus].constBits());
    QCOMPARE(Item.Picture.constBits(), Made.Textures[Korpus].constBits());
    QCOMPARE(Item.PictureHeight, 32 * 30);
    Form->ComboBox1->setCurrentIndex(Korpus);
    Q_EMIT Form->ComboBox1->activated(Korpus);
    QCOMPARE(Form->Image1->Picture().pixel(40, 40), qRgb(200, 40, 40));
}

void TestMenu::startOpensList()
{
    QFETCH(QByteArray, file);
    QFETCH(int, ownBodyRows);
    QFETCH(QStringList, entries);
    QFETCH(bool, refused);
    StartOptions Options;
    Options.ListFile = file.isNull() ? Folder->filePath(u"brak.txt"_s) : writeList(u"lista.txt"_s, file);
    sprite::check::SheetPictures Own;
    if (ownBodyRows > 0) {
        Options.SheetsFolder = writeFolder(u"arkusze"_s, {});
        Own[Korpus] = filled(384, 32 * ownBodyRows, qRgb(200, 40, 40));
    }
    // The window as the program makes it for `taliwor [--sheets DIR] FILE`.
    ShownBox AtStart;
    {
        ModalScript Script;
        if (refused)
            Script.messageBox(&AtStart);
        applyStartOptions(*Form, Options, sheetTextures(Own), {});
        // The message comes once the message loop runs, over the shown window.
        if (refused)
            QTRY_VERIFY(Script.done());
        else
            QTRY_COMPARE(lines(), entries);
        QCOMPARE(Script.Unexpected.join(u" / "), QString());
    }
    QCOMPARE(lines(), entries);
    QCOMPARE(Form->ComboBox2->currentIndex(), -1);
    if (!refused)
        return;
    QCOMPARE(AtStart.Icon, QMessageBox::Critical);
    if (file.isNull()) {
        // The open dialog takes no missing file, so the menu cannot be asked for this one.
        QVERIFY2(AtStart.Text.startsWith(u"Nie można otworzyć listy %1: "_s.arg(
                     QDir::toNativeSeparators(Options.ListFile))), qPrintable(AtStart.Text));
        return;
    }
    // The same file through the menu, in the same window: the same message, word for word.
    ShownBox FromMenu;
    ModalScript Script;
    Script.fileDialog(Options.ListFile);
    Script.messageBox(&FromMenu);
    shortcut(Qt::Key_O);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QVERIFY(FromMenu.Text.contains(QDir::toNativeSeparators(Options.ListFile)));
    QCOMPARE(AtStart.Text, FromMenu.Text);
    QCOMPARE(AtStart.Title, FromMenu.Title);
    QCOMPARE(lines(), QStringList());
}

void TestMenu::badSheets_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("message"); // %1: the folder
    const QByteArray Good = encoded(filled(384, 64, qRgb(200, 10, 10)));
    QTest::newRow("wrong width") << Files{{u"korpus.png"_s, encoded(filled(383, 64, qRgb(9, 9, 9)))}}
                                 << u"Arkusz %1/korpus.png ma szerokość 383 px; arkusz musi mieć dokładnie 384 px szerokości (12 kafelków po 32 px)"_s;
    QTest::newRow("height not a multiple of 32")
        << Files{{u"twarze.png"_s, encoded(filled(384, 40, qRgb(9, 9, 9)))}}
        << u"Arkusz %1/twarze.png ma wysokość 40 px; wysokość musi być dodatnią wielokrotnością 32 px."_s;
    QTest::newRow("not an image") << Files{{u"bron.png"_s, "0 -1 -1 -1\r\n"}}
                                  << u"Plik %1/bron.png nie jest obrazem PNG; arkusz to plik PNG."_s;
    QTest::newRow("a BMP picture") << Files{{u"bron.png"_s, encoded(filled(384, 64, qRgb(9, 9, 9)), "BMP")}}
                                   << u"Plik %1/bron.png nie jest obrazem PNG; arkusz to plik PNG."_s;
    QTest::newRow("cut short") << Files{{u"korpus.png"_s, Good.chopped(40)}}
                               << u"Plik PNG %1/korpus.png jest uszkodzony: kończy się, zanim obraz jest kompletny."_s;
    QTest::newRow("a FIFO, with no writer") << Files{{u"twarze.png"_s, "<fifo>"}}
                                            << u"%1/twarze.png to potok FIFO, a nie plik obrazu."_s;
    QTest::newRow("empty file") << Files{{u"tarcze.png"_s, QByteArray()}}
                                << u"Plik %1/tarcze.png jest pusty."_s;
    QTest::newRow("huge declared size") << Files{{u"korpus.png"_s, declaredPng(384, 32800)}}
                                        << u"Arkusz %1/korpus.png ma wysokość 32800 px; wysokość może wynosić najwyżej 32768 px."_s;
    QTest::newRow("one good, one bad")
        << Files{{u"korpus.png"_s, Good}, {u"bron.png"_s, encoded(filled(384, 50, qRgb(9, 9, 9)))}}
        << u"Arkusz %1/bron.png ma wysokość 50 px; wysokość musi być dodatnią wielokrotnością 32 px."_s;
    QTest::newRow("no sheet files") << Files{{u"Korpus.PNG"_s, Good}}
                                    << u"Folder %1 nie zawiera żadnego z plików korpus.png, twarze.png, bron.png, tarcze.png.\n"
                                       "Plik %1/Korpus.PNG pominięto: arkusz jest wczytywany tylko z pliku o nazwie dokładnie korpus.png."_s;
}

void TestMenu::badSheets()
{
    QFETCH(Files, files);
    QFETCH(QString, message);
    const QString Own = writeFolder(u"arkusze"_s, files);
    chooseSheet(Twarze);
    clickRow(3 * 32 + 5);
    frame(16);
    const QImage Before = drawnSurface();
    const QList<QImage> Pictures = sheetPictures();
    const QImage Shown = Form->Image1->Picture();
    const Layers Dressed = layersOf(*Soldier);

    ShownBox Box;
    ModalScript Script;
    Script.fileDialog(Own);
    Script.messageBox(&Box);
    chooseFromMenu(Form->MenuFile, Form->MenuLoadSheets);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Box.Icon, QMessageBox::Critical);
    QCOMPARE(Box.Text, message.arg(Own));

    QCOMPARE(sheetPictures(), Pictures);
    QCOMPARE(Form->Image1->Picture(), Shown);
    QCOMPARE(layersOf(*Soldier), Dressed);
    frame(0);
    QCOMPARE(drawnSurface(), Before);
}

void TestMenu::sheetNotices_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("message"); // %1: the folder
    const QByteArray Body = encoded(filled(384, 64, qRgb(200, 10, 10)));
    QImage Partial = filled(384, 64, qRgba(10, 200, 30, 255), QImage::Format_ARGB32);
    Partial.setPixel(17, 33, qRgba(10, 200, 30, 128));
    QTest::newRow("upper case and another format")
        << Files{{u"korpus.png"_s, Body}, {u"BRON.PNG"_s, Body}, {u"tarcze.jpg"_s, Body}}
        << u"Plik %1/BRON.PNG pominięto: arkusz jest wczytywany tylko z pliku o nazwie dokładnie bron.png.\n"
           "Plik %1/tarcze.jpg pominięto: arkusz jest wczytywany tylko z pliku o nazwie dokładnie tarcze.png."_s;
    QTest::newRow("partly transparent") << Files{{u"korpus.png"_s, encoded(Partial)}}
        << u"Arkusz %1/korpus.png ma piksele częściowo przezroczyste, rysowane jako nieprzezroczyste; "
           "ich liczba: 1 (pierwszy: x 17, y 33)."_s;
}

void TestMenu::sheetNotices()
{
    QFETCH(Files, files);
    QFETCH(QString, message);
    const QString Own = writeFolder(u"arkusze"_s, files);
    ShownBox Box;
    ModalScript Script;
    Script.fileDialog(Own);
    Script.messageBox(&Box);
    chooseFromMenu(Form->MenuFile, Form->MenuLoadSheets);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Box.Icon, QMessageBox::Warning);
    QCOMPARE(Box.Title, u"Taliwor"_s);
    QCOMPARE(Box.Text, message.arg(Own));
    QCOMPARE(Box.Format, Qt::PlainText);
    // The sheets were taken all the same: the body sheet shown is the own one, opaque.
    QCOMPARE(Form->Image1->Picture().size(), QSize(384, 64));
    QCOMPARE(qAlpha(sheetPictures()[Korpus].pixel(17, 33)), 255);
}

void TestMenu::ownSheetsChangePreviewAndExports()
{
    // Body row 5 and face row 1 on the built-in sheets, walking north at phase 0.
    chooseSheet(Korpus);
    clickRow(5 * 32 + 5);
    chooseSheet(Twarze);
    clickRow(32 + 5);
    frame(0);
    const QImage BuiltIn = drawnSurface();
    const QList<QImage> BuiltInPictures = sheetPictures();

    // Own art: a body sheet of two rows in opposite colours, and a face sheet whose background
    // is fully transparent instead of black.
    const QImage OwnBody = inverted(BuiltInPictures[Korpus].copy(0, 0, 384, 64));
    QImage OwnFace = inverted(BuiltInPictures[Twarze]).convertToFormat(QImage::Format_ARGB32);
    for (int Y = 0; Y < OwnFace.height(); ++Y)
        for (int X = 0; X < OwnFace.width(); ++X)
            if (isKey(OwnFace.pixel(X, Y)))
                OwnFace.setPixel(X, Y, qRgba(255, 255, 255, 0));
    const QString Own = writeFolder(u"moje"_s, {{u"korpus.png"_s, encoded(OwnBody)},
                                                {u"twarze.png"_s, encoded(OwnFace)}});
    ModalScript Script;
    OfferedFile Seen;
    Script.fileDialog(Own, &Seen);
    chooseFromMenu(Form->MenuFile, Form->MenuLoadSheets);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Seen.Files, QFileDialog::Directory);
    QVERIFY(!Seen.Native);

    // The soldier keeps its first frames; the names stay; the picker shows the own face sheet.
    QCOMPARE(Soldier->BodyFrame, 60);
    QCOMPARE(Soldier->FaceFrame, 12);
    QCOMPARE(Form->ComboBox1->count(), 4);
    QCOMPARE(Form->ComboBox1->itemText(0), u"korpus"_s);
    QCOMPARE(Form->ComboBox1->itemText(1), u"twarze"_s);
    QCOMPARE(Form->Image1->size(), QSize(384, 928));
    // Held as its texture, black transparent over the picker's black: shown as the file is.
    QCOMPARE(Form->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32),
             inverted(BuiltInPictures[Twarze]));
    QCOMPARE(sheetPictures()[Bron], BuiltInPictures[Bron]);

    // Pixel for pixel: body frame 60 lies past the two-row sheet, so its last tile shows; the
    // face is frame 12 of the own face sheet, 16 units higher; the rest is dark blue.
    frame(0);
    QImage Expected(Form->OmegaSurface1->Width, Form->OmegaSurface1->Height, QImage::Format_RGB32);
    Expected.fill(DarkBlue);
    const QImage BodyTile = OwnBody.copy(11 * 32, 32, 32, 32);
    const QImage FaceTile = inverted(BuiltInPictures[Twarze]).copy(0, 32, 32, 32);
    for (int Y = 0; Y < 32; ++Y)
        for (int X = 0; X < 32; ++X) {
            if (!isKey(BodyTile.pixel(X, Y)))
                Expected.setPixel(207 + X, 81 + Y, BodyTile.pixel(X, Y));
        }
    for (int Y = 0; Y < 32; ++Y)
        for (int X = 0; X < 32; ++X)
            if (!isKey(FaceTile.pixel(X, Y)))
                Expected.setPixel(207 + X, 81 - 16 + Y, FaceTile.pixel(X, Y));
    QCOMPARE(drawnSurface(), Expected);

    // Body frame 60 is not on the own body sheet: the export is refused, naming the sheet.
    ShownBox Refused;
    Script.messageBox(&Refused);
    shortcut(Qt::Key_E);
    QVERIFY(Script.done());
    QCOMPARE(Refused.Icon, QMessageBox::Critical);
    QCOMPARE(Refused.Text, u"Postaci nie można wyeksportować.\nArkusz korpus: klatka korpusu 60 leży za "
                           "ostatnim wierszem arkusza (wierszy: 2; pierwsze klatki od 0 do 12)"_s);
    QCOMPARE(entriesOf(Folder->path()), QStringList{u"moje"_s});

    // With body row 1 of the own sheet, the export draws from the own sheets too: frame 0's
    // body tile, below the face's lift.
    chooseSheet(Korpus);
    clickRow(32 + 5);
    const QImage OwnBodyTile = OwnBody.copy(0, 32, 32, 32);
    Script.fileDialog(Folder->filePath(u"postac"_s));
    Script.messageBox(nullptr);
    shortcut(Qt::Key_E);
    QVERIFY(Script.done());
    const QImage Atlas(Folder->filePath(u"postac.png"_s));
    QCOMPARE(Atlas.size(), QSize(12 * 32, 48));
    const QImage Exported = Atlas.convertToFormat(QImage::Format_ARGB32);
    for (int Y = 16; Y < 32; ++Y) // the body's rows below the face tile
        for (int X = 0; X < 32; ++X) {
            const QRgb Sheet = OwnBodyTile.pixel(X, Y);
            const QRgb Face = FaceTile.pixel(X, Y + 16);
            if (isKey(Face))
                QCOMPARE(Exported.pixel(X, 16 + Y), isKey(Sheet) ? 0u : Sheet);
        }

    // And back to body frame 60 and the built-in sheets.
    shortcut(Qt::Key_Z);
    QCOMPARE(Soldier->BodyFrame, 60);
    chooseSheet(Twarze);
    chooseFromMenu(Form->MenuFile, Form->MenuRestoreSheets);
    QCOMPARE(sheetPictures(), BuiltInPictures);
    QCOMPARE(Form->Image1->Picture(), BuiltInPictures[Twarze]);
    frame(0);
    QCOMPARE(drawnSurface(), BuiltIn);
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
}

void TestMenu::keyboardPickingEqualsClicks_data()
{
    QTest::addColumn<int>("sheet");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("row");
    QTest::newRow("korpus: Down, Down, Enter")
        << int(Korpus) << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << 2;
    QTest::newRow("korpus: Up at the top stays") << int(Korpus) << QList<int>{Qt::Key_Up, Qt::Key_Space} << 0;
    QTest::newRow("korpus: Down past the end stays")
        << int(Korpus) << QList<int>{Qt::Key_End, Qt::Key_Down, Qt::Key_Return} << 21;
    QTest::newRow("twarze: End, Space") << int(Twarze) << QList<int>{Qt::Key_End, Qt::Key_Space} << 28;
    // The scroll box shows seven whole rows: a page.
    QTest::newRow("bron: Page Down twice, Up, keypad Enter")
        << int(Bron) << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_Enter} << 13;
    QTest::newRow("bron: End, Page Up") << int(Bron) << QList<int>{Qt::Key_End, Qt::Key_PageUp, Qt::Key_Return} << 25;
    QTest::newRow("tarcze: End, Home, Down")
        << int(Tarcze) << QList<int>{Qt::Key_End, Qt::Key_Home, Qt::Key_Down, Qt::Key_Return} << 1;
}

void TestMenu::keyboardPickingEqualsClicks()
{
    QFETCH(int, sheet);
    QFETCH(QList<int>, keys);
    QFETCH(int, row);
    chooseSheet(sheet);
    const Layers Before = layersOf(*Soldier);
    focusPicker();
    for (int Key : keys)
        QTest::keyClick(Form->Image1, Qt::Key(Key));
    const Layers ByKeys = layersOf(*Soldier);
    QVERIFY(ByKeys != Before || row == 0);

    // The row stands inside the scroll box's view.
    QWidget *View = Form->ScrollBox1->viewport();
    const QRect Row(Form->Image1->mapTo(View, QPoint(0, row * 32)), QSize(384, 32));
    QVERIFY2(View->rect().contains(Row), qPrintable(u"row at %1 in a view of height %2"_s
                                                        .arg(Row.top()).arg(View->height())));

    // A click on that row, from the same soldier, dresses it the same.
    Soldier->SetLayer(quint8(sheet), sheet == Korpus ? 0 : -1, sheet == Korpus ? 0 : -1);
    QCOMPARE(layersOf(*Soldier), Before);
    QTest::mouseClick(Form->Image1, Qt::LeftButton, {}, QPoint(200, row * 32 + 17));
    QCOMPARE(layersOf(*Soldier), ByKeys);
    const int Frames[] = {Soldier->BodyFrame, Soldier->FaceFrame, Soldier->WeaponFrame,
                          Soldier->ShieldFrame};
    QCOMPARE(Frames[sheet], row * 12);
}

void TestMenu::highlightOnlyWhileFocused()
{
    const auto Look = [this] { return Form->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const QImage Sheet = Form->Image1->Picture().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(Look(), Sheet);
    focusPicker();
    QTest::keyClick(Form->Image1, Qt::Key_Down);
    const QImage Focused = Look();
    QVERIFY(Focused != Sheet);
    // Only row 1 changed.
    QCOMPARE(Focused.copy(0, 0, 384, 32), Sheet.copy(0, 0, 384, 32));
    QCOMPARE(Focused.copy(0, 64, 384, 704 - 64), Sheet.copy(0, 64, 384, 704 - 64));
    QTest::keyClick(Form->Image1, Qt::Key_Tab);
    QTRY_VERIFY(!Form->Image1->hasFocus());
    QCOMPARE(Look(), Sheet);
    // A click moves the highlight to its row, for the keyboard to go on from there; a click does
    // not take the focus, so nothing shows.
    clickRow(5 * 32 + 3);
    QCOMPARE(Form->Image1->highlightedRow(), 5);
    QCOMPARE(Look(), Sheet);
    focusPicker();
    QTest::keyClick(Form->Image1, Qt::Key_Down);
    QTest::keyClick(Form->Image1, Qt::Key_Return);
    QCOMPARE(Soldier->BodyFrame, 6 * 12);
}

void TestMenu::exportCharacterAtPreviewScale()
{
    chooseSheet(Bron);
    clickRow(3 * 32 + 5);
    QTest::mouseClick(Form->RadioGroup2->button(1), Qt::LeftButton, {}, QPoint(6, 8)); // 2:1
    QCOMPARE(Form->OmegaScreen1->ScaleX, 2.0f);
    ModalScript Script;
    OfferedFile Seen;
    Script.fileDialog(Folder->filePath(u"wojownik"_s), &Seen);
    ShownBox Report;
    Script.messageBox(&Report);
    chooseFromMenu(Form->MenuFile, Form->MenuExportCharacter);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Seen.DefaultSuffix, u"png"_s);
    QCOMPARE(Seen.Title, u"Eksportuj postać"_s);
    QCOMPARE(Seen.ShownFilter, u"Atlas PNG + JSON"_s);
    QCOMPARE(Seen.TypeLabel, u"Postać (12 klatek) w skali 2:1, jako:"_s);
    QCOMPARE(Report.Title, u"Eksportuj postać"_s);
    QCOMPARE(Report.Icon, QMessageBox::Information);
    QCOMPARE(Report.Text, u"Zapisano 2 pliki w folderze %1:\nwojownik.png, wojownik.json"_s.arg(Folder->path()));
    QCOMPARE(entriesOf(Folder->path()), (QStringList{u"wojownik.json"_s, u"wojownik.png"_s}));
    const QImage Atlas(Folder->filePath(u"wojownik.png"_s));
    exporter::CharacterRenderer Renderer(2);
    QCOMPARE(Atlas.convertToFormat(QImage::Format_RGBA8888),
             Renderer.renderRow(Soldier->composition()));
    const QJsonObject Json = QJsonDocument::fromJson(bytesOf(Folder->filePath(u"wojownik.json"_s))).object();
    QCOMPARE(Json[u"meta"_s][u"scale"_s].toString(), u"2"_s);
    QCOMPARE(Json[u"characters"_s][0][u"characterLine"_s].toString(), u"0 -1 36 -1"_s);
}

void TestMenu::exportListWritesEveryLine()
{
    addLine(0, -1, -1, -1);
    addLine(24, 12, -1, -1);
    addLine(252, 336, 384, 300);
    ModalScript Script;
    OfferedFile Seen;
    Script.fileDialog(Folder->filePath(u"druzyna.png"_s), &Seen);
    ShownBox Report;
    Script.messageBox(&Report);
    shortcut(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Seen.Title, u"Eksportuj listę"_s);
    QCOMPARE(Seen.TypeLabel, u"3 postacie na 1 stronie w skali 1:1, jako:"_s);
    QCOMPARE(Report.Text, u"Zapisano 2 pliki w folderze %1:\ndruzyna.png, druzyna.json"_s.arg(Folder->path()));
    const QImage Atlas(Folder->filePath(u"druzyna.png"_s));
    // Side by side: three characters of 12 frames on one row.
    QCOMPARE(Atlas.size(), QSize(3 * 12 * 32, 48));
    const QJsonArray Characters = QJsonDocument::fromJson(bytesOf(Folder->filePath(u"druzyna.json"_s)))
                                      .object()[u"characters"_s].toArray();
    QStringList Lines;
    for (const QJsonValue &Character : Characters)
        Lines << Character[u"characterLine"_s].toString();
    QCOMPARE(Lines, lines());
}

void TestMenu::exportListRefusesBadLine()
{
    ShownBox Box;
    ModalScript Script;
    Script.messageBox(&Box);
    shortcut(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(Script.done());
    QCOMPARE(Box.Text, u"Lista jest pusta: nie ma czego eksportować."_s);

    // A line that the sheets in use do not have: an own body sheet of one row.
    addLine(0, -1, -1, -1);
    addLine(60, -1, -1, -1);
    Script.fileDialog(writeFolder(u"moje"_s, {{u"korpus.png"_s, encoded(filled(384, 32, qRgb(1, 2, 3)))}}));
    chooseFromMenu(Form->MenuFile, Form->MenuLoadSheets);
    Script.messageBox(&Box);
    shortcut(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Box.Text, u"Listy nie można wyeksportować.\nWiersz 2: klatka korpusu 60 leży za ostatnim "
                       "wierszem arkusza (wierszy: 1; pierwsze klatki od 0 do 0)"_s);
    QCOMPARE(entriesOf(Folder->path()), QStringList{u"moje"_s});
}

void TestMenu::exportGif()
{
    chooseSheet(Tarcze);
    clickRow(2 * 32 + 1);
    QTest::mouseClick(Form->RadioGroup2->button(2), Qt::LeftButton, {}, QPoint(6, 8)); // 4:1
    ModalScript Script;
    OfferedFile Seen;
    Script.fileDialog(Folder->filePath(u"marsz"_s), &Seen);
    ShownBox Report;
    Script.messageBox(&Report);
    chooseFromMenu(Form->MenuFile, Form->MenuExportGif);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Seen.Title, u"Eksportuj animację GIF"_s);
    QCOMPARE(Seen.NameFilters, QStringList{u"Animacja GIF chodu w czterech kierunkach, skala 4:1 (*.gif)"_s});
    QCOMPARE(Report.Text, u"Zapisano 1 plik w folderze %1:\nmarsz.gif"_s.arg(Folder->path()));
    QCOMPARE(entriesOf(Folder->path()), QStringList{u"marsz.gif"_s});
    QImageReader Gif(Folder->filePath(u"marsz.gif"_s));
    QCOMPARE(Gif.format(), QByteArray("gif"));
    QCOMPARE(Gif.imageCount(), 4 * 2 * 3); // four directions, two cycles of three steps
    QCOMPARE(Gif.size(), QSize(32 * 4, 48 * 4));
}

void TestMenu::exportInEachFormat_data()
{
    QTest::addColumn<QString>("fileType");
    QTest::addColumn<bool>("wholeList");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("format"); // taliwor-export's name of it
    QTest::addColumn<QStringList>("written");
    QTest::newRow("Godot 4, the soldier") << u"Godot 4"_s << false << u"bohater"_s << u"godot4"_s
                                          << QStringList{u"bohater-0.tres"_s, u"bohater.png"_s};
    QTest::newRow("Godot 3, the list") << u"Godot 3"_s << true << u"druzyna.tres"_s << u"godot3"_s
                                       << QStringList{u"druzyna-0.tres"_s, u"druzyna-1.tres"_s, u"druzyna.png"_s};
    QTest::newRow("Tiled, the list") << u"Tiled"_s << true << u"mapa"_s << u"tiled"_s
                                     << QStringList{u"mapa.png"_s, u"mapa.tsx"_s};
    QTest::newRow("RPG Maker, the list") << u"RPG Maker"_s << true << u"armia.png"_s << u"rpgmaker"_s
                                         << QStringList{u"$armia-0.png"_s, u"$armia-1.png"_s};
    QTest::newRow("RPG Maker, the soldier") << u"RPG Maker"_s << false << u"wojak"_s << u"rpgmaker"_s
                                            << QStringList{u"$wojak-0.png"_s};
    QTest::newRow("atlas, the soldier") << u"Atlas PNG + JSON"_s << false << u"atlas"_s << u"atlas"_s
                                        << QStringList{u"atlas.json"_s, u"atlas.png"_s};
}

void TestMenu::exportInEachFormat()
{
    QFETCH(QString, fileType);
    QFETCH(bool, wholeList);
    QFETCH(QString, typed);
    QFETCH(QString, format);
    QFETCH(QStringList, written);
    if (wholeList) {
        addLine(0, -1, -1, -1);
        addLine(252, 336, 384, 300);
    }
    chooseSheet(Bron);
    clickRow(3 * 32 + 5);
    QTest::mouseClick(Form->RadioGroup2->button(1), Qt::LeftButton, {}, QPoint(6, 8)); // 2:1
    const QString Out = writeFolder(u"eksport"_s, {});
    ModalScript Script;
    OfferedFile Seen;
    Script.fileDialog(Out + u'/' + typed, &Seen, false, fileType);
    ShownBox Report;
    Script.messageBox(&Report); // what was written
    shortcut(Qt::Key_E, wholeList ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Seen.ShownFilter, u"Atlas PNG + JSON"_s);
    QCOMPARE(entriesOf(Out), written);
    // The report names every file written, and says so when the name typed is not one of them.
    QVERIFY2(Report.Text.contains(u"Zapisano %1 "_s.arg(written.size())), qPrintable(Report.Text));
    for (const QString &Name : written)
        QVERIFY2(Report.Text.contains(Name), qPrintable(Name));
    const QString TypedName = QFileInfo(typed).suffix().isEmpty()
                                  ? typed + (fileType.startsWith(u"Godot"_s) ? u".tres"_s
                                             : fileType == u"Tiled"_s    ? u".tsx"_s
                                                                         : u".png"_s)
                                  : typed;
    QCOMPARE(Report.Text.startsWith(u"Pliku %1 nie zapisano: "_s.arg(TypedName)), !written.contains(TypedName));

    // Byte for byte what taliwor-export writes for the same characters in that format.
    writeBytes(Folder->filePath(u"lista.txt"_s),
               wholeList ? charlist::listFileBytes(lines()) : Soldier->composition().toCharacterLine().toUtf8() + "\r\n");
    const QString Same = writeFolder(u"wzor"_s, {});
    const Run Exported = run(QStringLiteral(TALIWOR_EXPORT_BINARY),
                             {u"lista.txt"_s, u"--out"_s, u"wzor/"_s + QFileInfo(typed).completeBaseName(),
                              u"--scale"_s, u"2"_s, u"--format"_s, format},
                             Folder->path());
    QCOMPARE(Exported.Err, QString());
    QCOMPARE(Exported.Status, 0);
    QCOMPARE(entriesOf(Same), written);
    for (const QString &Name : written) {
        const QByteArray FromWindow = bytesOf(Out + u'/' + Name);
        QVERIFY(FromWindow.size() > 100);
        QVERIFY2(FromWindow == bytesOf(Same + u'/' + Name), qPrintable(Name));
    }

    // The next export offers the type chosen; the GIF its own.
    Script.fileDialog(QString(), &Seen, true);
    shortcut(Qt::Key_E, Qt::ControlModifier);
    QVERIFY(Script.done());
    QCOMPARE(Seen.ShownFilter, fileType);
    Script.fileDialog(QString(), &Seen, true);
    chooseFromMenu(Form->MenuFile, Form->MenuExportGif);
    QVERIFY(Script.done());
    QCOMPARE(Seen.ShownFilter, u"Animacja GIF chodu w czterech kierunkach, skala 2:1"_s);
    QCOMPARE(Seen.DefaultSuffix, u"gif"_s);
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
}

void TestMenu::exportFailureLosesNothing()
{
    addLine(24, 12, -1, -1);
    const QString Locked = Folder->filePath(u"zamkniety"_s);
    QVERIFY(QDir().mkdir(Locked));
    QVERIFY(setMode(Locked, 0555));
    QVERIFY2(refusesNewFiles(Locked), "permission bits do not bind here");
    ShownBox Box;
    ModalScript Script;
    Script.fileDialog(Locked + u"/postac"_s);
    Script.messageBox(&Box);
    shortcut(Qt::Key_E);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Box.Icon, QMessageBox::Critical);
    QCOMPARE(Box.Title, u"Taliwor"_s);
    QCOMPARE(Box.Text, u"Nie można zapisać pliku %1/postac.png: brak uprawnień."_s.arg(Locked));
    QCOMPARE(entriesOf(Locked), QStringList());
    QCOMPARE(lines(), QStringList{u"24 12 -1 -1"_s});
    setMode(Locked, 0700);
}

void TestMenu::exportRefusalsInPolish_data()
{
    // What the folder holds before Ctrl+E exports the soldier to postac (postac.png and
    // postac.json): each one of the output set's refusals a window export can meet.
    QTest::addColumn<QString>("plant");
    QTest::addColumn<bool>("asks");     // the replace question comes first, answered "Zastąp"
    QTest::addColumn<QString>("text");  // the box's text; %1: the folder
    // (A folder as postac.png would be opened by the file dialog: the JSON's name it is.)
    QTest::newRow("a folder as postac.json") << u"folder"_s << true << u"Nie można zapisać pliku %1/postac.json: to folder."_s;
    QTest::newRow("a FIFO as postac.json") << u"fifo"_s << true
        << u"Nie można zapisać pliku %1/postac.json: to nie zwykły plik, lecz np. potok, urządzenie albo gniazdo."_s;
    QTest::newRow("a link as postac.png") << u"link"_s << true
        << u"Nie można zapisać pliku %1/postac.png: to dowiązanie symboliczne; eksport nigdy nie zapisuje w miejsce dowiązania (usuń je albo wybierz inną nazwę)."_s;
    // Refused by the system where permission bits bind; by the output set's own rule where this
    // process could write it anyway (a privileged one).
    QTest::newRow("a read-only postac.json") << u"readonly"_s << true
        << u"Nie można zapisać pliku %1/postac.json: %3."_s;
    QTest::newRow("another user's postac.png") << u"owner"_s << true
        << u"Nie można zapisać pliku %1/postac.png: plik należy do innego użytkownika, który by go stracił."_s;
    QTest::newRow("a journal climbing out") << u"journal"_s << false
        << u"Dziennik przerwanego eksportu %1/.taliwor-%2.journal nie został odtworzony: wiersz 2 wymienia ../lista.txt, a to nie plik jego eksportu. Usuń go, gdy go obejrzysz."_s;
    QTest::newRow("a FIFO as the journal") << u"journalfifo"_s << false
        << u"Dziennik przerwanego eksportu %1/.taliwor-%2.journal nie został odtworzony: to nie zwykły plik. Usuń go, gdy go obejrzysz."_s;
    QTest::newRow("a FIFO as the lock") << u"lockfifo"_s << false
        << u"Nie można zablokować folderu %1: jego plik blokady %1/.taliwor-lock to nie zwykły plik."_s;
    QTest::newRow("another user's lock") << u"lockowner"_s << false
        << u"Nie można zablokować folderu %1: jego plik blokady %1/.taliwor-lock należy do innego użytkownika (4711)."_s;
}

void TestMenu::exportRefusalsInPolish()
{
    QFETCH(QString, plant);
    QFETCH(bool, asks);
    QFETCH(QString, text);
    addLine(24, 12, -1, -1);
    const QString Path = Folder->path();
    const QString Stem = fileio::OutputSet::ownNameStem(Path + u"/postac"_s);
    const QByteArray S = QFile::encodeName(Stem);
    const auto givenAway = [](const QString &File) { return ::chown(QFile::encodeName(File).constData(), 4711, 4711) == 0; };
    if (plant == u"folder"_s)
        QVERIFY(QDir(Path).mkdir(u"postac.json"_s));
    else if (plant == u"fifo"_s)
        Fifos.push_back(std::make_unique<TestFifo>(Path + u"/postac.json"_s));
    else if (plant == u"link"_s) {
        writeBytes(Path + u"/elsewhere.png"_s, "not ours");
        QVERIFY(QFile::link(Path + u"/elsewhere.png"_s, Path + u"/postac.png"_s));
    } else if (plant == u"readonly"_s) {
        writeBytes(Path + u"/postac.json"_s, "old");
        QVERIFY(setMode(Path + u"/postac.json"_s, 0444));
    } else if (plant == u"owner"_s) {
        writeBytes(Path + u"/postac.png"_s, "old");
        if (!givenAway(Path + u"/postac.png"_s))
            QSKIP("this process cannot give a file to another user");
    } else if (plant == u"journal"_s) {
        writeBytes(Path + u'/' + Stem + u".journal"_s, "taliwor-journal 2 postac\n" + S + "-aaaaaaaa.new ../lista.txt -\nend\nrollback\n");
    } else if (plant == u"journalfifo"_s) {
        Fifos.push_back(std::make_unique<TestFifo>(Path + u'/' + Stem + u".journal"_s));
    } else if (plant == u"lockfifo"_s) {
        Fifos.push_back(std::make_unique<TestFifo>(Path + u"/.taliwor-lock"_s));
    } else if (plant == u"lockowner"_s) {
        writeBytes(Path + u"/.taliwor-lock"_s, "");
        if (!givenAway(Path + u"/.taliwor-lock"_s))
            QSKIP("this process cannot give a file to another user");
    }
    const QStringList Before = entriesOf(Path);
    ShownBox Box;
    ModalScript Script;
    Script.fileDialog(Path + u"/postac"_s);
    if (asks)
        Script.messageBox(nullptr, u"&Zastąp"_s);
    Script.messageBox(&Box);
    shortcut(Qt::Key_E);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Box.Icon, QMessageBox::Critical);
    const bool Writable = ::access(QFile::encodeName(Path + u"/postac.json"_s).constData(), W_OK) == 0;
    QCOMPARE(Box.Text, QString(text).replace(u"%1"_s, Path).replace(u"%2"_s, Stem.mid(9))
                           .replace(u"%3"_s, Writable ? u"plik jest tylko do odczytu (jego właściciel nie ma prawa zapisu)"_s
                                                      : u"brak uprawnień"_s));
    // No English word in a Polish box.
    static const QRegularExpression English(
        u"\\b(cannot|write|it|is|the|not|of|regular|journal|lock|belongs|another|user|permission|denied|replayed|interrupted|export|link)\\b"_s,
        QRegularExpression::CaseInsensitiveOption);
    // The names of files and folders are the user's (and the set's own), not words.
    QString Words = Box.Text;
    Words.remove(QRegularExpression(u"\\S*"_s + QRegularExpression::escape(Path) + u"\\S*"_s));
    QVERIFY2(!English.match(Words).hasMatch(), qPrintable(Box.Text));
    QCOMPARE(entriesOf(Path), Before);
    setMode(Path + u"/postac.json"_s, 0600);
}

void TestMenu::exportSaysKilledRunFinishedFirst()
{
    // A run killed as it renamed: postac.png already new, postac.json's new version still a
    // temporary. The next export finishes it and says so before it writes.
    addLine(24, 12, -1, -1);
    const QString Path = Folder->path();
    const QString Stem = fileio::OutputSet::ownNameStem(Path + u"/postac"_s);
    const QByteArray S = QFile::encodeName(Stem);
    writeBytes(Path + u"/postac.png"_s, "killed run's png");
    writeBytes(Path + u"/postac.json"_s, "old json");
    writeBytes(Path + u'/' + Stem + u"-bbbbbbbb.new"_s, "killed run's json");
    writeBytes(Path + u'/' + Stem + u".journal"_s, "taliwor-journal 2 postac\n" + S + "-aaaaaaaa.new postac.png -\n" + S
                                                     + "-bbbbbbbb.new postac.json -\nend\n");
    ShownBox Told, Written;
    ModalScript Script;
    Script.fileDialog(Path + u"/postac"_s);
    Script.messageBox(nullptr, u"&Zastąp"_s);
    // Said first, while the run waits: nothing of it is written yet.
    QByteArray JsonWhileTold;
    QStringList EntriesWhileTold;
    Script.messageBox(&Told, {}, [&] {
        JsonWhileTold = bytesOf(Path + u"/postac.json"_s);
        EntriesWhileTold = entriesOf(Path);
    });
    Script.messageBox(&Written);
    shortcut(Qt::Key_E);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Told.Icon, QMessageBox::Information);
    QCOMPARE(Told.Text, u"Dokończono przerwany eksport w folderze %1: postac.png, postac.json."_s.arg(Path));
    QCOMPARE(JsonWhileTold, QByteArray("killed run's json"));
    // Only the folder's lock besides the outputs: no temporary of the new run yet.
    QCOMPARE(EntriesWhileTold, (QStringList{u".taliwor-lock"_s, u"postac.json"_s, u"postac.png"_s}));
    QVERIFY2(Written.Text.startsWith(u"Zapisano 2 pliki"_s), qPrintable(Written.Text));
    QCOMPARE(entriesOf(Path), (QStringList{u"postac.json"_s, u"postac.png"_s}));
    QVERIFY(bytesOf(Path + u"/postac.json"_s).startsWith("{"));
}

void TestMenu::exportAsksBeforeReplacing_data()
{
    QTest::addColumn<int>("command"); // 0 character, 1 list, 2 GIF
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QString>("refusal"); // the message after "Zastąp" when the write is refused
    const int Alt = int(Qt::AltModifier);
    const QString Pair = u"Zastąpić 2 istniejące pliki: postac.png, postac.json?"_s;
    QTest::newRow("Enter: the safe answer") << 0 << QStringList{u"postac.png"_s, u"postac.json"_s}
                                             << int(Qt::Key_Return) << 0 << Pair << false << QString();
    QTest::newRow("Escape") << 0 << QStringList{u"postac.png"_s, u"postac.json"_s}
                            << int(Qt::Key_Escape) << 0 << Pair << false << QString();
    QTest::newRow("Alt+N") << 0 << QStringList{u"postac.png"_s, u"postac.json"_s}
                           << int(Qt::Key_N) << Alt << Pair << false << QString();
    QTest::newRow("Alt+Z replaces") << 0 << QStringList{u"postac.png"_s, u"postac.json"_s}
                                    << int(Qt::Key_Z) << Alt << Pair << true << QString();
    // Replacing is asked first; a read-only file is then still refused by the safe save.
    QTest::newRow("only the JSON, read-only") << 0 << QStringList{u"postac.json"_s} << int(Qt::Key_Z)
                                              << Alt << u"Zastąpić istniejący plik: postac.json?"_s << false
                                              << u"Nie można zapisać pliku "_s;
    QTest::newRow("three of two pages") << 1 << QStringList{u"postac-1.png"_s, u"postac-2.json"_s, u"postac-2.png"_s}
                                        << int(Qt::Key_Z) << Alt
                                        << u"Zastąpić 3 istniejące pliki: postac-1.png, postac-2.png, …?"_s << true
                                        << QString();
    QTest::newRow("GIF") << 2 << QStringList{u"postac.gif"_s} << int(Qt::Key_Return) << 0
                         << u"Zastąpić istniejący plik: postac.gif?"_s << false << QString();
}

void TestMenu::exportAsksBeforeReplacing()
{
    QFETCH(int, command);
    QFETCH(QStringList, existing);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, question);
    QFETCH(bool, replaced);
    QFETCH(QString, refusal);
    for (const QString &Name : existing)
        writeBytes(Folder->filePath(Name), "old");
    if (existing.size() == 1 && command == 0)
        QVERIFY(setMode(Folder->filePath(existing.constFirst()), 0444));
    // Two pages at 4:1: 43 characters.
    for (int Line = 0; Line < (command == 1 ? 43 : 1); ++Line)
        addLine(Line % 22 * 12, -1, -1, -1);
    if (command == 1)
        QTest::mouseClick(Form->RadioGroup2->button(2), Qt::LeftButton, {}, QPoint(6, 8));
    ShownBox Question;
    ModalScript Script;
    Script.fileDialog(Folder->filePath(command == 2 ? u"postac.gif"_s : u"postac.png"_s));
    Script.messageBoxKey(&Question, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    ShownBox After;
    OfferedFile Again;
    const bool Kept = !replaced && refusal.isEmpty();
    if (replaced || !refusal.isEmpty())
        Script.messageBox(&After); // what was written, or why not
    else
        Script.fileDialog(QString(), &Again, true); // "Nie zastępuj": the dialog again, cancelled
    QAction *Commands[] = {Form->MenuExportCharacter, Form->MenuExportList, Form->MenuExportGif};
    chooseFromMenu(Form->MenuFile, Commands[command]);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Question.Text, question);
    QCOMPARE(Question.Icon, QMessageBox::Warning);
    QCOMPARE(Question.Buttons, (QStringList{u"&Zastąp"_s, u"&Nie zastępuj"_s}));
    QCOMPARE(Question.Default, u"&Nie zastępuj"_s);
    if (!refusal.isEmpty()) {
        QVERIFY2(After.Text.startsWith(refusal), qPrintable(After.Text));
        QCOMPARE(After.Icon, QMessageBox::Critical);
    }
    if (Kept) {
        // Back in the dialog with the same name offered in the same folder.
        QCOMPARE(Again.Directory, Folder->path());
        QCOMPARE(Again.FileName, command == 2 ? u"postac.gif"_s : u"postac.png"_s);
    }
    for (const QString &Name : existing)
        QCOMPARE(bytesOf(Folder->filePath(Name)) == "old", !replaced);
    if (!replaced)
        QCOMPARE(entriesOf(Folder->path()).size(), existing.size());
}

void TestMenu::offeredNameIsNotOverwrittenByEnter()
{
    // Ctrl+E, then Ctrl+Shift+E with the name offered, then Enter twice: the atlas stays.
    addLine(24, 12, -1, -1);
    ModalScript Script;
    Script.fileDialog(Folder->filePath(u"atlas"_s));
    Script.messageBox(nullptr);
    shortcut(Qt::Key_E);
    QVERIFY(Script.done());
    const QByteArray Character = bytesOf(Folder->filePath(u"atlas.png"_s));
    OfferedFile Seen;
    ShownBox Question;
    Script.fileDialog(QString(), &Seen);
    Script.messageBoxKey(&Question, Qt::Key_Return);
    Script.fileDialog(QString(), nullptr, true); // back in the dialog: cancelled
    shortcut(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Seen.FileName, u"atlas.png"_s);
    QCOMPARE(Question.Text, u"Zastąpić 2 istniejące pliki: atlas.png, atlas.json?"_s);
    QCOMPARE(bytesOf(Folder->filePath(u"atlas.png"_s)), Character);
}

void TestMenu::exportCharacterRefusesShortSheet_data()
{
    QTest::addColumn<int>("command"); // 0 character, 1 GIF
    QTest::newRow("Eksportuj postać") << 0;
    QTest::newRow("Eksportuj animację GIF") << 1;
}

void TestMenu::exportCharacterRefusesShortSheet()
{
    QFETCH(int, command);
    chooseSheet(Tarcze);
    clickRow(3 * 32 + 5);
    ModalScript Script;
    Script.fileDialog(writeFolder(u"moje"_s, {{u"tarcze.png"_s, encoded(filled(384, 64, qRgb(1, 2, 3)))}}));
    chooseFromMenu(Form->MenuFile, Form->MenuLoadSheets);
    QVERIFY(Script.done());
    ShownBox Box;
    Script.messageBox(&Box);
    chooseFromMenu(Form->MenuFile, command == 0 ? Form->MenuExportCharacter : Form->MenuExportGif);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Box.Icon, QMessageBox::Critical);
    QCOMPARE(Box.Text, u"Postaci nie można wyeksportować.\nArkusz tarcze: klatka tarczy 36 leży za "
                       "ostatnim wierszem arkusza (wierszy: 2; pierwsze klatki od 0 do 12)"_s);
    QCOMPARE(entriesOf(Folder->path()), QStringList{u"moje"_s});
}

void TestMenu::exportRunsBehindProgress()
{
    // Five pages at 4:1, opened from a file.
    const QString Opened = writeList(u"armia.txt"_s, QByteArray("252 336 384 300\r\n").repeated(5 * 42));
    ModalScript Script;
    Script.fileDialog(Opened);
    shortcut(Qt::Key_O);
    QVERIFY(Script.done());
    QTest::mouseClick(Form->RadioGroup2->button(2), Qt::LeftButton, {}, QPoint(6, 8));
    QStringList Labels;
    ShownBox Report;
    Script.progressDialog(&Labels);
    Script.fileDialog(Folder->filePath(u"armia.png"_s));
    Script.messageBox(&Report);
    shortcut(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    // The window went on handling events while the pages were made: the dialog was seen showing
    // the pages one after the other, after its first word.
    if (!Labels.isEmpty() && Labels.constFirst() == u"Eksportowanie…"_s)
        Labels.removeFirst();
    QVERIFY2(Labels.size() >= 2, qPrintable(Labels.join(u" / ")));
    int Last = 0;
    for (const QString &Label : Labels) {
        const QRegularExpressionMatch Page =
            QRegularExpression(u"^Eksportowanie… strona ([1-5]) z 5$"_s).match(Label);
        QVERIFY2(Page.hasMatch(), qPrintable(Label));
        QVERIFY(Page.captured(1).toInt() > Last);
        Last = Page.captured(1).toInt();
    }
    // The name typed was not written, and the report says so.
    QVERIFY(!QFile::exists(Folder->filePath(u"armia.png"_s)));
    QCOMPARE(Report.Text, u"Pliku armia.png nie zapisano: lista zajmuje 5 stron, a każda strona ma "
                          "własne pliki, z numerem strony w nazwie.\n\n"
                          "Zapisano 10 plików w folderze %1:\n"
                          "armia-1.png, armia-1.json, armia-2.png, armia-2.json, …"_s.arg(Folder->path()));
    QCOMPARE(entriesOf(Folder->path()).size(), 11);
}

void TestMenu::exportCancelLeavesFilesAsTheyWere()
{
    // 24 pages at 4:1; the first page's files are in the way.
    const QString Opened = writeList(u"armia.txt"_s, QByteArray("252 336 384 300\r\n").repeated(48 * 21));
    writeBytes(Folder->filePath(u"armia-1.png"_s), "old page");
    writeBytes(Folder->filePath(u"armia-1.json"_s), "old json");
    ModalScript Script;
    Script.fileDialog(Opened);
    shortcut(Qt::Key_O);
    QVERIFY(Script.done());
    QTest::mouseClick(Form->RadioGroup2->button(2), Qt::LeftButton, {}, QPoint(6, 8));
    QStringList Labels;
    Script.fileDialog(Folder->filePath(u"armia"_s));
    Script.messageBox(nullptr, u"&Zastąp"_s);
    Script.progressDialog(&Labels, true);
    shortcut(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(Script.done());
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QVERIFY(!Labels.isEmpty());
    QCOMPARE(entriesOf(Folder->path()), (QStringList{u"armia-1.json"_s, u"armia-1.png"_s, u"armia.txt"_s}));
    QCOMPARE(bytesOf(Folder->filePath(u"armia-1.png"_s)), QByteArray("old page"));
    QCOMPARE(bytesOf(Folder->filePath(u"armia-1.json"_s)), QByteArray("old json"));
    // The window carries on: the next export works.
    Script.fileDialog(Folder->filePath(u"jeden"_s));
    Script.messageBox(nullptr);
    shortcut(Qt::Key_E);
    QVERIFY(Script.done());
    QVERIFY(QFile::exists(Folder->filePath(u"jeden.png"_s)));
}

void TestMenu::dialogsStartInLastFolder()
{
    // The first dialog of a run starts in the home folder, never the program's own.
    OfferedFile First;
    ModalScript Script;
    Script.fileDialog(QString(), &First, true);
    shortcut(Qt::Key_O);
    QVERIFY(Script.done());
    QCOMPARE(First.Title, u"Otwórz listę"_s);
    QCOMPARE(First.Directory, QDir::homePath());
    QVERIFY(First.Directory != QCoreApplication::applicationDirPath());

    // Once a file has been opened from a folder, the other dialogs start there.
    const QString Opened = writeList(u"lista.txt"_s, "0 -1 -1 -1\r\n");
    Script.fileDialog(Opened);
    shortcut(Qt::Key_O);
    QVERIFY(Script.done());
    OfferedFile Export, Gif, Sheets, Save;
    Script.fileDialog(QString(), &Export, true);
    shortcut(Qt::Key_E);
    Script.fileDialog(QString(), &Gif, true);
    chooseFromMenu(Form->MenuFile, Form->MenuExportGif);
    Script.fileDialog(QString(), &Sheets, true);
    chooseFromMenu(Form->MenuFile, Form->MenuLoadSheets);
    // The list's save dialog keeps its own start: the program's folder.
    Script.fileDialog(QString(), &Save, true);
    QTest::mouseClick(Form->Button3, Qt::LeftButton);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Export.Directory, Folder->path());
    QCOMPARE(Gif.Directory, Folder->path());
    QCOMPARE(Sheets.Directory, Folder->path());
    QCOMPARE(Save.Directory, QDir(QCoreApplication::applicationDirPath()).absolutePath());
    QCOMPARE(Sheets.Title, u"Wczytaj własne arkusze"_s);
    QVERIFY(Save.Title != Export.Title);
}

void TestMenu::qtDialogsSpeakPolish()
{
    // A folder with a list in it, so that the size, type and date columns have texts.
    const QString Program = writeFolder(u"program"_s, {{u"lista.txt"_s, QByteArray(275, 'x')}});
    Form->ProgramFolder = Program;
    QString Title, TypeLabel, ShownType;
    QStringList Headers, Buttons, Cut;
    QTimer Poll;
    connect(&Poll, &QTimer::timeout, &Poll, [&] {
        auto *Dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!Dialog)
            return;
        Poll.stop();
        Title = Dialog->windowTitle();
        TypeLabel = Dialog->labelText(QFileDialog::FileType);
        if (auto *Types = Dialog->findChild<QComboBox *>(u"fileTypeCombo"_s))
            ShownType = Types->currentText();
        for (QAbstractButton *Button : Dialog->findChild<QDialogButtonBox *>(u"buttonBox"_s)->buttons())
            Buttons << Button->text();
        auto *Files = Dialog->findChild<QTreeView *>(u"treeView"_s);
        QVERIFY(Files);
        // The detail view, as the user switches to it.
        Dialog->setViewMode(QFileDialog::Detail);
        QVERIFY(QTest::qWaitFor([&] { return Files->model()->rowCount(Files->rootIndex()) > 0; }));
        QTest::qWait(50);
        QHeaderView *Header = Files->header();
        for (int Column = 0; Column < Header->count(); ++Column) {
            const QString Text = Files->model()->headerData(Column, Qt::Horizontal).toString();
            Headers << Text;
            if (Column == 0)
                continue;
            // Every text of the column fits: the header's and each row's.
            const int Width = Header->sectionSize(Column);
            if (Header->sectionSizeHint(Column) > Width)
                Cut << Text;
            const QModelIndex Row = Files->model()->index(0, Column, Files->rootIndex());
            if (Files->sizeHintForIndex(Row).width() > Width)
                Cut << Row.data().toString();
        }
        Dialog->reject();
    });
    Poll.start(10);
    QTest::mouseClick(Form->Button3, Qt::LeftButton);
    QCOMPARE(Title, u"Zapisz listę do pliku"_s);
    QCOMPARE(TypeLabel, u"Rodzaj pliku:"_s);
    QCOMPARE(ShownType, u"Lista postaci"_s);
    // Qt's own texts, from its Polish translation.
    QCOMPARE(Headers, (QStringList{u"Nazwa"_s, u"Rozmiar"_s, u"Rodzaj"_s, u"Data modyfikacji"_s}));
    Buttons.sort();
    QCOMPARE(Buttons, (QStringList{u"&Zachowaj"_s, u"Anuluj"_s}));
    QCOMPARE(Cut, QStringList());

    // The colour dialog of "Inny kolor…".
    shortcut(Qt::Key_K);
    QVERIFY(Form->ColourWindow1);
    QTRY_VERIFY(Form->ColourWindow1->isVisible());
    QTest::mouseClick(Form->ColourWindow1->otherButton(sprite::layout::Layer::Body, sprite::layout::body::Main),
                      Qt::LeftButton);
    QPointer<QColorDialog> Colour = Form->ColourWindow1->colourDialog();
    QVERIFY(Colour);
    QStringList ColourButtons, Labels;
    for (QAbstractButton *Button : Colour->findChild<QDialogButtonBox *>()->buttons())
        ColourButtons << Button->text();
    for (const QLabel *Label : Colour->findChildren<QLabel *>())
        Labels << Label->text();
    ColourButtons.sort();
    QCOMPARE(ColourButtons, (QStringList{u"Anuluj"_s, u"OK"_s}));
    QVERIFY2(Labels.contains(u"&Kolory podstawowe"_s), qPrintable(Labels.join(u" | ")));
    Colour->reject();
}

void TestMenu::listSaveStartsWhereUserMayWrite_data()
{
    QTest::addColumn<QString>("program"); // the program's folder: "writable", "missing", "file"
    QTest::addColumn<bool>("openedFirst"); // a list opened from the test folder before
    QTest::addColumn<QString>("expected"); // "program", "home", "last"
    QTest::newRow("writable") << u"writable"_s << false << u"program"_s;
    QTest::newRow("writable, after open") << u"writable"_s << true << u"program"_s;
    QTest::newRow("missing") << u"missing"_s << false << u"home"_s;
    QTest::newRow("missing, after open") << u"missing"_s << true << u"last"_s;
    QTest::newRow("a file") << u"file"_s << true << u"last"_s;
    QTest::newRow("read-only") << u"read-only"_s << true << u"last"_s;
}

void TestMenu::listSaveStartsWhereUserMayWrite()
{
    QFETCH(QString, program);
    QFETCH(bool, openedFirst);
    QFETCH(QString, expected);
    // An installed program's folder (/usr/bin) is not the user's to write in; as root every
    // folder is, so the read-only case needs an ordinary user.
    if (program == u"read-only"_s && ::geteuid() == 0)
        QSKIP("root may write in every folder");
    const QString Program = writeFolder(u"program"_s, {});
    if (program == u"missing"_s) {
        QVERIFY(QDir(Program).removeRecursively());
    } else if (program == u"file"_s) {
        QVERIFY(QDir(Program).removeRecursively());
        QFile File(Program);
        QVERIFY(File.open(QIODevice::WriteOnly));
    } else if (program == u"read-only"_s) {
        QVERIFY(QFile::setPermissions(Program, QFile::ReadOwner | QFile::ExeOwner));
    }
    Form->ProgramFolder = Program;
    ModalScript Script;
    if (openedFirst) {
        Script.fileDialog(writeList(u"lista.txt"_s, "0 -1 -1 -1\r\n"));
        shortcut(Qt::Key_O);
    }
    OfferedFile Save;
    Script.fileDialog(QString(), &Save, true);
    QTest::mouseClick(Form->Button3, Qt::LeftButton);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    const QString Expected = expected == u"program"_s ? Program
                             : expected == u"home"_s  ? QDir::homePath()
                                                      : Folder->path();
    QCOMPARE(Save.Directory, QDir(Expected).absolutePath());
    QFile::setPermissions(Program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestMenu::exportsEqualCommandLine_data()
{
    QTest::addColumn<bool>("wholeList");
    QTest::newRow("Eksportuj postać") << false;
    QTest::newRow("Eksportuj listę") << true;
}

void TestMenu::exportsEqualCommandLine()
{
    QFETCH(bool, wholeList);
    // Dressed by clicks, at 2:1.
    chooseSheet(Korpus);
    clickRow(7 * 32 + 5);
    chooseSheet(Bron);
    clickRow(8 * 32 + 5);
    QTest::mouseClick(Form->RadioGroup2->button(1), Qt::LeftButton, {}, QPoint(6, 8));
    QCOMPARE(Form->OmegaScreen1->ScaleX, 2.0f);
    QByteArray List = Soldier->composition().toCharacterLine().toUtf8() + "\r\n";
    if (wholeList) {
        addLine(0, -1, -1, -1);
        addLine(252, 336, 384, 300);
        List = charlist::listFileBytes(lines());
    }
    const QString Window = writeFolder(u"okno"_s, {});
    const QString Line = writeFolder(u"wiersz"_s, {});
    ModalScript Script;
    Script.fileDialog(Window + u"/wojsko.png"_s);
    Script.messageBox(nullptr); // what was written
    if (wholeList)
        shortcut(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    else
        shortcut(Qt::Key_E);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());

    writeBytes(Folder->filePath(u"lista.txt"_s), List);
    const Run Exported = run(QStringLiteral(TALIWOR_EXPORT_BINARY),
                             {u"lista.txt"_s, u"--out"_s, u"wiersz/wojsko"_s, u"--scale"_s, u"2"_s},
                             Folder->path());
    QCOMPARE(Exported.Err, QString());
    QCOMPARE(Exported.Status, 0);
    const QStringList Written{u"wojsko.json"_s, u"wojsko.png"_s};
    QCOMPARE(entriesOf(Window), Written);
    QCOMPARE(entriesOf(Line), Written);
    for (const QString &Name : Written) {
        const QByteArray FromWindow = bytesOf(Window + u'/' + Name);
        QVERIFY(FromWindow.size() > 100);
        QVERIFY2(FromWindow == bytesOf(Line + u'/' + Name), qPrintable(Name));
    }
}

int main(int argc, char *argv[])
{
    honourFilePermissions();
    TApplication App(argc, argv);
    App.Initialize();
    App.Title = u"Taliwor"_s;
    QStandardPaths::setTestModeEnabled(true);
    TestMenu Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "test_menu.moc"
