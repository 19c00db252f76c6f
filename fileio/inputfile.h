#pragma once

// Opening a file that the user named as input (a list, a sheet) so that nothing can hang on it:
// only a regular file is opened, and the open itself never waits (a FIFO with no writer, a
// device that waits for a carrier).

#include <QFile>
#include <QString>

#include <memory>

namespace fileio {

// What stands under a name that is not a regular file.
enum class InputKind {
    Regular,
    Missing,         // no such file, or a link leading nowhere
    Folder,
    Fifo,
    Device,          // a character or block device
    Socket,
    Other,
};

struct OpenedInput
{
    std::unique_ptr<QFile> File; // open for reading; null when refused
    InputKind Kind = InputKind::Missing;
    int Error = 0;               // errno of a regular file that could not be opened, else 0
};

// Opens FileName (links followed) for reading when it is a regular file. Anything else is not
// opened at all, and Kind says what it is; a regular file that cannot be opened gives the
// system's errno in Error.
OpenedInput openRegularInput(const QString &FileName);

// Returns the kind in a few English words for a message, e.g. "a FIFO" or "a device".
QString inputKindText(InputKind Kind);

} // namespace fileio
