// Armies from taliwor-export as a user makes them: random figures from a seed with their list,
// and one export per team, compared with what the same figures give by the older options.

#include "tests/support/programrun.h"

#include "sprite/sheets.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString Exporter = QStringLiteral(TALIWOR_EXPORT_BIN);

// The files of Folder (no hidden ones: the set leaves none), by name, with their bytes.
QMap<QString, QByteArray> filesOf(const QString &Folder)
{
    QMap<QString, QByteArray> Files;
    for (const QFileInfo &Entry : QDir(Folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile File(Entry.filePath());
        Files.insert(Entry.fileName(), File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<unreadable>"));
    }
    return Files;
}

// Runs the exporter in Folder and expects it to succeed with no word on stderr.
void exportIn(const QString &Folder, const QStringList &Arguments)
{
    const Run R = run(Exporter, Arguments, Folder);
    QVERIFY2(R.Status == 0, qPrintable(R.Err));
    QCOMPARE(R.Err, QString());
}

// Compares two sets of files: the same names, the same bytes, and each PNG the same pixels.
void sameFiles(const QMap<QString, QByteArray> &Got, const QMap<QString, QByteArray> &Want)
{
    QCOMPARE(Got.keys(), Want.keys());
    for (auto Each = Want.begin(); Each != Want.end(); ++Each) {
        if (Each.key().endsWith(u".png"_s)) {
            const QImage A = QImage::fromData(Got.value(Each.key()), "png");
            const QImage B = QImage::fromData(Each.value(), "png");
            QVERIFY2(!A.isNull() && A == B, qPrintable(Each.key()));
        }
        QVERIFY2(Got.value(Each.key()) == Each.value(), qPrintable(Each.key()));
    }
}

// The list file's lines, without their CR LF.
QStringList linesOf(const QByteArray &Bytes)
{
    QStringList Lines = QString::fromLatin1(Bytes).split(u"\r\n"_s);
    if (!Lines.isEmpty() && Lines.back().isEmpty())
        Lines.removeLast();
    return Lines;
}

} // namespace

class TestExportArmy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameSeedSameArmy();
    void theFiguresOfASeed();
    void randomLinesAreValidWithAFace();
    void teamsEqualSingleRecolours_data();
    void teamsEqualSingleRecolours();
    void ownSheetsWithoutTeamRolesAreSaid_data();
    void ownSheetsWithoutTeamRolesAreSaid();
};

// The same seed gives the same files, byte for byte, on two runs; another seed other figures.
void TestExportArmy::sameSeedSameArmy()
{
    QTemporaryDir First, Second, Other;
    QVERIFY(First.isValid() && Second.isValid() && Other.isValid());
    const QStringList Arguments{u"--random"_s, u"50"_s, u"--seed"_s, u"2027"_s, u"--out"_s, u"army"_s, u"--gif"_s};
    exportIn(First.path(), Arguments);
    exportIn(Second.path(), Arguments);
    const auto Files = filesOf(First.path());
    QVERIFY(Files.contains(u"army.txt"_s) && Files.contains(u"army.png"_s) && Files.contains(u"army-49.gif"_s));
    QCOMPARE(linesOf(Files.value(u"army.txt"_s)).size(), 50);
    sameFiles(filesOf(Second.path()), Files);

    exportIn(Other.path(), {u"--random"_s, u"50"_s, u"--seed"_s, u"2028"_s, u"--out"_s, u"army"_s});
    const QByteArray Another = filesOf(Other.path()).value(u"army.txt"_s);
    QCOMPARE(linesOf(Another).size(), 50);
    QVERIFY(Another != Files.value(u"army.txt"_s));
}

// The figures of a seed are the generator's, std::mt19937 whose outputs the C++ standard fixes,
// mapped by our own rule: these lines are what seed 2027 gives on every machine for the
// built-in sheets (22 bodies, 28 faces, 32 weapons, 26 shields). A change here is a change of
// every army a user has made from a seed.
void TestExportArmy::theFiguresOfASeed()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    exportIn(Folder.path(), {u"--random"_s, u"6"_s, u"--seed"_s, u"2027"_s, u"--out"_s, u"army"_s});
    QCOMPARE(filesOf(Folder.path()).value(u"army.txt"_s),
             QByteArray("60 264 168 -1\r\n228 120 -1 24\r\n84 336 -1 132\r\n108 288 36 24\r\n48 48 -1 108\r\n"
                        "60 60 336 192\r\n"));
}

// Every line of a large army is valid for the strict reader, has a body and a face, leaves the
// weapon and the shield off about one time in four each, and exports again from its list to
// exactly the same files.
void TestExportArmy::randomLinesAreValidWithAFace()
{
    QTemporaryDir Folder, Again;
    QVERIFY(Folder.isValid() && Again.isValid());
    exportIn(Folder.path(), {u"--random"_s, u"2000"_s, u"--seed"_s, u"0"_s, u"--out"_s, u"army"_s});
    const auto Files = filesOf(Folder.path());
    const QStringList Lines = linesOf(Files.value(u"army.txt"_s));
    QCOMPARE(Lines.size(), 2000);
    int NoWeapon = 0, NoShield = 0;
    for (const QString &Line : Lines) {
        const QStringList Fields = Line.split(u' ');
        QCOMPARE(Fields.size(), 4);
        QVERIFY2(Fields[0].toInt() >= 0 && Fields[1].toInt() >= 0, qPrintable(Line));
        NoWeapon += Fields[2] == u"-1"_s ? 1 : 0;
        NoShield += Fields[3] == u"-1"_s ? 1 : 0;
    }
    QVERIFY2(NoWeapon > 400 && NoWeapon < 600, qPrintable(QString::number(NoWeapon)));
    QVERIFY2(NoShield > 400 && NoShield < 600, qPrintable(QString::number(NoShield)));
    writeFile(Again.filePath(u"army.txt"_s), Files.value(u"army.txt"_s));
    exportIn(Again.path(), {u"army.txt"_s, u"--out"_s, u"army"_s});
    sameFiles(filesOf(Again.path()), Files);
}

void TestExportArmy::teamsEqualSingleRecolours_data()
{
    QTest::addColumn<QStringList>("source"); // what gives the figures: a list, or --random
    QTest::addColumn<QStringList>("options");
    QTest::newRow("a list, atlas and GIFs at 2:1") << QStringList{u"lista.txt"_s}
                                                  << QStringList{u"--scale"_s, u"2"_s, u"--gif"_s};
    QTest::newRow("a list over --recolour, four formats")
        << QStringList{u"lista.txt"_s}
        << QStringList{u"--format"_s, u"atlas,godot4,tiled,rpgmaker"_s, u"--recolour"_s, u"face.hair=#e8e8e4"_s};
    QTest::newRow("a random army at 4:1") << QStringList{u"--random"_s, u"12"_s, u"--seed"_s, u"99"_s}
                                         << QStringList{u"--scale"_s, u"4"_s};
}

// Two teams in one run give exactly the files of two runs, each with its team's colour on the
// team roles by --recolour (after any --recolour of the run's own), under PREFIX-<team>.
void TestExportArmy::teamsEqualSingleRecolours()
{
    QFETCH(QStringList, source);
    QFETCH(QStringList, options);
    // Lines with their own colours, on the tabard the team colour takes over.
    const QByteArray List = "84 12 96 0 body.under=#2e8c3a shield.field=#e0bc30\r\n72 -1 -1 300 shield.team=#7a3cae\r\n"
                            "240 24 -1 -1 body.main=#34343c\r\n";
    QTemporaryDir Teams, Single;
    QVERIFY(Teams.isValid() && Single.isValid());
    writeFile(Teams.filePath(u"lista.txt"_s), List);
    writeFile(Single.filePath(u"lista.txt"_s), List);
    exportIn(Teams.path(), source + QStringList{u"--out"_s, u"army"_s, u"--teams"_s, u"red=#a02828,blue_2=#2848a0"_s} + options);
    for (const auto &[Name, Colour] : {std::pair{u"red"_s, u"#a02828"_s}, std::pair{u"blue_2"_s, u"#2848a0"_s}}) {
        QStringList Own = options;
        const qsizetype At = Own.indexOf(u"--recolour"_s);
        const QString Team = u"body.team=%1,shield.team=%1"_s.arg(Colour);
        if (At >= 0)
            Own[At + 1] += u',' + Team;
        else
            Own << u"--recolour"_s << Team;
        exportIn(Single.path(), source + QStringList{u"--out"_s, u"army-"_s + Name} + Own);
    }
    auto Got = filesOf(Teams.path());
    auto Want = filesOf(Single.path());
    // --random writes the drawn list once, under the prefix itself.
    if (source.contains(u"--random"_s)) {
        QVERIFY(Got.contains(u"army.txt"_s));
        QCOMPARE(Want.value(u"army-red.txt"_s), Got.value(u"army.txt"_s));
        QCOMPARE(Want.value(u"army-blue_2.txt"_s), Got.value(u"army.txt"_s));
        Got.remove(u"army.txt"_s);
        Want.remove(u"army-red.txt"_s);
        Want.remove(u"army-blue_2.txt"_s);
    }
    QVERIFY(Got.contains(u"army-red.png"_s) || Got.contains(u"$army-red-0.png"_s));
    sameFiles(Got, Want);
    // The two teams differ where their colours are.
    if (Got.contains(u"army-red.png"_s))
        QVERIFY(Got.value(u"army-red.png"_s) != Got.value(u"army-blue_2.png"_s));
}

void TestExportArmy::ownSheetsWithoutTeamRolesAreSaid_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("warning");
    const QString Tarcze = u"taliwor-export: warning: tarcze.png has no team roles (\"team\" in kolory.json): the team "
                           "colour leaves it as it is\n"_s;
    QTest::newRow("--teams") << QStringList{u"--teams"_s, u"red=#a02828,blue=#2848a0"_s} << Tarcze;
    QTest::newRow("--recolour shield.team") << QStringList{u"--recolour"_s, u"shield.team=#a02828"_s} << Tarcze;
    QTest::newRow("no team colour") << QStringList{u"--recolour"_s, u"shield.field=#a02828"_s} << QString();
}

// An own body or shield sheet whose role file names no team roles is said once, when a team
// colour is asked for: the team colour leaves it as it is.
void TestExportArmy::ownSheetsWithoutTeamRolesAreSaid()
{
    QFETCH(QStringList, options);
    QFETCH(QString, warning);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    QVERIFY(QDir(Folder.path()).mkdir(u"arkusze"_s));
    // The built-in pictures as a user's copy: black where nothing is drawn.
    for (const int Sheet : {0, 3}) {
        const QImage Picture = sprite::embeddedSheet(Sheet).convertToFormat(QImage::Format_RGB888);
        QVERIFY(Picture.save(Folder.filePath(u"arkusze/"_s + QString::fromUtf16(sprite::SheetTable[size_t(Sheet)].Name)
                                             + u".png"_s), "PNG"));
    }
    // A colour the built-in bodies draw: a role that no pixel has is refused.
    writeFile(Folder.filePath(u"arkusze/kolory.json"_s), R"({"korpus": {"main": ["#6b6d7c"], "team": ["main"]}})");
    writeFile(Folder.filePath(u"lista.txt"_s), "0 -1 -1 0\r\n");
    const Run R = run(Exporter, QStringList{u"lista.txt"_s, u"--out"_s, u"army"_s, u"--sheets"_s, u"arkusze"_s} + options,
                      Folder.path());
    QCOMPARE(R.Err, warning);
    QCOMPARE(R.Status, 0);
}

QTEST_GUILESS_MAIN(TestExportArmy)
#include "test_export_army.moc"
