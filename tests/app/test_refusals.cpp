// Every refusal of the list reader and of the own sheets' check that the window can meet, shown
// in its error box: the exact Polish text, and not one word of the same refusal's English (the
// command line's) in it. Lists are opened with "Otwórz listę…" or, for what its dialog does not
// let through (a missing file, a folder, a device), as the list named on the command line, which
// the window opens as the menu does; sheets with "Wczytaj własne arkusze…".

#include "app/application.h"
#include "app/start.h"
#include "charlist/listreader.h"
#include "fileio/filename.h"
#include "sprite/check/sheetcheck.h"
#include "sprite/layout/roles.h"
#include "sprite/sheets.h"
#include "tests/support/fifo.h"
#include "tests/support/formdriver.h"
#include "tests/support/listsupport.h"
#include "tests/support/modalscript.h"
#include "tests/support/sheetfiles.h"

#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTranslator>

#include <memory>

#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// File name in the test folder -> its bytes, or how to make it: "<fifo>", "<folder>",
// "<link:TARGET>", "<size:N>" (a sparse file of N bytes), "<unreadable>BYTES" (mode 000).
using Files = QMap<QString, QByteArray>;

// Words that both languages' texts share, in lower case: the file formats' and the list's own
// vocabulary, and "folder", a Polish word too.
QSet<QString> sharedWords()
{
    QSet<QString> Words{u"png"_s, u"json"_s, u"utf"_s, u"fifo"_s, u"nul"_s, u"mib"_s, u"rrggbb"_s, u"folder"_s,
                        u"korpus"_s, u"twarze"_s, u"bron"_s, u"tarcze"_s, u"body"_s,
                        u"face"_s, u"weapon"_s, u"shield"_s};
    for (const sprite::layout::Layer Layer : sprite::layout::Layers)
        for (const char16_t *Role : sprite::layout::roleNames(Layer))
            Words << QString::fromUtf16(Role);
    return Words;
}

// Returns the words of Text (three letters or more, in lower case) outside the paths of files in
// Folder and outside quotes, which hold what the user's file said.
QSet<QString> wordsOf(QString Text, const QString &Folder)
{
    Text.remove(QRegularExpression(QRegularExpression::escape(Folder) + u"\\S*"_s));
    static const QRegularExpression Quoted(u"'[^']*'|„[^”]*”"_s);
    Text.remove(Quoted);
    static const QRegularExpression Word(u"\\p{L}{3,}"_s);
    QSet<QString> Words;
    for (auto Match = Word.globalMatch(Text); Match.hasNext();)
        Words << Match.next().captured().toLower();
    return Words;
}

// Runs Read with the window's translations of Qt's own texts taken away, as the command line
// runs it.
template <typename ReadT>
QString inEnglish(ReadT &&Read)
{
    const QList<QTranslator *> Translators = qApp->findChildren<QTranslator *>();
    for (QTranslator *Each : Translators)
        QCoreApplication::removeTranslator(Each);
    const QString English = Read();
    for (QTranslator *Each : Translators)
        QCoreApplication::installTranslator(Each);
    return English;
}

} // namespace

class TestRefusals : public QObject, public FormDriver
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void listRefusals_data();
    void listRefusals();
    void sheetRefusals_data();
    void sheetRefusals();
    void nameNotUtf8Shown();

private:
    void make(const QString &Path, const QByteArray &How);
    void checkBox(const ShownBox &Box, const QString &Expected, const QString &English);

    std::unique_ptr<TestFolder> Folder;
    std::vector<std::unique_ptr<TestFifo>> Fifos;
};

void TestRefusals::init()
{
    openForm();
    Folder = std::make_unique<TestFolder>();
    QVERIFY(Folder->isValid());
}

void TestRefusals::cleanup()
{
    delete Form;
    Fifos.clear();
    Folder.reset();
}

void TestRefusals::make(const QString &Path, const QByteArray &How)
{
    if (How == "<fifo>") {
        Fifos.push_back(std::make_unique<TestFifo>(Path));
        QVERIFY(Fifos.back()->made());
    } else if (How == "<folder>") {
        QVERIFY(QDir().mkdir(Path));
    } else if (How.startsWith("<link:")) {
        QVERIFY(QFile::link(QString::fromUtf8(How.sliced(6).chopped(1)), Path));
    } else if (How.startsWith("<size:")) {
        QFile File(Path);
        QVERIFY(File.open(QIODevice::WriteOnly));
        QVERIFY(File.resize(How.sliced(6).chopped(1).toLongLong()));
    } else if (How.startsWith("<interrupted>")) {
        // What a killed in-place save leaves: a NUL first byte, and the old list in its copy.
        writeBytes(Path, QByteArray(1, '\0') + How.sliced(14));
        writeBytes(QFileInfo(Path).dir().filePath(u'.' + QFileInfo(Path).fileName() + u".taliwor-old"_s), How.sliced(13));
    } else if (How.startsWith("<unreadable>")) {
        writeBytes(Path, How.sliced(12));
        QVERIFY(setMode(Path, 0));
    } else {
        writeBytes(Path, How);
    }
}

void TestRefusals::checkBox(const ShownBox &Box, const QString &Expected, const QString &English)
{
    QCOMPARE(Box.Title, u"Taliwor"_s);
    QCOMPARE(Box.Icon, QMessageBox::Critical);
    QCOMPARE(Box.Format, Qt::PlainText);
    QCOMPARE(Box.Text, Expected);
    // The same refusal in English names the rule in its own words; none of them is in the box.
    const QSet<QString> EnglishWords = wordsOf(English, Folder->path()) - sharedWords();
    QVERIFY2(!EnglishWords.isEmpty(), qPrintable(English));
    const QSet<QString> Left = EnglishWords & wordsOf(Box.Text, Folder->path());
    QVERIFY2(Left.isEmpty(), qPrintable(u"%1 in \"%2\""_s.arg(QStringList(Left.values()).join(u", "_s), Box.Text)));
}

void TestRefusals::listRefusals_data()
{
    QTest::addColumn<bool>("menu");       // opened with "Otwórz listę…", else from the command line
    QTest::addColumn<QByteArray>("file"); // the list file: its bytes, or how make() makes it
    QTest::addColumn<QString>("message"); // %1: the list file
    const QString Whole = u"Nie można otworzyć listy %1: "_s;
    const QString Line1 = u"Plik %1 nie jest poprawną listą postaci.\nWiersz 1: "_s;
    const auto row = [](const char *Name, bool Menu, const QByteArray &File, const QString &Message) {
        QTest::newRow(Name) << Menu << File << Message;
    };
    row("no such file", false, QByteArray(), Whole + u"plik nie istnieje."_s);
    row("a folder", false, "<folder>", Whole + u"to folder, a nie plik listy."_s);
    row("a FIFO", true, "<fifo>", Whole + u"to potok FIFO, a nie plik listy."_s);
    row("a device", false, "<link:/dev/zero>", Whole + u"to urządzenie, a nie plik listy."_s);
    row("not readable", true, "<unreadable>0 -1 -1 -1\r\n", Whole + u"nie można go otworzyć: brak uprawnień."_s);
    // A regular file whose first bytes the system will not give: the process's page 0.
    row("a read error", false, "<link:/proc/self/mem>", Whole + u"nie można go odczytać: błąd wejścia/wyjścia."_s);
    row("left by a killed save", true, "<interrupted>0 -1 -1 -1\r\n",
        Whole + u"zapis przerwano, zanim lista była cała; lista sprzed tego zapisu jest w pliku <copy>: przywróć "
                "jego nazwę, aby ją otworzyć, albo zapisz listę ponownie, aby zastąpić oba pliki."_s);
    row("too large", true, QByteArray("0 -1 -1 -1\r\n").repeated(400'000),
        Whole + u"jest większy niż 4 MiB; plik listy to tekst o długości najwyżej 4194304 bajtów."_s);
    row("UTF-16", true, QByteArray("\xFF\xFE" "0\0 \0-\0" "1\0", 10), Whole + u"to plik w UTF-16: zapisz go w UTF-8."_s);
    row("a long line", true, "0 -1 -1 " + QByteArray(1100, '1') + "\r\n", Line1 + u"jest dłuższy niż 1024 bajtów."_s);
    row("a NUL byte", true, QByteArray("0 -1\0 -1 -1\r\n", 13), Line1 + u"zawiera bajt NUL: to nie jest plik tekstowy."_s);
    row("not UTF-8", true, "0 -1 -1 -1\xFF\r\n", Line1 + u"nie jest poprawnym tekstem UTF-8."_s);
    row("CR alone", true, "0 -1 -1 -1\r0 -1 -1 -1\r\n", Line1 + u"wiersze kończą się samym znakiem CR: użyj LF albo CR LF."_s);
    row("a CR inside a line", true, "0 -1\r -1 -1\r\n",
        Line1 + u"znak CR (U+000D) wewnątrz wiersza, w polu 2: CR może stać tylko tuż przed LF kończącym wiersz."_s);
    row("a look-alike in a colour token", true, "0 -1 -1 -1 b\xD0\xBE" "dy.main=#a02828\r\n",
        Line1 + u"znak U+043E w polu 5 wygląda jak „o”, ale nim nie jest."_s);
    row("a control character", true, "0 -1 -1 -1\x01\r\n",
        Line1 + u"zawiera znak sterujący U+0001: to nie jest plik tekstowy."_s);
    row("a tab", true, "0\t-1 -1 -1\r\n",
        Line1 + u"tabulator (U+0009) w polu 1: pola oddziela pojedyncza spacja (U+0020)"_s);
    row("a no-break space", true, "0 -1 -1\xC2\xA0-1\r\n",
        Line1 + u"znak odstępu U+00A0 w polu 3: pola oddziela pojedyncza zwykła spacja (U+0020)"_s);
    row("an invisible character", true, "0 -1\xE2\x80\x8B -1 -1\r\n",
        Line1 + u"niewidoczny znak U+200B w polu 2: pole zawiera tylko znak liczby i cyfry."_s);
    row("an empty line", true, "0 -1 -1 -1\r\n\r\n",
        u"Plik %1 nie jest poprawną listą postaci.\nWiersz 2: pusty wiersz; wiersz zawiera cztery pierwsze "
        "klatki \"korpus twarz broń tarcza\""_s);
    row("an empty field", true, "0  -1 -1 -1\r\n",
        Line1 + u"puste pole 2: pola oddziela pojedyncza spacja, bez spacji na początku i na końcu wiersza."_s);
    row("three fields", true, "0 -1 -1\r\n",
        Line1 + u"liczba pól: 3; wiersz zawiera dokładnie 4 pola (korpus twarz broń tarcza) oddzielone "
                "pojedynczymi spacjami."_s);
    row("not an integer", true, "0 x12 -1 -1\r\n", Line1 + u"'x12' nie jest poprawną liczbą całkowitą."_s);
    row("a long field, shortened", true, "0 -1 -1 1" + QByteArray(200, 'x') + "\r\n",
        Line1 + u"'1xxxxxxxxxxxxxxx…xxxx' (długość: 201) nie jest poprawną liczbą całkowitą."_s);
    row("out of range", true, "4294967296 -1 -1 -1\r\n",
        Line1 + u"klatka korpusu 4294967296 jest poza zakresem: liczby muszą się mieścić między 0 a 252."_s);
    row("the body -1", true, "-1 -1 -1 -1\r\n", Line1 + u"korpus nie może być -1: każda postać ma korpus."_s);
    row("below -1", true, "0 -12 -1 -1\r\n",
        Line1 + u"klatka twarzy -12 nie jest ani -1, ani pierwszą klatką wiersza."_s);
    row("not a row's first frame", true, "0 -1 13 -1\r\n",
        Line1 + u"klatka broni 13 nie jest pierwszą klatką wiersza (wielokrotnością 12)"_s);
    row("past the last row", true, "264 -1 -1 -1\r\n",
        Line1 + u"klatka korpusu 264 leży za ostatnim wierszem arkusza (wierszy: 22; pierwsze klatki od 0 do 252)"_s);
    row("not a colour token", true, "0 -1 -1 -1 kolor\r\n",
        Line1 + u"'kolor' nie jest tokenem koloru warstwa.rola=#rrggbb; po czterech liczbach wiersz zawiera "
                "tylko takie tokeny, oddzielone pojedynczymi spacjami."_s);
    row("an unknown layer", true, "0 -1 -1 -1 cape.main=#a02828\r\n",
        Line1 + u"'cape.main=#a02828': nieznana warstwa 'cape' (body, face, weapon, shield)"_s);
    row("an unknown role", true, "0 -1 -1 -1 body.cape=#a02828\r\n",
        Line1 + u"'body.cape=#a02828': warstwa body nie ma roli 'cape'"_s);
    row("a colour in capitals", true, "0 -1 -1 -1 body.main=#A02828\r\n",
        Line1 + u"'body.main=#A02828': kolor nie ma postaci #rrggbb z małymi cyframi szesnastkowymi."_s);
    row("a role twice", true, "0 -1 -1 -1 body.main=#a02828 body.main=#102030\r\n",
        Line1 + u"'body.main=#102030': rola body.main występuje dwa razy."_s);
}

void TestRefusals::listRefusals()
{
    QFETCH(bool, menu);
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    const QString Path = Folder->filePath(u"lista.txt"_s);
    if (!file.isEmpty())
        make(Path, file);
    const sprite::layout::SheetRowCounts Rows = sprite::sheetRowCounts(*Form->OmegaImageList1);
    const QString English = inEnglish([&] {
        try {
            charlist::readListFile(Path, Rows);
        } catch (const charlist::EListFileError &Error) {
            return QString::fromUtf8(Error.what());
        }
        return QString();
    });

    ShownBox Box;
    ModalScript Script;
    if (menu)
        Script.fileDialog(Path);
    Script.messageBox(&Box);
    if (menu) {
        chooseFromMenu(Form->MenuFile, Form->MenuOpenList);
    } else {
        StartOptions Options;
        Options.ListFile = Path;
        applyStartOptions(*Form, Options, {}, {});
    }
    QTRY_VERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    checkBox(Box, QString(message).replace(u"<copy>"_s, Folder->filePath(u".lista.txt.taliwor-old"_s)).arg(Path),
             English);
    QCOMPARE(lines(), QStringList());
}

void TestRefusals::sheetRefusals_data()
{
    QTest::addColumn<Files>("files");     // the folder's files
    QTest::addColumn<QString>("message"); // %1: the folder
    const QByteArray Sheet = encoded(filled(384, 64, qRgb(160, 40, 40)));
    const QImage Grey = filled(384, 64, qRgb(120, 120, 120));
    const QByteArray Rows = filteredRgbRows(Grey);
    const QByteArray Whole = rgbPng(384, 64, zlibStream(Rows));
    const auto row = [](const char *Name, const Files &Contents, const QString &Message) {
        QTest::newRow(Name) << Contents << Message;
    };
    const QString Body = u"korpus.png"_s;
    row("a sheet not readable", {{Body, "<unreadable>" + Sheet}},
        u"Nie można otworzyć pliku %1/korpus.png (brak uprawnień)"_s);
    row("a FIFO", {{Body, "<fifo>"}}, u"%1/korpus.png to potok FIFO, a nie plik obrazu."_s);
    row("a folder", {{Body, "<folder>"}}, u"%1/korpus.png to folder, a nie plik obrazu."_s);
    row("a device", {{Body, "<link:/dev/zero>"}}, u"%1/korpus.png to urządzenie, a nie plik obrazu."_s);
    row("empty", {{Body, QByteArray()}}, u"Plik %1/korpus.png jest pusty."_s);
    row("too large", {{Body, "<size:134217729>"}},
        u"Plik %1/korpus.png jest większy niż 128 MiB; żaden arkusz nie potrzebuje tylu bajtów."_s);
    row("not PNG", {{Body, encoded(Grey, "BMP")}}, u"Plik %1/korpus.png nie jest obrazem PNG; arkusz to plik PNG."_s);
    QByteArray BadColour = Whole;
    BadColour[8 + 8 + 9] = 5; // no PNG colour type; the checksum made again
    BadColour = BadColour.left(8) + pngChunk("IHDR", BadColour.mid(16, 13)) + BadColour.mid(33);
    const QString Damaged = u"Plik PNG %1/korpus.png jest uszkodzony: "_s;
    row("a bad header", {{Body, BadColour}}, Damaged + u"jego nagłówek jest niepoprawny."_s);
    row("cut short", {{Body, Whole.left(Whole.size() / 2)}}, Damaged + u"kończy się, zanim obraz jest kompletny."_s);
    QByteArray Flipped = Whole;
    Flipped[Flipped.size() - 30] = char(Flipped[Flipped.size() - 30] ^ 0x40);
    row("a changed byte", {{Body, Flipped}}, Damaged + u"fragment pliku nie zgadza się ze swoją sumą kontrolną."_s);
    QByteArray Scrambled = zlibStream(Rows);
    for (qsizetype At = 2; At < Scrambled.size() - 4; ++At)
        Scrambled[At] = char(0xFF);
    row("data that does not decompress", {{Body, rgbPng(384, 64, Scrambled)}},
        Damaged + u"jego danych obrazu nie da się rozpakować."_s);
    row("more data than the picture", {{Body, rgbPng(384, 64, zlibStream(Rows + Rows.left(Rows.size() / 64)))}},
        Damaged + u"zawiera więcej danych obrazu, niż wymaga jego obraz."_s);
    // Whole and matching its checksums, but a row's filter type is none of PNG's five.
    QByteArray BadFilter = Rows;
    BadFilter[0] = char(9);
    row("not decodable", {{Body, rgbPng(384, 64, zlibStream(BadFilter))}},
        u"Plik %1/korpus.png nie jest czytelnym obrazem (Nie można odczytać danych obrazu)"_s);
    row("383 wide", {{Body, encoded(filled(383, 64, qRgb(9, 9, 9)))}},
        u"Arkusz %1/korpus.png ma szerokość 383 px; arkusz musi mieć dokładnie 384 px szerokości (12 kafelków po 32 px)"_s);
    row("40 high", {{Body, encoded(filled(384, 40, qRgb(9, 9, 9)))}},
        u"Arkusz %1/korpus.png ma wysokość 40 px; wysokość musi być dodatnią wielokrotnością 32 px."_s);
    row("too tall", {{Body, declaredPng(384, 32800)}},
        u"Arkusz %1/korpus.png ma wysokość 32800 px; wysokość może wynosić najwyżej 32768 px."_s);
    row("no sheets", {{u"notatki.txt"_s, "nic"}},
        u"Folder %1 nie zawiera żadnego z plików korpus.png, twarze.png, bron.png, tarcze.png."_s);

    // The role file, beside a good body sheet.
    const auto roles = [&](const QByteArray &Json) { return Files{{Body, Sheet}, {u"kolory.json"_s, Json}}; };
    const QString Roles = u"Plik %1/kolory.json"_s;
    row("roles not readable", roles("<unreadable>{}"), u"Nie można odczytać pliku %1/kolory.json (brak uprawnień)"_s);
    row("roles: a read error", roles("<link:/proc/self/mem>"),
        u"Nie można odczytać pliku %1/kolory.json (błąd wejścia/wyjścia)"_s);
    row("roles: a FIFO", roles("<fifo>"), u"Nie można odczytać pliku %1/kolory.json (potok FIFO)"_s);
    row("roles: too large", roles(QByteArray(1024 * 1024 + 1, ' ')),
        Roles + u" ma ponad 1048576 B; plik ról może mieć najwyżej 1048576 B."_s);
    row("roles: not JSON", roles("{\"korpus\": "),
        Roles + u" nie jest poprawnym plikiem JSON: niezakończony obiekt (bajt 11)"_s);
    row("roles: not an object", roles("[]"), Roles + u" musi zawierać jeden obiekt JSON: nazwy arkuszy i ich role."_s);
    row("roles: a key twice", roles("{\"korpus\": {}, \"korpus\": {}}"),
        Roles + u": korpus występuje dwa razy (drugi raz w bajcie 15); każdy arkusz i każda rola arkusza mogą "
                "wystąpić tylko raz."_s);
    row("roles: an unknown sheet", roles("{\"plaszcz\": {}}"),
        Roles + u": „plaszcz” nie jest nazwą arkusza (korpus, twarze, bron, tarcze)"_s);
    row("roles: a sheet not in the folder", roles("{\"tarcze\": {}}"),
        Roles + u" podaje role arkusza tarcze, ale folder nie zawiera pliku tarcze.png."_s);
    row("roles: a sheet not an object", roles("{\"korpus\": []}"),
        Roles + u": korpus musi być obiektem: nazwy ról i ich kolory."_s);
    row("roles: an unknown role", roles("{\"korpus\": {\"cape\": [\"#a02828\"]}}"),
        Roles + u": arkusz korpus nie ma roli „cape” (main, under, legs, boots, gloves, leather, metal, team)"_s);
    row("roles: not a list", roles("{\"korpus\": {\"main\": \"#a02828\"}}"),
        Roles + u": korpus.main musi być listą od 1 do 5 kolorów „#rrggbb”, od ciemnego do jasnego."_s);
    row("roles: not a colour", roles("{\"korpus\": {\"main\": [\"red\"]}}"),
        Roles + u": korpus.main: „red” nie jest kolorem „#rrggbb”."_s);
    row("roles: black", roles("{\"korpus\": {\"main\": [\"#000000\"]}}"),
        Roles + u": korpus.main: #000000 to przezroczysty kolor arkuszy i nie należy do żadnej roli."_s);
    row("roles: a colour twice", roles("{\"korpus\": {\"main\": [\"#a02828\", \"#a02828\"]}}"),
        Roles + u": korpus.main: kolor #a02828 występuje w arkuszu dwa razy; kolor jest jednym odcieniem jednej "
                "roli."_s);
    row("roles: darker after brighter", roles("{\"korpus\": {\"main\": [\"#a02828\", \"#501010\"]}}"),
        Roles + u": korpus.main: kolor #501010 nie jest jaśniejszy od poprzedniego; kolory idą od ciemnego do "
                "jasnego."_s);
}

void TestRefusals::sheetRefusals()
{
    QFETCH(Files, files);
    QFETCH(QString, message);
    const QString Own = Folder->filePath(u"arkusze"_s);
    QVERIFY(QDir().mkdir(Own));
    for (auto File = files.cbegin(); File != files.cend(); ++File)
        make(Own + u'/' + File.key(), File.value());
    const QString English = inEnglish([&] {
        const sprite::check::SheetFolderRead Read = sprite::check::readSheetFolder(Own);
        return Read.Problem ? sprite::check::englishText(*Read.Problem) : QString();
    });
    const QList<QImage> Before{Form->OmegaImageList1->ImageList[0].Picture};

    ShownBox Box;
    ModalScript Script;
    Script.fileDialog(Own);
    Script.messageBox(&Box);
    chooseFromMenu(Form->MenuFile, Form->MenuLoadSheets);
    QTRY_VERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    checkBox(Box, message.arg(Own), English);
    QCOMPARE(Form->OmegaImageList1->ImageList[0].Picture, Before.constFirst());
}

// A list whose name is not UTF-8, given on the command line: it is the file opened, and the
// window names it as every message does, with the byte as its number.
void TestRefusals::nameNotUtf8Shown()
{
    const QByteArray Path = QFile::encodeName(Folder->path()) + "/l\xe9.txt";
    const auto put = [&](const QByteArray &Bytes) {
        const int Handle = ::open(Path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        QVERIFY(Handle >= 0);
        QCOMPARE(::write(Handle, Bytes.constData(), size_t(Bytes.size())), Bytes.size());
        ::close(Handle);
    };
    const QString Shown = u"'%1/l'$'\\351''.txt'"_s.arg(Folder->path());
    StartOptions Options;
    Options.ListFile = fileio::nameOf(Path);
    put("0 x12 -1 -1\r\n");
    {
        ShownBox Box;
        ModalScript Script;
        Script.messageBox(&Box);
        applyStartOptions(*Form, Options, {}, {});
        QTRY_VERIFY(Script.done());
        QCOMPARE(Box.Text, u"Plik %1 nie jest poprawną listą postaci.\nWiersz 1: 'x12' nie jest poprawną liczbą całkowitą."_s
                               .arg(Shown));
    }
    put("0 -1 -1 -1\r\n12 -1 -1 -1\r\n");
    applyStartOptions(*Form, Options, {}, {});
    QTRY_COMPARE(lines(), (QStringList{u"0 -1 -1 -1"_s, u"12 -1 -1 -1"_s}));
    QVERIFY2(Form->windowTitle().contains(u"'l'$'\\351''.txt'"_s), qPrintable(Form->windowTitle()));
    QVERIFY(::unlink(Path.constData()) == 0);
}

int main(int argc, char *argv[])
{
    // Mode 000 then refuses this process too, run as root or not.
    honourFilePermissions();
    TApplication App(argc, argv);
    App.Initialize();
    App.Title = u"Taliwor"_s;
    QStandardPaths::setTestModeEnabled(true);
    TestRefusals Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "test_refusals.moc"
