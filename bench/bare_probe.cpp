// The baseline for start-up, memory and the X server's work: a bare Qt Widgets window of the
// main window's size with the same kinds of controls, the same texts and the same font, whose
// preview panel is repainted dark blue on a zero-interval timer. It has no sheets, no sprite and
// no drawing layer: what Taliwor costs beyond it is the cost of Taliwor's own content.
//   bare_probe --startup        prints startup-ms at the first paint of the panel and ends
//   bare_probe --run SECONDS    from the first paint on, repaints for SECONDS of real time, then
//                               prints the repaint rate, the peak resident memory and the CPU of
//                               the X server (TALIWOR_BENCH_XPID) over those seconds

#include "bench/probe.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

class BarePanel final : public QFrame
{
public:
    using QFrame::QFrame;
    std::function<void()> OnFirstPaint;
    quint64 Paints = 0;

protected:
    void paintEvent(QPaintEvent *Event) override
    {
        QFrame::paintEvent(Event);
        QPainter(this).fillRect(contentsRect(), QColor(0, 0, 128));
        ++Paints;
        if (OnFirstPaint)
            std::exchange(OnFirstPaint, {})();
    }
};

template<class Widget>
Widget *place(Widget *Control, int Left, int Top, int Width, int Height)
{
    Control->setGeometry(Left, Top, Width, Height);
    return Control;
}

QGroupBox *radioGroup(const QString &Caption, const QStringList &Items, QWidget *Parent)
{
    auto *Group = new QGroupBox(Caption, Parent);
    auto *Layout = new QVBoxLayout(Group);
    for (const QString &Item : Items)
        Layout->addWidget(new QRadioButton(Item, Group));
    qobject_cast<QRadioButton *>(Layout->itemAt(0)->widget())->setChecked(true);
    return Group;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication App(argc, argv);
    const QStringList Arguments = App.arguments();
    const bool Startup = Arguments.contains(u"--startup"_s);
    const qsizetype RunIndex = Arguments.indexOf(u"--run"_s);
    if (!Startup && (RunIndex < 0 || RunIndex + 1 >= Arguments.size())) {
        std::fprintf(stderr, "usage: bare_probe --startup | --run SECONDS\n");
        return 2;
    }

    QWidget Window;
    Window.setWindowTitle(u"Taliwor  (część 1)  www.example.org   15.06.2006 "_s);
    QFont Font;
    Font.setFamilies({u"MS Sans Serif"_s, u"Liberation Sans"_s, u"Arial"_s, u"DejaVu Sans"_s});
    Font.setPixelSize(11);
    Window.setFont(Font);
    Window.setFixedSize(681, 479);

    auto *Parameters = place(new QGroupBox(u"Parametry:"_s, &Window), 485, 0, 196, 479);
    place(new QLabel(u"Wybierz grafikę:"_s, Parameters), 12, 24, 90, 13);
    auto *Sheets = place(new QComboBox(Parameters), 32, 52, 125, 21);
    Sheets->addItems({u"korpus"_s, u"twarze"_s, u"bron"_s, u"tarcze"_s});
    place(radioGroup(u"Kierunek ruchu:"_s, {u"na północ"_s, u"na południe"_s, u"na zachód"_s, u"na wschód"_s},
                     Parameters),
          32, 88, 121, 105);
    place(radioGroup(u"Skala:"_s, {u"1:1"_s, u"2:1"_s, u"4:1"_s}, Parameters), 32, 204, 121, 77);
    place(new QPushButton(u"Dodaj do listy"_s, Parameters), 32, 292, 121, 25);
    place(new QLabel(u"Wybierz postać:"_s, Parameters), 32, 328, 90, 13);
    place(new QComboBox(Parameters), 32, 348, 145, 21)->setToolTip(u"Kliknij aby załadować"_s);
    place(new QPushButton(u"Usuń z listy"_s, Parameters), 36, 388, 121, 25);
    place(new QPushButton(u"Zapisz listę do pliku"_s, Parameters), 36, 424, 121, 25);

    auto *Left = place(new QFrame(&Window), 0, 0, 485, 479);
    Left->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *Preview = place(new QGroupBox(u"Ekran podglądu tworzonej postaci:"_s, Left), 1, 1, 483, 228);
    auto *Panel = place(new BarePanel(Preview), 2, 15, 479, 211);
    Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel->setLineWidth(2);
    auto *Picker = place(new QGroupBox(u"Podgląd aktywnego zasobu grafiki/ Kliknij aby wybrać klatkę"_s, Left),
                         1, 229, 483, 249);
    place(new QScrollArea(Picker), 2, 15, 479, 232);

    QTimer Repaint;
    Repaint.setInterval(0);
    QObject::connect(&Repaint, &QTimer::timeout, Panel, [Panel] { Panel->update(); });

    qint64 Start = 0;
    quint64 StartPaints = 0;
    double StartXCpu = 0;
    Panel->OnFirstPaint = [&] {
        if (Startup) {
            std::printf("startup-ms=%.3f\n", probe::msSinceStart());
            std::fflush(stdout);
            QMetaObject::invokeMethod(&App, &QCoreApplication::quit, Qt::QueuedConnection);
            return;
        }
        Start = probe::rawNs();
        StartPaints = Panel->Paints;
        StartXCpu = probe::xServerCpuSeconds();
        Repaint.start();
        const double Seconds = Arguments[RunIndex + 1].toDouble();
        QTimer::singleShot(int(Seconds * 1000), &App, [&] {
            const double Real = double(probe::rawNs() - Start) / 1e9;
            const double XCpu = probe::xServerCpuSeconds();
            std::printf("seconds=%.4f paints-per-s=%.1f vmhwm-kb=%lld xcpu-pct=%.2f\n", Real,
                        double(Panel->Paints - StartPaints) / Real,
                        static_cast<long long>(probe::statusKb("VmHWM")),
                        StartXCpu < 0 || XCpu < 0 ? -1.0 : (XCpu - StartXCpu) / Real * 100);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    };
    Window.show();
    return App.exec();
}
