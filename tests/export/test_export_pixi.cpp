// PixiJS 8 in headless Chromium on an exported atlas page: its own Spritesheet cuts the page by
// the JSON, each walk is built as an AnimatedSprite from frame objects that carry the JSON's
// per-frame durations, and the walk played on a ticker of 10 ms steps holds each step for its
// duration (the 200 ms step among them). The same textures without durations change at every tick: the reason the
// frame objects are built. Skipped (exit status 77) when Chromium or the PixiJS package is not
// installed.

#include "tests/export/formatcheck.h"
#include "tests/support/chromium.h"
#include "exporter/exporter.h"
#include "exporter/render.h"
#include "exporter/timing.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <numeric>

using namespace Qt::StringLiterals;
using namespace exporter;

class TestExportPixi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pixiHoldsEachStepForItsDuration();
    void pixiPlaysEveryAnimation();
};

void TestExportPixi::pixiHoldsEachStepForItsDuration()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    QVERIFY(QFile::copy(QStringLiteral(TALIWOR_PIXI_JS), Folder.filePath(u"pixi.min.js"_s)));
    QVERIFY(QFile::copy(QStringLiteral(TALIWOR_PIXI_PAGE), Folder.filePath(u"index.html"_s)));
    const QList<sprite::layout::Composition> List{sprite::layout::Composition::fromFirstFrames(0, 12, 24, 36),
                                  sprite::layout::Composition::fromFirstFrames(48, -1, 0, -1)};
    CharacterRenderer Renderer(1);
    exportCompositions(List, Renderer, {Folder.filePath(u"army"_s), 1, false});
    QVERIFY2(QFile::exists(Folder.filePath(u"army.png"_s)), qPrintable(QDir(Folder.path()).entryList().join(u' ')));

    const chromium::PageResult Browser = chromium::runPage(Folder.filePath(u"index.html"_s), u"army"_s,
                                                        Folder.filePath(u"profile"_s));
    QVERIFY(Browser.Finished);
    QVERIFY2(Browser.Found, qPrintable(Browser.Diagnostic));
    const QString &Text = Browser.Text;
    const QJsonObject Built = QJsonDocument::fromJson(Text.toUtf8()).object();
    QVERIFY2(Built.contains(u"walks"_s), qPrintable(Text.left(2000)));

    const auto Durations = walkStepMilliseconds();
    QVERIFY(std::find(Durations.begin(), Durations.end(), 200) != Durations.end());
    const QJsonObject Json = readJson(Folder.filePath(u"army.json"_s));
    const QJsonObject Frames = Json[u"frames"_s].toObject();
    const QJsonArray Tags = Json[u"meta"_s].toObject()[u"frameTags"_s].toArray();
    QCOMPARE(Built[u"textures"_s].toInt(), Frames.size());
    // Every walk: its frames where the JSON puts them, each with the JSON's duration.
    const QJsonArray Walks = Built[u"walks"_s].toArray();
    QCOMPARE(Walks.size(), Tags.size());
    QCOMPARE(Walks.size(), 2 * 4);
    for (qsizetype Index = 0; Index < Walks.size(); ++Index) {
        const QJsonObject Walk = Walks[Index].toObject();
        const QJsonObject Tag = Tags[Index].toObject();
        QCOMPARE(Walk[u"name"_s].toString(), Tag[u"name"_s].toString());
        const QJsonArray Steps = Walk[u"frames"_s].toArray();
        QCOMPARE(Steps.size(), Tag[u"to"_s].toInt() - Tag[u"from"_s].toInt() + 1);
        for (int Step = 0; Step < Steps.size(); ++Step) {
            const QJsonObject Frame = Frames[QString::number(Tag[u"from"_s].toInt() + Step)].toObject();
            const QJsonObject Rect = Frame[u"frame"_s].toObject();
            const QJsonObject Shown = Steps[Step].toObject();
            QCOMPARE((QJsonArray{Shown[u"x"_s], Shown[u"y"_s], Shown[u"w"_s], Shown[u"h"_s]}),
                     (QJsonArray{Rect[u"x"_s], Rect[u"y"_s], Rect[u"w"_s], Rect[u"h"_s]}));
            QCOMPARE(Shown[u"time"_s].toInt(), Frame[u"duration"_s].toInt());
            QCOMPARE(Frame[u"duration"_s].toInt(), Durations[size_t(Step)]);
        }
    }
    // Played: each step held for its duration (the 200 ms step for 20 ticks of 10 ms), then the
    // next, round the walk.
    QList<int> Expected;
    const int Cycle = std::accumulate(Durations.begin(), Durations.end(), 0);
    for (int Tick = 0; Tick < 120; ++Tick) {
        int Into = Tick * 10 % Cycle, Step = 0;
        while (Into >= Durations[size_t(Step)])
            Into -= Durations[size_t(Step++)];
        Expected << Step;
    }
    QList<int> Shown;
    for (const QJsonValue Frame : Built[u"shown"_s].toArray())
        Shown << Frame.toInt();
    // PixiJS adds the ticks' milliseconds in floating point (10 ms arrives as 9.999...), so a
    // change may come one tick late; never sooner, and the lateness never adds up.
    const auto runs = [](const QList<int> &Looks) {
        QList<QPair<int, int>> Runs; // the step shown, and the tick it began at
        for (int Tick = 0; Tick < Looks.size(); ++Tick)
            if (Tick == 0 || Looks[Tick] != Looks[Tick - 1])
                Runs.append({Looks[Tick], Tick});
        return Runs;
    };
    const QList<QPair<int, int>> Played = runs(Shown), Due = runs(Expected);
    const QString Seen = u"durations %1 %2 %3 ms; shown %4"_s.arg(Durations[0]).arg(Durations[1]).arg(Durations[2])
                             .arg(Text.mid(Text.indexOf(u"\"shown\""_s), 400));
    QVERIFY2(Played.size() == Due.size(), qPrintable(Seen));
    for (qsizetype Run = 0; Run < Played.size(); ++Run) {
        QVERIFY2(Played[Run].first == Due[Run].first, qPrintable(Seen));
        const int Late = Played[Run].second - Due[Run].second;
        QVERIFY2(Late == 0 || Late == 1, qPrintable(Seen));
    }
    // Without the durations PixiJS moves one frame at every tick of its ticker.
    QList<int> Plain;
    for (const QJsonValue Frame : Built[u"withoutDurations"_s].toArray())
        Plain << Frame.toInt();
    QCOMPARE(Plain.size(), Expected.size());
    int Changes = 0;
    for (int Tick = 1; Tick < 20; ++Tick)
        Changes += Plain[Tick] != Plain[Tick - 1];
    QVERIFY2(Changes >= 5, qPrintable(u"%1 changes in the first 200 ms"_s.arg(Changes)));
}

// Every animation of the table and the pingpong walk, built as the PixiJS page of the docs builds
// them: the frames the JSON lists (0, 1, 2, 1 for the pingpong walk), each held for its duration
// from the table, looping where the table says so; one that plays once stops on its last frame.
void TestExportPixi::pixiPlaysEveryAnimation()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    QVERIFY(QFile::copy(QStringLiteral(TALIWOR_PIXI_JS), Folder.filePath(u"pixi.min.js"_s)));
    QVERIFY(QFile::copy(QStringLiteral(TALIWOR_PIXI_PAGE), Folder.filePath(u"index.html"_s)));
    const QList<sprite::layout::Composition> List = differingList(2);
    CharacterRenderer Renderer(1);
    ExportOptions Options{Folder.filePath(u"moves"_s), 1, false};
    Options.Animations = {AnimationList(sprite::layout::Animations.begin(), sprite::layout::Animations.end()), true};
    exportCompositions(List, Renderer, Options);
    const chromium::PageResult Browser = chromium::runPage(Folder.filePath(u"index.html"_s), u"moves"_s,
                                                           Folder.filePath(u"profile"_s));
    QVERIFY(Browser.Finished);
    QVERIFY2(Browser.Found, qPrintable(Browser.Diagnostic));
    const QJsonObject Built = QJsonDocument::fromJson(Browser.Text.toUtf8()).object();
    QVERIFY2(Built.contains(u"walks"_s), qPrintable(Browser.Text.left(2000)));
    const QJsonObject Json = readJson(Folder.filePath(u"moves.json"_s));
    const QJsonObject Frames = Json[u"frames"_s].toObject();
    QCOMPARE(Built[u"textures"_s].toInt(), Frames.size());
    const auto WalkMs = walkStepMilliseconds();
    QSet<QString> Seen;
    for (const QJsonValue &Value : Built[u"walks"_s].toArray()) {
        const QJsonObject Walk = Value.toObject();
        const QString Name = Walk[u"name"_s].toString();
        Seen << Name;
        const QStringList Parts = Name.split(u'/');
        const bool Back = Parts.size() == 3 && Parts[1] == u"walk-pingpong"_s;
        const auto Which = Parts.size() == 2 || Back ? std::optional(sprite::layout::Animation::Walk)
                                                     : sprite::layout::animationNamed(Parts[1].toStdString());
        QVERIFY2(Which, qPrintable(Name));
        const sprite::layout::AnimationInfo &Info = sprite::layout::animationInfo(*Which);
        // The frames played, in order, and how long each stays.
        QList<int> Steps, Durations;
        for (int Step = 0; Step < Info.Frames; ++Step)
            Steps << Step;
        if (Back)
            Steps = {0, 1, 2, 1};
        for (int Step : Steps)
            Durations << (*Which == sprite::layout::Animation::Walk ? WalkMs[size_t(Step)]
                                                                     : Info.Frame[size_t(Step)].DurationMs);
        const QJsonArray Shown = Walk[u"frames"_s].toArray();
        QCOMPARE(Shown.size(), Steps.size());
        for (qsizetype Index = 0; Index < Shown.size(); ++Index) {
            const QJsonObject Frame = Shown[Index].toObject();
            QCOMPARE(Frame[u"time"_s].toInt(), Durations[Index]);
            const QRect At(Frame[u"x"_s].toInt(), Frame[u"y"_s].toInt(), Frame[u"w"_s].toInt(), Frame[u"h"_s].toInt());
            // The frame PixiJS cut is the one of that step: the JSON's frame of that line,
            // direction, animation and step.
            bool Found = false;
            for (auto Entry = Frames.begin(); Entry != Frames.end() && !Found; ++Entry) {
                const QJsonObject F = Entry->toObject();
                const QJsonObject R = F[u"frame"_s].toObject();
                Found = QRect(R[u"x"_s].toInt(), R[u"y"_s].toInt(), R[u"w"_s].toInt(), R[u"h"_s].toInt()) == At
                        && F[u"line"_s].toInt() == Parts[0].toInt() && F[u"direction"_s].toString() == Parts.back()
                        && F[u"animation"_s].toString() == animationName(*Which) && F[u"step"_s].toInt() == Steps[Index];
            }
            QVERIFY2(Found, qPrintable(u"%1 frame %2"_s.arg(Name).arg(Index)));
        }
        QCOMPARE(Walk[u"loop"_s].toBool(), Info.Loops);
        // Played on its own for 1200 ms: a looping one still plays; one that plays once has
        // stopped on its last frame, each frame having stayed up for its duration (give or take
        // the tick PixiJS's sums of 10 ms may come late).
        QCOMPARE(Walk[u"playing"_s].toBool(), Info.Loops);
        if (!Info.Loops) {
            QCOMPARE(Walk[u"last"_s].toInt(), int(Steps.size()) - 1);
            const QJsonArray Looks = Walk[u"looks"_s].toArray();
            int Tick = 0;
            for (qsizetype Index = 0; Index + 1 < Steps.size(); ++Index) {
                int Held = 0;
                while (Tick < Looks.size() && Looks[Tick].toInt() == int(Index))
                    ++Held, ++Tick;
                QVERIFY2(std::abs(Held * 10 - Durations[Index]) <= 10, qPrintable(u"%1: frame %2 held %3 ms"_s.arg(Name).arg(Index).arg(Held * 10)));
            }
            for (; Tick < Looks.size(); ++Tick)
                QCOMPARE(Looks[Tick].toInt(), int(Steps.size()) - 1);
        }
    }
    QCOMPARE(Seen.size(), Json[u"meta"_s].toObject()[u"frameTags"_s].toArray().size());
    QCOMPARE(Seen.size(), int(List.size()) * 4 * (sprite::layout::AnimationCount + 1));
}

int main(int argc, char *argv[])
{
    QCoreApplication App(argc, argv);
    if (!QFile::exists(chromium::Program) || !QFile::exists(QStringLiteral(TALIWOR_PIXI_JS))) {
        std::printf("SKIP: needs %s and PixiJS 8 at %s (tools/taliwor.sh test installs it)\n",
                    qPrintable(chromium::Program), TALIWOR_PIXI_JS);
        return chromium::Skipped;
    }
    TestExportPixi Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "test_export_pixi.moc"
