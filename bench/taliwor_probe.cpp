// The real program, started as app/main.cpp starts it, with a watch on its first frame and on
// its frame loop.
//   taliwor_probe --startup
//       prints startup-ms when the first presented frame has been painted into Panel1, and ends
//   taliwor_probe --run SECONDS [--load-us MICROSECONDS] [--busy-loop]
//       from the first frame after that, lets the frame loop run for SECONDS of real time, then
//       prints the frame rate, the walk phase's total advance against the real time, the peak
//       resident memory, the CPU that the program itself used over those seconds, and the CPU
//       that the X server (TALIWOR_BENCH_XPID) used. --load-us adds that much busy work to every
//       frame; --busy-loop runs the frames back to back, as taliwor --busy-loop does.

#include "bench/probe.h"

#include "app/application.h"
#include "app/form1.h"
#include "sprite/zolnierz.h"

#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The soldier's walk, in phase units per second of real time, that the loop must deliver.
constexpr double ExpectedWalkRate = 5.0;

struct Watch
{
    double Seconds = 0;
    qint64 LoadNs = 0;
    bool Started = false;
    bool Done = false;
    qint64 Start = 0;
    quint64 StartPresents = 0;
    quint64 Frames = 0;
    quint64 Capped = 0;
    double Advance = 0;
    double StartXCpu = 0;
    double StartCpu = 0;

    void frame(const std::function<void()> &Draw)
    {
        if (Done)
            return Draw();
        const qint64 Now = probe::rawNs();
        if (!Started) {
            // The window opens at this frame's clock reading: its own step covers time before.
            Started = true;
            Start = Now;
            StartPresents = Form1->Panel1->presentCount();
            StartXCpu = probe::xServerCpuSeconds();
            StartCpu = probe::processCpuSeconds();
            Draw();
            busy();
            return;
        }
        const double Before = Soldier->WalkPhase;
        Draw();
        const double After = Soldier->WalkPhase;
        // A frame either adds its step, or first sends a finished cycle back to 0 and then adds
        // its step: then the phase ends below where it was, and the whole new phase is the step.
        Advance += After >= Before ? After - Before : After;
        ++Frames;
        if (Form1->OmegaTimer1->ElapsedSeconds() >= 0.1f)
            ++Capped;
        if (double(Now - Start) / 1e9 >= Seconds) {
            Done = true;
            report(Now);
            QCoreApplication::quit();
            return;
        }
        busy();
    }

    void busy() const
    {
        if (LoadNs <= 0)
            return;
        const qint64 Until = probe::rawNs() + LoadNs;
        while (probe::rawNs() < Until) {
        }
    }

    void report(qint64 Now) const
    {
        const double Real = double(Now - Start) / 1e9;
        const double Rate = Advance / Real;
        const double XCpu = probe::xServerCpuSeconds();
        const double Cpu = probe::processCpuSeconds() - StartCpu;
        std::printf("frames=%llu presents=%llu seconds=%.4f fps=%.1f capped=%llu phase-advance=%.5f "
                    "phase-rate=%.5f phase-error-pct=%.4f vmhwm-kb=%lld cpu-pct=%.3f xcpu-pct=%.2f\n",
                    static_cast<unsigned long long>(Frames),
                    static_cast<unsigned long long>(Form1->Panel1->presentCount() - StartPresents),
                    Real, double(Frames) / Real, static_cast<unsigned long long>(Capped), Advance,
                    Rate, std::abs(Rate / ExpectedWalkRate - 1) * 100,
                    static_cast<long long>(probe::statusKb("VmHWM")), Cpu / Real * 100,
                    StartXCpu < 0 || XCpu < 0 ? -1.0 : (XCpu - StartXCpu) / Real * 100);
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    TApplication App(argc, argv);
    const QStringList Arguments = QCoreApplication::arguments();
    const bool Startup = Arguments.contains(u"--startup"_s);
    const qsizetype RunIndex = Arguments.indexOf(u"--run"_s);
    const qsizetype LoadIndex = Arguments.indexOf(u"--load-us"_s);
    if (!Startup && (RunIndex < 0 || RunIndex + 1 >= Arguments.size())) {
        std::fprintf(stderr, "usage: taliwor_probe --startup | --run SECONDS [--load-us MICROSECONDS] [--busy-loop]\n");
        return 2;
    }
    App.Initialize();
    App.Title = u"Taliwor"_s;
    App.CreateForm(Form1);
    if (!Form1)
        return 1;
    Form1->OmegaTimer1->setBusyLoop(Arguments.contains(u"--busy-loop"_s));

    Watch Loop;
    if (Startup) {
        QObject::connect(Form1->Panel1, &TPanel::firstFramePainted, Form1, [] {
            std::printf("startup-ms=%.3f\n", probe::msSinceStart());
            std::fflush(stdout);
            // After the paint has been flushed to the window, not from inside it.
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        });
    } else {
        Loop.Seconds = Arguments[RunIndex + 1].toDouble();
        if (LoadIndex >= 0 && LoadIndex + 1 < Arguments.size())
            Loop.LoadNs = qint64(Arguments[LoadIndex + 1].toDouble() * 1000);
        QObject::connect(Form1->Panel1, &TPanel::firstFramePainted, Form1, [&Loop] {
            std::function<void()> Draw = Form1->OmegaTimer1->OnTimer;
            Form1->OmegaTimer1->OnTimer = [&Loop, Draw] { Loop.frame(Draw); };
        });
    }
    return App.Run();
}
