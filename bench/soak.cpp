// Many frames of the real main window in its real idle loop, with an edit every few frames
// through the real controls: sheet, row, direction, scale, add, load, remove. Meant for a build
// under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, which report on their
// own; this program reports how many frames and edits ran and whether resident memory stayed
// flat after the warm-up.
//   soak [FRAMES]        default 200000

#include "bench/probe.h"

#include "app/application.h"
#include "app/form1.h"
#include "sprite/zolnierz.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace Qt::StringLiterals;

namespace {

constexpr int EditEvery = 3;     // frames
constexpr int SampleEvery = 10'000; // frames between resident-memory readings
constexpr int MaxLines = 40;     // the list is kept about this long: adds and removes balance
constexpr int RefusedAfter = 100'000; // frames after quitting before the soak gives up

struct Soak
{
    quint64 Target = 200'000;
    quint64 Frames = 0;
    quint64 Edits[7] = {};
    quint64 ErrorBoxes = 0;
    quint64 ClosingQuestions = 0; // the unsaved-changes question when the soak quits
    bool Quitting = false;
    quint64 QuitAt = 0;
    QElapsedTimer Clock;
    std::vector<qint64> Ms; // elapsed time at each resident-memory reading
    std::mt19937 Random{2026};
    std::vector<qint64> RssKb; // one reading per SampleEvery frames

    int pick(int Count) { return int(Random() % unsigned(Count)); }

    void frame(const std::function<void()> &Draw)
    {
        Draw();
        ++Frames;
        if (Frames % SampleEvery == 0)
        {
            RssKb.push_back(probe::statusKb("VmRSS"));
            Ms.push_back(Clock.elapsed());
        }
        if (Frames >= Target) {
            // Quitting closes the window, which may ask first; a window that still stands a
            // while after that refused to close, and the soak gives up rather than hang.
            if (!Quitting) {
                Quitting = true;
                QuitAt = Frames;
                QCoreApplication::quit();
            } else if (Frames - QuitAt > RefusedAfter) {
                std::fprintf(stderr, "soak: the window did not close after %d frames\n", RefusedAfter);
                QCoreApplication::exit(1);
            }
            return;
        }
        // The edit runs as an event of its own, between this frame and the next.
        if (Frames % EditEvery == 0)
            QMetaObject::invokeMethod(Form1, [this] { edit(); }, Qt::QueuedConnection);
    }

    void edit()
    {
        TForm1 &F = *Form1;
        int Kind = pick(7);
        if (Kind == 6 && F.ComboBox2->count() == 0)
            Kind = 4; // nothing to remove yet: add instead
        if (Kind == 4 && F.ComboBox2->count() >= MaxLines)
            Kind = 6;
        ++Edits[Kind];
        switch (Kind) {
        case 0: { // another sheet in the picker
            const int Sheet = pick(F.ComboBox1->count());
            F.ComboBox1->setCurrentIndex(Sheet);
            Q_EMIT F.ComboBox1->activated(Sheet);
            break;
        }
        case 1: // a row of the sheet shown, any button
            QTest::mouseClick(F.Image1, pick(2) ? Qt::LeftButton : Qt::RightButton, {},
                              QPoint(pick(F.Image1->width()), pick(F.Image1->height())));
            break;
        case 2:
            F.RadioGroup1->button(pick(F.RadioGroup1->Count()))->click();
            break;
        case 3:
            F.RadioGroup2->button(pick(F.RadioGroup2->Count()))->click();
            break;
        case 4:
            F.Button1->click();
            break;
        case 5: // load: pick a line of the list
            if (F.ComboBox2->count() > 0) {
                const int Line = pick(F.ComboBox2->count());
                F.ComboBox2->setCurrentIndex(Line);
                Q_EMIT F.ComboBox2->activated(Line);
            }
            break;
        case 6: // remove the selected line, selecting one first now and then
            if (F.ComboBox2->count() > 0 && pick(2))
                F.ComboBox2->setCurrentIndex(pick(F.ComboBox2->count()));
            F.Button2->click();
            break;
        }
    }
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication App(argc, argv);
    App.Initialize();
    App.Title = u"Taliwor"_s;
    App.CreateForm(Form1);
    // Frames back to back, as many as the soak asks for in little time; the sleeping loop runs
    // the same frames, only fewer of them.
    if (Form1)
        Form1->OmegaTimer1->setBusyLoop(true);

    Soak Run;
    if (argc > 1)
        Run.Target = std::max(1ULL, std::strtoull(argv[1], nullptr, 10));
    // A modal box would stop the loop until closed. At the end the window asks whether to save
    // the list it was given (the soak never saves): the soak answers as a user who means to quit
    // would, "Nie zapisuj", and counts it; any other box is an error box, closed and counted.
    QTimer Boxes;
    QObject::connect(&Boxes, &QTimer::timeout, [&Run] {
        QWidget *Modal = QApplication::activeModalWidget();
        if (!Modal)
            return;
        auto *Box = qobject_cast<QMessageBox *>(Modal);
        std::fprintf(stderr, "soak box at frame %llu: %s: %s\n",
                     static_cast<unsigned long long>(Run.Frames), qUtf8Printable(Modal->windowTitle()),
                     Box ? qUtf8Printable(Box->text()) : Modal->metaObject()->className());
        if (Run.Quitting && Box) {
            for (QAbstractButton *Button : Box->buttons())
                if (Box->buttonRole(Button) == QMessageBox::DestructiveRole) {
                    ++Run.ClosingQuestions;
                    Button->click();
                    return;
                }
        }
        ++Run.ErrorBoxes;
        Modal->close();
    });
    Boxes.start(50);
    QObject::connect(Form1->Panel1, &TPanel::firstFramePainted, Form1, [&Run] {
        std::function<void()> Draw = Form1->OmegaTimer1->OnTimer;
        Form1->OmegaTimer1->OnTimer = [&Run, Draw] { Run.frame(Draw); };
        Run.Clock.start();
    });
    const int Code = App.Run();

    // Flat: after the first fifth of the readings (the warm-up), the last is no higher than the
    // highest seen by then plus a margin for the allocator's slack.
    constexpr qint64 SlackKb = 1024;
    qint64 AfterWarmUp = -1, Last = -1, Growth = 0;
    if (Run.RssKb.size() >= 2) {
        const size_t WarmUp = std::max<size_t>(1, Run.RssKb.size() / 5);
        AfterWarmUp = *std::max_element(Run.RssKb.begin(), Run.RssKb.begin() + qsizetype(WarmUp));
        Last = Run.RssKb.back();
        Growth = *std::max_element(Run.RssKb.begin() + qsizetype(WarmUp), Run.RssKb.end()) - AfterWarmUp;
    }
    std::printf("soak rss-kb every %d frames:", SampleEvery);
    for (const qint64 Kb : Run.RssKb)
        std::printf(" %lld", static_cast<long long>(Kb));
    std::printf("\n");
    std::printf("soak ms at each reading:");
    for (const qint64 Ms : Run.Ms)
        std::printf(" %lld", static_cast<long long>(Ms));
    std::printf("\n");
    std::printf("soak frames=%llu edits=sheet:%llu,row:%llu,direction:%llu,scale:%llu,add:%llu,"
                "load:%llu,remove:%llu lines=%d error-boxes=%llu closing-questions=%llu rss-warm-kb=%lld rss-last-kb=%lld "
                "rss-growth-kb=%lld rss-flat=%s\n",
                static_cast<unsigned long long>(Run.Frames),
                static_cast<unsigned long long>(Run.Edits[0]), static_cast<unsigned long long>(Run.Edits[1]),
                static_cast<unsigned long long>(Run.Edits[2]), static_cast<unsigned long long>(Run.Edits[3]),
                static_cast<unsigned long long>(Run.Edits[4]), static_cast<unsigned long long>(Run.Edits[5]),
                static_cast<unsigned long long>(Run.Edits[6]), int(Form1->ComboBox2->count()),
                static_cast<unsigned long long>(Run.ErrorBoxes),
                static_cast<unsigned long long>(Run.ClosingQuestions), static_cast<long long>(AfterWarmUp),
                static_cast<long long>(Last), static_cast<long long>(Growth),
                Run.RssKb.size() >= 2 && Growth <= SlackKb ? "yes" : "no");
    return Run.Frames >= Run.Target ? Code : 1;
}
