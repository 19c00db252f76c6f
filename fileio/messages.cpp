#include "fileio/messages.h"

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
    // As ls and the other coreutils quote a name that holds control characters (a newline, a
    // tab): in single quotes, a quote as '\'' and each control character as $'\n' or $'\ooo'
    // outside them. Other names, blanks included, stay as they are, as the messages always gave
    // them.
    bool Plain = true;
    for (const QChar Char : Name)
        if (Char.unicode() < 0x20 || Char.unicode() == 0x7f) {
            Plain = false;
            break;
        }
    if (Plain)
        return Name;
    QString Quoted = u"'"_s;
    for (const QChar Char : Name) {
        if (Char == u'\'') {
            Quoted += u"'\\''"_s;
        } else if (Char.unicode() < 0x20 || Char.unicode() == 0x7f) {
            QString Escape;
            switch (Char.unicode()) {
            case u'\n':
                Escape = u"\\n"_s;
                break;
            case u'\t':
                Escape = u"\\t"_s;
                break;
            case u'\r':
                Escape = u"\\r"_s;
                break;
            default:
                Escape = u"\\%1"_s.arg(Char.unicode(), 3, 8, QChar(u'0'));
            }
            Quoted += u"'$'"_s + Escape + u"''"_s;
        } else {
            Quoted += Char;
        }
    }
    Quoted += u'\'';
    // '' at either end adds nothing.
    if (Quoted.startsWith(u"''$"_s))
        Quoted.remove(0, 2);
    if (Quoted.endsWith(u"''"_s) && Quoted.size() > 2)
        Quoted.chop(2);
    return Quoted;
}

} // namespace fileio
