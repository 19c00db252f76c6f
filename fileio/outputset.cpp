#include "outputset.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace fileio {

namespace {

[[noreturn]] void fail(const QString &FileName, const QString &Why)
{
    throw EOutputError(u"cannot write %1: %2"_s.arg(QDir::toNativeSeparators(FileName), Why).toStdString());
}

mode_t processUmask()
{
    const mode_t Mask = ::umask(0);
    ::umask(Mask);
    return Mask;
}

} // namespace

struct OutputSet::Staged
{
    QString FileName;
    QString Temporary; // the written file, beside FileName
};

OutputSet::OutputSet() = default;

OutputSet::~OutputSet()
{
    for (const auto &File : Files)
        if (!File->Temporary.isEmpty())
            QFile::remove(File->Temporary);
}

void OutputSet::write(const QString &FileName, const std::function<void(QIODevice &)> &Write)
{
    const QFileInfo Target(FileName);
    if (Target.isDir())
        fail(FileName, u"it is a folder"_s);
    if (!Target.absoluteDir().exists())
        fail(FileName, u"the folder %1 does not exist"_s.arg(QDir::toNativeSeparators(Target.absolutePath())));
    auto Temporary = std::make_unique<QTemporaryFile>(Target.absolutePath() + u"/."_s +
                                                      Target.fileName() + u".XXXXXX"_s);
    if (!Temporary->open())
        fail(FileName, Temporary->errorString());
    Write(*Temporary);
    if (!Temporary->flush() || Temporary->error() != QFileDevice::NoError)
        fail(FileName, Temporary->errorString());
    // On disk before it can take the name, so that a crash cannot leave a named empty file.
    if (::fsync(Temporary->handle()) != 0)
        fail(FileName, QString::fromLocal8Bit(std::strerror(errno)));
    // Named now and let go: a temporary file object holds its descriptor until it is
    // destroyed, and a list with many GIFs would run out of descriptors. From here on the set
    // removes the file itself.
    const QString Name = Temporary->fileName();
    if (Name.isEmpty() || !QFile::exists(Name))
        fail(FileName, Temporary->errorString());
    Temporary->setAutoRemove(false);
    Temporary.reset();
    Files.push_back(std::make_unique<Staged>(Staged{FileName, Name}));
}

void OutputSet::commit()
{
    const mode_t Mask = processUmask();
    for (const auto &File : Files) {
        const QByteArray From = QFile::encodeName(File->Temporary);
        const QByteArray To = QFile::encodeName(File->FileName);
        // The temporary was made private; the output gets the old file's mode, or a new one's.
        struct stat Old{};
        const mode_t Mode = ::stat(To.constData(), &Old) == 0 ? (Old.st_mode & 07777) : (0666 & ~Mask);
        if (::chmod(From.constData(), Mode) != 0 || std::rename(From.constData(), To.constData()) != 0)
            fail(File->FileName, QString::fromLocal8Bit(std::strerror(errno)));
        // The temporary's name is gone: nothing is left to remove.
        File->Temporary.clear();
    }
    Files.clear();
}

QStringList OutputSet::fileNames() const
{
    QStringList Names;
    for (const auto &File : Files)
        Names << File->FileName;
    return Names;
}

} // namespace fileio
