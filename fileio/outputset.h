#pragma once

// The staged output set (the exporter's outputs): a set of output files that appear together or
// not at all. Each is written to a temporary file in its own folder, and only when every one is
// written and flushed to disk do they take their names, one after the other. Until then no file of those names is created or changed;
// an error, or dropping the set uncommitted, removes the temporaries. Like QSaveFile, but for
// many files at once without holding a descriptor open for each.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QIODevice;
class QTemporaryFile;

namespace fileio {

// An output that could not be written or put in place; what() names the file and the cause,
// in English.
class EOutputError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class OutputSet
{
public:
    OutputSet();
    ~OutputSet();
    OutputSet(const OutputSet &) = delete;
    OutputSet &operator=(const OutputSet &) = delete;

    // Writes the output FileName through Write, which gets the open temporary file. Throws
    // EOutputError when the temporary cannot be made, written or flushed, and lets what Write
    // throws pass; the set then keeps none of this file.
    void write(const QString &FileName, const std::function<void(QIODevice &)> &Write);

    // Gives every written output its name, replacing files of those names (keeping their
    // permissions; new files get the usual ones of the process's umask). Throws EOutputError
    // when one cannot be put in place: those before it have their new contents then.
    void commit();

    // Returns the names written so far, in order.
    QStringList fileNames() const;

private:
    struct Staged;
    std::vector<std::unique_ptr<Staged>> Files;
};

} // namespace fileio
