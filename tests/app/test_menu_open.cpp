// Opening a list on the real main window (app/form1_open.cpp): Plik → Otwórz listę…, a list
// named on the command line and Postać → Losuj listę…, through the real dialogs in a real
// temporary folder.

#include "tests/support/menudriver.h"

#include "tests/support/sheetfiles.h"
#include "sprite/zolnierz.h"
#include "charlist/listfile.h"
#include "exporter/render.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QRadioButton>

using namespace Qt::StringLiterals;

class TestMenuOpen : public QObject, public MenuDriver
{
    Q_OBJECT

private Q_SLOTS:
    void init() { openMenuForm(); }
    void cleanup() { closeMenuForm(); }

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
};

void TestMenuOpen::randomListIsOneStep_data()
{
    QTest::addColumn<bool>("draw"); // "Losuj"; else "Anuluj"
    QTest::newRow("Losuj") << true;
    QTest::newRow("Anuluj") << false;
}

// "Losuj listę…" asks for the number of figures and shows a fresh seed, which the user may
// change; the figures fill the list as one step, the same as taliwor-export --random 6 --seed
// 2027 draws (its test holds the same lines).
void TestMenuOpen::randomListIsOneStep()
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

void TestMenuOpen::openThenSave_data()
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

void TestMenuOpen::openThenSave()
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

void TestMenuOpen::openRefusesBadFile_data()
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

void TestMenuOpen::openRefusesBadFile()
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

void TestMenuOpen::openAsksBeforeReplacing_data()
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

void TestMenuOpen::openAsksBeforeReplacing()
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

void TestMenuOpen::openedLineLoadsAsAdded_data()
{
    QTest::addColumn<int>("direction"); // item of "Kierunek ruchu:"
    QTest::newRow("north") << 0;
    QTest::newRow("south") << 1;
    QTest::newRow("west") << 2;
    QTest::newRow("east") << 3;
}

void TestMenuOpen::openedLineLoadsAsAdded()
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
    const QImage Exported = Renderer.renderFrame(sprite::layout::Composition::fromFirstFrames(84, 12, 96, 0),
                                                 direction * 3);
    QImage Expected(Form->OmegaSurface1->Width, Form->OmegaSurface1->Height, QImage::Format_RGB32);
    Expected.fill(DarkBlue);
    for (int Y = 0; Y < Exported.height(); ++Y)
        for (int X = 0; X < Exported.width(); ++X)
            if (qAlpha(Exported.pixel(X, Y)) == 255)
                Expected.setPixel(207 + X, 81 - 16 + Y, Exported.pixel(X, Y));
    QCOMPARE(drawnSurface(), Expected);
}

void TestMenuOpen::startOpensList_data()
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

void TestMenuOpen::startOpensList()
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
        applyStartOptions(*Form, Options, sprite::sheetTextures(Own), {});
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

TALIWOR_MENU_TEST_MAIN(TestMenuOpen)

#include "test_menu_open.moc"
