// The table's animations in the exports: the option that chooses them and the refusals, the
// block of frames each character gets, the atlas JSON's tags, animations and durations held
// against the table, the pingpong walk, RPG Maker's refusal before anything is written, and
// every frame of the pages composed here again from the sheets' pixels and roles, apart from
// the exporter's drawing, pixel for pixel.

#include "tests/export/formatcheck.h"

#include "exporter/atlas.h"
#include "exporter/exporter.h"
#include "exporter/formats.h"
#include "exporter/formatwriter.h"
#include "exporter/gif.h"
#include "exporter/godot.h"
#include "exporter/render.h"
#include "exporter/timing.h"

#include "omega/omegaimagelist.h"
#include "sprite/layout/animation.h"
#include "sprite/roles/sheetroles.h"
#include "sprite/sheets.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using namespace Qt::StringLiterals;
using namespace exporter;
using sprite::layout::Animation;
using sprite::layout::Direction;

Q_DECLARE_METATYPE(exporter::AnimationList)
Q_DECLARE_METATYPE(exporter::DirectionOrder)
Q_DECLARE_METATYPE(exporter::Rule)

namespace {

QString namesOf(const AnimationList &List)
{
    QStringList Names;
    for (Animation Which : List)
        Names << animationName(Which);
    return Names.join(u',');
}

// The animations every export of these tests holds in one: all of the table, in its order.
AnimationList allAnimations()
{
    return AnimationList(sprite::layout::Animations.begin(), sprite::layout::Animations.end());
}

// Returns the frame's duration in ms as the export must write it: the walk's steps as the
// soldier walks them, every other frame's from the table.
int expectedDuration(Animation Which, int Step)
{
    if (Which == Animation::Walk)
        return walkStepMilliseconds()[size_t(Step)];
    return sprite::layout::animationInfo(Which).Frame[size_t(Step)].DurationMs;
}

// Returns frame Step of Which towards Towards of Value composed here from the embedded sheets'
// pixels and role maps, apart from the exporter's drawing: for each layer in the table's order
// for the direction, the variant's tile of the layer's sheet for the animation (its row the walk
// sheet's, its column the frame's in the direction groups), recoloured by the roles with Value's
// recolours, laid over what is below where it is not the sheets' transparent black; the face at
// the table's place above the body tile; then every pixel enlarged Scale times. RGBA8888, what
// no layer covers transparent.
QImage composedFrame(const sprite::layout::Composition &Value, Animation Which, Direction Towards, int Step,
                     int Scale)
{
    using sprite::layout::Layer;
    const int Tile = sprite::layout::TileSize;
    QImage Frame(FrameWidth, FrameHeight, QImage::Format_RGBA8888);
    Frame.fill(Qt::transparent);
    const sprite::layout::AnimationInfo &Info = sprite::layout::animationInfo(Which);
    for (const Layer Each : Info.Order[size_t(Towards)]) {
        const int First = Value.firstFrame(Each);
        if (First < 0)
            continue;
        const int Index = sprite::layout::sheetIndex(Which, Each);
        QImage Sheet = sprite::embeddedSheet(Index);
        if (const auto Roles = sprite::embeddedRoles(Index))
            Sheet = sprite::roles::recolouredSheet(Sheet, *Roles, Value.recolours());
        Sheet = Sheet.convertToFormat(QImage::Format_ARGB32);
        const int Row = First / sprite::layout::FramesPerRow;
        const int Column = Which == Animation::Walk ? int(Towards) * 3 + Step : int(Towards) * Info.Frames + Step;
        const int Lift = Each == Layer::Face ? (Which == Animation::Walk ? -sprite::layout::FaceLift
                                                                          : Info.Frame[size_t(Step)].FaceY[size_t(Towards)])
                                             : 0;
        for (int Y = 0; Y < Tile; ++Y)
            for (int X = 0; X < Tile; ++X) {
                const QRgb Pixel = Sheet.pixel(Column * Tile + X, Row * Tile + Y);
                // The sheets' key: pure black, transparent in the embedded pictures.
                if (qAlpha(Pixel) == 0 || (Pixel & 0xFFFFFFu) == 0)
                    continue;
                const int At = BodyOrigin.y() + Lift + Y;
                if (At >= 0 && At < FrameHeight)
                    Frame.setPixelColor(BodyOrigin.x() + X, At, QColor(qRed(Pixel), qGreen(Pixel), qBlue(Pixel)));
            }
    }
    return Frame.scaled(Frame.size() * Scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

class TestExportAnimations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheOption_data();
    void readsTheOption();
    void readsTheWalk_data();
    void readsTheWalk();
    void refusesCombinations_data();
    void refusesCombinations();
    void blockHoldsEachAnimation_data();
    void blockHoldsEachAnimation();
    void jsonTagsFollowTheTable_data();
    void jsonTagsFollowTheTable();
    void rpgMakerRefusedBeforeWriting();
    void unavailableAnimationRefused();
    void pagesShowTheSheetsFrames_data();
    void pagesShowTheSheetsFrames();
    void gifOfEachAnimation_data();
    void gifOfEachAnimation();
    void walkAloneKeepsItsFiles();
};

void TestExportAnimations::readsTheOption_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<AnimationList>("values");
    QTest::addColumn<int>("rule"); // -1: read
    QTest::addColumn<QString>("named"); // the item the refusal names
    QTest::newRow("walk") << u"walk"_s << AnimationList{Animation::Walk} << -1 << QString();
    QTest::newRow("in the order given") << u"death,walk,idle"_s
                                        << AnimationList{Animation::Death, Animation::Walk, Animation::Idle} << -1
                                        << QString();
    QTest::newRow("every one") << namesOf(allAnimations()) << allAnimations() << -1 << QString();
    QTest::newRow("twice") << u"idle,attack,idle"_s << AnimationList{} << int(Rule::NamedTwice) << u"idle"_s;
    QTest::newRow("unknown") << u"walk,jump"_s << AnimationList{} << int(Rule::UnknownName) << u"jump"_s;
    QTest::newRow("Polish name") << u"cios"_s << AnimationList{} << int(Rule::UnknownName) << u"cios"_s;
    QTest::newRow("case") << u"Walk"_s << AnimationList{} << int(Rule::UnknownName) << u"Walk"_s;
    QTest::newRow("empty item") << u"walk,,idle"_s << AnimationList{} << int(Rule::EmptyEntry) << u"walk,,idle"_s;
    QTest::newRow("trailing comma") << u"walk,"_s << AnimationList{} << int(Rule::EmptyEntry) << u"walk,"_s;
    QTest::newRow("nothing") << QString() << AnimationList{} << int(Rule::EmptyEntry) << QString();
    QTest::newRow("look-alike letter") << u"\u0430ttack"_s << AnimationList{} << int(Rule::UnknownName)
                                       << u"\u0430ttack"_s;
}

void TestExportAnimations::readsTheOption()
{
    QFETCH(QString, text);
    QFETCH(AnimationList, values);
    QFETCH(int, rule);
    QFETCH(QString, named);
    const NameListRead<Animation> Read = readAnimationList(text);
    if (rule < 0) {
        QVERIFY2(!Read.Problem, qPrintable(Read.Problem ? englishText(*Read.Problem) : QString()));
        QCOMPARE(Read.Values, values);
        return;
    }
    QVERIFY(Read.Problem);
    QCOMPARE(int(Read.Problem->What), rule);
    const QString Said = englishText(*Read.Problem);
    // The message names the option and the item, as the user typed it.
    QVERIFY2(Said.contains(u"--animations"_s), qPrintable(Said));
    QVERIFY2(Said.contains(u"'%1'"_s.arg(named)), qPrintable(Said));
    if (rule == int(Rule::UnknownName))
        for (Animation Which : sprite::layout::Animations)
            QVERIFY2(Said.contains(animationName(Which)), qPrintable(Said));
}

void TestExportAnimations::readsTheWalk_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("pingPong");
    QTest::newRow("forward") << u"forward"_s << true << false;
    QTest::newRow("pingpong") << u"pingpong"_s << true << true;
    QTest::newRow("other") << u"ping-pong"_s << false << false;
    QTest::newRow("empty") << QString() << false << false;
}

void TestExportAnimations::readsTheWalk()
{
    QFETCH(QString, text);
    QFETCH(bool, read);
    QFETCH(bool, pingPong);
    const WalkRead Read = readWalk(text);
    QCOMPARE(!Read.Problem, read);
    QCOMPARE(Read.PingPong, pingPong);
    if (!read)
        QVERIFY(englishText(*Read.Problem).contains(u"--walk"_s));
}

void TestExportAnimations::refusesCombinations_data()
{
    QTest::addColumn<QStringList>("formats");
    QTest::addColumn<AnimationList>("animations");
    QTest::addColumn<bool>("pingPong");
    QTest::addColumn<int>("rule"); // -1: fine
    QTest::addColumn<QStringList>("args");
    QTest::newRow("rpgmaker, walk") << QStringList{u"rpgmaker"_s} << AnimationList{Animation::Walk} << false << -1
                                    << QStringList();
    QTest::newRow("rpgmaker, pingpong walk")
        << QStringList{u"rpgmaker"_s} << AnimationList{Animation::Walk} << true << -1 << QStringList();
    QTest::newRow("rpgmaker, hurt") << QStringList{u"rpgmaker"_s} << AnimationList{Animation::Walk, Animation::Hurt}
                                    << false << int(Rule::WalkOnly) << QStringList{u"rpgmaker"_s, u"hurt"_s};
    QTest::newRow("rpgmaker beside atlas, idle")
        << QStringList{u"atlas"_s, u"rpgmaker"_s} << AnimationList{Animation::Idle} << false << int(Rule::WalkOnly)
        << QStringList{u"rpgmaker"_s, u"idle"_s};
    QTest::newRow("every other format, all") << QStringList{u"atlas"_s, u"tiled"_s, u"godot4"_s} << allAnimations()
                                             << true << -1 << QStringList();
    QTest::newRow("pingpong without the walk") << QStringList{u"atlas"_s} << AnimationList{Animation::Idle} << true
                                               << int(Rule::PingPongWithoutWalk) << QStringList();
}

void TestExportAnimations::refusesCombinations()
{
    QFETCH(QStringList, formats);
    QFETCH(AnimationList, animations);
    QFETCH(bool, pingPong);
    QFETCH(int, rule);
    QFETCH(QStringList, args);
    QList<Format> Formats;
    for (const QString &Name : formats)
        Formats << formatNamed(Name);
    const auto Problem = combinationProblem(Formats, false, AnimationChoice{animations, pingPong});
    if (rule < 0) {
        QVERIFY2(!Problem, qPrintable(Problem ? englishText(*Problem) : QString()));
        return;
    }
    QVERIFY(Problem);
    QCOMPARE(int(Problem->What), rule);
    QCOMPARE(Problem->Args, args);
}

void TestExportAnimations::blockHoldsEachAnimation_data()
{
    QTest::addColumn<AnimationList>("animations");
    QTest::addColumn<DirectionOrder>("directions");
    QTest::addColumn<int>("scale");
    QTest::newRow("walk, four directions") << AnimationList{Animation::Walk} << defaultDirections() << 1;
    QTest::newRow("all, four directions, 4:1") << allAnimations() << defaultDirections() << 4;
    QTest::newRow("death and idle, east and north, 2:1") << AnimationList{Animation::Death, Animation::Idle}
                                                         << DirectionOrder{Direction::East, Direction::North} << 2;
    QTest::newRow("attack alone, south") << AnimationList{Animation::Attack} << DirectionOrder{Direction::South} << 1;
}

void TestExportAnimations::blockHoldsEachAnimation()
{
    QFETCH(AnimationList, animations);
    QFETCH(DirectionOrder, directions);
    QFETCH(int, scale);
    // Three blocks' worth of pages and one line more, so that a page row, a page and a short
    // last row are crossed.
    const AtlasLayout One(1, scale, directions, AnimationChoice{animations, false});
    const qsizetype Count = qsizetype(One.perPage()) * 2 + 1;
    const AtlasLayout Layout(Count, scale, directions, AnimationChoice{animations, false});
    QCOMPARE(Layout.frameSize(), QSize(FrameWidth, FrameHeight) * scale);
    int Expected = 0;
    int Widest = 0;
    for (Animation Which : animations) {
        Expected += int(directions.size()) * sprite::layout::animationInfo(Which).Frames;
        Widest = std::max(Widest, int(directions.size()) * sprite::layout::animationInfo(Which).Frames);
    }
    QCOMPARE(Layout.framesPerCharacter(), Expected);
    QCOMPARE(Layout.blockSize(), QSize(Widest * FrameWidth, int(animations.size()) * FrameHeight) * scale);
    QVERIFY(Layout.blockSize().width() <= MaxPageSize && Layout.pageSize(0).height() <= MaxPageSize);
    QCOMPARE(Layout.pages(), 3);
    for (const qsizetype Line : {qsizetype(0), qsizetype(Layout.across()), Count - 1}) {
        const QRect Block(Layout.characterOrigin(Line), Layout.blockSize());
        QVERIFY(QRect(QPoint(0, 0), Layout.pageSize(Layout.pageOf(Line))).contains(Block));
        QSet<int> Keys;
        QList<QRect> Taken;
        for (qsizetype A = 0; A < animations.size(); ++A) {
            const Animation Which = animations[A];
            for (qsizetype D = 0; D < directions.size(); ++D)
                for (int Step = 0; Step < sprite::layout::animationInfo(Which).Frames; ++Step) {
                    const int Frame = Layout.frameOf(Which, directions[D], Step);
                    QVERIFY(Frame >= 0);
                    const BlockFrame &Shown = Layout.frameAt(Frame);
                    QCOMPARE(Shown.Which, Which);
                    QCOMPARE(Shown.Towards, directions[D]);
                    QCOMPARE(Shown.Step, Step);
                    const QRect At = Layout.frameRect(Line, Frame);
                    // Each animation a row of its own, the directions in order along it.
                    QCOMPARE(At.topLeft() - Block.topLeft(),
                             QPoint((int(D) * sprite::layout::animationInfo(Which).Frames + Step) * At.width(),
                                    int(A) * At.height()));
                    QVERIFY(Block.contains(At));
                    for (const QRect &Other : std::as_const(Taken))
                        QVERIFY(!Other.intersects(At));
                    Taken << At;
                    Keys << Layout.frameKey(Line, Frame);
                }
        }
        QCOMPARE(Keys.size(), Expected);
    }
    // An animation not chosen has no frame.
    for (Animation Which : sprite::layout::Animations)
        if (!animations.contains(Which))
            QCOMPARE(Layout.frameOf(Which, directions.front(), 0), -1);
}

void TestExportAnimations::jsonTagsFollowTheTable_data()
{
    QTest::addColumn<AnimationList>("animations");
    QTest::addColumn<DirectionOrder>("directions");
    QTest::addColumn<bool>("pingPong");
    QTest::newRow("all, pingpong") << allAnimations() << defaultDirections() << true;
    QTest::newRow("hurt and walk, west") << AnimationList{Animation::Hurt, Animation::Walk}
                                         << DirectionOrder{Direction::West} << false;
    QTest::newRow("walk alone, pingpong") << AnimationList{Animation::Walk} << defaultDirections() << true;
}

void TestExportAnimations::jsonTagsFollowTheTable()
{
    QFETCH(AnimationList, animations);
    QFETCH(DirectionOrder, directions);
    QFETCH(bool, pingPong);
    const QList<sprite::layout::Composition> List = differingList(3);
    const AtlasLayout Layout(List.size(), 2, directions, AnimationChoice{animations, pingPong});
    QJsonParseError Error{};
    const QJsonObject Json = QJsonDocument::fromJson(pageJson(Layout, List, 0, u"army.png"_s), &Error).object();
    QCOMPARE(Error.error, QJsonParseError::NoError);
    const QJsonObject Frames = Json[u"frames"_s].toObject();
    const QJsonObject Named = Json[u"animations"_s].toObject();
    const QJsonArray Tags = Json[u"meta"_s].toObject()[u"frameTags"_s].toArray();
    QCOMPARE(Frames.size(), int(List.size()) * Layout.framesPerCharacter());
    const bool WalkAlone = animations == AnimationList{Animation::Walk};
    // Every frame says what it shows, and lasts as the table says.
    for (auto Frame = Frames.begin(); Frame != Frames.end(); ++Frame) {
        const QJsonObject Entry = Frame->toObject();
        QCOMPARE(Entry.contains(u"animation"_s), !WalkAlone);
        const auto Which = WalkAlone ? std::optional(Animation::Walk)
                                     : sprite::layout::animationNamed(Entry[u"animation"_s].toString().toStdString());
        QVERIFY(Which);
        QCOMPARE(Entry[u"duration"_s].toInt(), expectedDuration(*Which, Entry[u"step"_s].toInt()));
        for (const QString &Kept : {u"frame"_s, u"sourceSize"_s, u"line"_s, u"direction"_s, u"bodyTile"_s})
            QVERIFY(Entry.contains(Kept));
    }
    // The tags, per character its animations in the order chosen, each in the directions'
    // order, the pingpong walk's after the walk's.
    qsizetype Tag = 0;
    for (qsizetype Line = 0; Line < List.size(); ++Line)
        for (Animation Which : animations) {
            const sprite::layout::AnimationInfo &Info = sprite::layout::animationInfo(Which);
            QList<std::pair<QString, QList<int>>> Expected;
            for (Direction Towards : directions) {
                QList<int> Steps;
                for (int Step = 0; Step < Info.Frames; ++Step)
                    Steps << Step;
                Expected.append({Which == Animation::Walk ? u"%1/%2"_s.arg(Line).arg(QLatin1StringView(
                                                               sprite::layout::directionName(Towards)))
                                                         : u"%1/%2/%3"_s.arg(Line).arg(QLatin1StringView(Info.Name),
                                                               QLatin1StringView(sprite::layout::directionName(Towards))),
                                 Steps});
            }
            if (Which == Animation::Walk && pingPong)
                for (Direction Towards : directions)
                    Expected.append({u"%1/walk-pingpong/%2"_s.arg(Line).arg(
                                         QLatin1StringView(sprite::layout::directionName(Towards))),
                                     {0, 1, 2, 1}});
            for (qsizetype E = 0; E < Expected.size(); ++E, ++Tag) {
                const auto &[Name, Steps] = Expected[E];
                const Direction Towards = directions[E % directions.size()];
                const bool Back = Steps.size() == 4 && Which == Animation::Walk;
                QVERIFY(Tag < Tags.size());
                const QJsonObject T = Tags[Tag].toObject();
                QCOMPARE(T[u"name"_s].toString(), Name);
                QCOMPARE(T[u"direction"_s].toString(), Back ? u"pingpong"_s : u"forward"_s);
                // Aseprite's count of plays: once for an animation that does not loop.
                QCOMPARE(T[u"repeat"_s].toString(), Info.Loops ? QString() : u"1"_s);
                const QJsonArray Keys = Named[Name].toArray();
                QCOMPARE(Keys.size(), Steps.size());
                for (qsizetype K = 0; K < Steps.size(); ++K) {
                    const QJsonObject Entry = Frames[Keys[K].toString()].toObject();
                    QCOMPARE(Entry[u"line"_s].toInt(), int(Line));
                    QCOMPARE(Entry[u"direction"_s].toString(),
                             QString::fromLatin1(sprite::layout::directionName(Towards)));
                    QCOMPARE(Entry[u"step"_s].toInt(), Steps[K]);
                    QCOMPARE(Keys[K].toString().toInt(),
                             Layout.frameKey(Line, Layout.frameOf(Which, Towards, Steps[K])));
                }
                // The tag runs over the animation's frames of the direction, in key order.
                QCOMPARE(T[u"from"_s].toInt(), Keys.first().toString().toInt());
                QCOMPARE(T[u"to"_s].toInt(), Layout.frameKey(Line, Layout.frameOf(Which, Towards, Info.Frames - 1)));
                QCOMPARE(T[u"to"_s].toInt() - T[u"from"_s].toInt(), Info.Frames - 1);
            }
        }
    QCOMPARE(Tag, Tags.size());
    QCOMPARE(Named.size(), Tags.size());
}

void TestExportAnimations::rpgMakerRefusedBeforeWriting()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    CharacterRenderer Renderer(1);
    ExportOptions Options;
    Options.Prefix = Folder.filePath(u"army"_s);
    Options.Formats = {formatNamed(u"atlas"_s), formatNamed(u"rpgmaker"_s)};
    Options.Animations.Animations = {Animation::Walk, Animation::Attack};
    try {
        exportCompositions(differingList(2), Renderer, Options);
        QFAIL("the export was not refused");
    } catch (const EExportMessage &Refused) {
        QCOMPARE(Refused.Value.What, Rule::WalkOnly);
        QCOMPARE(Refused.Value.Args, (QStringList{u"rpgmaker"_s, u"attack"_s}));
        const QString Said = QString::fromUtf8(Refused.what());
        QVERIFY2(Said.contains(u"rpgmaker"_s) && Said.contains(u"'attack'"_s), qPrintable(Said));
    }
    QCOMPARE(QDir(Folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
}

void TestExportAnimations::unavailableAnimationRefused()
{
    // The built-in sheets with the strike's shield sheet taken away: the strike cannot be
    // drawn, and is refused naming the file; the others are drawn.
    TOmegaImageList Sheets;
    sprite::loadSheets(Sheets);
    const int Missing = sprite::layout::sheetIndex(Animation::Attack, sprite::layout::Layer::Shield);
    QVERIFY(Sheets.ImageList.Count() > Missing);
    Sheets.ImageList[Missing].Picture = QImage();
    QCOMPARE(missingAnimationSheet(Sheets, Animation::Attack), u"tarcze_cios.png"_s);
    QCOMPARE(missingAnimationSheet(Sheets, Animation::Walk), QString());
    QCOMPARE(missingAnimationSheet(Sheets, Animation::Idle), QString());
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    CharacterRenderer Renderer(1, &Sheets);
    ExportOptions Options;
    Options.Prefix = Folder.filePath(u"army"_s);
    Options.Animations.Animations = {Animation::Idle, Animation::Attack};
    try {
        exportCompositions(differingList(1), Renderer, Options);
        QFAIL("the export was not refused");
    } catch (const EExportMessage &Refused) {
        QCOMPARE(Refused.Value.What, Rule::AnimationUnavailable);
        QCOMPARE(Refused.Value.Args, (QStringList{u"attack"_s, u"tarcze_cios.png"_s}));
    }
    QCOMPARE(QDir(Folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
}

void TestExportAnimations::pagesShowTheSheetsFrames_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("scale");
    QTest::newRow("all layers, 1:1") << u"24 12 36 48"_s << 1;
    QTest::newRow("body alone, 2:1") << u"0 -1 -1 -1"_s << 2;
    QTest::newRow("last rows, recoloured, 1:1")
        << u"252 336 384 300 body.main=#a02828 shield.field=#2848a0"_s << 1;
    QTest::newRow("team colour, no weapon, 4:1") << u"60 24 -1 72 body.team=#20a040 shield.team=#20a040"_s << 4;
    QTest::newRow("face and weapon recoloured, no shield, 2:1")
        << u"120 48 96 -1 face.hair=#d0c020 weapon.metal=#40e0e0 weapon.grip=#603010"_s << 2;
}

void TestExportAnimations::pagesShowTheSheetsFrames()
{
    QFETCH(QString, line);
    QFETCH(int, scale);
    const sprite::layout::Composition Value = *sprite::layout::Composition::fromCharacterLine(line);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    CharacterRenderer Renderer(scale);
    ExportOptions Options;
    Options.Prefix = Folder.filePath(u"moves"_s);
    Options.Animations = {allAnimations(), true};
    // Two of the same, so that the second block stands beside the first.
    exportCompositions({Value, Value}, Renderer, Options);
    const QImage Page = QImage(Folder.filePath(u"moves.png"_s)).convertToFormat(QImage::Format_RGBA8888);
    QVERIFY(!Page.isNull());
    const QJsonObject Frames = readJson(Folder.filePath(u"moves.json"_s))[u"frames"_s].toObject();
    QSet<QString> Shown;
    for (auto Entry = Frames.begin(); Entry != Frames.end(); ++Entry) {
        const QJsonObject Frame = Entry->toObject();
        const auto Which = sprite::layout::animationNamed(Frame[u"animation"_s].toString().toStdString());
        const auto Towards = directionNamed(Frame[u"direction"_s].toString());
        QVERIFY(Which && Towards);
        const int Step = Frame[u"step"_s].toInt();
        const QJsonObject R = Frame[u"frame"_s].toObject();
        const QRect At(R[u"x"_s].toInt(), R[u"y"_s].toInt(), R[u"w"_s].toInt(), R[u"h"_s].toInt());
        const QImage Expected = composedFrame(Value, *Which, *Towards, Step, scale);
        const QImage Got = cut(Page, At);
        if (Got != shown(Expected)) {
            for (int Y = 0; Y < Got.height(); ++Y)
                for (int X = 0; X < Got.width(); ++X)
                    if (Got.pixelColor(X, Y) != shown(Expected).pixelColor(X, Y))
                        QFAIL(qPrintable(u"%1 %2 %3 frame %4, pixel (%5, %6): %7, not %8"_s.arg(Entry.key(), animationName(*Which),
                                             Frame[u"direction"_s].toString()).arg(Step).arg(X).arg(Y)
                                             .arg(Got.pixelColor(X, Y).name(QColor::HexArgb),
                                                  shown(Expected).pixelColor(X, Y).name(QColor::HexArgb))));
        }
        Shown << u"%1/%2/%3/%4"_s.arg(Frame[u"line"_s].toInt()).arg(animationName(*Which), Frame[u"direction"_s].toString()).arg(Step);
    }
    int Expected = 0;
    for (Animation Which : sprite::layout::Animations)
        Expected += 2 * sprite::layout::DirectionCount * sprite::layout::animationInfo(Which).Frames;
    QCOMPARE(Shown.size(), Expected);
    // What no frame covers (a shorter row's end) is transparent.
    QImage Rest = Page;
    for (auto Entry = Frames.begin(); Entry != Frames.end(); ++Entry) {
        const QJsonObject R = Entry->toObject()[u"frame"_s].toObject();
        for (int Y = 0; Y < R[u"h"_s].toInt(); ++Y)
            std::memset(Rest.scanLine(R[u"y"_s].toInt() + Y) + R[u"x"_s].toInt() * 4, 0, size_t(R[u"w"_s].toInt()) * 4);
    }
    for (int Y = 0; Y < Rest.height(); ++Y)
        for (int X = 0; X < Rest.width(); ++X)
            if (qAlpha(Rest.pixel(X, Y)) != 0)
                QFAIL(qPrintable(u"(%1, %2) lies in no frame but is not transparent"_s.arg(X).arg(Y)));
}

void TestExportAnimations::gifOfEachAnimation_data()
{
    QTest::addColumn<int>("animation");
    QTest::addColumn<DirectionOrder>("directions");
    for (Animation Which : sprite::layout::Animations)
        if (Which != Animation::Walk)
            QTest::addRow("%s", sprite::layout::animationInfo(Which).Name)
                << int(Which) << (Which == Animation::Hurt ? DirectionOrder{Direction::East, Direction::South}
                                                            : defaultDirections());
}

void TestExportAnimations::gifOfEachAnimation()
{
    QFETCH(int, animation);
    QFETCH(DirectionOrder, directions);
    const Animation Which = Animation(animation);
    const sprite::layout::AnimationInfo &Info = sprite::layout::animationInfo(Which);
    const sprite::layout::Composition Value = *sprite::layout::Composition::fromCharacterLine(u"24 12 36 48 body.main=#a02828"_s);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    CharacterRenderer Renderer(2);
    ExportOptions Options;
    Options.Prefix = Folder.filePath(u"moves"_s);
    Options.Gif = true;
    Options.Directions = directions;
    Options.Animations = {{Which, Animation::Walk}, false};
    const QStringList Written = exportCompositions({Value}, Renderer, Options);
    const QString Name = Folder.filePath(u"moves-0-%1.gif"_s.arg(QLatin1StringView(Info.Name)));
    QVERIFY2(Written.contains(Name) && Written.contains(Folder.filePath(u"moves-0.gif"_s)),
             qPrintable(Written.join(u' ')));
    QFile File(Name);
    QVERIFY(File.open(QIODevice::ReadOnly));
    const QByteArray Bytes = File.readAll();
    // Looping for ever (the loop extension with a count of 0), or played once (no extension).
    QCOMPARE(Bytes.contains("NETSCAPE2.0"), Info.Loops);
    QBuffer Device;
    Device.setData(Bytes);
    QVERIFY(Device.open(QIODevice::ReadOnly));
    QImageReader Reader(&Device, "gif");
    int Count = 0;
    for (Direction Towards : directions)
        for (int Cycle = 0; Cycle < (Info.Loops ? GifCyclesPerDirection : 1); ++Cycle)
            for (int Step = 0; Step < Info.Frames; ++Step) {
                const QImage Read = Reader.read();
                QVERIFY2(!Read.isNull(), qPrintable(Reader.errorString()));
                QCOMPARE(Reader.nextImageDelay(), Info.Frame[size_t(Step)].DurationMs);
                QVERIFY2(shown(Read) == shown(composedFrame(Value, Which, Towards, Step, 2)),
                         qPrintable(u"frame %1"_s.arg(Count)));
                ++Count;
            }
    QVERIFY(Reader.read().isNull());
    QCOMPARE(Reader.loopCount(), Info.Loops ? -1 : 0);
}

void TestExportAnimations::walkAloneKeepsItsFiles()
{
    // The walk named alone, forward, is the export without the option, byte for byte, in every
    // format; the walk beside another animation keeps its frames' pixels.
    const QList<sprite::layout::Composition> List = differingList(3);
    CharacterRenderer Renderer(1);
    for (Format Which : formatWriters()) {
        QTemporaryDir Plain, Named;
        QVERIFY(Plain.isValid() && Named.isValid());
        ExportOptions Options;
        Options.Formats = {Which};
        Options.Gif = true;
        Options.Prefix = Plain.filePath(u"army"_s);
        const QStringList Before = exportCompositions(List, Renderer, Options);
        Options.Prefix = Named.filePath(u"army"_s);
        Options.Animations = {{Animation::Walk}, false};
        const QStringList After = exportCompositions(List, Renderer, Options);
        QCOMPARE(After.size(), Before.size());
        for (qsizetype Index = 0; Index < Before.size(); ++Index) {
            QFile A(Before[Index]), B(After[Index]);
            QVERIFY(A.open(QIODevice::ReadOnly) && B.open(QIODevice::ReadOnly));
            QVERIFY2(A.readAll() == B.readAll(), qPrintable(Before[Index]));
        }
    }
}

QTEST_GUILESS_MAIN(TestExportAnimations)

#include "test_export_animations.moc"
