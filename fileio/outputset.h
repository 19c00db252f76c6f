#pragma once

// The staged output set (the exporter's outputs): a set of output files in one folder that
// appear together or not at all.
//
// A set belongs to a prefix, a path such as "out/army" that its outputs' names start with, and
// every output lies in the prefix's folder. While the set lives it holds an advisory lock of that
// folder (flock on the lock file ".taliwor-lock" there), so that two runs whose files could meet
// (one prefix, or "army" whose pages are army-1.* beside "army-1") never commit at once; a
// second set waits for the lock up to a timeout, and SIGINT or SIGTERM end that wait at once.
// The lock file must be a regular file of this user; another user's is refused, naming it.
//
// Taking the lock, a set first settles what a killed run in the folder left, by its journal:
// - a journal is read only when it is a regular file of this user, opened without following a
//   link and without waiting, of at most JournalLimit bytes, and when every name in it is a
//   bare file name of its own set's form: its temporaries and old versions, and targets that
//   start with its prefix's file name (or "$" and that name). Anything else is refused with a
//   message naming the journal and why (EOutputError), and never replayed: a run never renames
//   or removes anything outside its folder, nor any file of a name not its own;
// - a commit that had begun renaming is finished (or, when it was rolling back, its rollback);
// - a commit that had not begun renaming (every temporary still there) is undone: every target
//   keeps its old version, so a killed run that never replaced a file changes none;
// and then its leftover temporaries and kept old versions go. What was settled is told by
// recovered(), before anything of the new run is written.
//
// Each output is written through a callback into a temporary file beside its target and flushed
// to disk; no file of the outputs' names is created or changed until commit(). commit() first
// checks that every target can be replaced, then keeps a link to each old file, writes a journal
// of the renames, renames every temporary over its target, and removes the journal and the old
// versions. Should a rename still fail, the files already replaced get their old versions back.
// SIGINT and SIGTERM (with installInterruptCleanup) remove the temporaries of every live set,
// its lock and the folders registered as made for the run, and end the process with the
// signal; during the renames they wait until the set is whole.
//
// The rule for targets that already exist (the same for the list file where it applies):
// - a symbolic link is refused, not followed or replaced;
// - a file this process may not write (read-only, like cp's "Permission denied") is refused, and
//   so is a file whose owner has no write permission, even for a privileged user;
// - a file of another user is refused, as its owner would be lost;
// - an immutable or append-only file, or a folder that forbids renaming over it (sticky), is
//   refused;
// - anything but a regular file is refused.
// A regular file of this user is replaced: it keeps its permission bits, and a second hard link
// to it keeps the old contents.
//
// Every refusal is a fileio::Message (fileio/messages.h), carried by EOutputError.

#include "fileio/messages.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QIODevice;

namespace fileio {

// An output that could not be written or put in place, or a set that cannot begin; what() is
// the English text, e.g. "cannot write out/army.png: No space left on device".
class EOutputError : public message::EMessage<Rule>
{
public:
    explicit EOutputError(const Message &Carried);
    // Rule::CannotWrite for FileName with the system's reason Errno.
    EOutputError(const QString &FileName, int Errno);

    const QString &fileName() const { return Value.File; }
};

// An output that is the same file as one of the run's inputs (Rule::OutputIsInput); nothing was
// written.
class EOutputIsInput : public EOutputError
{
public:
    using EOutputError::EOutputError;
};

class OutputSet
{
public:
    // Takes the lock of Prefix's folder (waiting up to LockTimeoutMs for another set that holds
    // it) and settles what a killed run there left. Throws EOutputError when the lock cannot be
    // had in time or is another user's, or a journal is refused; a folder that does not exist or
    // takes no new file is reported by the first write.
    // A journal larger than this is refused: one line per output, so a list of many thousand
    // characters with every format and a GIF each still fits.
    static constexpr qint64 JournalLimit = 4 << 20;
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

    // What taking the lock settled: one notice (Rule::FinishedInterrupted or
    // Rule::UndidInterrupted) per killed run's journal, in the order they were found.
    const QList<Message> &recovered() const { return Recovered; }

    // Returns the file names, without folder, of the set's own temporaries, journal and kept old
    // versions for Prefix: how a killed run's leftovers are known.
    static QString ownNameStem(const QString &Prefix);
    // The lock file's name in every folder, the same for every prefix.
    static QString lockName();

private:
    void refuseInput(const QString &FileName) const;
    void takeLock(int LockTimeoutMs);
    void settleInterrupted();

    struct Step;
    std::vector<Step> checkTargets();
    void keepOldVersions(std::vector<Step> &Steps);
    int writeJournal(const std::vector<Step> &Steps);
    size_t renameAll(std::vector<Step> &Steps, int &Error);
    void rollBack(std::vector<Step> &Steps, size_t Done, int JournalHandle, bool &Unsettled);
    class CommitWindow;

    struct Staged;
    struct Lock;
    std::vector<std::unique_ptr<Staged>> Files;
    std::unique_ptr<Lock> Held;
    QString Folder;
    QString Base; // the prefix's file name, which every output's name starts with
    QString Stem;
    QList<Message> Recovered;
    int LockError = 0; // errno of a lock file that could not be made
    std::vector<std::pair<quint64, quint64>> InputIds; // device and inode of each input
    QStringList InputPaths;                            // canonical paths of the inputs
    QStringList InputNames;                            // as given, for messages
};

// Makes SIGINT and SIGTERM remove the temporaries and locks of every live output set, and the
// folders registered with registerMadeFolder(), before the process ends with the signal. A
// signal that the process inherited as ignored (a background job of a script) stays ignored. A
// program calls it once, before any set is made.
void installInterruptCleanup();

// Registers Folder, made for this run, to be removed (when empty) by SIGINT or SIGTERM; folders
// are removed newest first, so register them outermost first. Returns a handle for
// forgetMadeFolder().
void *registerMadeFolder(const QString &Folder);
// The run keeps the folder: a signal no longer removes it.
void forgetMadeFolder(void *Handle);

} // namespace fileio
