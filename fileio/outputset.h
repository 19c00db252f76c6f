#pragma once

// The staged output set (the exporter's outputs): a set of output files in one folder that
// appear together or not at all.
//
// A set belongs to a prefix, a path such as "out/army" that its outputs' names start with, and
// every output lies in the prefix's folder. While the set lives it holds an advisory lock of that
// prefix (flock on a lock file in the folder), so that two runs on one prefix never mix their
// files; a second set waits for the lock up to a timeout. Taking the lock, a set first finishes
// what a killed run on the prefix left: a commit cut short is completed (or its rollback
// finished) from its journal, and leftover temporaries and kept old versions are removed. Only
// files of the set's own naming for that prefix are touched (".taliwor-<hash of the prefix>-...",
// short, so that they fit wherever the outputs' names fit).
//
// Each output is written through a callback into a temporary file beside its target and flushed
// to disk; no file of the outputs' names is created or changed until commit(). commit() first
// checks that every target can be replaced, then keeps a link to each old file, writes a journal
// of the renames, renames every temporary over its target, and removes the journal and the old
// versions. Should a rename still fail, the files already replaced get their old versions back.
// SIGINT and SIGTERM (with installInterruptCleanup) remove the temporaries of every live set
// and end the process with the signal; during the renames they wait until the set is whole.
//
// The rule for targets that already exist (the same for the list file where it applies):
// - a symbolic link is refused, not followed or replaced;
// - a file this process may not write (read-only, like cp's "Permission denied") is refused;
// - a file of another user is refused, as its owner would be lost;
// - an immutable or append-only file, or a folder that forbids renaming over it (sticky), is
//   refused;
// - anything but a regular file is refused.
// A regular file of this user is replaced: it keeps its permission bits, and a second hard link
// to it keeps the old contents.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QIODevice;

namespace fileio {

// An output that could not be written or put in place; what() names the file and the cause,
// in English, e.g. "cannot write out/army.png: No space left on device".
class EOutputError : public std::runtime_error
{
public:
    EOutputError(const QString &FileName, const QString &Reason);
    explicit EOutputError(const std::string &Message) : std::runtime_error(Message) {}

    const QString &fileName() const { return File; }
    // The cause alone, usually the system's words (strerror).
    const QString &reason() const { return Why; }

private:
    QString File;
    QString Why;
};

// An output that is the same file as one of the run's inputs; nothing was written.
class EOutputIsInput : public EOutputError
{
public:
    EOutputIsInput(const QString &Output, const QString &Input);
    const QString &input() const { return Input_; }

private:
    QString Input_;
};

class OutputSet
{
public:
    // Takes the lock of Prefix (waiting up to LockTimeoutMs for another set that holds it) and
    // cleans up what a killed run on Prefix left. Throws EOutputError when the folder does not
    // exist or the lock cannot be had in time.
    explicit OutputSet(const QString &Prefix, int LockTimeoutMs = 10'000);
    ~OutputSet();
    OutputSet(const OutputSet &) = delete;
    OutputSet &operator=(const OutputSet &) = delete;

    // Refuses any output that is the same file as one of Inputs (the same device and inode, or
    // the same path once links are resolved): throws EOutputIsInput now for any of Outputs, the
    // names the set is about to write, and from then on write() does for any other.
    void protectInputs(const QStringList &Inputs, const QStringList &Outputs = {});

    // Writes the output FileName (in the prefix's folder) through Write, which gets the open
    // temporary file. Throws EOutputIsInput, or EOutputError when the temporary cannot be made,
    // written or flushed, naming the system's reason; lets what Write throws pass unless the
    // file itself failed. The set then keeps none of this file.
    void write(const QString &FileName, const std::function<void(QIODevice &)> &Write);

    // Gives every written output its name, as described above. Throws EOutputError, with every
    // existing file as it was, when a target cannot be replaced or a rename fails.
    void commit();

    // Returns the names written so far, in order.
    QStringList fileNames() const;

    // Returns the file names, without folder, of the set's own temporaries, lock, journal and
    // kept old versions for Prefix: how a killed run's leftovers are known.
    static QString ownNameStem(const QString &Prefix);

private:
    void refuseInput(const QString &FileName) const;

    struct Staged;
    struct Lock;
    std::vector<std::unique_ptr<Staged>> Files;
    std::unique_ptr<Lock> Held;
    QString Folder;
    QString Stem;
    int LockError = 0; // errno of a lock file that could not be made
    std::vector<std::pair<quint64, quint64>> InputIds; // device and inode of each input
    QStringList InputPaths;                            // canonical paths of the inputs
    QStringList InputNames;                            // as given, for messages
};

// Makes SIGINT and SIGTERM remove the temporaries of every live output set before the process
// ends with the signal. A program calls it once, before any set is made.
void installInterruptCleanup();

} // namespace fileio
