// The strict list reader: a table of list texts with what each one reads as or the exact
// message it is refused with, then the file-level rules on a real temporary folder (missing,
// folder, unreadable, the size limit on both sides).

#include "tests/support/listsupport.h"

#include "tests/support/fifo.h"

#include "app/polish_charlist.h"
#include "charlist/listreader.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace charlist;

namespace {

// Small sheets, so that the last row of each is easy to name: body rows 0-2 (first frames 0, 12,
// 24), face and weapon rows 0-1, shield row 0 only.
constexpr sprite::layout::SheetRowCounts SmallRows{3, 2, 2, 1};

QStringList linesOf(const QList<sprite::layout::Composition> &List)
{
    QStringList Lines;
    for (const sprite::layout::Composition &Value : List)
        Lines << Value.toCharacterLine();
    return Lines;
}

// Returns the lines read from Bytes, or the message it is refused with after "!".
QStringList readBytes(const QByteArray &Bytes, const QString &Name, const sprite::layout::SheetRowCounts &Rows)
{
    QByteArray Copy = Bytes;
    QBuffer Buffer(&Copy);
    Buffer.open(QIODevice::ReadOnly);
    try {
        return linesOf(readList(Buffer, Name, Rows));
    } catch (const EListFileError &Error) {
        return {u"!"_s + QString::fromUtf8(Error.what())};
    }
}

QString refusal(const QString &FileName, const sprite::layout::SheetRowCounts &Rows = SmallRows)
{
    try {
        readListFile(FileName, Rows);
    } catch (const EListFileError &Error) {
        return QString::fromUtf8(Error.what());
    }
    return u"<read>"_s;
}

} // namespace

// Qt Test finds the slots by name: a slot ending in _data fills the table of the slot without that
// ending, which then runs once for each row. Renaming one of a pair without the other leaves the
// test without its rows.
class TestListReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsOrRefuses_data();
    void readsOrRefuses();
    void errorParts();
    void polish_data();
    void polish();
    void fileLevel();
    void sizeLimit();
    void sheetRowsAreAParameter();
};

void TestListReader::readsOrRefuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("result");
    const auto ok = [](const char *Name, const QByteArray &Bytes, const QStringList &Lines) {
        QTest::newRow(Name) << Bytes << Lines;
    };
    const auto bad = [](const char *Name, const QByteArray &Bytes, const QString &Message) {
        QTest::newRow(Name) << Bytes << QStringList{u"!lista.txt:"_s + Message};
    };
    ok("LF", "0 -1 -1 -1\n24 12 12 0\n", {u"0 -1 -1 -1"_s, u"24 12 12 0"_s});
    ok("CR LF, last line without its end", "0 12 -1 0\r\n12 -1 -1 -1",
       {u"0 12 -1 0"_s, u"12 -1 -1 -1"_s});
    ok("mixed line ends", "0 -1 -1 -1\r\n12 -1 -1 -1\n24 -1 -1 -1\r\n",
       {u"0 -1 -1 -1"_s, u"12 -1 -1 -1"_s, u"24 -1 -1 -1"_s});
    ok("byte-order mark", "\xEF\xBB\xBF" "0 -1 -1 -1\r\n", {u"0 -1 -1 -1"_s});
    ok("empty file", "", {});
    ok("byte-order mark alone", "\xEF\xBB\xBF", {});
    ok("signs and leading zeros, as the window reads them", "+024 -1 -0001 000\n",
       {u"24 -1 -1 0"_s});
    ok("last row of each sheet", "24 12 12 0\n", {u"24 12 12 0"_s});

    bad("not an integer, on line 3", "0 -1 -1 -1\n12 -1 -1 -1\n0 x12 -1 -1\n",
        u"3: 'x12' is not a valid integer value"_s);
    bad("first fault from the top", "0 -1 -1 -1\n-1 -1 -1 -1\n0 x -1 -1\n",
        u"2: the body must not be -1: every character has a body"_s);
    bad("outside 32 bits", "2147483648 -1 -1 -1",
        u"1: body frame 2147483648 is out of range: numbers must be between 0 and 24"_s);
    bad("below 32 bits", "0 -2147483649 -1 -1",
        u"1: face frame -2147483649 is out of range: numbers must be between -1 and 12"_s);
    bad("twenty digits with a sign", "0 -1 +99999999999999999999 -1",
        u"1: weapon frame +99999999999999999999 is out of range: numbers must be between -1 and 12"_s);
    bad("a letter outside ASCII", "0 \xC5\xBC\xC3\xB3\xC5\x82w -1 -1",
        u"1: '\u017C\u00F3\u0142w' is not a valid integer value"_s);
    const QString SingleBlanks = u": fields are separated by single blanks (U+0020)"_s;
    bad("tab is no separator", "0\t-1 -1 -1", u"1: a tab (U+0009) in field 1"_s + SingleBlanks);
    bad("tab inside the fields", "0 -1\t -1 -1", u"1: a tab (U+0009) in field 2"_s + SingleBlanks);
    bad("tab at the end", "0 -1 -1 -1\t\r\n", u"1: a tab (U+0009) in field 4"_s + SingleBlanks);
    bad("no-break space", "0 -1\xC2\xA0-1 -1",
        u"1: the space character U+00A0 in field 2"_s + SingleBlanks);
    bad("ideographic space", "0 -1 -1 -1\xE3\x80\x80",
        u"1: the space character U+3000 in field 4"_s + SingleBlanks);
    const QString SignAndDigits = u": a field holds only a sign and digits"_s;
    bad("zero-width no-break space inside a line", "0 -1 \xEF\xBB\xBF-1 -1",
        u"1: the invisible character U+FEFF in field 3"_s + SignAndDigits);
    bad("zero-width space", "0\xE2\x80\x8B -1 -1 -1",
        u"1: the invisible character U+200B in field 1"_s + SignAndDigits);
    bad("soft hyphen", "0 -1 -1 \xC2\xAD" "12",
        u"1: the invisible character U+00AD in field 4"_s + SignAndDigits);
    bad("Cyrillic o in a colour token", "0 -1 -1 -1 b\xD0\xBE" "dy.main=#a02828",
        u"1: U+043E CYRILLIC SMALL LETTER O in field 5 looks like 'o' but is another character"_s);
    bad("Greek omicron in a role name", "0 -1 -1 -1 body.main=#a02828 shield.field=#2848a0 weap\xCE\xBFn.blade=#101010",
        u"1: U+03BF GREEK SMALL LETTER OMICRON in field 7 looks like 'o' but is another character"_s);
    bad("a hyphen for the minus", "0 \xE2\x80\x90" "1 -1 -1",
        u"1: U+2010 HYPHEN in field 2 looks like '-' but is another character"_s);
    bad("a tag character past the 16 bits", "0 \xF3\xA0\x80\x81-1 -1 -1",
        u"1: the invisible character U+E0001 in field 2"_s + SignAndDigits);
    bad("not a row's first frame", "13 -1 -1 -1",
        u"1: body frame 13 is not the first frame of a row (a multiple of 12)"_s);
    bad("past the body sheet", "36 -1 -1 -1",
        u"1: body frame 36 is past the last row of its sheet (3 rows: first frames 0 to 24)"_s);
    bad("past the shield sheet", "0 -1 -1 12",
        u"1: shield frame 12 is past the last row of its sheet (1 rows: first frames 0 to 0)"_s);
    bad("negative, not -1", "0 -12 -1 -1", u"1: face frame -12 is neither -1 nor the first frame of a row"_s);
    bad("weapon not a row's start", "0 -1 5 -1",
        u"1: weapon frame 5 is not the first frame of a row (a multiple of 12)"_s);
    bad("three fields", "0 -1 -1\n", u"1: 3 fields; a line holds exactly 4 (body face weapon "
                                     "shield), separated by single blanks"_s);
    bad("a fifth number", "0 -1 -1 -1 -1\n", u"1: '-1' is not a colour token layer.role=#rrggbb; "
                                              "after the four numbers a line holds only such "
                                              "tokens, separated by single blanks"_s);

    // Colour tokens after the numbers: read in the one fixed order, refused with the token.
    ok("colour tokens", "24 12 12 0 body.main=#a02828 shield.field=#2848a0\r\n",
       {u"24 12 12 0 body.main=#a02828 shield.field=#2848a0"_s});
    ok("tokens in another order come back in the fixed one",
       "0 -1 -1 -1 shield.strap=#000000 face.band=#ffffff body.metal=#123abc body.main=#a02828\n",
       {u"0 -1 -1 -1 body.main=#a02828 body.metal=#123abc face.band=#ffffff shield.strap=#000000"_s});
    ok("a role of a layer the line has not", "0 -1 -1 -1 weapon.grip=#2848a0\n",
       {u"0 -1 -1 -1 weapon.grip=#2848a0"_s});
    ok("every role of every layer",
       "0 0 0 0 body.main=#000001 body.under=#000002 body.legs=#000003 body.boots=#000004 "
       "body.gloves=#000005 body.leather=#000006 body.metal=#000007 face.skin=#000008 "
       "face.hair=#000009 face.eyes=#00000a face.band=#00000b weapon.metal=#00000c "
       "weapon.grip=#00000d weapon.accent=#00000e shield.field=#00000f shield.charge=#000010 "
       "shield.rim=#000011 shield.back=#000012 shield.strap=#000013\n",
       {u"0 0 0 0 body.main=#000001 body.under=#000002 body.legs=#000003 body.boots=#000004 "
        "body.gloves=#000005 body.leather=#000006 body.metal=#000007 face.skin=#000008 "
        "face.hair=#000009 face.eyes=#00000a face.band=#00000b weapon.metal=#00000c "
        "weapon.grip=#00000d weapon.accent=#00000e shield.field=#00000f shield.charge=#000010 "
        "shield.rim=#000011 shield.back=#000012 shield.strap=#000013"_s});
    bad("unknown layer", "0 -1 -1 -1 cape.main=#a02828",
        u"1: 'cape.main=#a02828': unknown layer 'cape' (body, face, weapon, shield)"_s);
    bad("unknown role", "0 -1 -1 -1 body.cape=#a02828",
        u"1: 'body.cape=#a02828': the body has no role 'cape' (main, under, legs, boots, gloves, "
        "leather, metal, team)"_s);
    bad("a role of another layer", "0 -1 -1 -1 face.field=#a02828",
        u"1: 'face.field=#a02828': the face has no role 'field' (skin, hair, eyes, band)"_s);
    bad("layer in upper case", "0 -1 -1 -1 Body.main=#a02828",
        u"1: 'Body.main=#a02828': unknown layer 'Body' (body, face, weapon, shield)"_s);
    const QString BadColour = u"': the colour is not #rrggbb in lower-case hex digits"_s;
    bad("colour in upper case", "0 -1 -1 -1 body.main=#A02828", u"1: 'body.main=#A02828"_s + BadColour);
    bad("colour too short", "0 -1 -1 -1 body.main=#a0282", u"1: 'body.main=#a0282"_s + BadColour);
    bad("colour too long", "0 -1 -1 -1 body.main=#a028280", u"1: 'body.main=#a028280"_s + BadColour);
    bad("colour without #", "0 -1 -1 -1 body.main=a02828", u"1: 'body.main=a02828"_s + BadColour);
    bad("colour not hex", "0 -1 -1 -1 body.main=#a0282g", u"1: 'body.main=#a0282g"_s + BadColour);
    bad("colour by name", "0 -1 -1 -1 body.main=red", u"1: 'body.main=red"_s + BadColour);
    bad("no colour", "0 -1 -1 -1 body.main=", u"1: 'body.main="_s + BadColour);
    bad("a role twice", "0 -1 -1 -1 body.main=#a02828 face.hair=#000000 body.main=#a02828",
        u"1: 'body.main=#a02828': the role body.main is given twice"_s);
    const QString NotToken = u"' is not a colour token layer.role=#rrggbb; after the four numbers a "
                             "line holds only such tokens, separated by single blanks"_s;
    bad("no equals sign", "0 -1 -1 -1 body.main#a02828", u"1: 'body.main#a02828"_s + NotToken);
    bad("no dot", "0 -1 -1 -1 bodymain=#a02828", u"1: 'bodymain=#a02828"_s + NotToken);
    bad("a tab before the token", "0 -1 -1 -1\tbody.main=#a02828",
        u"1: a tab (U+0009) in field 4: fields are separated by single blanks (U+0020)"_s);
    bad("a tab inside the tokens", "0 -1 -1 -1 body.main=#a02828\tface.hair=#000000",
        u"1: a tab (U+0009) in field 5: fields are separated by single blanks (U+0020)"_s);
    bad("two blanks before the token", "0 -1 -1 -1  body.main=#a02828",
        u"1: empty field 5: fields are separated by single blanks, with none at the start or the end of the line"_s);
    bad("a blank after the token", "0 -1 -1 -1 body.main=#a02828 ",
        u"1: empty field 6: fields are separated by single blanks, with none at the start or the end of the line"_s);
    bad("a token between the numbers", "0 -1 body.main=#a02828 -1 -1",
        u"1: 'body.main=#a02828' is not a valid integer value"_s);
    bad("a token bad on line 2", "0 -1 -1 -1 body.main=#a02828\n0 -1 -1 -1 body.main=#a0282\n",
        u"2: 'body.main=#a0282"_s + BadColour);
    const QString EmptyField = u": fields are separated by single blanks, with none at the start "
                               "or the end of the line"_s;
    bad("two blanks", "0  -1 -1 -1", u"1: empty field 2"_s + EmptyField);
    bad("blank at the start", " 0 -1 -1 -1", u"1: empty field 1"_s + EmptyField);
    bad("blank at the end", "0 -1 -1 -1 \r\n", u"1: empty field 5"_s + EmptyField);
    const QString EmptyLine = u": empty line; a line holds the four first frames \"body face "
                              "weapon shield\""_s;
    bad("empty line between", "0 -1 -1 -1\n\n0 -1 -1 -1\n", u"2"_s + EmptyLine);
    bad("empty line at the end", "0 -1 -1 -1\r\n\r\n", u"2"_s + EmptyLine);
    bad("NUL byte", "0 -1 -1 -1\n0 -1\0 -1 -1\n"_ba, u"2: holds a NUL byte: not a text file"_s);
    bad("invalid UTF-8", "0 -1 -1 \xC3\x28", u"1: is not valid UTF-8 text"_s);
    bad("overlong UTF-8", "0 -1 -1 \xC0\xAF", u"1: is not valid UTF-8 text"_s);
    bad("UTF-8 of a surrogate", "0 -1 -1 \xED\xA0\x80", u"1: is not valid UTF-8 text"_s);
    bad("cut UTF-8 at the end", "0 -1 -1 -1\n\xE2\x82", u"2: is not valid UTF-8 text"_s);
    bad("bell", "0 -1 -1 -1\x07", u"1: holds the control character U+0007: not a text file"_s);
    bad("delete", "0 -1 -1 -1\x7F", u"1: holds the control character U+007F: not a text file"_s);
    bad("a C1 control", "0 -1 -1 -1\xC2\x85", u"1: holds the control character U+0085: not a text file"_s);
    const QString CrAlone = u": lines end in CR alone: use LF or CR LF"_s;
    const QString CrInLine = u": a CR (U+000D) inside the line, in field %1: a CR may only come right before "
                             "the LF that ends a line"_s;
    bad("lone CR inside a line", "0 -1\r-1 -1\r\n", u"1"_s + CrInLine.arg(2));
    bad("lone CR inside a line after others", "0 -1 -1 -1\n0 -1 -1\r -1\n", u"2"_s + CrInLine.arg(3));
    bad("CR CR LF", "0 -1 -1 -1\r\r\n", u"1"_s + CrAlone);
    bad("a CR at the end of a short line", "0 -1 -1\r\r\n", u"1"_s + CrInLine.arg(3));
    bad("CR line ends, short", "0 -1 -1 -1\r12 -1 -1 -1\r", u"1"_s + CrAlone);
    bad("CR line ends after LF ones", "0 -1 -1 -1\n0 -1 -1 -1\r0 -1 -1 -1\r", u"2"_s + CrAlone);
    bad("CR line ends, longer than a line", QByteArray("0 -1 -1 -1\r").repeated(1000), u"1"_s + CrAlone);
    // A file of CR line ends and a last LF, with a faulty line among them: still CR line ends.
    bad("CR line ends with an empty line, then LF", "0 -1 -1 -1\r\r12 -1 -1 -1\n", u"1"_s + CrAlone);
    bad("CR line ends with a short line, then CR LF", "0 -1 -1 -1\r0 -1\r12 -1 -1 -1\r\n", u"1"_s + CrAlone);
    bad("one CR after a whole line, then a short one", "0 -1 -1 -1\r12 -1\n", u"1"_s + CrInLine.arg(4));
    const QString Utf16 = u" a UTF-16 file: save it as UTF-8"_s;
    bad("UTF-16 LE with its mark", QByteArray("\xFF\xFE" "0\0 \0-\0" "1\0\r\0\n\0", 14), Utf16);
    bad("UTF-16 BE with its mark", QByteArray("\xFE\xFF\0" "0\0 \0-\0" "1", 10), Utf16);
    bad("UTF-16 LE without a mark", QByteArray("0\0 \0-\0" "1\0 \0-\0" "1\0\n\0", 16), Utf16);
    bad("UTF-16 mark alone", "\xFF\xFE", Utf16);
    bad("byte-order mark not at the start", "0 -1 -1 -1\n\xEF\xBB\xBF" "0 -1 -1 -1\n",
        u"2: the invisible character U+FEFF in field 1"_s + SignAndDigits);
    ok("longest line", "0 -1 -1 " + QByteArray(1024 - 8, '0') + "\n", {u"0 -1 -1 0"_s});
    bad("line too long", "0 -1 -1 " + QByteArray(1024 - 7, '0') + "\n", u"1: longer than 1024 bytes"_s);
    bad("line too long without its end", "0 -1 -1 -1\n" + QByteArray(100'000, '0'),
        u"2: longer than 1024 bytes"_s);
    bad("a binary file", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
        u"1: is not valid UTF-8 text"_s);
}

void TestListReader::readsOrRefuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, result);
    // The name passed here must be the one that the rows for refused texts put in front of their
    // messages.
    QCOMPARE(readBytes(bytes, u"lista.txt"_s, SmallRows), result);
}

void TestListReader::errorParts()
{
    QByteArray Bytes("0 -1 -1 -1\n0 -1 13 -1\n");
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::ReadOnly);
    try {
        readList(Buffer, u"dir/lista.txt"_s, SmallRows);
        QFAIL("a bad line was read");
    } catch (const EListFileError &Error) {
        QCOMPARE(Error.Value.File, u"dir/lista.txt"_s);
        QCOMPARE(Error.Value.Line, 2);
        QCOMPARE(Error.Value.What, Rule::NotRowStart);
        QCOMPARE(englishProblem(Error.Value), u"weapon frame 13 is not the first frame of a row (a multiple of 12)"_s);
    }
}

void TestListReader::polish_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("problem");
    QTest::newRow("not an integer") << QByteArray("0 x12 -1 -1") << 1
                                    << u"'x12' nie jest poprawną liczbą całkowitą"_s;
    QTest::newRow("a long field: start, end and length")
        << QByteArray("0 -1 -1 -1\n0 -1 -1 " + QByteArray(60, '7') + "x") << 2
        << u"'7777777777777777…777x' (długość: 61) nie jest poprawną liczbą całkowitą"_s;
    QTest::newRow("out of range") << QByteArray("0 -1 -1 4294967296") << 1
                                  << u"klatka tarczy 4294967296 jest poza zakresem: liczby muszą się mieścić między -1 a 0"_s;
    QTest::newRow("past the last row") << QByteArray("0 24 -1 -1") << 1
                                       << u"klatka twarzy 24 leży za ostatnim wierszem arkusza (wierszy: 2; pierwsze klatki od 0 do 12)"_s;
    QTest::newRow("tab") << QByteArray("0\t-1 -1 -1") << 1
                         << u"tabulator (U+0009) w polu 1: pola oddziela pojedyncza spacja (U+0020)"_s;
    QTest::newRow("no-break space") << QByteArray("0 -1 -1\xC2\xA0-1") << 1
                                    << u"znak odstępu U+00A0 w polu 3: pola oddziela pojedyncza zwykła spacja (U+0020)"_s;
    QTest::newRow("invisible") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "0 -1 -1 -1") << 1
                               << u"niewidoczny znak U+FEFF w polu 1: pole zawiera tylko znak liczby i cyfry"_s;
    QTest::newRow("CR inside a line") << QByteArray("0 -1 -1 -1\n0 -1\r -1 -1\n") << 2
                                      << u"znak CR (U+000D) wewnątrz wiersza, w polu 2: CR może stać tylko tuż przed LF kończącym wiersz"_s;
    QTest::newRow("look-alike") << QByteArray("0 -1 -1 -1 b\xD0\xBE" "dy.main=#a02828") << 1
                                << u"znak U+043E w polu 5 wygląda jak „o”, ale nim nie jest"_s;
    QTest::newRow("CR alone") << QByteArray("0 -1 -1 -1\r0 -1 -1 -1") << 1
                              << u"wiersze kończą się samym znakiem CR: użyj LF albo CR LF"_s;
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE" "0\0", 4) << 0 << u"to plik w UTF-16: zapisz go w UTF-8"_s;
    QTest::newRow("body -1") << QByteArray("-1 -1 -1 -1") << 1 << u"korpus nie może być -1: każda postać ma korpus"_s;
}

void TestListReader::polish()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(QString, problem);
    QBuffer Buffer(&bytes);
    Buffer.open(QIODevice::ReadOnly);
    try {
        readList(Buffer, u"lista.txt"_s, SmallRows);
        QFAIL("a bad list was read");
    } catch (const EListFileError &Error) {
        QCOMPARE(Error.Value.Line, line);
        QCOMPARE(polishProblem(Error.Value), problem);
    }
}

void TestListReader::fileLevel()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const QString Missing = Folder.filePath(u"brak.txt"_s);
    QCOMPARE(refusal(Missing), Missing + u": no such file"_s);
    QCOMPARE(refusal(Folder.path()), Folder.path() + u": is a folder, not a list file"_s);
    // Refused without waiting for a writer, and without opening the device.
    const QString Fifo = Folder.filePath(u"lista.txt"_s);
    {
        TestFifo Pipe(Fifo);
        // If the FIFO were not made, the name would be missing and the refusal below would fail
        // for another reason.
        QVERIFY(Pipe.made());
        QCOMPARE(refusal(Fifo), Fifo + u": is a FIFO, not a list file"_s);
    }
    const QString Device = Folder.filePath(u"urzadzenie.txt"_s);
    // A link with a plain .txt name: the check must look at what the link leads to. Reading
    // /dev/zero would give bytes without end.
    QVERIFY(QFile::link(u"/dev/zero"_s, Device));
    QCOMPARE(refusal(Device), Device + u": is a device, not a list file"_s);
    // A file name is never taken for a pattern of the message.
    const QString Odd = Folder.filePath(u"lista %1 %2.txt"_s);
    {
        // The inner block closes the file, which writes out its buffered bytes before the reader
        // opens it by name.
        QFile File(Odd);
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write("0 -1 -1 -1\n0 -1 -1 y\n");
    }
    // If the name went through repeated arg calls, a later one would fill its %1 or %2 with the
    // line number or the problem.
    QCOMPARE(refusal(Odd), Odd + u":2: 'y' is not a valid integer value"_s);

    const QString Locked = Folder.filePath(u"zamknięta.txt"_s);
    {
        QFile File(Locked);
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write("0 -1 -1 -1\r\n");
    }
    // Read once while it is still allowed, so that the refusal below can come only from the
    // changed permissions and not from the name or the content.
    QCOMPARE(refusal(Locked), u"<read>"_s);
    // The owner may now write but not read. This holds for a process bound by permission bits; one
    // run as root would still open the file.
    QVERIFY(QFile::setPermissions(Locked, QFileDevice::WriteOwner));
    QCOMPARE(refusal(Locked), Locked + u": cannot be opened: Permission denied"_s);
}

void TestListReader::sizeLimit()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    // Exactly the limit, in valid lines that cross every chunk boundary the reader meets:
    // 381,296 lines ending in LF and 4 ending in CR LF make 4 MiB.
    QByteArray Bytes;
    // A plain line is 11 bytes, and 4 MiB is not a multiple of 11: 381,300 such lines are 4 bytes
    // short. Four CRs make up the rest: 381,296 * 11 + 4 * 12 = 4,194,304.
    for (int Index = 0; Index < 381'296; ++Index)
        Bytes += "0 -1 -1 -1\n";
    for (int Index = 0; Index < 4; ++Index)
        Bytes += "0 -1 -1 -1\r\n";
    // Ties the counts above to the limit: if MaxListFileBytes changes, the test stops here and the
    // counts must be worked out again.
    QCOMPARE(Bytes.size(), MaxListFileBytes);
    const QString AtLimit = Folder.filePath(u"at.txt"_s);
    const QString Over = Folder.filePath(u"over.txt"_s);
    {
        QFile File(AtLimit);
        QVERIFY(File.open(QIODevice::WriteOnly));
        // A short write, as on a full disk, would leave a file below the limit and make the checks
        // after this block meaningless.
        QCOMPARE(File.write(Bytes), Bytes.size());
        QFile Bigger(Over);
        QVERIFY(Bigger.open(QIODevice::WriteOnly));
        // The added "0" is also a faulty last line, with one field. The expected message is about
        // the size, so the limit has to be applied before that line is judged.
        QCOMPARE(Bigger.write(Bytes + "0"), Bytes.size() + 1);
    }
    // 381,296 + 4 lines: none is lost or split where one chunk meets the next.
    QCOMPARE(readListFile(AtLimit, SmallRows).size(), 381'300);
    QCOMPARE(refusal(Over), Over + u": larger than 4 MiB; a list file is text of at most 4194304 bytes"_s);
    // The same limit holds for a device that does not tell its size in advance.
    QCOMPARE(readBytes(Bytes + "0", u"pipe"_s, SmallRows),
             QStringList{u"!pipe: larger than 4 MiB; a list file is text of at most 4194304 bytes"_s});
}

void TestListReader::sheetRowsAreAParameter()
{
    // Each number is the last row of its sheet in the first call: 252 / 12 = 21 needs 22 rows, 336
    // / 12 = 28 needs 29, 384 / 12 = 32 needs 33, and 300 / 12 = 25 needs 26.
    const QByteArray Line = "252 336 384 300\n";
    QCOMPARE(readBytes(Line, u"l"_s, {22, 29, 33, 26}), QStringList{u"252 336 384 300"_s});
    // Only the face sheet is one row shorter. Its last first frame is now 27 * 12 = 324, so the
    // same line is refused for the face alone.
    QCOMPARE(readBytes(Line, u"l"_s, {22, 28, 33, 26}),
             QStringList{u"!l:1: face frame 336 is past the last row of its sheet (28 rows: first "
                         "frames 0 to 324)"_s});
}

int main(int argc, char *argv[])
{
    // Comes before the tests run, because fileLevel expects a file without read permission to be
    // refused.
    honourFilePermissions();
    QCoreApplication App(argc, argv);
    TestListReader Test;
    // The result is the exit code of the program: 0 when all tests pass, another number when some
    // fail.
    return QTest::qExec(&Test, argc, argv);
}

#include "test_listreader.moc"
