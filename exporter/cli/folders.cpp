#include "exporter/cli/folders.h"

#include "fileio/filename.h"
#include "fileio/messages.h"
#include "fileio/outputset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

MadeFolders::~MadeFolders()
{
    // rmdir takes only an empty folder, so a file that another process put there meanwhile
    // keeps its folder.
    for (auto Folder = Made.crbegin(); Folder != Made.crend(); ++Folder)
        fileio::removeFolder(*Folder);
    for (void *Handle : Registered)
        fileio::forgetMadeFolder(Handle);
}

void MadeFolders::keep()
{
    Made.clear();
    for (void *Handle : Registered)
        fileio::forgetMadeFolder(Handle);
    Registered.clear();
}

QString MadeFolders::make(const QString &Folder)
{
    // The missing ones, from Folder outwards, each named as the user wrote it.
    const QString Clean = QDir::cleanPath(Folder);
    QStringList Missing;
    for (QString At = Clean; !fileio::leadsToSomething(At);) {
        Missing.prepend(At);
        const qsizetype Slash = At.lastIndexOf(u'/');
        if (Slash <= 0) // "out" or "/out": its parent is the working folder or the root
            break;
        At = At.first(Slash);
    }
    for (const QString &Path : std::as_const(Missing)) {
        // Named for SIGINT and SIGTERM before it exists, so that a signal as mkdir returns
        // still finds it.
        void *Handle = fileio::registerMadeFolder(Path);
        if (const int Error = fileio::makeFolder(Path); Error != 0) {
            fileio::forgetMadeFolder(Handle);
            return u"cannot make the folder %1: %2"_s.arg(fileio::quotedName(QDir::toNativeSeparators(Path)),
                                                          message::systemReason(Error));
        }
        Made << Path;
        Registered << Handle;
    }
    if (!fileio::isFolder(Clean))
        return u"cannot make the folder %1: a file of that name is in the way"_s.arg(
            fileio::quotedName(QDir::toNativeSeparators(Clean)));
    return {};
}
