#pragma once

// A FIFO in a test folder, for inputs that must be refused without being opened. Should a
// reader wait on it anyway, a writer opens and closes it after a few seconds, so that the
// waiting open returns (it then reads an empty file) and the test fails instead of hanging.

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestFifo
{
public:
    explicit TestFifo(const QString &Path)
        : Name(QFile::encodeName(Path)), Made(::mkfifo(Name.constData(), 0600) == 0),
          Watchdog([this] {
              for (int Tick = 0; Tick < 300 && !Done; ++Tick)
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              if (Done)
                  return;
              // Succeeds only while a reader waits in open(); then ends its wait.
              const int Handle = ::open(Name.constData(), O_WRONLY | O_NONBLOCK);
              if (Handle >= 0)
                  ::close(Handle);
          })
    {
    }
    ~TestFifo()
    {
        Done = true;
        Watchdog.join();
    }
    TestFifo(const TestFifo &) = delete;
    TestFifo &operator=(const TestFifo &) = delete;

    bool made() const { return Made; }

private:
    QByteArray Name;
    bool Made;
    std::atomic<bool> Done{false};
    std::thread Watchdog;
};
