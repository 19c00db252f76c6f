// The window's Polish for fileio/'s refusals and notices: one switch over fileio::Rule.

#include "app/polish_fileio.h"

#include "app/polish.h"

using namespace Qt::StringLiterals;

QString polishInputKind(fileio::InputKind Kind)
{
    switch (Kind) {
    case fileio::InputKind::Regular:
        return u"plik"_s;
    case fileio::InputKind::Missing:
        return u"nic"_s;
    case fileio::InputKind::Folder:
        return u"folder"_s;
    case fileio::InputKind::Fifo:
        return u"potok FIFO"_s;
    case fileio::InputKind::Device:
        return u"urządzenie"_s;
    case fileio::InputKind::Socket:
        return u"gniazdo"_s;
    case fileio::InputKind::Other:
        break;
    }
    return u"nie zwykły plik"_s;
}

QString polishText(const fileio::Message &Value)
{
    using fileio::Rule;
    const QString File = fileio::quotedName(Value.File);
    const auto arg = [&](qsizetype Index) { return Index < Value.Args.size() ? Value.Args[Index] : QString(); };
    const auto names = [&] {
        QStringList Names;
        for (const QString &Name : Value.Args)
            Names << fileio::quotedName(Name);
        return Names.join(u", "_s);
    };
    const auto cannotWrite = [&](const QString &Why) { return u"Nie można zapisać pliku %1: %2."_s.arg(File, Why); };
    const auto journal = [&](const QString &Why) {
        return u"Dziennik przerwanego eksportu %1 nie został odtworzony: %2. Usuń go, gdy go obejrzysz."_s.arg(File, Why);
    };
    switch (Value.What) {
    case Rule::CannotWrite:
        return cannotWrite(polishSystemReason(Value.Errno));
    case Rule::OutputIsFolder:
        return cannotWrite(u"to folder"_s);
    case Rule::FolderMissing:
        return cannotWrite(u"nie ma folderu %1"_s.arg(fileio::quotedName(arg(0))));
    case Rule::NotInSetFolder:
        return cannotWrite(u"nie leży w folderze eksportu, %1"_s.arg(fileio::quotedName(arg(0))));
    case Rule::OutputIsLink:
        return cannotWrite(u"to dowiązanie symboliczne; eksport nigdy nie zapisuje w miejsce dowiązania (usuń je albo wybierz inną nazwę)"_s);
    case Rule::OutputNotRegular:
        return cannotWrite(u"to nie zwykły plik, lecz np. potok, urządzenie albo gniazdo"_s);
    case Rule::OutputOfOtherUser:
        return cannotWrite(u"plik należy do innego użytkownika, który by go stracił"_s);
    case Rule::OutputImmutable:
        return cannotWrite(u"plik jest niezmienialny (chattr +i)"_s);
    case Rule::OutputAppendOnly:
        return cannotWrite(u"plik pozwala tylko na dopisywanie (chattr +a)"_s);
    case Rule::OutputReadOnly:
        return cannotWrite(u"plik jest tylko do odczytu (jego właściciel nie ma prawa zapisu)"_s);
    case Rule::FolderForbidsRenaming:
        return cannotWrite(u"jego folder zabrania zmiany nazw (chattr +i lub +a)"_s);
    case Rule::OutputIsInput:
        return cannotWrite(u"to plik %1, z którego eksport czyta"_s.arg(fileio::quotedName(arg(0))));
    case Rule::LockTimeout:
        return u"Nie można zapisać plików %1: inny eksport do tego folderu wciąż trwa po %2 s (trzyma %3)."_s.arg(
            File, arg(0), fileio::quotedName(arg(1)));
    case Rule::LockOfOtherUser:
        return u"Nie można zablokować folderu %1: jego plik blokady %2 należy do innego użytkownika (%3)."_s.arg(
            fileio::quotedName(arg(1)), File, arg(0));
    case Rule::LockNotRegular:
        return u"Nie można zablokować folderu %1: jego plik blokady %2 to nie zwykły plik."_s.arg(fileio::quotedName(arg(0)), File);
    case Rule::JournalNotRegular:
        return journal(u"to nie zwykły plik"_s);
    case Rule::JournalOfOtherUser:
        return journal(u"należy do innego użytkownika (%1)"_s.arg(arg(0)));
    case Rule::JournalTooLarge:
        return journal(u"jest większy niż %1 bajtów"_s.arg(arg(0)));
    case Rule::JournalForeignName:
        return journal(u"wiersz %1 wymienia %2, a to nie plik jego eksportu"_s.arg(Value.Line).arg(fileio::quotedName(arg(0))));
    case Rule::JournalMalformed:
        return journal(u"wiersz %1 nie ma postaci dziennika"_s.arg(Value.Line));
    case Rule::JournalUnreadable:
        return journal(polishSystemReason(Value.Errno));
    case Rule::FinishedInterrupted:
        return u"Dokończono przerwany eksport w folderze %1: %2."_s.arg(File, names());
    case Rule::UndidInterrupted:
        return u"Cofnięto przerwany eksport w folderze %1, który nie zaczął jeszcze zastępować plików; bez zmian zostały: %2."_s
            .arg(File, names());
    }
    return QString();
}
