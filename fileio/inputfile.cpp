#include "fileio/inputfile.h"

#include "fileio/filename.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace fileio {

namespace {

InputKind kindOf(mode_t Mode)
{
    if (S_ISREG(Mode))
        return InputKind::Regular;
    if (S_ISDIR(Mode))
        return InputKind::Folder;
    if (S_ISFIFO(Mode))
        return InputKind::Fifo;
    if (S_ISCHR(Mode) || S_ISBLK(Mode))
        return InputKind::Device;
    if (S_ISSOCK(Mode))
        return InputKind::Socket;
    return InputKind::Other;
}

} // namespace

OpenedInput openRegularInput(const QString &FileName)
{
    OpenedInput Result;
    const QByteArray Name = nameBytes(FileName);
    struct stat Info {};
    // Looked at before it is opened: opening some devices already does something.
    if (::stat(Name.constData(), &Info) != 0) {
        Result.Kind = errno == ENOENT || errno == ENOTDIR ? InputKind::Missing : InputKind::Regular;
        Result.Error = Result.Kind == InputKind::Regular ? errno : 0;
        return Result;
    }
    Result.Kind = kindOf(Info.st_mode);
    if (Result.Kind != InputKind::Regular)
        return Result;
    // Without waiting, should another file have taken the name since the look.
    const int Handle = ::open(Name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Handle < 0) {
        Result.Error = errno;
        return Result;
    }
    if (::fstat(Handle, &Info) != 0 || (Result.Kind = kindOf(Info.st_mode)) != InputKind::Regular) {
        ::close(Handle);
        return Result;
    }
    // A regular file never blocks; the flag goes so that reads behave as usual.
    const int Flags = ::fcntl(Handle, F_GETFL);
    if (Flags != -1)
        (void)::fcntl(Handle, F_SETFL, Flags & ~O_NONBLOCK);
    auto File = std::make_unique<QFile>(FileName);
    if (!File->open(Handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(Handle);
        Result.Error = EIO;
        return Result;
    }
    Result.File = std::move(File);
    return Result;
}

QString inputKindText(InputKind Kind)
{
    switch (Kind) {
    case InputKind::Regular:
        return u"a file"_s;
    case InputKind::Missing:
        return u"nothing"_s;
    case InputKind::Folder:
        return u"a folder"_s;
    case InputKind::Fifo:
        return u"a FIFO"_s;
    case InputKind::Device:
        return u"a device"_s;
    case InputKind::Socket:
        return u"a socket"_s;
    case InputKind::Other:
        break;
    }
    // Reached by Other, and by a value outside the enumeration.
    return u"not a regular file"_s;
}

} // namespace fileio
