#include "charlist/listfile.h"

#include "fileio/messages.h"
#include "fileio/safesave.h"

#include <QDir>

namespace charlist {

QByteArray listFileBytes(const QStringList &Lines)
{
    QByteArray Bytes;
    for (const QString &Line : Lines) {
        Bytes += Line.toLocal8Bit();
        Bytes += "\r\n";
    }
    return Bytes;
}

void saveListFile(const QStringList &Lines, const QString &FileName)
{
    switch (fileio::saveFile(FileName, listFileBytes(Lines))) {
    case fileio::SaveResult::Saved:
        return;
    case fileio::SaveResult::CannotCreate:
        throw EFCreateError(fileio::quotedName(QDir::toNativeSeparators(FileName)));
    case fileio::SaveResult::WriteFailed:
        throw EWriteError();
    }
}

} // namespace charlist
