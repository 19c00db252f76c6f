// A handler's long piece run off the GUI thread: the result or the exception comes back, the
// event loop answers meanwhile, and the user's input waits until it is done.

#include <background.h>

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
    void inputWaitsWhileTheLoopAnswers();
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

void TestBackground::inputWaitsWhileTheLoopAnswers()
{
    QPushButton Button(QStringLiteral("Dodaj do listy"));
    Button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Button));
    int Clicks = 0;
    connect(&Button, &QPushButton::clicked, this, [&Clicks] { ++Clicks; });
    // The work waits until a timer of the GUI thread has run and the button has been clicked:
    // the loop answers, the click does not get through.
    std::atomic<bool> Answered = false;
    QTimer::singleShot(0, this, [&] {
        QTest::mouseClick(&Button, Qt::LeftButton);
        QTest::keyClick(&Button, Qt::Key_Space);
        Answered = true;
    });
    const int Got = runInBackground([&Answered] {
        while (!Answered)
            std::this_thread::sleep_for(1ms);
        return 7;
    });
    QCOMPARE(Got, 7);
    QVERIFY(Answered);
    QCOMPARE(Clicks, 0);
    QVERIFY(Button.isVisible());
    // Afterwards the input reaches the button again.
    QTest::mouseClick(&Button, Qt::LeftButton);
    QCOMPARE(Clicks, 1);
}

void TestBackground::exceptionComesBack()
{
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, runInBackground([]() -> int {
                                 throw std::runtime_error("Stream read error");
                             }));
    // And the input is no longer held.
    QPushButton Button;
    int Clicks = 0;
    connect(&Button, &QPushButton::clicked, this, [&Clicks] { ++Clicks; });
    QTest::mouseClick(&Button, Qt::LeftButton);
    QCOMPARE(Clicks, 1);
}

QTEST_MAIN(TestBackground)
#include "test_background.moc"
