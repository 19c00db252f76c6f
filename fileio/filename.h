#pragma once

// File names as the bytes the user gave. A name on Linux is any bytes but NUL and '/' between
// its folders, not always UTF-8; Qt turns names into text and back through UTF-8 (QFile's
// encodeName and decodeName, QCoreApplication::arguments), which makes each byte that is not
// UTF-8 a U+FFFD, so the name opened, made or listed is no longer the one given.
//
// Here a name is a QString that gives back its bytes: UTF-8 is decoded as such, and each byte of
// an ill-formed sequence becomes the lone surrogate U+DC00 + byte (U+DC80 to U+DCFF, as Python's
// "surrogateescape" does), which no UTF-8 decodes to; nameBytes() turns it back into that byte.
// Every name the programs take from the command line or from a folder listing is decoded by
// nameOf(), and every call that hands a name to the system (open, stat, rename, unlink, mkdir,
// opendir) gets nameBytes() of it: only fileio/ does such calls, through these two. Such a name
// is never given to QFile, QFileInfo, QDir or QSaveFile, which would re-encode it through UTF-8;
// string operations on it (QFileInfo's fileName() or path(), joining with '/') keep it whole.
// fileio::quotedName() (fileio/messages.h) shows such a name in a message.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace fileio {

// Returns the bytes of Name for the system: UTF-8, each U+DC80 to U+DCFF alone (not the second
// half of a surrogate pair) as the one byte it stands for.
QByteArray nameBytes(QStringView Name);

// Returns Bytes, a name as the system gives it, as a name that nameBytes() gives back whole.
QString nameOf(QByteArrayView Bytes);

// Returns the byte that Code stands for in a name made by nameOf() (0x80 to 0xff), or -1 when
// Code is a character of its own.
int rawByteOf(char16_t Code);

// Returns Argv[0] to Argv[Argc - 1] decoded by nameOf(): the command line as the bytes given,
// where QCoreApplication::arguments() would make a U+FFFD of each byte that is not UTF-8.
QStringList argumentsOf(int Argc, const char *const *Argv);

// What stands under a name, looked at without following a final link (lstat).
enum class NameKind { Missing, File, Folder, Link, Other };
NameKind kindOfName(const QString &Name);

// Returns true when Name is a folder or a link that leads to one (stat).
bool isFolder(const QString &Name);

// Returns true when something stands under Name, a link leading nowhere included (lstat).
bool nameExists(const QString &Name);

// Returns true when Name is, or leads through links to, something that exists (stat).
bool leadsToSomething(const QString &Name);

// Returns true when Name is a regular file or a link that leads to one (stat).
bool isRegularFile(const QString &Name);

// Returns the names in Folder (without "." and ".."), in the order of the bytes, or an empty
// list when it cannot be read.
QStringList folderEntries(const QString &Folder);

// Returns Name with every link and "." or ".." resolved (realpath), or an empty text when it
// does not exist.
QString resolvedPath(const QString &Name);

// Returns Name as an absolute path: the working folder joined to a relative one, both as bytes.
QString absolutePath(const QString &Name);

// Makes the folder Name (mode 0777 less the umask); returns 0 or the errno of the failure.
int makeFolder(const QString &Name);

// Removes the folder Name when it is empty; returns whether it went.
bool removeFolder(const QString &Name);

// Writes all of Bytes to the open descriptor Handle, going on after interruptions; returns 0 or
// the errno of the failure (ENOSPC for a write that stores nothing).
int writeAll(int Handle, const QByteArray &Bytes);

} // namespace fileio
