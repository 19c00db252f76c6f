#include "fileio/filename.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace fileio {

namespace {

// The first of the 128 code units that stand for the bytes 0x80 to 0xff.
constexpr char16_t EscapeBase = 0xDC00;

void appendUtf8(QByteArray &Out, char32_t Code)
{
    if (Code < 0x80) {
        Out += char(Code);
    } else if (Code < 0x800) {
        Out += char(0xC0 | (Code >> 6));
        Out += char(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
        Out += char(0xE0 | (Code >> 12));
        Out += char(0x80 | ((Code >> 6) & 0x3F));
        Out += char(0x80 | (Code & 0x3F));
    } else {
        Out += char(0xF0 | (Code >> 18));
        Out += char(0x80 | ((Code >> 12) & 0x3F));
        Out += char(0x80 | ((Code >> 6) & 0x3F));
        Out += char(0x80 | (Code & 0x3F));
    }
}

// Returns the length of the well-formed UTF-8 sequence at Bytes[At] (RFC 3629: no overlong
// form, no surrogate, nothing past U+10FFFF) and its code point in Code, or 0.
int sequenceAt(QByteArrayView Bytes, qsizetype At, char32_t &Code)
{
    const uchar Lead = uchar(Bytes[At]);
    int Length = 0;
    char32_t Least = 0;
    if (Lead < 0x80) {
        Code = Lead;
        return 1;
    }
    if (Lead >= 0xC2 && Lead <= 0xDF) {
        Length = 2;
        Code = Lead & 0x1F;
        Least = 0x80;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
        Length = 3;
        Code = Lead & 0x0F;
        Least = 0x800;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
        Length = 4;
        Code = Lead & 0x07;
        Least = 0x10000;
    } else {
        return 0;
    }
    if (At + Length > Bytes.size())
        return 0;
    for (int Index = 1; Index < Length; ++Index) {
        const uchar Next = uchar(Bytes[At + Index]);
        if ((Next & 0xC0) != 0x80)
            return 0;
        Code = (Code << 6) | (Next & 0x3F);
    }
    if (Code < Least || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
        return 0;
    return Length;
}

} // namespace

int rawByteOf(char16_t Code)
{
    return Code >= EscapeBase + 0x80 && Code <= EscapeBase + 0xFF ? int(Code - EscapeBase) : -1;
}

QByteArray nameBytes(QStringView Name)
{
    QByteArray Out;
    Out.reserve(Name.size());
    for (qsizetype At = 0; At < Name.size(); ++At) {
        const char16_t Unit = Name[At].unicode();
        if (QChar::isHighSurrogate(Unit) && At + 1 < Name.size() && QChar::isLowSurrogate(Name[At + 1].unicode())) {
            appendUtf8(Out, QChar::surrogateToUcs4(Unit, Name[At + 1].unicode()));
            ++At;
        } else if (const int Byte = rawByteOf(Unit); Byte >= 0) {
            Out += char(Byte);
        } else {
            // A lone surrogate of no byte comes from no name read here: it goes in the form
            // UTF-8 would give it, a name of its own.
            appendUtf8(Out, Unit);
        }
    }
    return Out;
}

QString nameOf(QByteArrayView Bytes)
{
    QString Out;
    Out.reserve(Bytes.size());
    for (qsizetype At = 0; At < Bytes.size();) {
        char32_t Code = 0;
        if (const int Length = sequenceAt(Bytes, At, Code)) {
            if (Code < 0x10000) {
                Out += QChar(char16_t(Code));
            } else {
                Out += QChar(QChar::highSurrogate(Code));
                Out += QChar(QChar::lowSurrogate(Code));
            }
            At += Length;
        } else {
            // One byte at a time: what follows may start a well-formed sequence.
            Out += QChar(char16_t(EscapeBase + uchar(Bytes[At])));
            ++At;
        }
    }
    return Out;
}

QStringList argumentsOf(int Argc, const char *const *Argv)
{
    QStringList Arguments;
    for (int Index = 0; Index < Argc && Argv[Index]; ++Index)
        Arguments << nameOf(QByteArrayView(Argv[Index]));
    return Arguments;
}

NameKind kindOfName(const QString &Name)
{
    struct stat Info {};
    if (::lstat(nameBytes(Name).constData(), &Info) != 0)
        return NameKind::Missing;
    if (S_ISREG(Info.st_mode))
        return NameKind::File;
    if (S_ISDIR(Info.st_mode))
        return NameKind::Folder;
    if (S_ISLNK(Info.st_mode))
        return NameKind::Link;
    return NameKind::Other;
}

bool isFolder(const QString &Name)
{
    struct stat Info {};
    return ::stat(nameBytes(Name).constData(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

bool nameExists(const QString &Name)
{
    struct stat Info {};
    return ::lstat(nameBytes(Name).constData(), &Info) == 0;
}

bool leadsToSomething(const QString &Name)
{
    struct stat Info {};
    return ::stat(nameBytes(Name).constData(), &Info) == 0;
}

bool isRegularFile(const QString &Name)
{
    struct stat Info {};
    return ::stat(nameBytes(Name).constData(), &Info) == 0 && S_ISREG(Info.st_mode);
}

QStringList folderEntries(const QString &Folder)
{
    const std::unique_ptr<DIR, int (*)(DIR *)> Dir(::opendir(nameBytes(Folder.isEmpty() ? u"."_s : Folder).constData()),
                                                   ::closedir);
    if (!Dir)
        return {};
    QList<QByteArray> Names;
    while (const dirent *Entry = ::readdir(Dir.get())) {
        const QByteArrayView Name(Entry->d_name);
        if (Name != "." && Name != "..")
            Names << Name.toByteArray();
    }
    std::sort(Names.begin(), Names.end());
    QStringList Decoded;
    for (const QByteArray &Name : std::as_const(Names))
        Decoded << nameOf(Name);
    return Decoded;
}

QString resolvedPath(const QString &Name)
{
    const std::unique_ptr<char, void (*)(void *)> Resolved(::realpath(nameBytes(Name).constData(), nullptr), std::free);
    return Resolved ? nameOf(QByteArrayView(Resolved.get())) : QString();
}

QString absolutePath(const QString &Name)
{
    if (Name.startsWith(u'/'))
        return QDir::cleanPath(Name);
    const std::unique_ptr<char, void (*)(void *)> Working(::getcwd(nullptr, 0), std::free);
    const QString Here = Working ? nameOf(QByteArrayView(Working.get())) : QDir::currentPath();
    // cleanPath works on the text alone: the bytes a name stands for stay.
    return QDir::cleanPath(Name.isEmpty() ? Here : Here + u'/' + Name);
}

int makeFolder(const QString &Name)
{
    return ::mkdir(nameBytes(Name).constData(), 0777) == 0 ? 0 : errno;
}

bool removeFolder(const QString &Name)
{
    return ::rmdir(nameBytes(Name).constData()) == 0;
}

int writeAll(int Handle, const QByteArray &Bytes)
{
    qsizetype Done = 0;
    while (Done < Bytes.size()) {
        const ssize_t Written = ::write(Handle, Bytes.constData() + Done, size_t(Bytes.size() - Done));
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written <= 0)
            return Written < 0 ? errno : ENOSPC;
        Done += Written;
    }
    return 0;
}

} // namespace fileio
