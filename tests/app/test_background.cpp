// A handler's long piece run off the GUI thread: the result or the exception comes back, and the
// event loop answers meanwhile. That the user's input waits meanwhile, and is not lost, the
// end-to-end test shows with real keys (Ctrl+S right after a list is opened).

#include "app/background.h"

#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

class TestBackground : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resultComesBackFromAnotherThread();
    void loopAnswersMeanwhile();
    void exceptionComesBack();
};

void TestBackground::resultComesBackFromAnotherThread()
{
    Qt::HANDLE Worker = nullptr;
    const QString Got = runInBackground([&Worker] {
        Worker = QThread::currentThreadId();
        return QStringLiteral("lista");
    });
    QCOMPARE(Got, QStringLiteral("lista"));
    QVERIFY(Worker);
    QVERIFY(Worker != QThread::currentThreadId());
}

void TestBackground::loopAnswersMeanwhile()
{
    // The work waits until a timer of the GUI thread has run: the loop answers meanwhile, and the
    // window repaints.
    QPushButton Button(QStringLiteral("Dodaj do listy"));
    Button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Button));
    std::atomic<bool> Answered = false;
    QTimer::singleShot(0, this, [&] {
        Button.repaint();
        Answered = true;
    });
    const int Got = runInBackground([&Answered] {
        while (!Answered)
            std::this_thread::sleep_for(1ms);
        return 7;
    });
    QCOMPARE(Got, 7);
    QVERIFY(Answered);
}

void TestBackground::exceptionComesBack()
{
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, runInBackground([]() -> int {
                                 throw std::runtime_error("Stream read error");
                             }));
}

QTEST_MAIN(TestBackground)
#include "test_background.moc"
