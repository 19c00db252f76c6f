// The engine formats read back by their rules, frame by frame against the frames rendered
// alone: Godot 4's SpriteFrames (no Godot 4 runs here), RPG Maker's character sheets (no engine
// runs here), and the atlas and GIF holding only the chosen directions, in their order.

#include "tests/export/formatcheck.h"

#include "exporter/exporter.h"
#include "exporter/formats.h"
#include "exporter/godot.h"
#include "exporter/render.h"
#include "exporter/rpgmaker.h"
#include "exporter/timing.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace exporter;
using sprite::layout::Direction;

namespace {

QByteArray readAll(const QString &FileName)
{
    QFile File(FileName);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// One section of a Godot text resource: its tag ("gd_resource", "ext_resource", ...), the
// tag's attributes as written, and its properties' values as written.
struct Section
{
    QString Tag;
    QMap<QString, QString> Attributes;
    QMap<QString, QString> Properties;
};

// Splits a Godot text resource into its sections, by the text format's rules: a section starts
// with a line "[tag key=value ...]"; a property is "key = value", the value running on until
// the next property or section (the animations array spans many lines).
QList<Section> sectionsOf(const QString &Text)
{
    QList<Section> Sections;
    static const QRegularExpression Header(u"^\\[(\\w+)((?: \\w+=(?:\"[^\"]*\"|[^ \\]]+))*)\\]$"_s);
    static const QRegularExpression Attribute(u" (\\w+)=(\"[^\"]*\"|[^ \\]]+)"_s);
    static const QRegularExpression Property(u"^(\\w+) = (.*)$"_s);
    QString *Open = nullptr;
    for (const QString &Line : Text.split(u'\n')) {
        const QRegularExpressionMatch IsHeader = Header.match(Line);
        if (IsHeader.hasMatch()) {
            Section Made{IsHeader.captured(1), {}, {}};
            for (auto It = Attribute.globalMatch(IsHeader.captured(2)); It.hasNext();) {
                const QRegularExpressionMatch A = It.next();
                Made.Attributes.insert(A.captured(1), A.captured(2));
            }
            Sections.append(Made);
            Open = nullptr;
            continue;
        }
        const QRegularExpressionMatch IsProperty = Property.match(Line);
        if (IsProperty.hasMatch() && !Sections.isEmpty()) {
            Open = &Sections.last().Properties[IsProperty.captured(1)];
            *Open = IsProperty.captured(2);
        } else if (Open) {
            *Open += u'\n' + Line;
        }
    }
    return Sections;
}

QRect rectOf(const QString &Value)
{
    static const QRegularExpression Rect2(u"^Rect2\\((\\d+), (\\d+), (\\d+), (\\d+)\\)$"_s);
    const QRegularExpressionMatch M = Rect2.match(Value);
    return M.hasMatch() ? QRect(M.captured(1).toInt(), M.captured(2).toInt(), M.captured(3).toInt(), M.captured(4).toInt())
                        : QRect();
}

} // namespace

class TestExportFormats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void godot4ByItsRules_data();
    void godot4ByItsRules();
    void godot4Animations();
    void rpgMakerSheets_data();
    void rpgMakerSheets();
    void chosenDirections();
    void walkAtOneFrameRate();
};

void TestExportFormats::godot4ByItsRules_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("directions");
    QTest::newRow("1:1, three characters") << 1 << 3 << u"north,south,west,east"_s;
    // 21 characters a page at 4:1: the last two are on the second page.
    QTest::newRow("4:1, two pages") << 4 << 23 << u"north,south,west,east"_s;
    QTest::newRow("2:1, east and north") << 2 << 2 << u"east,north"_s;
}

void TestExportFormats::godot4ByItsRules()
{
    QFETCH(int, scale);
    QFETCH(int, count);
    QFETCH(QString, directions);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const QList<sprite::layout::Composition> List = differingList(count);
    CharacterRenderer Renderer(scale);
    ExportOptions Options;
    Options.Prefix = Folder.filePath(u"army"_s);
    Options.Formats = {formatNamed(u"godot4")};
    Options.Directions = readDirectionList(directions).Values;
    exportCompositions(List, Renderer, Options);
    const auto Milliseconds = walkStepMilliseconds();

    for (int Line = 0; Line < count; ++Line) {
        const QString Name = Folder.filePath(u"army-%1.tres"_s.arg(Line));
        const QString Text = QString::fromUtf8(readAll(Name));
        const QList<Section> Sections = sectionsOf(Text);
        QVERIFY(Sections.size() > 3);
        // The header: a SpriteFrames in the text format of Godot 4, loaded in as many steps as
        // it has resources, its own included.
        QCOMPARE(Sections[0].Tag, u"gd_resource"_s);
        QCOMPARE(Sections[0].Attributes.value(u"type"_s), u"\"SpriteFrames\""_s);
        QCOMPARE(Sections[0].Attributes.value(u"format"_s), u"3"_s);
        QCOMPARE(Sections[0].Attributes.value(u"load_steps"_s).toInt(), Sections.size() - 1);
        QVERIFY(Text.startsWith(u"[gd_resource type=\"SpriteFrames\" load_steps="_s));

        // The page: a Texture2D by a path relative to the resource, with a string id.
        QMap<QString, QImage> Pages;
        QMap<QString, QImage> Frames;
        for (const Section &S : Sections) {
            static const QRegularExpression StringId(u"^\"[A-Za-z0-9_]+\"$"_s);
            if (S.Tag == u"ext_resource"_s) {
                QCOMPARE(S.Attributes.value(u"type"_s), u"\"Texture2D\""_s);
                const QString Path = S.Attributes.value(u"path"_s).chopped(1).mid(1);
                QVERIFY2(!Path.contains(u"://"_s) && QFileInfo(Path).isRelative(), qPrintable(Path));
                const QString Id = S.Attributes.value(u"id"_s);
                QVERIFY2(StringId.match(Id).hasMatch(), qPrintable(Id));
                Pages.insert(Id, QImage(QFileInfo(Name).dir().filePath(Path)));
                QVERIFY2(!Pages[Id].isNull(), qPrintable(Path));
                QCOMPARE(u"army%1.png"_s.arg(count > charactersPerPage(scale) ? u"-%1"_s.arg(Line / charactersPerPage(scale) + 1) : QString()), Path);
            } else if (S.Tag == u"sub_resource"_s) {
                QCOMPARE(S.Attributes.value(u"type"_s), u"\"AtlasTexture\""_s);
                const QString Id = S.Attributes.value(u"id"_s);
                QVERIFY2(StringId.match(Id).hasMatch() && Id.startsWith(u"\"AtlasTexture_"_s), qPrintable(Id));
                const QString Atlas = S.Properties.value(u"atlas"_s);
                QVERIFY2(Atlas.startsWith(u"ExtResource("_s) && Atlas.endsWith(u')'), qPrintable(Atlas));
                const QString PageId = Atlas.mid(12).chopped(1);
                QVERIFY2(Pages.contains(PageId), qPrintable(PageId));
                const QRect Region = rectOf(S.Properties.value(u"region"_s));
                QVERIFY(Pages[PageId].rect().contains(Region));
                QCOMPARE(Region.size(), Renderer.frameSize());
                Frames.insert(Id.chopped(1).mid(1), cut(Pages[PageId], Region));
            } else if (S.Tag != u"gd_resource"_s) {
                QCOMPARE(S.Tag, u"resource"_s);
            }
        }
        QCOMPARE(Pages.size(), 1);
        QCOMPARE(Sections.last().Tag, u"resource"_s);

        // The animations: an array of dictionaries whose names are StringNames (&"...") and
        // whose frames are {duration, texture}. Written as JSON with the references as
        // strings, it reads as JSON.
        QString Animations = Sections.last().Properties.value(u"animations"_s);
        QCOMPARE(Animations.count(u"\"name\": &\""_s), Options.Directions.size() * 2);
        Animations.replace(u"\"name\": &\""_s, u"\"name\": \""_s);
        Animations.replace(QRegularExpression(u"SubResource\\(\"(\\w+)\"\\)"_s), u"\"\\1\""_s);
        QJsonParseError Error{};
        const QJsonArray Read = QJsonDocument::fromJson(Animations.toUtf8(), &Error).array();
        QVERIFY2(Error.error == QJsonParseError::NoError, qPrintable(Error.errorString() + u'\n' + Animations));
        QCOMPARE(Read.size(), Options.Directions.size() * 2);
        for (qsizetype Index = 0; Index < Read.size(); ++Index) {
            const QJsonObject Animation = Read[Index].toObject();
            const bool Walk = Index < Options.Directions.size();
            const Direction Which = Options.Directions[Index % Options.Directions.size()];
            QCOMPARE(Animation[u"name"_s].toString(),
                     (Walk ? u"walk_"_s : u"idle_"_s) + QLatin1StringView(sprite::layout::directionName(Which)));
            QCOMPARE(Animation[u"loop"_s].toBool(false), true);
            const double Speed = Animation[u"speed"_s].toDouble();
            QVERIFY(Speed > 0);
            const QJsonArray Shown = Animation[u"frames"_s].toArray();
            QCOMPARE(Shown.size(), Walk ? 3 : 1);
            for (int Step = 0; Step < Shown.size(); ++Step) {
                const QJsonObject Frame = Shown[Step].toObject();
                const int Drawn = sprite::layout::directionOffset(Which) + (Walk ? Step : 1);
                const QString Texture = Frame[u"texture"_s].toString();
                QVERIFY2(Frames.contains(Texture), qPrintable(Texture));
                QCOMPARE(Frames[Texture], shown(Renderer.renderFrame(List[Line], Drawn)));
                // Godot shows a frame for duration / speed seconds.
                if (Walk)
                    QCOMPARE(qRound(Frame[u"duration"_s].toDouble() / Speed * 1000), Milliseconds[size_t(Step)]);
            }
        }
    }
}

void TestExportFormats::godot4Animations()
{
    // Every animation of the table and the pingpong walk, as Godot 4 reads them: each frame's
    // texture the frame rendered alone, shown for its duration from the table (duration / speed
    // seconds), looping for the walks and the stand only.
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const QList<sprite::layout::Composition> List = differingList(2);
    CharacterRenderer Renderer(1);
    ExportOptions Options;
    Options.Prefix = Folder.filePath(u"moves"_s);
    Options.Formats = {formatNamed(u"godot4")};
    Options.Directions = {Direction::South, Direction::West};
    Options.Animations = {AnimationList(sprite::layout::Animations.begin(), sprite::layout::Animations.end()), true};
    exportCompositions(List, Renderer, Options);
    const auto WalkMs = walkStepMilliseconds();
    for (int Line = 0; Line < List.size(); ++Line) {
        const QList<Section> Sections = sectionsOf(QString::fromUtf8(readAll(Folder.filePath(u"moves-%1.tres"_s.arg(Line)))));
        QVERIFY(Sections.size() > 3);
        QCOMPARE(Sections[0].Attributes.value(u"load_steps"_s).toInt(), Sections.size() - 1);
        const QImage Page(Folder.filePath(u"moves.png"_s));
        QMap<QString, QImage> Frames;
        for (const Section &S : Sections)
            if (S.Tag == u"sub_resource"_s)
                Frames.insert(S.Attributes.value(u"id"_s).chopped(1).mid(1), cut(Page, rectOf(S.Properties.value(u"region"_s))));
        QString Animations = Sections.last().Properties.value(u"animations"_s);
        Animations.replace(u"\"name\": &\""_s, u"\"name\": \""_s);
        Animations.replace(QRegularExpression(u"SubResource\\(\"(\\w+)\"\\)"_s), u"\"\\1\""_s);
        QJsonParseError Error{};
        const QJsonArray Read = QJsonDocument::fromJson(Animations.toUtf8(), &Error).array();
        QVERIFY2(Error.error == QJsonParseError::NoError, qPrintable(Error.errorString() + u'\n' + Animations));
        QStringList Names, Expected;
        for (Direction Which : Options.Directions) {
            const QString To = QString::fromLatin1(sprite::layout::directionName(Which));
            Expected << u"walk_pingpong_"_s + To;
            for (sprite::layout::Animation Each : sprite::layout::Animations)
                Expected << animationName(Each) + u'_' + To;
        }
        for (const QJsonValue &Value : Read) {
            const QJsonObject Animation = Value.toObject();
            const QString Name = Animation[u"name"_s].toString();
            Names << Name;
            const qsizetype Underscore = Name.lastIndexOf(u'_');
            const Direction Towards = *directionNamed(Name.mid(Underscore + 1));
            const bool Back = Name.startsWith(u"walk_pingpong_"_s);
            const auto Which = Back ? std::optional(sprite::layout::Animation::Walk)
                                    : sprite::layout::animationNamed(Name.left(Underscore).toStdString());
            QVERIFY2(Which, qPrintable(Name));
            const sprite::layout::AnimationInfo &Info = sprite::layout::animationInfo(*Which);
            QCOMPARE(Animation[u"loop"_s].toBool(), Info.Loops);
            QList<int> Steps;
            for (int Step = 0; Step < Info.Frames; ++Step)
                Steps << Step;
            if (Back)
                Steps = {0, 1, 2, 1};
            const double Speed = Animation[u"speed"_s].toDouble();
            QVERIFY(Speed > 0);
            const QJsonArray Shown = Animation[u"frames"_s].toArray();
            QCOMPARE(Shown.size(), Steps.size());
            for (qsizetype Index = 0; Index < Steps.size(); ++Index) {
                const QJsonObject Frame = Shown[Index].toObject();
                const int Ms = *Which == sprite::layout::Animation::Walk ? WalkMs[size_t(Steps[Index])]
                                                                          : Info.Frame[size_t(Steps[Index])].DurationMs;
                QCOMPARE(qRound(Frame[u"duration"_s].toDouble() / Speed * 1000), Ms);
                const QString Texture = Frame[u"texture"_s].toString();
                QVERIFY2(Frames.contains(Texture), qPrintable(Texture));
                QVERIFY2(Frames[Texture] == shown(Renderer.renderFrame(List[Line], FrameShown{*Which, Towards, Steps[Index]})),
                         qPrintable(u"%1 frame %2"_s.arg(Name).arg(Index)));
            }
        }
        Names.sort();
        Expected.sort();
        QCOMPARE(Names, Expected);
    }
}

void TestExportFormats::rpgMakerSheets_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<QSize>("size");
    QTest::newRow("1:1") << 1 << QSize(96, 192);
    QTest::newRow("2:1") << 2 << QSize(192, 384);
}

void TestExportFormats::rpgMakerSheets()
{
    QFETCH(int, scale);
    QFETCH(QSize, size);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const QList<sprite::layout::Composition> List = differingList(4);
    CharacterRenderer Renderer(scale);
    ExportOptions Options;
    Options.Prefix = Folder.filePath(u"out/army"_s);
    Options.Formats = {formatNamed(u"rpgmaker")};
    QVERIFY(QDir(Folder.path()).mkdir(u"out"_s));
    const QStringList Written = exportCompositions(List, Renderer, Options);
    QCOMPARE(Written.size(), List.size());
    QCOMPARE(QDir(Folder.filePath(u"out"_s)).entryList(QDir::Files | QDir::Hidden),
             (QStringList{u"$army-0.png"_s, u"$army-1.png"_s, u"$army-2.png"_s, u"$army-3.png"_s}));
    // The engine's rows: down, left, right, up.
    const QList<Direction> Rows{Direction::South, Direction::West, Direction::East, Direction::North};
    for (int Line = 0; Line < List.size(); ++Line) {
        QImageReader Reader(Folder.filePath(u"out/$army-%1.png"_s.arg(Line)));
        const QImage Sheet = Reader.read();
        QCOMPARE(Sheet.size(), size);
        QVERIFY(Sheet.hasAlphaChannel());
        // Frames are a third of the width and a quarter of the height, as the "$" tells.
        const QSize Frame(Sheet.width() / 3, Sheet.height() / 4);
        for (int Row = 0; Row < 4; ++Row)
            for (int Step = 0; Step < 3; ++Step) {
                const QImage Alone = Renderer.renderFrame(List[Line], sprite::layout::directionOffset(Rows[Row]) + Step);
                QCOMPARE(cut(Sheet, QRect(QPoint(Step * Frame.width(), Row * Frame.height()), Frame)), shown(Alone));
            }
        // Around the figure the sheet is transparent.
        QCOMPARE(qAlpha(Sheet.pixel(0, 0)), 0);
    }
}

void TestExportFormats::chosenDirections()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const QList<sprite::layout::Composition> List = differingList(3);
    CharacterRenderer Renderer(2);
    ExportOptions Options;
    Options.Prefix = Folder.filePath(u"army"_s);
    Options.Gif = true;
    Options.Directions = {Direction::West, Direction::South};
    exportCompositions(List, Renderer, Options);

    const QImage Page = QImage(Folder.filePath(u"army.png"_s));
    // Three blocks of six frames side by side.
    QCOMPARE(Page.size(), QSize(3 * 6 * 32 * 2, 48 * 2));
    const QJsonObject Json = QJsonDocument::fromJson(readAll(Folder.filePath(u"army.json"_s))).object();
    const QJsonObject Frames = Json[u"frames"_s].toObject();
    QCOMPARE(Frames.size(), 3 * 6);
    for (int Key = 0; Key < 18; ++Key) {
        const QJsonObject Frame = Frames[QString::number(Key)].toObject();
        const int Line = Key / 6;
        const Direction Which = Key % 6 < 3 ? Direction::West : Direction::South;
        QCOMPARE(Frame[u"line"_s].toInt(), Line);
        QCOMPARE(Frame[u"direction"_s].toString(), QLatin1StringView(sprite::layout::directionName(Which)));
        QCOMPARE(Frame[u"step"_s].toInt(), Key % 3);
        const QJsonObject R = Frame[u"frame"_s].toObject();
        QCOMPARE(cut(Page, QRect(R[u"x"_s].toInt(), R[u"y"_s].toInt(), R[u"w"_s].toInt(), R[u"h"_s].toInt())),
                 shown(Renderer.renderFrame(List[Line], sprite::layout::directionOffset(Which) + Key % 3)));
    }
    QStringList Tags;
    for (const QJsonValue &Tag : Json[u"meta"_s].toObject()[u"frameTags"_s].toArray())
        Tags << Tag.toObject()[u"name"_s].toString();
    QCOMPARE(Tags, (QStringList{u"0/west"_s, u"0/south"_s, u"1/west"_s, u"1/south"_s, u"2/west"_s, u"2/south"_s}));

    // The GIF walks west, then south: two cycles of three steps each.
    QImageReader Gif(Folder.filePath(u"army-1.gif"_s));
    QCOMPARE(Gif.imageCount(), 2 * GifCyclesPerDirection * 3);
    for (int Index = 0; Index < Gif.imageCount(); ++Index) {
        const QImage Frame = Gif.read();
        const Direction Which = Index < GifCyclesPerDirection * 3 ? Direction::West : Direction::South;
        QCOMPARE(shown(Frame), shown(Renderer.renderFrame(List[1], sprite::layout::directionOffset(Which) + Index % 3)));
    }
}

void TestExportFormats::walkAtOneFrameRate()
{
    // The rate's frame divides every step, and the steps at that rate last as long as the walk's.
    const WalkAtFrameRate Walk = walkAtFrameRate();
    const auto Milliseconds = walkStepMilliseconds();
    QCOMPARE(Walk.FramesPerSecond, 10.0);
    for (size_t Step = 0; Step < Milliseconds.size(); ++Step)
        QCOMPARE(Walk.StepFrames[Step] * 1000.0 / Walk.FramesPerSecond, double(Milliseconds[Step]));
}

QTEST_GUILESS_MAIN(TestExportFormats)
#include "test_export_formats.moc"
