#pragma once

// What fileio/ refuses or reports, as values (message/message.h): the English here, from one
// switch; the window's Polish in app/polish_fileio.cpp, from one switch over the same rules.

#include "message/message.h"

namespace fileio {

enum class Rule {
    // An output (File) could not be written or put in place for the system's reason (Errno).
    CannotWrite,
    // File is a folder.
    OutputIsFolder,
    // The folder Args[0] of File does not exist.
    FolderMissing,
    // File lies outside the folder of its set, Args[0].
    NotInSetFolder,
    // File is a symbolic link, never replaced by an output.
    OutputIsLink,
    // File is neither a regular file nor a folder nor a link.
    OutputNotRegular,
    // File belongs to another user, who would lose it.
    OutputOfOtherUser,
    // File is immutable (chattr +i).
    OutputImmutable,
    // File is append-only (chattr +a).
    OutputAppendOnly,
    // File has no write permission for its owner: refused even for a privileged user.
    OutputReadOnly,
    // The folder of File forbids renaming (chattr +i or +a).
    FolderForbidsRenaming,
    // File is the same file as the run's input Args[0].
    OutputIsInput,
    // Another export in the folder (Args[1]) still holds its lock after Args[0] seconds; File is
    // the prefix.
    LockTimeout,
    // The lock file File of the folder Args[1] belongs to another user, Args[0].
    LockOfOtherUser,
    // The lock file File of the folder Args[0] is not a regular file (a link, a FIFO).
    LockNotRegular,
    // The journal File of an interrupted export is not a regular file; never replayed.
    JournalNotRegular,
    // The journal File belongs to another user, Args[0]; never replayed.
    JournalOfOtherUser,
    // The journal File is larger than Args[0] bytes; never replayed.
    JournalTooLarge,
    // The journal File names Args[0] (on Line), which is not a file name of its own set.
    JournalForeignName,
    // The journal File is not in the journal's form (Line); never replayed.
    JournalMalformed,
    // The journal File cannot be read (Errno).
    JournalUnreadable,
    // Notice: an interrupted export's commit, which had begun renaming, was finished in File's
    // folder: Args are the files it gave their new versions.
    FinishedInterrupted,
    // Notice: an interrupted export that had not begun renaming was undone in File's folder:
    // Args are the files it would have written, which kept their old versions.
    UndidInterrupted,
};

using Message = message::Message<Rule>;

// Returns the English text of Value, for the command line: e.g. "cannot write out/army.png: No
// space left on device".
QString englishText(const Message &Value);

// Returns Name (a name as fileio/filename.h holds it) the one way every message shows a file's
// name: as it is, unless it holds a control character, a byte that is not UTF-8 or a quote;
// then quoted as ls --quoting-style=shell-escape quotes it, which a shell reads back as the
// name: 'arm'$'\351''y', 'a'$'\n''b', "it's".
QString quotedName(const QString &Name);

} // namespace fileio
