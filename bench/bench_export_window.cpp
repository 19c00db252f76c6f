// The window during a long export from its menu: the export runs behind the progress dialog
// while the GUI thread keeps its event loop. A 10 ms timer on the GUI thread asks the main window
// to repaint on every tick; the longest gap between two ticks and the window's paints a second
// are measured over the whole export, against the same export run on the GUI thread itself, as
// the window ran it before (its gap is the whole export: no event is handled meanwhile).
//   bench_export_window [LINES]   (default 5,000 lines at 1:1)
// Prints "export-window-gap-ms=<longest gap> export-window-paints-per-s=<rate>
// export-blocking-gap-ms=<the export on the GUI thread>" last.

#include "bench/benchlist.h"

#include "app/application.h"
#include "app/form1.h"

#include "exporter/exporter.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace exporter;

namespace {

// Counts the paint events of one widget.
class PaintCounter : public QObject
{
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::Paint)
            ++Paints;
        return QObject::eventFilter(Watched, Event);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    const int Lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication App(argc, argv);
    App.Initialize();
    App.Title = u"Taliwor"_s;
    TForm1 Form;
    Form.show();
    QCoreApplication::processEvents();
    PaintCounter Counter;
    Form.installEventFilter(&Counter);

    const QList<sprite::layout::Composition> List = benchList(Lines);
    QTemporaryDir Folder;
    CharacterRenderer Renderer(1, Form.OmegaImageList1.get());

    QElapsedTimer Clock;
    qint64 Last = 0;
    qint64 Longest = 0;
    QTimer Tick;
    Tick.setInterval(10);
    QObject::connect(&Tick, &QTimer::timeout, &Form, [&] {
        const qint64 Now = Clock.elapsed();
        Longest = std::max(Longest, Now - Last);
        Last = Now;
        Form.update();
    });
    Clock.start();
    Tick.start();
    const auto Written = Form.runExport(u"Eksportuj listę"_s, u"strona"_s, [&](ExportOptions &Options) {
        Options.Prefix = Folder.filePath(u"army"_s);
        return exportCompositions(List, Renderer, Options);
    });
    const qint64 Took = Clock.elapsed();
    Tick.stop();
    Longest = std::max(Longest, Took - Last);
    const int Paints = Counter.Paints;
    if (!Written || Written->isEmpty()) {
        std::fprintf(stderr, "the export did not run\n");
        return 1;
    }

    // The same export on the GUI thread: no tick, no paint until it returns.
    QElapsedTimer Blocking;
    Blocking.start();
    (void)exportCompositions(List, Renderer, {Folder.filePath(u"again"_s), 1, false});
    const qint64 BlockingMs = Blocking.elapsed();

    std::printf("lines=%d export-ms=%lld paints=%d\n", Lines, static_cast<long long>(Took), Paints);
    std::printf("export-window-gap-ms=%lld export-window-paints-per-s=%.1f export-blocking-gap-ms=%lld\n",
                static_cast<long long>(Longest), Took > 0 ? Paints * 1000.0 / double(Took) : 0.0,
                static_cast<long long>(BlockingMs));
    return 0;
}
