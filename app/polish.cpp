#include "app/polish.h"
#include "app/polish_charlist.h"
#include "app/polish_exporter.h"
#include "app/polish_fileio.h"

#include <cerrno>

using namespace Qt::StringLiterals;

QString polishSystemReason(int Errno)
{
    switch (Errno) {
    case ENOENT:
        return u"nie ma takiego pliku ani katalogu"_s;
    case EACCES:
    case EPERM:
        return u"brak uprawnień"_s;
    case ENOSPC:
        return u"brak miejsca na urządzeniu"_s;
    case EDQUOT:
        return u"przekroczony przydział dyskowy"_s;
    case EROFS:
        return u"system plików tylko do odczytu"_s;
    case EISDIR:
        return u"to jest katalog"_s;
    case ENOTDIR:
        return u"to nie jest katalog"_s;
    case EEXIST:
        return u"plik już istnieje"_s;
    case ENAMETOOLONG:
        return u"za długa nazwa pliku"_s;
    case EFBIG:
        return u"plik za duży"_s;
    case EIO:
        return u"błąd wejścia/wyjścia"_s;
    case EBUSY:
        return u"urządzenie lub zasób zajęty"_s;
    case ELOOP:
        return u"za dużo dowiązań symbolicznych"_s;
    case EXDEV:
        return u"inny system plików"_s;
    case EMFILE:
    case ENFILE:
        return u"za dużo otwartych plików"_s;
    case ENOMEM:
        return u"brak pamięci"_s;
    case EINVAL:
        return u"nieprawidłowy argument"_s;
    case EAGAIN:
        return u"zasób chwilowo niedostępny"_s;
    default:
        return u"błąd systemu %1"_s.arg(Errno);
    }
}

QString polishPlural(qint64 N, const QString &One, const QString &Few, const QString &Many)
{
    if (N == 1)
        return One;
    const qint64 Last = (N < 0 ? -N : N) % 10;
    const qint64 LastTwo = (N < 0 ? -N : N) % 100;
    if (Last >= 2 && Last <= 4 && !(LastTwo >= 12 && LastTwo <= 14))
        return Few;
    return Many;
}

std::optional<QString> polishTextOf(const std::exception &Error)
{
    // One line per library whose messages are values:
    //   if (const auto *E = dynamic_cast<const message::EMessage<lib::Rule> *>(&Error))
    //       return polishText(E->Value);
    // The sheet check's values are returned, not thrown: the window says them with the folder's
    // notices (form1_sheets.cpp).
    if (const auto *E = dynamic_cast<const message::EMessage<charlist::Rule> *>(&Error))
        return polishText(E->Value);
    if (const auto *E = dynamic_cast<const message::EMessage<fileio::Rule> *>(&Error))
        return polishText(E->Value);
    if (const auto *E = dynamic_cast<const exporter::EExportMessage *>(&Error))
        return polishText(E->Value);
    return std::nullopt;
}

QString polishAnimationLabel(sprite::layout::Animation Which)
{
    switch (Which) {
    case sprite::layout::Animation::Walk:
        return u"Chód"_s;
    case sprite::layout::Animation::Idle:
        return u"Spoczynek"_s;
    case sprite::layout::Animation::Attack:
        return u"Cios"_s;
    case sprite::layout::Animation::Hurt:
        return u"Trafienie"_s;
    case sprite::layout::Animation::Death:
        return u"Upadek"_s;
    }
    return {};
}

QString polishAnimationLabel(const QString &Name)
{
    const std::optional<sprite::layout::Animation> Which = sprite::layout::animationNamed(Name.toStdString());
    return Which ? polishAnimationLabel(*Which) : Name;
}
