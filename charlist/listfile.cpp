#include "listfile.h"

#include <QDir>
#include <QSaveFile>

QByteArray ListFileBytes(const QStringList &Lines)
{
    QByteArray Bytes;
    for (const QString &Line : Lines) {
        Bytes += Line.toLocal8Bit();
        Bytes += "\r\n";
    }
    return Bytes;
}

void SaveListFile(const QStringList &Lines, const QString &FileName)
{
    const QByteArray Bytes = ListFileBytes(Lines);
    QSaveFile File(FileName);
    File.setDirectWriteFallback(true);
    // Unbuffered, so that a disk that fills part way shows as a short write here: a buffered
    // save file loses the error in its final flush and commits the fragment as if whole.
    if (!File.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFCreateError(QDir::toNativeSeparators(FileName));
    if (File.write(Bytes) != Bytes.size() || File.error() != QFileDevice::NoError) {
        File.cancelWriting();
        throw EWriteError();
    }
    if (!File.commit()) {
        // Everything was written, but the new file could not replace the old one.
        if (File.error() == QFileDevice::RenameError)
            throw EFCreateError(QDir::toNativeSeparators(FileName));
        throw EWriteError();
    }
}
