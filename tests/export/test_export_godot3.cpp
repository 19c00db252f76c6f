// Godot 3 itself on the exported SpriteFrames: the export becomes a project, the editor imports
// its pages (--editor --quit), then a script loads every .tres and reports its animations'
// names, frame counts, speeds and each frame's page and region, and saves each frame as Godot
// cut it from the imported page; every one must equal the frame rendered alone, and the frames
// at the animation's speed must last as long as the walk's steps. Runs under a private Xvfb.
// Skipped (exit status 77) where Godot 3 or Xvfb is not installed.

#include "tests/export/formatcheck.h"

#include "exporter/exporter.h"
#include "exporter/render.h"
#include "exporter/timing.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace exporter;
using sprite::layout::Direction;

namespace {

constexpr int Skipped = 77;

QString godot()
{
    return QStandardPaths::findExecutable(u"godot3"_s);
}

} // namespace

class TestExportGodot3 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void godotLoadsEveryResource();

private:
    QProcess Server;
    QString Display;
    QTemporaryDir Folder;
};

void TestExportGodot3::initTestCase()
{
    QVERIFY(Folder.isValid());
    // -displayfd 1: the server picks a free display and writes its number on standard output.
    Server.start(QStandardPaths::findExecutable(u"Xvfb"_s),
                 {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"640x480x24"_s, u"-nolisten"_s, u"tcp"_s});
    QVERIFY(Server.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(Server.canReadLine(), 10'000);
    Display = u":"_s + QString::fromLatin1(Server.readLine()).trimmed();
}

void TestExportGodot3::cleanupTestCase()
{
    Server.terminate();
    Server.waitForFinished(5000);
}

void TestExportGodot3::godotLoadsEveryResource()
{
    // Two pages at 4:1 (21 characters a page), and a second export of two directions beside.
    const QString Project = Folder.filePath(u"project"_s);
    const QString Cuts = Folder.filePath(u"cuts"_s);
    QVERIFY(QDir().mkpath(Project) && QDir().mkpath(Cuts));
    const QList<sprite::layout::Composition> Army = differingList(charactersPerPage(4) + 1);
    const QList<sprite::layout::Composition> Pair = differingList(2);
    CharacterRenderer Large(4);
    CharacterRenderer Small(1);
    ExportOptions Options;
    Options.Prefix = Project + u"/army"_s;
    Options.Scale = 4;
    Options.Formats = {formatNamed(u"godot3")};
    exportCompositions(Army, Large, Options);
    Options.Prefix = Project + u"/pair"_s;
    Options.Scale = 1;
    Options.Directions = {Direction::East, Direction::North};
    exportCompositions(Pair, Small, Options);
    // Every animation of the table and the pingpong walk, at 2:1, in two directions.
    const QList<sprite::layout::Composition> Moves = differingList(2);
    CharacterRenderer Middle(2);
    Options.Prefix = Project + u"/moves"_s;
    Options.Scale = 2;
    Options.Directions = {Direction::West, Direction::South};
    Options.Animations = {AnimationList(sprite::layout::Animations.begin(), sprite::layout::Animations.end()), true};
    exportCompositions(Moves, Middle, Options);
    // A full page of more than 256 colours (RGB), and pages of fewer (indexed).
    QCOMPARE(pngColourType(Project + u"/army-1.png"_s), 2);
    QCOMPARE(pngColourType(Project + u"/army-2.png"_s), 3);
    QCOMPARE(pngColourType(Project + u"/pair.png"_s), 3);
    {
        QFile Settings(Project + u"/project.godot"_s);
        QVERIFY(Settings.open(QIODevice::WriteOnly));
        Settings.write("config_version=4\n\n[application]\n\nconfig/name=\"taliwor-export check\"\n");
    }
    QVERIFY(QFile::copy(QStringLiteral(TALIWOR_GODOT3_CHECK), Project + u"/check.gd"_s));

    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(u"DISPLAY"_s, Display);
    // Godot's editor settings and caches stay inside the test's folder.
    Environment.insert(u"HOME"_s, Folder.path());
    Environment.insert(u"XDG_CONFIG_HOME"_s, Folder.filePath(u"config"_s));
    Environment.insert(u"XDG_DATA_HOME"_s, Folder.filePath(u"data"_s));
    Environment.insert(u"XDG_CACHE_HOME"_s, Folder.filePath(u"cache"_s));
    Environment.insert(u"TALIWOR_CUT_DIR"_s, Cuts);
    const auto runGodot = [&](const QStringList &Arguments) {
        QProcess Godot;
        Godot.setProcessEnvironment(Environment);
        Godot.setWorkingDirectory(Project);
        Godot.start(godot(), QStringList{u"--audio-driver"_s, u"Dummy"_s, u"--path"_s, Project} + Arguments);
        const bool Ended = Godot.waitForFinished(90'000);
        const QString Output = QString::fromUtf8(Godot.readAllStandardOutput() + Godot.readAllStandardError());
        if (!Ended)
            Godot.kill();
        return std::pair{Ended && Godot.exitStatus() == QProcess::NormalExit && Godot.exitCode() == 0, Output};
    };
    // Godot 3.2.3's editor, quitting right after its first pass, now and then crashes in a
    // thread that is still making the file dock's previews, after the import is done (a
    // project holding nothing but one PNG of ImageMagick's does the same). So what counts is
    // the import itself: each page's .import file, naming the texture it made, and its checksum
    // file, which the editor writes last.
    const auto [Quit, ImportLog] = runGodot({u"--editor"_s, u"--quit"_s});
    if (!Quit)
        qWarning("godot3 --editor --quit did not end cleanly; checking its import");
    for (const QString &Page : {u"army-1.png"_s, u"army-2.png"_s, u"pair.png"_s, u"moves.png"_s}) {
        QFile Import(Project + u'/' + Page + u".import"_s);
        QVERIFY2(Import.open(QIODevice::ReadOnly), qPrintable(Page + u'\n' + ImportLog));
        const QRegularExpressionMatch Made =
            QRegularExpression(u"\npath=\"res://(\\.import/[^\"]+)\\.stex\"\n"_s).match(QString::fromUtf8(Import.readAll()));
        QVERIFY2(Made.hasMatch(), qPrintable(Page));
        QVERIFY2(QFile::exists(Project + u'/' + Made.captured(1) + u".stex"_s), qPrintable(Made.captured(1)));
        QVERIFY2(QFile::exists(Project + u'/' + Made.captured(1) + u".md5"_s), qPrintable(Made.captured(1)));
    }
    const auto [Ran, Log] = runGodot({u"-s"_s, u"check.gd"_s});
    QVERIFY2(Ran, qPrintable(Log));

    QMap<QString, QJsonObject> Loaded;
    for (const QString &Line : Log.split(u'\n'))
        if (Line.startsWith(u"TALIWOR "_s)) {
            const QJsonObject Resource = QJsonDocument::fromJson(Line.mid(8).toUtf8()).object();
            Loaded.insert(Resource[u"file"_s].toString(), Resource);
        }
    QCOMPARE(Loaded.size(), Army.size() + Pair.size() + Moves.size());

    const WalkAtFrameRate Walk = walkAtFrameRate();
    const auto Milliseconds = walkStepMilliseconds();
    int Compared = 0;
    const auto check = [&](const QString &Stem, const QList<sprite::layout::Composition> &List, CharacterRenderer &Renderer,
                           const QList<Direction> &Directions, int Pages) {
        for (int Line = 0; Line < List.size(); ++Line) {
            const QString File = u"%1-%2.tres"_s.arg(Stem).arg(Line);
            const QJsonObject Resource = Loaded.value(File);
            QVERIFY2(Resource[u"class"_s].toString() == u"SpriteFrames"_s,
                     qPrintable(File + u": "_s + QString::fromUtf8(QJsonDocument(Resource).toJson()).left(500)));
            const QString Page = Pages == 1 ? u"res://%1.png"_s.arg(Stem)
                                            : u"res://%1-%2.png"_s.arg(Stem).arg(Line / charactersPerPage(Renderer.scale()) + 1);
            QStringList Expected;
            for (Direction Which : Directions)
                Expected << u"walk_"_s + QLatin1StringView(sprite::layout::directionName(Which))
                         << u"idle_"_s + QLatin1StringView(sprite::layout::directionName(Which));
            QStringList Names;
            for (const QJsonValue &Value : Resource[u"animations"_s].toArray()) {
                const QJsonObject Animation = Value.toObject();
                const QString Name = Animation[u"name"_s].toString();
                Names << Name;
                const bool Walking = Name.startsWith(u"walk_"_s);
                const Direction Which = *directionNamed(Name.mid(5));
                QCOMPARE(Animation[u"speed"_s].toDouble(), Walk.FramesPerSecond);
                QCOMPARE(Animation[u"loop"_s].toBool(), true);
                // At the animation's speed the frames, run together by step, last as the walk's steps.
                QList<int> Steps;
                for (int Step = 0; Step < 3; ++Step)
                    for (int Repeat = 0; Repeat < Walk.StepFrames[size_t(Step)]; ++Repeat)
                        Steps << Step;
                if (!Walking)
                    Steps = {1};
                const QJsonArray Frames = Animation[u"frames"_s].toArray();
                QCOMPARE(Frames.size(), Steps.size());
                int Shown = 0;
                for (qsizetype Index = 0; Index < Frames.size(); ++Index) {
                    const QJsonObject Frame = Frames[Index].toObject();
                    QCOMPARE(Frame[u"page"_s].toString(), Page);
                    const QJsonArray Region = Frame[u"region"_s].toArray();
                    QCOMPARE(QSize(Region[2].toInt(), Region[3].toInt()), Renderer.frameSize());
                    const QImage Cut(u"%1/%2-%3-%4-%5.png"_s.arg(Cuts, Stem).arg(Line).arg(Name).arg(Index));
                    QVERIFY(!Cut.isNull());
                    const int Drawn = sprite::layout::directionOffset(Which) + Steps[Index];
                    QCOMPARE(shown(Cut), shown(Renderer.renderFrame(List[Line], Drawn)));
                    ++Compared;
                    Shown += Walking ? 1 : 0;
                }
                if (Walking)
                    QCOMPARE(qRound(Shown * 1000 / Walk.FramesPerSecond),
                             Milliseconds[0] + Milliseconds[1] + Milliseconds[2]);
            }
            Names.sort();
            Expected.sort();
            QCOMPARE(Names, Expected);
        }
    };
    check(u"army"_s, Army, Large, defaultDirections(), 2);
    check(u"pair"_s, Pair, Small, {Direction::East, Direction::North}, 1);
    // Every frame of every animation was held against its rendering.
    QCOMPARE(Compared, (Army.size() * 4 + Pair.size() * 2) * (4 + 1));

    // The animations as Godot plays them: at its speed, each frame of the table shown for as
    // many of Godot's frames as make its duration, every frame cut by Godot equal to the frame
    // rendered alone; walk, pingpong walk and idle looping, the others not.
    for (int Line = 0; Line < Moves.size(); ++Line) {
        const QString File = u"moves-%1.tres"_s.arg(Line);
        const QJsonObject Resource = Loaded.value(File);
        QCOMPARE(Resource[u"class"_s].toString(), u"SpriteFrames"_s);
        QStringList Names, Expected;
        for (Direction Which : Options.Directions) {
            const QString To = QString::fromLatin1(sprite::layout::directionName(Which));
            Expected << u"walk_pingpong_"_s + To;
            for (sprite::layout::Animation Each : sprite::layout::Animations)
                Expected << animationName(Each) + u'_' + To;
        }
        for (const QJsonValue &Value : Resource[u"animations"_s].toArray()) {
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
            QList<int> Steps, Durations;
            for (int Step = 0; Step < Info.Frames; ++Step)
                Steps << Step;
            if (Back)
                Steps = {0, 1, 2, 1};
            for (int Step : Steps)
                Durations << (*Which == sprite::layout::Animation::Walk ? Milliseconds[size_t(Step)]
                                                                         : Info.Frame[size_t(Step)].DurationMs);
            // Godot's frame at its speed, in ms; every duration a whole number of them.
            const double Speed = Animation[u"speed"_s].toDouble();
            QVERIFY(Speed > 0);
            QList<int> Played;
            for (qsizetype Index = 0; Index < Steps.size(); ++Index) {
                const double Repeats = Durations[Index] * Speed / 1000;
                QVERIFY2(std::abs(Repeats - std::round(Repeats)) < 1e-9 && Repeats >= 1, qPrintable(Name));
                for (int Repeat = 0; Repeat < qRound(Repeats); ++Repeat)
                    Played << Steps[Index];
            }
            const QJsonArray Frames = Animation[u"frames"_s].toArray();
            QCOMPARE(Frames.size(), Played.size());
            for (qsizetype Index = 0; Index < Frames.size(); ++Index) {
                const QImage Cut(u"%1/moves-%2-%3-%4.png"_s.arg(Cuts).arg(Line).arg(Name).arg(Index));
                QVERIFY(!Cut.isNull());
                QVERIFY2(shown(Cut) == shown(Middle.renderFrame(Moves[Line], FrameShown{*Which, Towards, Played[Index]})),
                         qPrintable(u"%1 frame %2"_s.arg(Name).arg(Index)));
            }
        }
        Names.sort();
        Expected.sort();
        QCOMPARE(Names, Expected);
    }

    // The page as pixel art: shown at four times its size, as imported with the settings
    // exported beside it, every pixel of the screenshot is its page pixel's, or the background
    // where the page is transparent; Godot 3's default import (filtering on) blends the edges.
    QVERIFY(QFile::copy(QStringLiteral(TALIWOR_GODOT3_PIXELS), Project + u"/pixels.gd"_s));
    const QString Shot = Folder.filePath(u"shot.png"_s);
    Environment.insert(u"TALIWOR_PAGE"_s, u"pair.png"_s);
    Environment.insert(u"TALIWOR_SHOT"_s, Shot);
    const auto [Shown, ShowLog] = runGodot({u"-s"_s, u"pixels.gd"_s});
    QVERIFY2(Shown, qPrintable(ShowLog));
    const QImage Screen = QImage(Shot).convertToFormat(QImage::Format_RGBA8888);
    const QImage Page = QImage(Project + u"/pair.png"_s).convertToFormat(QImage::Format_RGBA8888);
    QVERIFY(!Screen.isNull() && !Page.isNull());
    const QSize Seen = Screen.size().boundedTo(Page.size() * 4);
    QVERIFY2(Seen.width() >= 256 && Seen.height() == Page.height() * 4, qPrintable(u"%1x%2"_s.arg(Seen.width()).arg(Seen.height())));
    int Wrong = 0;
    QString First;
    for (int Y = 0; Y < Seen.height(); ++Y)
        for (int X = 0; X < Seen.width(); ++X) {
            const QColor Source = Page.pixelColor(X / 4, Y / 4);
            const QColor Expected = Source.alpha() == 0 ? QColor(255, 0, 255) : Source;
            const QColor Got = Screen.pixelColor(X, Y);
            if (std::abs(Got.red() - Expected.red()) > 1 || std::abs(Got.green() - Expected.green()) > 1 ||
                std::abs(Got.blue() - Expected.blue()) > 1) {
                if (Wrong++ == 0)
                    First = u"(%1, %2): %3, not %4"_s.arg(X).arg(Y).arg(Got.name(), Expected.name());
            }
        }
    QVERIFY2(Wrong == 0, qPrintable(u"%1 pixels differ, the first at %2"_s.arg(Wrong).arg(First)));
}

int main(int argc, char *argv[])
{
    QCoreApplication App(argc, argv);
    if (godot().isEmpty() || QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty()) {
        std::printf("SKIP: needs godot3 and Xvfb (tools/taliwor.sh test installs them)\n");
        return Skipped;
    }
    TestExportGodot3 Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "test_export_godot3.moc"
