#include "charlist/listfile.h"

#include "charlist/listmessage.h"

#include "fileio/messages.h"
#include "fileio/safesave.h"

#include <QDir>

namespace charlist {

QByteArray listFileBytes(const LineTable &Lines)
{
    return Lines.fileBytes();
}

QByteArray listFileBytes(const QStringList &Lines)
{
    return LineTable(Lines).fileBytes();
}

void saveListFile(const QStringList &Lines, const QString &FileName)
{
    saveListFile(LineTable(Lines), FileName);
}

void saveListFile(const LineTable &Lines, const QString &FileName)
{
    const fileio::SaveResult Result = fileio::saveFile(FileName, listFileBytes(Lines));
    // Over a list that an interrupted save left, the list as it was is still in its recovery
    // copy: the one thing the user needs to know of the failure.
    if (Result != fileio::SaveResult::Saved)
        if (const QString Copy = fileio::interruptedSaveCopy(FileName); !Copy.isEmpty())
            throw listError({Rule::NotSavedCopyKept, FileName, 0, {Copy}, 0});
    switch (Result) {
    case fileio::SaveResult::Saved:
        return;
    case fileio::SaveResult::CannotCreate:
        throw EFCreateError(fileio::quotedName(QDir::toNativeSeparators(FileName)));
    case fileio::SaveResult::WriteFailed:
        throw EWriteError();
    }
}

} // namespace charlist
