#pragma once

// The list reader's refusals as values (message/message.h): the rule a list file or one of its
// lines broke, with what it names. English for the command line from the one switch in
// listmessage.cpp; the window's Polish from the one in app/polish_charlist.cpp.

#include "message/message.h"

#include <QString>

namespace charlist {

// The rule a list broke. Args, in order, where a rule has them: "field" is a field's number in
// its line from 1; "layer" a layer's number, 0 body ... 3 shield (layerArgument), the owner of a
// first frame; "code" a code point in upper-case hex of at least four digits.
enum class Rule {
    NoSuchFile,   // the file does not exist
    Folder,       // a folder stands under the name
    NotRegular,   // a FIFO, a device, a socket: Args {the fileio::InputKind's number}
    CannotOpen,   // a regular file the system would not open: Errno
    Interrupted,  // a save killed part way left it (its first byte a NUL): Args {the recovery
                  // copy that holds the list as it was, fileio::interruptedSaveCopy()}
    CannotRead,   // reading failed: Args {the device's own words}; Errno for a file, else 0
    TooLarge,     // more than MaxListFileBytes
    Utf16,        // UTF-16 text
    TooLong,      // a line longer than MaxListLineBytes
    Nul,          // a NUL byte
    NotUtf8,      // bytes that are not UTF-8
    CrAlone,      // lines that end in a CR without its LF (a file with no LF at all)
    CrInLine,     // a CR inside a line of a file whose lines end in LF: Args {field}
    Control,      // Args {code}
    Tab,          // Args {field}
    OtherSpace,   // a space character other than U+0020: Args {code, field}
    Invisible,    // a format or line-separator character: Args {code, field}
    LookAlike,    // a character that looks like ASCII text: Args {code, its Unicode name, what it looks like, field}
    EmptyLine,    //
    EmptyField,   // Args {field}
    FieldCount,   // fewer than four fields: Args {how many}
    NotInteger,   // Args {the field's text}
    OutOfRange,   // an integer past 32 bits: Args {layer, the field's text, lowest, highest}
    BodyMinusOne, //
    Negative,     // below -1: Args {layer, the number}
    NotRowStart,  // not a multiple of a row's frames: Args {layer, the number, frames per row}
    PastLastRow,  // Args {layer, the number, the sheet's rows, its last first frame}
    EmptySheet,   // a row of a sheet that has none: Args {layer, the number}
    TokenForm,    // a colour token's form: Args {the token}, as the other token rules
    TokenLayer,   // an unknown layer
    TokenRole,    // a role the layer does not have
    TokenColour,  // a colour not "#rrggbb"
    TokenTwice,   // a role given twice in the line
    NoCharacter,  // a list to export that holds no character
    NotSavedCopyKept, // a save that failed over a list that an interrupted save left: Args {the
                      // recovery copy, which still holds the list as it was}
};

// A list's problem: File as given, Line from 1 (0 for the file as a whole).
using ListProblem = message::Message<Rule>;
// A list refused. what() is englishText(Value), in UTF-8.
using EListFileError = message::EMessage<Rule>;

// Returns the layer's number as a rule's "layer" argument, and back.
QString layerArgument(int Layer);
int layerOfArgument(const QString &Argument);

// Returns the problem alone in English, e.g. "'x12' is not a valid integer value".
QString englishProblem(const ListProblem &Problem);
// Returns "<file>:<line>: <problem>", or "<file>: <problem>" for a fault of the whole file.
QString englishText(const ListProblem &Problem);
// Returns the exception that carries Problem.
EListFileError listError(ListProblem Problem);

} // namespace charlist
