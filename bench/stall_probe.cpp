// The longest time the window's event loop does not answer while the window opens a list of the
// largest size read (4 MiB) and while it loads four own sheets of the largest size allowed
// (384 x 32768 pixels each), each through the handler that the menu's command runs once its
// dialog is answered; and while it takes one step of work on that list (a new direction), with
// the resident memory that each further such step adds (what its undo step keeps), and that each
// addition of a line to that list adds. A watcher thread posts an event to the GUI thread every millisecond and
// waits for it to run; the longest wait is the stall.
//   stall_probe
//       prints stall-ms-list, stall-ms-step, undo-kb-per-step, undo-kb-per-add, stall-ms-sheets, the lines and sheets loaded, and how much the
//       resident memory grew for the sheets against the megabytes of their pixels; and what holding the opened
//       list costs: window-list-rss-ratio (the resident memory it adds to the window as started, against the
//       file's bytes) and window-list-peak-ratio (the peak while opening it, above the same start, against them)

#include "bench/probe.h"

#include "app/application.h"
#include "app/form1.h"
#include "sprite/check/sheetcheck.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace sprite::check;
using namespace std::chrono_literals;

namespace {

// Posts an event to the GUI thread, waits for it to run, and keeps the longest wait.
class Watcher
{
public:
    Watcher() : Thread([this] { run(); }) {}
    ~Watcher()
    {
        Stop = true;
        Thread.join();
    }
    // Returns the longest wait since the last call, in milliseconds, and starts again.
    double takeLongestMs() { return double(Longest.exchange(0)) / 1e6; }

private:
    void run()
    {
        while (!Stop) {
            const qint64 Posted = probe::monotonicNs();
            // Shared: an answer that comes after the probe stopped waiting still has its place.
            const auto Answered = std::make_shared<std::atomic<qint64>>(0);
            QMetaObject::invokeMethod(qApp, [Answered] { *Answered = probe::monotonicNs(); },
                                      Qt::QueuedConnection);
            // Until it is answered, or the probe ends: then the GUI thread waits for this one.
            while (*Answered == 0 && !Stop) {
                std::this_thread::sleep_for(100us);
                const qint64 Waited = probe::monotonicNs() - Posted;
                if (Waited > Longest)
                    Longest = Waited;
            }
            if (*Answered == 0)
                break;
            const qint64 Waited = *Answered - Posted;
            if (Waited > Longest)
                Longest = Waited;
            std::this_thread::sleep_for(1ms);
        }
    }

    std::atomic<bool> Stop = false;
    std::atomic<qint64> Longest = 0;
    std::thread Thread;
};

// Writes a list of just under 4 MiB: characters of the built-in sheets, one a line.
qsizetype writeList(const QString &FileName)
{
    QByteArray Bytes;
    qsizetype Lines = 0;
    const char *Samples[] = {"0 -1 -1 -1\r\n", "24 12 -1 -1\r\n", "252 336 384 300\r\n", "120 24 -1 156\r\n"};
    for (int Index = 0;; ++Index) {
        const QByteArray Line(Samples[Index % 4]);
        if (Bytes.size() + Line.size() > 4 * 1024 * 1024)
            break;
        Bytes += Line;
        ++Lines;
    }
    QFile File(FileName);
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size())
        return -1;
    return Lines;
}

// Writes the four sheets at the largest height allowed, the built-in art repeated down to it.
bool writeSheets(const QString &Folder)
{
    std::vector<std::future<bool>> Written;
    for (int Sheet = 0; Sheet < 4; ++Sheet) {
        const QImage Art = Form1->OmegaImageList1->ImageList[Sheet].Picture.convertToFormat(QImage::Format_RGB32);
        Written.push_back(std::async(std::launch::async, [Art, Path = QDir(Folder).filePath(sheetFileName(Sheet))] {
            QImage Tall(SheetWidth, MaxSheetHeight, QImage::Format_RGB32);
            for (int Y = 0; Y < Tall.height(); ++Y)
                std::copy_n(reinterpret_cast<const QRgb *>(Art.constScanLine(Y % Art.height())), SheetWidth,
                            reinterpret_cast<QRgb *>(Tall.scanLine(Y)));
            QImageWriter Writer(Path, "png");
            return Writer.write(Tall);
        }));
    }
    bool All = true;
    for (std::future<bool> &Each : Written)
        All = Each.get() && All;
    return All;
}

} // namespace

int main(int argc, char *argv[])
{
    TApplication App(argc, argv);
    App.Initialize();
    App.Title = u"Taliwor"_s;
    App.CreateForm(Form1);
    if (!Form1)
        return 1;
    QTemporaryDir Folder;
    const QString List = Folder.filePath(u"lista.txt"_s);
    const QString Sheets = Folder.filePath(u"arkusze"_s);
    const qsizetype Lines = writeList(List);
    if (!Folder.isValid() || Lines <= 0 || !QDir().mkpath(Sheets) || !writeSheets(Sheets)) {
        std::fprintf(stderr, "stall_probe: cannot write the list and the sheets\n");
        return 1;
    }

    int Status = 1;
    QObject::connect(Form1->Panel1, &TPanel::firstFramePainted, Form1, [&] {
        QTimer::singleShot(200, Form1, [&] {
            Watcher Watch;
            std::this_thread::sleep_for(20ms);
            Watch.takeLongestMs();
            // The window as started; its peak so far (start-up's) is set back to what it holds
            // now, so that the peak read after opening is the opening's.
            const qint64 RssPlain = probe::statusKb("VmRSS");
            probe::resetPeak();
            guard([&] { Form1->openListFile(List); });
            // What follows the handler, the repaint of the list's control included.
            const qint64 Until = probe::monotonicNs() + 200'000'000;
            while (probe::monotonicNs() < Until)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            const double ListMs = Watch.takeLongestMs();
            const double ListBytes = double(QFileInfo(List).size());
            const double ListRss = double(probe::statusKb("VmRSS") - RssPlain) * 1024 / ListBytes;
            const double ListPeak = double(probe::statusKb("VmHWM") - RssPlain) * 1024 / ListBytes;

            // One step of work on that list, as a user takes it: a click on another direction,
            // which records an undo step.
            const QList<QRadioButton *> Directions = Form1->RadioGroup1->findChildren<QRadioButton *>();
            if (Directions.size() > 1)
                Directions[Directions[0]->isChecked() ? 1 : 0]->click();
            const qint64 Until1 = probe::monotonicNs() + 200'000'000;
            while (probe::monotonicNs() < Until1)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            const double StepMs = Watch.takeLongestMs();
            // What each such step keeps for undo: twenty more, between two directions.
            const qint64 RssSteps = probe::statusKb("VmRSS");
            constexpr int Steps = 20;
            for (int Step = 0; Step < Steps && Directions.size() > 1; ++Step) {
                Directions[Step % 2]->click();
                QCoreApplication::processEvents();
            }
            const double StepKb = double(probe::statusKb("VmRSS") - RssSteps) / Steps;
            // And what a step that changes the list keeps: twenty additions of the soldier's line,
            // after a first one. That first one pays once for the copy of the lines that the list
            // opened shares with its saved state and its opening's undo step, whatever follows.
            Form1->Button1->click();
            QCoreApplication::processEvents();
            const qint64 RssAdds = probe::statusKb("VmRSS");
            for (int Step = 0; Step < Steps; ++Step) {
                Form1->Button1->click();
                QCoreApplication::processEvents();
            }
            const double AddKb = double(probe::statusKb("VmRSS") - RssAdds) / Steps;
            // The additions undone: the list is the file's again, and closing asks nothing.
            for (int Step = 0; Step <= Steps && Form1->listHasUnsavedChanges(); ++Step)
                Form1->UndoStack->undo();

            const qint64 RssBefore = probe::statusKb("VmRSS");
            // These sheets come without animation sheets, so the window says once which
            // animations are unavailable, in a box of its own event loop: the probe closes it as
            // a user would, and its loop keeps the watcher's events running meanwhile.
            QTimer Dismiss;
            QObject::connect(&Dismiss, &QTimer::timeout, [] {
                if (QWidget *Box = QApplication::activeModalWidget())
                    Box->close();
            });
            Dismiss.start(50);
            guard([&] { Form1->loadSheetFolder(Sheets); });
            const qint64 Until2 = probe::monotonicNs() + 200'000'000;
            while (probe::monotonicNs() < Until2)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            const double SheetsMs = Watch.takeLongestMs();
            Dismiss.stop();
            const qint64 RssAfter = probe::statusKb("VmRSS");
            int Tall = 0;
            for (int Sheet = 0; Sheet < 4; ++Sheet)
                Tall += Form1->OmegaImageList1->ImageList[Sheet].PictureHeight == MaxSheetHeight;
            const double PixelMb = 4.0 * SheetWidth * MaxSheetHeight * 4 / (1024.0 * 1024.0);
            std::printf("stall-ms-list=%.1f stall-ms-step=%.1f undo-kb-per-step=%.0f undo-kb-per-add=%.0f stall-ms-sheets=%.1f lines=%d of %lld sheets=%d "
                        "sheets-rss-mb=%.1f sheets-pixels-mb=%.1f window-list-rss-ratio=%.2f window-list-peak-ratio=%.2f list-bytes=%.0f\n",
                        ListMs, StepMs, StepKb, AddKb, SheetsMs, Form1->ComboBox2->count(), static_cast<long long>(Lines),
                        Tall, double(RssAfter - RssBefore) / 1024, PixelMb, ListRss, ListPeak, ListBytes);
            std::fflush(stdout);
            Status = Form1->ComboBox2->count() == Lines && !Form1->listHasUnsavedChanges() && Tall == 4 ? 0 : 1;
            QCoreApplication::quit();
        });
    });
    App.Run();
    return Status;
}
