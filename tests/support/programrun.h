#pragma once

// Runs one of the project's programs as a user runs it from a shell, and writes the files it is
// given.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

struct Run
{
    int Status = -1; // -1: it crashed or did not end within a minute
    QString Out;
    QString Err;
};

// Runs Program with Arguments in Folder. Offscreen says which window system it gets: the
// offscreen platform, or none at all. Set names environment variables to give it, with their
// values.
inline Run run(const QString &Program, const QStringList &Arguments, const QString &Folder,
               bool Offscreen = false, const QList<std::pair<QString, QString>> &Set = {})
{
    // A runtime folder of its own, so that Qt has nothing to say about a missing one.
    static QTemporaryDir Runtime;
    QFile::setPermissions(Runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess Process;
    Process.setWorkingDirectory(Folder);
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime.path());
    Environment.remove(QStringLiteral("DISPLAY"));
    Environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (Offscreen)
        Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    else
        Environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    for (const auto &[Name, Value] : Set)
        Environment.insert(Name, Value);
    Process.setProcessEnvironment(Environment);
    Process.start(Program, Arguments);
    if (!Process.waitForFinished(60'000) || Process.exitStatus() != QProcess::NormalExit)
        return {};
    return {Process.exitCode(), QString::fromUtf8(Process.readAllStandardOutput()),
            QString::fromUtf8(Process.readAllStandardError())};
}

inline void writeFile(const QString &Name, const QByteArray &Bytes)
{
    QFile File(Name);
    QVERIFY(File.open(QIODevice::WriteOnly));
    QCOMPARE(File.write(Bytes), Bytes.size());
}
