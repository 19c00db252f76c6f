// Recoloured figures in the export: drawn through the renderer's one path they equal the same
// figures drawn from sheets recoloured whole beforehand; the JSON's characters carry their
// recolours, a list's own tokens are kept and --recolour is laid over them.

#include <exporter.h>
#include <render.h>

#include <omegaimagelist.h>
#include <sheetroles.h>
#include <sheets.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace taliworexport;

namespace {

colourroles::Recolours recoloursOf(const QString &Tokens)
{
    const auto Read = colourroles::parseTokenList(Tokens, u' ');
    return Read ? *Read : colourroles::Recolours();
}

void writeFile(const QString &Path, const QByteArray &Bytes)
{
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly));
    QCOMPARE(File.write(Bytes), Bytes.size());
}

QJsonObject readJson(const QString &Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(File.readAll()).object();
}

} // namespace

class TestExportRecolour : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void equalsRecolouredSheets_data();
    void equalsRecolouredSheets();
    void jsonCarriesRecolours();
};

void TestExportRecolour::equalsRecolouredSheets_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("tokens");
    QTest::addColumn<int>("scale");
    QTest::newRow("icon figure, red body, blue shield, 1:1")
        << u"84 12 96 0"_s << u"body.main=#a02828 shield.field=#2848a0"_s << 1;
    QTest::newRow("every layer, 4:1")
        << u"24 36 12 48"_s << u"body.under=#30a040 face.hair=#e0c030 weapon.metal=#8040c0 shield.rim=#e07020"_s << 4;
    QTest::newRow("white and black, 2:1")
        << u"252 336 384 300"_s << u"body.main=#ffffff body.legs=#000000 face.skin=#ffffff"_s << 2;
    QTest::newRow("a role the variant does not paint changes nothing")
        << u"0 -1 -1 -1"_s << u"face.band=#a02828"_s << 1;
}

// The live path recolours one variant row at a time while drawing; the reference recolours the
// whole sheets first and draws them without roles, so the two share only the tone rule.
void TestExportRecolour::equalsRecolouredSheets()
{
    QFETCH(QString, line);
    QFETCH(QString, tokens);
    QFETCH(int, scale);
    const auto Plain = Composition::fromCharacterLine(line);
    QVERIFY(Plain);
    Composition Recoloured = *Plain;
    Recoloured.setRecolours(recoloursOf(tokens));
    QVERIFY(!Recoloured.recolours().empty());

    CharacterRenderer Live(scale);
    const QImage Drawn = Live.renderRow(Recoloured);

    TOmegaImageList Pre;
    loadSheets(Pre);
    for (int Index = 0; Index < Pre.ImageList.Count(); ++Index)
        Pre.replacePicture(Index, colourroles::recolouredSheet(embeddedSheet(Index), *embeddedRoles(Index),
                                                               Recoloured.recolours()));
    CharacterRenderer Reference(scale, &Pre);
    QCOMPARE(Drawn, Reference.renderRow(*Plain));

    const bool Paints = tokens != u"face.band=#a02828"_s;
    QCOMPARE(Drawn != Live.renderRow(*Plain), Paints);
}

void TestExportRecolour::jsonCarriesRecolours()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const QString List = Folder.filePath(u"lista.txt"_s);
    writeFile(List, "84 12 96 0\r\n0 -1 -1 -1\r\n");
    ExportOptions Options;

    Options.Prefix = Folder.filePath(u"plain"_s);
    exportListFile(List, Options);
    const QJsonArray PlainCharacters = readJson(Options.Prefix + u".json"_s)[u"characters"_s].toArray();
    QCOMPARE(PlainCharacters.size(), 2);
    QVERIFY(!PlainCharacters[0].toObject().contains(u"recolours"_s));
    QCOMPARE(PlainCharacters[0].toObject()[u"characterLine"_s].toString(), u"84 12 96 0"_s);

    Options.Prefix = Folder.filePath(u"red"_s);
    exportListFile(List, Options, nullptr, recoloursOf(u"shield.field=#2848a0 body.main=#a02828"_s));
    const QJsonArray Characters = readJson(Options.Prefix + u".json"_s)[u"characters"_s].toArray();
    QCOMPARE(Characters.size(), 2);
    for (const QJsonValue &Each : Characters) {
        const QJsonObject Character = Each.toObject();
        QCOMPARE(Character[u"recolours"_s].toObject(),
                 (QJsonObject{{u"body.main"_s, u"#a02828"_s}, {u"shield.field"_s, u"#2848a0"_s}}));
        QVERIFY(Character[u"characterLine"_s].toString().endsWith(u" body.main=#a02828 shield.field=#2848a0"_s));
    }
    QVERIFY(QImage(Folder.filePath(u"red.png"_s)) != QImage(Folder.filePath(u"plain.png"_s)));
}

QTEST_GUILESS_MAIN(TestExportRecolour)
#include "test_export_recolour.moc"
