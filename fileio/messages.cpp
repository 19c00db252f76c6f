#include "fileio/messages.h"

#include "fileio/filename.h"


using namespace Qt::StringLiterals;

namespace fileio {

namespace {

QString arg(const Message &Value, qsizetype Index)
{
    return Index < Value.Args.size() ? Value.Args[Index] : QString();
}

} // namespace

QString englishText(const Message &Value)
{
    const QString File = quotedName(Value.File);
    const auto cannotWrite = [&](const QString &Why) { return u"cannot write %1: %2"_s.arg(File, Why); };
    const auto journal = [&](const QString &Why) {
        return u"the journal %1 of an interrupted export is not replayed: %2; remove it once you have "
               "looked at it"_s.arg(File, Why);
    };
    switch (Value.What) {
    case Rule::CannotWrite:
        return cannotWrite(message::systemReason(Value.Errno));
    case Rule::OutputIsFolder:
        return cannotWrite(u"it is a folder"_s);
    case Rule::FolderMissing:
        return cannotWrite(u"the folder %1 does not exist"_s.arg(quotedName(arg(Value, 0))));
    case Rule::NotInSetFolder:
        return cannotWrite(u"not in the folder of its set, %1"_s.arg(quotedName(arg(Value, 0))));
    case Rule::OutputIsLink:
        return cannotWrite(u"it is a symbolic link; an output is never a link (remove it, or choose another name)"_s);
    case Rule::OutputNotRegular:
        return cannotWrite(u"it is not a regular file"_s);
    case Rule::OutputOfOtherUser:
        return cannotWrite(u"it belongs to another user, who would lose it"_s);
    case Rule::OutputImmutable:
        return cannotWrite(u"it is immutable (chattr +i)"_s);
    case Rule::OutputAppendOnly:
        return cannotWrite(u"it is append-only (chattr +a)"_s);
    case Rule::OutputReadOnly:
        return cannotWrite(u"it is read-only (no write permission for its owner)"_s);
    case Rule::FolderForbidsRenaming:
        return cannotWrite(u"its folder forbids renaming (chattr +i or +a)"_s);
    case Rule::OutputIsInput:
        return cannotWrite(u"it is %1, an input of this run"_s.arg(quotedName(arg(Value, 0))));
    case Rule::LockTimeout:
        return cannotWrite(u"another export in this folder is still running after %1 s (it holds %2)"_s
                               .arg(arg(Value, 0), quotedName(arg(Value, 1))));
    case Rule::LockOfOtherUser:
        return u"cannot lock the folder %1: its lock file %2 belongs to another user (%3)"_s.arg(
            quotedName(arg(Value, 1)), File, arg(Value, 0));
    case Rule::LockNotRegular:
        return u"cannot lock the folder %1: its lock file %2 is not a regular file"_s.arg(quotedName(arg(Value, 0)), File);
    case Rule::JournalNotRegular:
        return journal(u"it is not a regular file"_s);
    case Rule::JournalOfOtherUser:
        return journal(u"it belongs to another user (%1)"_s.arg(arg(Value, 0)));
    case Rule::JournalTooLarge:
        return journal(u"it is larger than %1 bytes"_s.arg(arg(Value, 0)));
    case Rule::JournalForeignName:
        return journal(u"line %1 names %2, which is not a file of its own export"_s.arg(Value.Line).arg(
            quotedName(arg(Value, 0))));
    case Rule::JournalMalformed:
        return journal(u"line %1 is not in the journal's form"_s.arg(Value.Line));
    case Rule::JournalUnreadable:
        return journal(message::systemReason(Value.Errno));
    case Rule::FinishedInterrupted: {
        QStringList Names;
        for (const QString &Name : Value.Args)
            Names << quotedName(Name);
        return u"finished an interrupted export in %1: %2"_s.arg(File, Names.join(u' '));
    }
    case Rule::UndidInterrupted: {
        QStringList Names;
        for (const QString &Name : Value.Args)
            Names << quotedName(Name);
        return u"undid an interrupted export in %1 that had not begun replacing files; kept: %2"_s.arg(
            File, Names.join(u' '));
    }
    }
    return QString();
}

QString quotedName(const QString &Name)
{
    // In the form of ls --quoting-style=shell-escape, which a shell reads back as the name, but
    // only where the name cannot stand as it is: a name that holds a control character, a byte
    // that is not UTF-8 or a quote. Such a name goes in single quotes, with a quote as \' and
    // each control character or byte outside them as $'\n', $'\t', $'\r' or $'\ooo' (octal, a
    // byte each); a name whose only odd character is a quote goes in double quotes ("it's"), as
    // ls gives it. Every other name stays as it is (blanks, "$" and a leading "-" included), as
    // the messages and the list of files written always gave them: a name shown with a quote is
    // then always in this form.
    const auto escapeOf = [](char16_t Unit) -> QString {
        if (const int Byte = rawByteOf(Unit); Byte >= 0)
            return u"\\%1"_s.arg(Byte, 3, 8, QChar(u'0'));
        if (Unit == u'\n')
            return u"\\n"_s;
        if (Unit == u'\t')
            return u"\\t"_s;
        if (Unit == u'\r')
            return u"\\r"_s;
        if (Unit < 0x20 || Unit == 0x7f)
            return u"\\%1"_s.arg(int(Unit), 3, 8, QChar(u'0'));
        if (Unit >= 0x80 && Unit <= 0x9f) // C1: its two bytes in UTF-8
            return u"\\%1\\%2"_s.arg(0xC2, 3, 8, QChar(u'0')).arg(0x80 | (Unit & 0x3f), 3, 8, QChar(u'0'));
        return QString();
    };
    // The second half of a surrogate pair is a character's, never a byte's.
    const auto escapeAt = [&](qsizetype At) {
        const bool Paired = At > 0 && Name[At].isLowSurrogate() && Name[At - 1].isHighSurrogate();
        return Paired ? QString() : escapeOf(Name[At].unicode());
    };
    bool Escapes = false, Quote = false, DoubleQuoteSpecial = false;
    for (qsizetype At = 0; At < Name.size(); ++At) {
        const QChar Char = Name[At];
        if (!escapeAt(At).isEmpty())
            Escapes = true;
        else if (Char == u'\'')
            Quote = true;
        else if (u"\"$`\\!"_s.contains(Char))
            DoubleQuoteSpecial = true;
    }
    if (!Escapes && !Quote)
        return Name;
    if (!Escapes && !DoubleQuoteSpecial)
        return u'"' + Name + u'"';
    QString Quoted;
    enum { Outside, InQuotes, InEscape } State = Outside;
    for (qsizetype At = 0; At < Name.size(); ++At) {
        const QChar Char = Name[At];
        const QString Escape = escapeAt(At);
        if (!Escape.isEmpty()) {
            if (State == InEscape)
                Quoted.chop(1); // one $'...' for a run of them
            else if (State == InQuotes)
                Quoted += u'\'';
            Quoted += (State == InEscape ? QString() : u"$'"_s) + Escape + u'\'';
            State = InEscape;
        } else if (Char == u'\'') {
            if (State == InQuotes)
                Quoted += u'\'';
            Quoted += u"\\'"_s;
            State = Outside;
        } else {
            if (State != InQuotes)
                Quoted += u'\'';
            Quoted += Char;
            State = InQuotes;
        }
    }
    if (State == InQuotes)
        Quoted += u'\'';
    return Quoted;
}

} // namespace fileio
