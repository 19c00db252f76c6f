// The baseline for start-up and memory: a bare Qt program that shows one widget of the main
// window's size and paints it.
//   bare_probe --startup        prints startup-ms at the first paint and ends
//   bare_probe --run SECONDS    stays up SECONDS after the first paint, then prints vmhwm-kb
//   --label                     also shows one line of text, so that the fonts are loaded: a
//                               second reference, to tell the cost of text from the rest

#include "probe.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class BareWidget final : public QWidget
{
public:
    std::function<void()> OnFirstPaint;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), QColor(0, 0, 128));
        if (OnFirstPaint)
            std::exchange(OnFirstPaint, {})();
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication App(argc, argv);
    const QStringList Arguments = App.arguments();
    const bool Startup = Arguments.contains(QStringLiteral("--startup"));
    const int RunIndex = int(Arguments.indexOf(QStringLiteral("--run")));
    if (!Startup && (RunIndex < 0 || RunIndex + 1 >= Arguments.size())) {
        std::fprintf(stderr, "usage: bare_probe --startup | --run SECONDS\n");
        return 2;
    }
    BareWidget Widget;
    Widget.resize(681, 479);
    if (Arguments.contains(QStringLiteral("--label")))
        (new QLabel(QStringLiteral("Taliwor"), &Widget))->move(10, 10);
    Widget.OnFirstPaint = [&] {
        if (Startup) {
            std::printf("startup-ms=%.3f\n", probe::msSinceStart());
            QTimer::singleShot(0, &App, &QCoreApplication::quit);
            return;
        }
        const double Seconds = Arguments[RunIndex + 1].toDouble();
        QTimer::singleShot(int(Seconds * 1000), &App, [&] {
            std::printf("vmhwm-kb=%lld\n", static_cast<long long>(probe::statusKb("VmHWM")));
            QCoreApplication::quit();
        });
    };
    Widget.show();
    return App.exec();
}
