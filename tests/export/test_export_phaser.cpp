// A real engine's loader on exported atlas pages: Phaser 3 in headless Chromium loads a list of
// two pages with its own sprite-sheet loader, builds the animations from the frame tags, and the
// frames, rectangles and durations it built are read back and held against each page's JSON;
// and each page's texture, drawn by Phaser on a canvas, shows every frame the JSON names as the
// frame rendered alone (the first page holds more than 256 colours, the second fewer: an RGB
// page and an indexed one).
// Skipped (exit status 77) when Chromium or the Phaser package is not installed.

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

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace exporter;

class TestExportPhaser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void phaserBuildsTheAnimations();
    void phaserPlaysEveryAnimation();
};

void TestExportPhaser::phaserBuildsTheAnimations()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    QVERIFY(QFile::copy(QStringLiteral(TALIWOR_PHASER_JS), Folder.filePath(u"phaser.min.js"_s)));
    QVERIFY(QFile::copy(QStringLiteral(TALIWOR_PHASER_PAGE), Folder.filePath(u"index.html"_s)));
    // Two lines past a page at 1:1: the second page holds lines 850 and 851 as its frames 0 to 23.
    QList<sprite::layout::Composition> List;
    for (int Line = 0; Line < charactersPerPage(1) + 2; ++Line)
        List << sprite::layout::Composition::fromFirstFrames(Line % 22 * 12, Line % 29 * 12, Line % 2 ? -1 : 24, Line % 26 * 12);
    CharacterRenderer Renderer(1);
    exportCompositions(List, Renderer, {Folder.filePath(u"army"_s), 1, false});
    QCOMPARE(pngColourType(Folder.filePath(u"army-1.png"_s)), 2);
    QCOMPARE(pngColourType(Folder.filePath(u"army-2.png"_s)), 3);

    const chromium::PageResult Browser = chromium::runPage(Folder.filePath(u"index.html"_s), u"army-1&army-2"_s,
                                                        Folder.filePath(u"profile"_s));
    QVERIFY(Browser.Finished);
    QVERIFY2(Browser.Found, qPrintable(Browser.Diagnostic));
    const QString &Text = Browser.Text;
    const QJsonDocument Result = QJsonDocument::fromJson(Text.toUtf8());
    QVERIFY2(Result.isArray(), qPrintable(Text.left(2000)));
    const QJsonArray Pages = Result.array();
    QCOMPARE(Pages.size(), 2);

    int Animations = 0;
    int FramesCompared = 0;
    for (int Page = 0; Page < 2; ++Page) {
        const QString Name = u"army-%1"_s.arg(Page + 1);
        const QJsonObject Built = Pages[Page].toObject();
        const QJsonObject Json = readJson(Folder.filePath(Name + u".json"_s));
        const QJsonObject Frames = Json[u"frames"_s].toObject();
        const QJsonArray Tags = Json[u"meta"_s].toObject()[u"frameTags"_s].toArray();
        QCOMPARE(Built[u"page"_s].toString(), Name);
        QCOMPARE(Built[u"textureFrames"_s].toInt(), Frames.size());
        const QJsonObject Size = Json[u"meta"_s].toObject()[u"size"_s].toObject();
        QCOMPARE(Built[u"source"_s].toArray(), (QJsonArray{Size[u"w"_s], Size[u"h"_s]}));
        // What Phaser shows: its texture drawn on a canvas, each frame where the JSON puts it.
        const QString Drawn = Built[u"drawn"_s].toString();
        QVERIFY2(Drawn.startsWith(u"data:image/png;base64,"_s), qPrintable(Drawn.left(200)));
        QImage Texture;
        QVERIFY(Texture.loadFromData(QByteArray::fromBase64(Drawn.mid(Drawn.indexOf(u',') + 1).toLatin1()), "PNG"));
        QCOMPARE(Texture.size(), QSize(Size[u"w"_s].toInt(), Size[u"h"_s].toInt()));
        for (auto Frame = Frames.begin(); Frame != Frames.end(); ++Frame) {
            const QJsonObject Place = Frame->toObject();
            const QJsonObject Rect = Place[u"frame"_s].toObject();
            const std::optional<sprite::layout::Direction> Which = directionNamed(Place[u"direction"_s].toString());
            QVERIFY(Which);
            const int Line = Place[u"line"_s].toInt();
            const int Step = Place[u"step"_s].toInt();
            const QRect At(Rect[u"x"_s].toInt(), Rect[u"y"_s].toInt(), Rect[u"w"_s].toInt(), Rect[u"h"_s].toInt());
            QVERIFY2(cut(Texture, At) == shown(Renderer.renderFrame(List[Line], sprite::layout::directionOffset(*Which) + Step)),
                     qPrintable(u"%1 frame %2"_s.arg(Name, Frame.key())));
            ++FramesCompared;
        }
        const QJsonArray Made = Built[u"animations"_s].toArray();
        QCOMPARE(Made.size(), Tags.size());
        for (qsizetype Index = 0; Index < Made.size(); ++Index) {
            const QJsonObject Animation = Made[Index].toObject();
            const QJsonObject Tag = Tags[Index].toObject();
            QCOMPARE(Animation[u"key"_s].toString(), Tag[u"name"_s].toString());
            const QJsonArray Steps = Animation[u"frames"_s].toArray();
            QCOMPARE(Steps.size(), 3);
            int Total = 0;
            for (int Step = 0; Step < 3; ++Step) {
                const QJsonObject Shown = Steps[Step].toObject();
                const QString Key = QString::number(Tag[u"from"_s].toInt() + Step);
                const QJsonObject Frame = Frames[Key].toObject();
                QCOMPARE(Shown[u"frame"_s].toString(), Key);
                QCOMPARE(Shown[u"duration"_s].toInt(), Frame[u"duration"_s].toInt());
                const QJsonObject Rect = Frame[u"frame"_s].toObject();
                QCOMPARE((QJsonArray{Shown[u"x"_s], Shown[u"y"_s], Shown[u"w"_s], Shown[u"h"_s]}),
                         (QJsonArray{Rect[u"x"_s], Rect[u"y"_s], Rect[u"w"_s], Rect[u"h"_s]}));
                Total += Shown[u"duration"_s].toInt();
            }
            QCOMPARE(Animation[u"duration"_s].toInt(), Total);
            ++Animations;
        }
    }
    QCOMPARE(Animations, int(List.size()) * 4);
    QCOMPARE(FramesCompared, int(List.size()) * 12);
    // The tags of the second page name the lines after the first page's.
    QCOMPARE(Pages[1].toObject()[u"animations"_s].toArray()[0].toObject()[u"key"_s].toString(),
             u"%1/north"_s.arg(charactersPerPage(1)));
}

// Every animation of the table and the pingpong walk, as Phaser builds them from the tags: the
// frames of each (where the JSON puts them, each as the frame rendered alone), their durations
// and whether they loop and go there and back, against the table.
void TestExportPhaser::phaserPlaysEveryAnimation()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    QVERIFY(QFile::copy(QStringLiteral(TALIWOR_PHASER_JS), Folder.filePath(u"phaser.min.js"_s)));
    QVERIFY(QFile::copy(QStringLiteral(TALIWOR_PHASER_PAGE), Folder.filePath(u"index.html"_s)));
    const QList<sprite::layout::Composition> List = differingList(3);
    CharacterRenderer Renderer(2);
    ExportOptions Options{Folder.filePath(u"moves"_s), 2, false};
    Options.Animations = {AnimationList(sprite::layout::Animations.begin(), sprite::layout::Animations.end()), true};
    exportCompositions(List, Renderer, Options);

    const chromium::PageResult Browser = chromium::runPage(Folder.filePath(u"index.html"_s), u"moves"_s,
                                                           Folder.filePath(u"profile"_s));
    QVERIFY(Browser.Finished);
    QVERIFY2(Browser.Found, qPrintable(Browser.Diagnostic));
    const QJsonArray Pages = QJsonDocument::fromJson(Browser.Text.toUtf8()).array();
    QVERIFY2(Pages.size() == 1, qPrintable(Browser.Text.left(2000)));
    const QJsonObject Built = Pages[0].toObject();
    const QJsonObject Json = readJson(Folder.filePath(u"moves.json"_s));
    const QJsonObject Frames = Json[u"frames"_s].toObject();
    QCOMPARE(Built[u"textureFrames"_s].toInt(), Frames.size());
    const QString Drawn = Built[u"drawn"_s].toString();
    QImage Texture;
    QVERIFY(Texture.loadFromData(QByteArray::fromBase64(Drawn.mid(Drawn.indexOf(u',') + 1).toLatin1()), "PNG"));

    QSet<QString> Keys;
    for (const QJsonValue &Value : Built[u"animations"_s].toArray()) {
        const QJsonObject Animation = Value.toObject();
        const QString Key = Animation[u"key"_s].toString();
        Keys << Key;
        // "<line>/<direction>" the walk; "<line>/<animation>/<direction>" the others.
        const QStringList Parts = Key.split(u'/');
        QVERIFY(Parts.size() == 2 || Parts.size() == 3);
        const int Line = Parts[0].toInt();
        const bool Back = Parts.size() == 3 && Parts[1] == u"walk-pingpong"_s;
        const auto Which = Parts.size() == 2 || Back ? std::optional(sprite::layout::Animation::Walk)
                                                     : sprite::layout::animationNamed(Parts[1].toStdString());
        QVERIFY2(Which, qPrintable(Key));
        const std::optional<sprite::layout::Direction> Towards = directionNamed(Parts.back());
        QVERIFY(Towards);
        const sprite::layout::AnimationInfo &Info = sprite::layout::animationInfo(*Which);
        // Phaser plays the tag's frames, there and back for the pingpong walk (its yoyo), once
        // (repeat 0) where the table says the animation does not loop, for ever (-1) where it does.
        QCOMPARE(Animation[u"yoyo"_s].toBool(), Back);
        QCOMPARE(Animation[u"repeat"_s].toInt(), Info.Loops ? -1 : 0);
        const QJsonArray Shown = Animation[u"frames"_s].toArray();
        QCOMPARE(Shown.size(), Info.Frames);
        int Total = 0;
        for (int Step = 0; Step < Info.Frames; ++Step) {
            const QJsonObject Frame = Shown[Step].toObject();
            const int Ms = *Which == sprite::layout::Animation::Walk ? walkStepMilliseconds()[size_t(Step)]
                                                                      : Info.Frame[size_t(Step)].DurationMs;
            QCOMPARE(Frame[u"duration"_s].toInt(), Ms);
            Total += Ms;
            const QRect At(Frame[u"x"_s].toInt(), Frame[u"y"_s].toInt(), Frame[u"w"_s].toInt(), Frame[u"h"_s].toInt());
            QVERIFY2(cut(Texture, At) == shown(Renderer.renderFrame(List[Line], FrameShown{*Which, *Towards, Step})),
                     qPrintable(u"%1 frame %2"_s.arg(Key).arg(Step)));
        }
        QCOMPARE(Animation[u"duration"_s].toInt(), Total);
    }
    // Every animation of every character in every direction, the pingpong walk's too.
    QSet<QString> Expected;
    for (qsizetype Line = 0; Line < List.size(); ++Line)
        for (sprite::layout::Direction Towards : sprite::layout::Directions) {
            const QString Direction = QString::fromLatin1(sprite::layout::directionName(Towards));
            Expected << u"%1/%2"_s.arg(Line).arg(Direction) << u"%1/walk-pingpong/%2"_s.arg(Line).arg(Direction);
            for (sprite::layout::Animation Which : sprite::layout::Animations)
                if (Which != sprite::layout::Animation::Walk)
                    Expected << u"%1/%2/%3"_s.arg(Line).arg(animationName(Which), Direction);
        }
    QCOMPARE(Keys, Expected);
}

int main(int argc, char *argv[])
{
    QCoreApplication App(argc, argv);
    if (!QFile::exists(chromium::Program) || !QFile::exists(QStringLiteral(TALIWOR_PHASER_JS))) {
        std::printf("SKIP: needs %s and Phaser 3 at %s (tools/taliwor.sh test installs it)\n",
                    qPrintable(chromium::Program), TALIWOR_PHASER_JS);
        return chromium::Skipped;
    }
    TestExportPhaser Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "test_export_phaser.moc"
