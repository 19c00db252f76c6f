// The cost of one whole frame of the real main window (clear, the soldier with all four layers,
// move, presentation into Panel1's picture) at each scale, side by side with one memset and one
// memcpy of a buffer of the preview surface's size. Ends with a line of the ratios.
//   frame_Nx      every tick shows a new picture: the soldier steps one pixel aside and back in
//                 turn, so that every frame is drawn, fitted and presented
//   idle_frame_Nx the ticks as they come while the soldier walks on the spot: most of them repeat
//                 the picture shown, and the surface leaves their presentation out
// And the drawing alone, as an export draws a character: its 12 frames (four layers each) drawn
// into a screen of their own at each scale (draw_row_Nx), against a copy of the same pixels:
// each of those layers' tiles copied whole, a row of pixels at a time, from its sheet (enlarged
// beforehand to the scale) to where it is drawn (copy_row_Nx). draw-copy-ratio-Nx on the line.

#include "bench/ratioreporter.h"

#include "app/application.h"
#include "app/form1.h"
#include "sprite/sheets.h"
#include "sprite/zolnierz.h"

#include "omega/omegaimagelist.h"
#include "omega/omegascreen.h"
#include "omega/omegasprite.h"

#include <benchmark/benchmark.h>

#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The preview surface at the window's designed size.
constexpr int SurfaceWidth = 479;
constexpr int SurfaceHeight = 211;

void baseline(benchmark::State &State)
{
    std::vector<quint32> Back(size_t(SurfaceWidth) * SurfaceHeight);
    std::vector<quint32> Front(Back.size());
    for (auto _ : State) {
        std::memset(Back.data(), 0x80, Back.size() * sizeof(quint32));
        std::memcpy(Front.data(), Back.data(), Back.size() * sizeof(quint32));
        benchmark::DoNotOptimize(Front.data());
        benchmark::ClobberMemory();
    }
}

// Dresses every layer through the picker, as a user does: the sheet in ComboBox1, then a click
// on one of its rows.
void dressAllLayers()
{
    const int Rows[4] = {3, 5, 2, 4};
    for (int Sheet = 0; Sheet < 4; ++Sheet) {
        Form1->ComboBox1->setCurrentIndex(Sheet);
        Q_EMIT Form1->ComboBox1->activated(Sheet);
        QTest::mouseClick(Form1->Image1, Qt::LeftButton, {}, QPoint(40, Rows[Sheet] * 32 + 10));
    }
}

bool takeScale(benchmark::State &State, int ScaleItem)
{
    // The scale control, as a click on its item; the soldier is re-centred by its handler.
    Form1->RadioGroup2->button(ScaleItem)->click();
    QCoreApplication::processEvents();
    if (Form1->RadioGroup2->ItemIndex() != ScaleItem || Form1->OmegaScreen1->ScaleX != float(1 << ScaleItem)) {
        State.SkipWithError("the scale control did not take the scale");
        return false;
    }
    return true;
}

void frame(benchmark::State &State, int ScaleItem)
{
    if (!takeScale(State, ScaleItem))
        return;
    const float X = Soldier->GetX();
    // The picture shown is the soldier at X, whatever ran before: a click from the program is
    // no event, so the loop that sleeps between steps may not have drawn it yet.
    Form1->OmegaTimer1->tick();
    const quint64 Before = Form1->Panel1->presentCount();
    float Step = 1;
    for (auto _ : State) {
        Soldier->SetX(X + Step);
        Step = 1 - Step;
        Form1->OmegaTimer1->tick(); // the idle tick: clock reading, then the frame handler
    }
    Soldier->SetX(X);
    if (Form1->Panel1->presentCount() - Before != quint64(State.iterations()))
        State.SkipWithError("not every tick presented a frame");
    benchmark::DoNotOptimize(Form1->Panel1->presentedPicture().constBits());
}

void idleFrame(benchmark::State &State, int ScaleItem)
{
    if (!takeScale(State, ScaleItem))
        return;
    const quint64 Before = Form1->Panel1->presentCount();
    for (auto _ : State)
        Form1->OmegaTimer1->tick();
    State.counters["presented"] =
        double(Form1->Panel1->presentCount() - Before) / double(std::max<qint64>(1, State.iterations()));
    benchmark::DoNotOptimize(Form1->Panel1->presentedPicture().constBits());
}

// A character's row of frames at a scale: one tile wide and a tile and the face's lift high each,
// 12 side by side, as the exporter lays them out.
constexpr int RowFrames = 12;
constexpr int FrameWidth = 32;
constexpr int FrameHeight = 48;

// A screen, the built-in sheets and a soldier of their own, dressed on all four layers, drawing
// a character's 12 frames as the exporter's renderer does.
struct RowRig
{
    TOmegaScreen Screen;
    TOmegaImageList Sheets;
    TOmegaSprite Engine;
    tZolnierz *Figure = nullptr; // owned by Engine

    explicit RowRig(int Scale)
    {
        sprite::loadSheets(Sheets);
        Screen.Width = RowFrames * FrameWidth * Scale;
        Screen.Height = FrameHeight * Scale;
        Screen.ScaleX = float(Scale);
        Screen.ScaleY = float(Scale);
        Sheets.SetOmegaScreen(&Screen);
        Screen.InitDevice();
        Figure = Engine.Create<tZolnierz>(Sheets);
        Figure->setComposition(sprite::layout::Composition::fromFirstFrames(84, 12, 96, 0));
    }
    void draw()
    {
        Screen.Clear(0, 0, 0, 255);
        for (int Frame = 0; Frame < RowFrames; ++Frame) {
            Figure->Direction = quint8(Frame / 3 * 3);
            Figure->WalkPhase = Frame % 3;
            Figure->SetX(float(Frame * FrameWidth));
            Figure->SetY(float(FrameHeight - 32));
            Engine.DrawAll();
        }
    }
};

void drawRow(benchmark::State &State, int Scale)
{
    RowRig Rig(Scale);
    for (auto _ : State) {
        Rig.draw();
        benchmark::DoNotOptimize(Rig.Screen.backBuffer().constBits());
        benchmark::ClobberMemory();
    }
}

// The same pixels copied: each layer's tile that draw_row_Nx draws, copied whole from its sheet,
// enlarged beforehand to the scale, into the place it is drawn at, a row of pixels at a time.
void copyRow(benchmark::State &State, int Scale)
{
    RowRig Rig(Scale);
    std::vector<QImage> Enlarged;
    for (int Sheet = 0; Sheet < Rig.Sheets.ImageList.Count(); ++Sheet) {
        const QImage &Texture = Rig.Sheets.ImageList[Sheet].texture();
        Enlarged.push_back(Texture.scaled(Texture.size() * Scale));
    }
    // The tiles the figure draws: the 12 frames' four layers, the face lifted above the rest.
    struct Tile
    {
        const QImage *Sheet;
        QRect From;
        QPoint To;
    };
    std::vector<Tile> Tiles;
    const int FirstFrames[4] = {84, 12, 96, 0};
    for (int Frame = 0; Frame < RowFrames; ++Frame)
        for (int Layer = 0; Layer < 4; ++Layer) {
            const int Tile = FirstFrames[Layer] + Frame;
            const QRect Rect = Rig.Sheets.ImageList[Layer].tileRect(Tile);
            Tiles.push_back({&Enlarged[size_t(Layer)],
                             QRect(Rect.topLeft() * Scale, Rect.size() * Scale),
                             QPoint(Frame * FrameWidth, Layer == 1 ? 0 : FrameHeight - 32) * Scale});
        }
    QImage To(RowFrames * FrameWidth * Scale, FrameHeight * Scale, QImage::Format_ARGB32_Premultiplied);
    To.fill(0);
    for (auto _ : State) {
        for (const Tile &Each : Tiles) {
            const size_t Bytes = size_t(Each.From.width()) * 4;
            for (int Y = 0; Y < Each.From.height(); ++Y)
                std::memcpy(reinterpret_cast<quint32 *>(To.scanLine(Each.To.y() + Y)) + Each.To.x(),
                            reinterpret_cast<const quint32 *>(Each.Sheet->constScanLine(Each.From.y() + Y))
                                + Each.From.x(),
                            Bytes);
        }
        benchmark::DoNotOptimize(To.constBits());
        benchmark::ClobberMemory();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);

    TApplication App(argc, argv);
    App.Initialize();
    App.Title = u"Taliwor"_s;
    App.CreateForm(Form1);
    Form1->show();
    if (!QTest::qWaitForWindowExposed(Form1) || !Soldier) {
        std::fprintf(stderr, "the main window did not start\n");
        return 1;
    }
    // Frames are run by hand from here on: the idle loop runs no frame in between, since no
    // events are processed while a benchmark runs.
    dressAllLayers();
    if (Soldier->FaceFrame < 0 || Soldier->WeaponFrame < 0 || Soldier->ShieldFrame < 0) {
        std::fprintf(stderr, "the picker did not dress every layer\n");
        return 1;
    }

    benchmark::RegisterBenchmark("baseline_memset_memcpy", baseline)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("frame_1x", frame, 0)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("frame_2x", frame, 1)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("frame_4x", frame, 2)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("idle_frame_1x", idleFrame, 0)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("idle_frame_2x", idleFrame, 1)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("idle_frame_4x", idleFrame, 2)->Unit(benchmark::kMicrosecond);
    for (const int Scale : {1, 2, 4}) {
        const std::string Suffix = std::to_string(Scale) + "x";
        benchmark::RegisterBenchmark(("copy_row_" + Suffix).c_str(), copyRow, Scale)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("draw_row_" + Suffix).c_str(), drawRow, Scale)->Unit(benchmark::kMicrosecond);
    }
    RatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();

    const auto Base = Reporter.Times.find("baseline_memset_memcpy");
    if (Base == Reporter.Times.end() || Base->second <= 0)
        return 1;
    std::printf("frame-ratios");
    for (const char *Scale : {"1x", "2x", "4x"}) {
        const auto Frame = Reporter.Times.find(std::string("frame_") + Scale);
        if (Frame == Reporter.Times.end())
            return 1;
        std::printf(" frame-ratio-%s=%.2f", Scale, Frame->second / Base->second);
    }
    for (const char *Scale : {"1x", "2x", "4x"}) {
        const auto Frame = Reporter.Times.find(std::string("idle_frame_") + Scale);
        if (Frame == Reporter.Times.end())
            return 1;
        std::printf(" idle-frame-ratio-%s=%.2f", Scale, Frame->second / Base->second);
    }
    for (const char *Scale : {"1x", "2x", "4x"}) {
        const auto Draw = Reporter.Times.find(std::string("draw_row_") + Scale);
        const auto Copy = Reporter.Times.find(std::string("copy_row_") + Scale);
        if (Draw == Reporter.Times.end() || Copy == Reporter.Times.end() || Copy->second <= 0)
            return 1;
        std::printf(" draw-copy-ratio-%s=%.2f", Scale, Draw->second / Copy->second);
    }
    std::printf(" baseline-us=%.2f\n", Base->second);
    return 0;
}
