// Recoloured figures in the export: drawn through the renderer's one path they equal the same
// figures drawn from sheets recoloured whole beforehand; the JSON's characters carry their
// recolours, a list's own tokens are kept and --recolour is laid over them.

#include "tests/export/formatcheck.h"
#include "exporter/exporter.h"
#include "exporter/render.h"

#include "omega/omegaimagelist.h"
#include "sprite/roles/sheetroles.h"
#include "sprite/check/sheetcheck.h"
#include "sprite/sheets.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace sprite::check;
using namespace exporter;

namespace {

sprite::layout::Recolours recoloursOf(const QString &Tokens)
{
    const auto Read = sprite::layout::parseTokenList(Tokens, u' ');
    return Read ? *Read : sprite::layout::Recolours();
}

void writeFile(const QString &Path, const QByteArray &Bytes)
{
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly));
    QCOMPARE(File.write(Bytes), Bytes.size());
}


} // namespace

class TestExportRecolour : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void equalsRecolouredSheets_data();
    void equalsRecolouredSheets();
    void jsonCarriesRecolours();
    void colourPageRoleFileExample();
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
    const auto Plain = sprite::layout::Composition::fromCharacterLine(line);
    QVERIFY(Plain);
    sprite::layout::Composition Recoloured = *Plain;
    Recoloured.setRecolours(recoloursOf(tokens));
    QVERIFY(!Recoloured.recolours().empty());

    CharacterRenderer Live(scale);
    const QImage Drawn = Live.renderRow(Recoloured);

    TOmegaImageList Pre;
    sprite::loadSheets(Pre);
    for (int Index = 0; Index < Pre.ImageList.Count(); ++Index)
        Pre.replacePicture(Index, sprite::roles::recolouredSheet(sprite::embeddedSheet(Index), *sprite::embeddedRoles(Index),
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

// The role file of the colours page's own example (docs/colours.md), with a copy of the built-in shields as the own
// sheet: recolouring the field of shield row 0, whose field is that red, draws exactly what the
// built-in sheet's own roles draw; in row 3, where the red is the charge, the own sheet's role
// takes the charge too.
void TestExportRecolour::colourPageRoleFileExample()
{
    QFile Page(QStringLiteral(TALIWOR_COLOURS_PAGE));
    QVERIFY(Page.open(QIODevice::ReadOnly));
    const QString Text = QString::fromUtf8(Page.readAll());
    const qsizetype Section = Text.indexOf(u"\n## Own sheets' colours: the role file `kolory.json`\n"_s);
    QVERIFY(Section >= 0);
    const qsizetype Start = Text.indexOf(u"```json\n"_s, Section);
    QVERIFY(Start >= 0);
    const qsizetype End = Text.indexOf(u"```"_s, Start + 8);
    QVERIFY(End > Start);
    const QString Example = Text.mid(Start + 8, End - Start - 8);

    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    writeFile(Folder.filePath(u"kolory.json"_s), Example.toUtf8());
    QVERIFY(sprite::embeddedSheet(3).convertToFormat(QImage::Format_RGB32).save(Folder.filePath(u"tarcze.png"_s)));
    const SheetFolderRead Read = readSheetFolder(Folder.path());
    QVERIFY2(!Read.Problem, Read.Problem ? qPrintable(englishText(*Read.Problem)) : "");
    QVERIFY(Read.Roles[3]);
    TOmegaImageList Own;
    sprite::loadSheets(Own);
    QList<QImage> BuiltIn;
    for (int Index = 0; Index < Own.ImageList.Count(); ++Index)
        BuiltIn << Own.ImageList[Index].Picture;
    sprite::useSheets(Own, Read.Pictures, BuiltIn, Read.Roles);

    CharacterRenderer FromOwn(1, &Own);
    CharacterRenderer FromBuiltIn(1);
    const sprite::layout::Recolours Blue = recoloursOf(u"shield.field=#2848a0"_s);
    sprite::layout::Composition Row0 = *sprite::layout::Composition::fromCharacterLine(u"0 -1 -1 0"_s);
    const QImage Plain = FromOwn.renderRow(Row0);
    QCOMPARE(Plain, FromBuiltIn.renderRow(Row0));
    Row0.setRecolours(Blue);
    const QImage Drawn = FromOwn.renderRow(Row0);
    QVERIFY(Drawn != Plain);
    QCOMPARE(Drawn, FromBuiltIn.renderRow(Row0));

    sprite::layout::Composition Row3 = *sprite::layout::Composition::fromCharacterLine(u"0 -1 -1 36"_s);
    Row3.setRecolours(Blue);
    QVERIFY(FromOwn.renderRow(Row3) != FromBuiltIn.renderRow(Row3));
}

QTEST_GUILESS_MAIN(TestExportRecolour)
#include "test_export_recolour.moc"
