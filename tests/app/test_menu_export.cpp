// The exports of the real main window (app/form1_export.cpp): the soldier, the list and the GIF
// in every format, through the real dialogs in a real temporary folder; questions before
// replacing, refusals, the progress dialog and cancelling, and the files against
// taliwor-export's, byte for byte.

#include "tests/support/menudriver.h"

#include "tests/support/programrun.h"
#include "tests/support/sheetfiles.h"
#include "sprite/zolnierz.h"
#include "charlist/listfile.h"
#include "fileio/outputset.h"
#include "exporter/render.h"

#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QRadioButton>

using namespace Qt::StringLiterals;

class TestMenuExport : public QObject, public MenuDriver
{
    Q_OBJECT

private Q_SLOTS:
    void init() { openMenuForm(); }
    void cleanup() { closeMenuForm(); }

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
    void exportsEqualCommandLine_data();
    void exportsEqualCommandLine();
    void exportAnimationsChosenInTheDialog_data();
    void exportAnimationsChosenInTheDialog();
    void exportRpgMakerRefusesAnimations();
    void exportDescriptionFollowsTheBoxes_data();
    void exportDescriptionFollowsTheBoxes();
    void exportRefusesPingPongWithoutWalk();
};

namespace {
const QString PingPong = u"Chód tam i z powrotem (0-1-2-1)"_s;
} // namespace

void TestMenuExport::exportCharacterAtPreviewScale()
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

void TestMenuExport::exportListWritesEveryLine()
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

void TestMenuExport::exportListRefusesBadLine()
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
    Script.messageBox(nullptr); // the animations the folder lacks
    chooseFromMenu(Form->MenuFile, Form->MenuLoadSheets);
    Script.messageBox(&Box);
    shortcut(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Box.Text, u"Listy nie można wyeksportować.\nWiersz 2: klatka korpusu 60 leży za ostatnim "
                       "wierszem arkusza (wierszy: 1; pierwsze klatki od 0 do 0)"_s);
    QCOMPARE(entriesOf(Folder->path()), QStringList{u"moje"_s});
}

void TestMenuExport::exportGif()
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

void TestMenuExport::exportInEachFormat_data()
{
    QTest::addColumn<QString>("fileType");
    QTest::addColumn<bool>("wholeList");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("format"); // taliwor-export's name of it
    QTest::addColumn<QStringList>("written");
    // What taliwor-export writes for the same characters, file by file: the same names for a
    // list; for the soldier alone, whose files take the name typed, its numbered ones.
    QTest::addColumn<QStringList>("fromCommandLine");
    QTest::newRow("Godot 4, the soldier") << u"Godot 4"_s << false << u"bohater"_s << u"godot4"_s
                                          << QStringList{u"bohater.png"_s, u"bohater.tres"_s}
                                          << QStringList{u"bohater.png"_s, u"bohater-0.tres"_s};
    QTest::newRow("Godot 3, the soldier") << u"Godot 3"_s << false << u"g3.tres"_s << u"godot3"_s
                                          << QStringList{u"g3.png"_s, u"g3.png.import"_s, u"g3.tres"_s}
                                          << QStringList{u"g3.png"_s, u"g3.png.import"_s, u"g3-0.tres"_s};
    const QStringList Team{u"druzyna-0.tres"_s, u"druzyna-1.tres"_s, u"druzyna.png"_s, u"druzyna.png.import"_s};
    QTest::newRow("Godot 3, the list") << u"Godot 3"_s << true << u"druzyna.tres"_s << u"godot3"_s << Team << Team;
    QTest::newRow("Tiled, the list") << u"Tiled"_s << true << u"mapa"_s << u"tiled"_s
                                     << QStringList{u"mapa.png"_s, u"mapa.tsx"_s} << QStringList{u"mapa.png"_s, u"mapa.tsx"_s};
    const QStringList Army{u"$armia-0.png"_s, u"$armia-1.png"_s};
    QTest::newRow("RPG Maker, the list") << u"RPG Maker"_s << true << u"armia.png"_s << u"rpgmaker"_s << Army << Army;
    QTest::newRow("RPG Maker, the soldier") << u"RPG Maker"_s << false << u"wojak"_s << u"rpgmaker"_s
                                            << QStringList{u"$wojak.png"_s} << QStringList{u"$wojak-0.png"_s};
    QTest::newRow("atlas, the soldier") << u"Atlas PNG + JSON"_s << false << u"atlas"_s << u"atlas"_s
                                        << QStringList{u"atlas.json"_s, u"atlas.png"_s}
                                        << QStringList{u"atlas.json"_s, u"atlas.png"_s};
}

void TestMenuExport::exportInEachFormat()
{
    QFETCH(QString, fileType);
    QFETCH(bool, wholeList);
    QFETCH(QString, typed);
    QFETCH(QString, format);
    QFETCH(QStringList, written);
    QFETCH(QStringList, fromCommandLine);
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
    // A list's report says first why the name typed is not among its files; the soldier's says
    // what it wrote first, and only then why a name differs from the one typed.
    QCOMPARE(Report.Text.startsWith(u"Pliku %1 nie zapisano: "_s.arg(TypedName)), wholeList && !written.contains(TypedName));
    QVERIFY2(wholeList || Report.Text.startsWith(u"Zapisano "_s), qPrintable(Report.Text));
    QVERIFY2(wholeList || !Report.Text.contains(u"nie zapisano"_s), qPrintable(Report.Text));
    QCOMPARE(Report.Text.endsWith(u"(zamiast %1)."_s.arg(TypedName)), !wholeList && !written.contains(TypedName));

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
    QStringList Listed = fromCommandLine;
    Listed.sort();
    QCOMPARE(entriesOf(Same), Listed);
    for (qsizetype File = 0; File < written.size(); ++File) {
        const QByteArray FromWindow = bytesOf(Out + u'/' + written[File]);
        QVERIFY(FromWindow.size() > (written[File].endsWith(u".import"_s) ? 50 : 100));
        QVERIFY2(FromWindow == bytesOf(Same + u'/' + fromCommandLine[File]), qPrintable(written[File]));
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

void TestMenuExport::exportFailureLosesNothing()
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

void TestMenuExport::exportRefusalsInPolish_data()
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

void TestMenuExport::exportRefusalsInPolish()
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

void TestMenuExport::exportSaysKilledRunFinishedFirst()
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

void TestMenuExport::exportAsksBeforeReplacing_data()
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

void TestMenuExport::exportAsksBeforeReplacing()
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

void TestMenuExport::offeredNameIsNotOverwrittenByEnter()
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

void TestMenuExport::exportCharacterRefusesShortSheet_data()
{
    QTest::addColumn<int>("command"); // 0 character, 1 GIF
    QTest::newRow("Eksportuj postać") << 0;
    QTest::newRow("Eksportuj animację GIF") << 1;
}

void TestMenuExport::exportCharacterRefusesShortSheet()
{
    QFETCH(int, command);
    chooseSheet(Tarcze);
    clickRow(3 * 32 + 5);
    ModalScript Script;
    Script.fileDialog(writeFolder(u"moje"_s, {{u"tarcze.png"_s, encoded(filled(384, 64, qRgb(1, 2, 3)))}}));
    Script.messageBox(nullptr); // the animations the folder lacks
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

void TestMenuExport::exportRunsBehindProgress()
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

void TestMenuExport::exportCancelLeavesFilesAsTheyWere()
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

void TestMenuExport::exportsEqualCommandLine_data()
{
    QTest::addColumn<bool>("wholeList");
    QTest::newRow("Eksportuj postać") << false;
    QTest::newRow("Eksportuj listę") << true;
}

void TestMenuExport::exportsEqualCommandLine()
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

void TestMenuExport::exportAnimationsChosenInTheDialog_data()
{
    // The menu item, the boxes clicked (Chód starts checked), the command line's options and
    // the files both write, in the window's names.
    QTest::addColumn<bool>("gif");
    QTest::addColumn<QString>("fileType"); // the dialog's file type; the first when empty
    QTest::addColumn<QStringList>("toggle");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("files"); // window's name, then the command line's
    const QStringList Atlas{u"wojsko.json"_s, u"wojsko.json"_s, u"wojsko.png"_s, u"wojsko.png"_s};
    QTest::newRow("atlas, strike and fall")
        << false << QString() << QStringList{u"Cios"_s, u"Upadek"_s}
        << QStringList{u"--animations"_s, u"walk,attack,death"_s} << Atlas;
    QTest::newRow("atlas, the stand alone")
        << false << QString() << QStringList{u"Chód"_s, u"Spoczynek"_s} << QStringList{u"--animations"_s, u"idle"_s}
        << Atlas;
    QTest::newRow("GIF, walk and hit")
        << true << QString() << QStringList{u"Trafienie"_s} << QStringList{u"--animations"_s, u"walk,hurt"_s, u"--gif"_s}
        << QStringList{u"wojsko.gif"_s, u"wojsko-0.gif"_s, u"wojsko-hurt.gif"_s, u"wojsko-0-hurt.gif"_s};
    QTest::newRow("atlas, the walk there and back")
        << false << QString() << QStringList{PingPong} << QStringList{u"--walk"_s, u"pingpong"_s} << Atlas;
    QTest::newRow("Godot 4, the walk there and back and the hit")
        << false << u"Godot 4"_s << QStringList{PingPong, u"Trafienie"_s}
        << QStringList{u"--format"_s, u"godot4"_s, u"--walk"_s, u"pingpong"_s, u"--animations"_s, u"walk,hurt"_s}
        << QStringList{u"wojsko.png"_s, u"wojsko.png"_s, u"wojsko.tres"_s, u"wojsko-0.tres"_s};
    QTest::newRow("Tiled, the walk there and back")
        << false << u"Tiled"_s << QStringList{PingPong} << QStringList{u"--format"_s, u"tiled"_s, u"--walk"_s, u"pingpong"_s}
        << QStringList{u"wojsko.png"_s, u"wojsko.png"_s, u"wojsko.tsx"_s, u"wojsko.tsx"_s};
}

void TestMenuExport::exportAnimationsChosenInTheDialog()
{
    QFETCH(bool, gif);
    QFETCH(QString, fileType);
    QFETCH(QStringList, toggle);
    QFETCH(QStringList, options);
    QFETCH(QStringList, files);
    chooseSheet(Korpus);
    clickRow(7 * 32 + 5);
    chooseSheet(Bron);
    clickRow(8 * 32 + 5);
    const QString Window = writeFolder(u"okno"_s, {});
    const QString Line = writeFolder(u"wiersz"_s, {});
    ModalScript Script;
    OfferedFile Seen;
    const QString Extension = gif ? u"gif"_s : fileType.startsWith(u"Godot"_s) ? u"tres"_s : fileType == u"Tiled"_s ? u"tsx"_s : u"png"_s;
    Script.fileDialog(Window + u"/wojsko."_s + Extension, &Seen, false, fileType, toggle);
    Script.messageBox(nullptr); // what was written
    chooseFromMenu(Form->MenuFile, gif ? Form->MenuExportGif : Form->MenuExportCharacter);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    // The boxes as the run starts: the walk alone, forward; a GIF plays the walk as the window
    // does, with no box for the walk there and back.
    QStringList First{u"[x] Chód"_s, u"Spoczynek"_s, u"Cios"_s, u"Trafienie"_s, u"Upadek"_s};
    if (!gif)
        First << PingPong;
    QCOMPARE(Seen.Checks, First);

    writeBytes(Folder->filePath(u"lista.txt"_s), Soldier->composition().toCharacterLine().toUtf8() + "\r\n");
    const Run Exported = run(QStringLiteral(TALIWOR_EXPORT_BINARY),
                             QStringList{u"lista.txt"_s, u"--out"_s, u"wiersz/wojsko"_s} + options, Folder->path());
    QCOMPARE(Exported.Err, QString());
    QCOMPARE(Exported.Status, 0);
    QStringList FromWindow, FromLine;
    for (qsizetype Index = 0; Index < files.size(); Index += 2) {
        FromWindow << files[Index];
        FromLine << files[Index + 1];
        const QByteArray Bytes = bytesOf(Window + u'/' + files[Index]);
        QVERIFY(Bytes.size() > 100);
        QVERIFY2(Bytes == bytesOf(Line + u'/' + files[Index + 1]), qPrintable(files[Index]));
    }
    FromWindow.sort();
    QCOMPARE(entriesOf(Window), FromWindow);
    // The command line writes the pages beside its GIFs.
    for (const QString &Name : std::as_const(FromLine))
        QVERIFY2(entriesOf(Line).contains(Name), qPrintable(Name));

    // The next dialog of the run offers the boxes as they were left.
    QStringList Left{u"[x] Chód"_s, u"Spoczynek"_s, u"Cios"_s, u"Trafienie"_s, u"Upadek"_s, PingPong};
    for (QString &Box : Left) {
        const QString Text = Box.startsWith(u"[x] "_s) ? Box.mid(4) : Box;
        if (toggle.contains(Text))
            Box = Box.startsWith(u"[x] "_s) ? Text : u"[x] "_s + Text;
    }
    ModalScript Again;
    OfferedFile SeenAgain;
    Again.fileDialog({}, &SeenAgain, true);
    chooseFromMenu(Form->MenuFile, Form->MenuExportCharacter);
    QVERIFY(Again.done());
    QCOMPARE(SeenAgain.Checks, Left);
}

void TestMenuExport::exportRpgMakerRefusesAnimations()
{
    addLine(24, 12, -1, -1);
    ModalScript Script;
    Script.fileDialog(Folder->filePath(u"postac"_s), nullptr, false, u"RPG Maker"_s, {u"Cios"_s});
    ShownBox Refusal;
    Script.messageBox(&Refusal);
    chooseFromMenu(Form->MenuFile, Form->MenuExportList);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QVERIFY2(Refusal.Text.contains(u"rpgmaker zawiera tylko chód: animacji „Cios” nie można w nim zapisać"_s),
             qPrintable(Refusal.Text));
    QCOMPARE(entriesOf(Folder->path()), QStringList());
}

void TestMenuExport::exportDescriptionFollowsTheBoxes_data()
{
    // The figures exported (the soldier alone for 1, else a list of so many lines), the scale's
    // button (0 1:1, 1 2:1, 2 4:1), the boxes clicked, the label as the dialog opens and after.
    QTest::addColumn<int>("figures");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QStringList>("toggle");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("toggled");
    const QString Walk = u"Postać (12 klatek) w skali 1:1, jako:"_s;
    QTest::newRow("the strike beside the walk") << 1 << 0 << QStringList{u"Cios"_s} << Walk
                                                << u"Postać (28 klatek) w skali 1:1, jako:"_s;
    QTest::newRow("the stand and the strike alone") << 1 << 0 << QStringList{u"Chód"_s, u"Spoczynek"_s, u"Cios"_s}
                                                    << Walk << u"Postać (24 klatki) w skali 1:1, jako:"_s;
    // Its tags play the walk's own frames: the page holds no more of them.
    QTest::newRow("the walk there and back") << 1 << 1 << QStringList{PingPong, u"Trafienie"_s}
                                             << u"Postać (12 klatek) w skali 2:1, jako:"_s
                                             << u"Postać (20 klatek) w skali 2:1, jako:"_s;
    QTest::newRow("no animation") << 1 << 0 << QStringList{u"Chód"_s} << Walk
                                  << u"Postać (nie wybrano animacji) w skali 1:1, jako:"_s;
    QTest::newRow("a list, every animation")
        << 9 << 2 << QStringList{u"Spoczynek"_s, u"Cios"_s, u"Trafienie"_s, u"Upadek"_s}
        << u"9 postaci na 1 stronie w skali 4:1, jako:"_s << u"9 postaci na 2 stronach w skali 4:1, jako:"_s;
    QTest::newRow("a list, the walk there and back")
        << 3 << 0 << QStringList{PingPong} << u"3 postacie na 1 stronie w skali 1:1, jako:"_s
        << u"3 postacie na 1 stronie w skali 1:1, jako:"_s;
}

// The label beside the file types says what the boxes choose as they are clicked; a dialog
// cancelled leaves the choice as it was, and the next one says so again.
void TestMenuExport::exportDescriptionFollowsTheBoxes()
{
    QFETCH(int, figures);
    QFETCH(int, scale);
    QFETCH(QStringList, toggle);
    QFETCH(QString, opened);
    QFETCH(QString, toggled);
    if (figures > 1)
        for (int Line = 0; Line < figures; ++Line)
            addLine(12 * Line, -1, -1, -1);
    if (scale > 0)
        QTest::mouseClick(Form->RadioGroup2->button(scale), Qt::LeftButton, {}, QPoint(6, 8));
    QAction *Item = figures > 1 ? Form->MenuExportList : Form->MenuExportCharacter;
    ModalScript Script;
    OfferedFile Seen;
    Script.fileDialog({}, &Seen, true, {}, toggle);
    chooseFromMenu(Form->MenuFile, Item);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Seen.TypeLabel, opened);
    QCOMPARE(Seen.ToggledTypeLabel, toggled);
    // The fields and the boxes stay where they were, under the pointer.
    QVERIFY(Seen.TypesPlace.isValid());
    QCOMPARE(Seen.ToggledTypesPlace, Seen.TypesPlace);

    OfferedFile Again;
    Script.fileDialog({}, &Again, true);
    chooseFromMenu(Form->MenuFile, Item);
    QVERIFY(Script.done());
    QCOMPARE(Again.TypeLabel, opened);
}

// The walk there and back without the walk is refused in the exporter's own words, and nothing
// is written.
void TestMenuExport::exportRefusesPingPongWithoutWalk()
{
    ModalScript Script;
    Script.fileDialog(Folder->filePath(u"postac"_s), nullptr, false, {}, {PingPong, u"Chód"_s, u"Cios"_s});
    ShownBox Refusal;
    Script.messageBox(&Refusal);
    chooseFromMenu(Form->MenuFile, Form->MenuExportCharacter);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QVERIFY2(Refusal.Text.contains(u"chód tam i z powrotem wymaga animacji „Chód”"_s), qPrintable(Refusal.Text));
    QCOMPARE(entriesOf(Folder->path()), QStringList());
}

TALIWOR_MENU_TEST_MAIN(TestMenuExport)

#include "test_menu_export.moc"
