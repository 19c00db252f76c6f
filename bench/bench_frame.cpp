// The cost of one whole frame of the real main window (clear, the soldier with all four layers,
// move, presentation into Panel1's picture) at each scale, side by side with one memset and one
// memcpy of a buffer of the preview surface's size. Ends with a line of the ratios.
//   frame_Nx      every tick shows a new picture: the soldier steps one pixel aside and back in
//                 turn, so that every frame is drawn, fitted and presented
//   idle_frame_Nx the ticks as they come while the soldier walks on the spot: most of them repeat
//                 the picture shown, and the surface leaves their presentation out

#include "bench/ratioreporter.h"

#include "app/application.h"
#include "app/form1.h"
#include "sprite/zolnierz.h"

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
    std::printf(" baseline-us=%.2f\n", Base->second);
    return 0;
}
