#include "app/polish_sprite_check.h"

#include "app/polish.h"
#include "app/polish_fileio.h"

#include "fileio/inputfile.h"
#include "sprite/check/rolefile.h"
#include "sprite/check/sheetcheck.h"

#include "sprite/layout/animation.h"

#include <QDir>

#include <optional>

using namespace Qt::StringLiterals;

using sprite::check::Notice;
using sprite::check::Rule;

namespace {

// The reason in parentheses after a sheet's rule, or nothing: the system's, or the reader's own
// words (Qt's, which the window's translator gives in Polish).
QString detail(const sprite::check::SheetProblem &P)
{
    const QString Reason = P.Errno ? polishSystemReason(P.Errno) : P.Args.value(0);
    return Reason.isEmpty() ? QString() : u" ("_s + Reason + u')';
}

QString kindText(const QString &Argument)
{
    return polishInputKind(fileio::InputKind(Argument.toInt()));
}

} // namespace

// Sizes in "px" and "B", which need no plural form after a number.
QString polishText(const sprite::check::SheetProblem &P)
{
    const auto A = [&P](qsizetype Index) { return P.Args.value(Index); };
    const QString F = fileio::quotedName(QDir::toNativeSeparators(P.File));
    const QString Damaged = u"Plik PNG %1 jest uszkodzony: %2"_s;
    switch (P.What) {
    case Rule::NotReadable:
        return u"Nie można otworzyć pliku %1%2"_s.arg(F, detail(P));
    case Rule::NotRegular:
        return u"%1 to %2, a nie plik obrazu"_s.arg(F, kindText(A(0)));
    case Rule::Empty:
        return u"Plik %1 jest pusty"_s.arg(F);
    case Rule::FileTooLarge:
        return u"Plik %1 jest większy niż %2 MiB; żaden arkusz nie potrzebuje tylu bajtów"_s.arg(
            F, QString::number(sprite::check::MaxSheetFileBytes / (1024 * 1024)));
    case Rule::NotPng:
        return u"Plik %1 nie jest obrazem PNG; arkusz to plik PNG"_s.arg(F);
    case Rule::BadHeader:
        return Damaged.arg(F, u"jego nagłówek jest niepoprawny"_s);
    case Rule::Truncated:
        return Damaged.arg(F, u"kończy się, zanim obraz jest kompletny"_s);
    case Rule::Checksum:
        return Damaged.arg(F, u"fragment pliku nie zgadza się ze swoją sumą kontrolną"_s);
    case Rule::BadData:
        return Damaged.arg(F, u"jego danych obrazu nie da się rozpakować"_s);
    case Rule::ExtraData:
        return Damaged.arg(F, u"zawiera więcej danych obrazu, niż wymaga jego obraz"_s);
    case Rule::NotImage:
        return u"Plik %1 nie jest czytelnym obrazem%2"_s.arg(F, detail(P));
    case Rule::Width:
        return u"Arkusz %1 ma szerokość %2 px; arkusz musi mieć dokładnie %3 px szerokości (12 kafelków po 32 px)"_s
            .arg(F, A(0), QString::number(sprite::check::SheetWidth));
    case Rule::Height:
        return u"Arkusz %1 ma wysokość %2 px; wysokość musi być dodatnią wielokrotnością %3 px"_s.arg(
            F, A(0), QString::number(sprite::check::SheetRowHeight));
    case Rule::TooTall:
        return u"Arkusz %1 ma wysokość %2 px; wysokość może wynosić najwyżej %3 px"_s.arg(
            F, A(0), QString::number(sprite::check::MaxSheetHeight));
    case Rule::AnimationWidth:
        return u"Arkusz %1 ma szerokość %2 px; arkusz animacji musi mieć dokładnie %3 px szerokości (%4 kafelków po "
               "32 px)"_s.arg(F, A(0), A(1), A(2));
    case Rule::AnimationHeight:
        return u"Arkusz %1 ma wysokość %2 px; arkusz animacji musi być dokładnie tak wysoki jak %3, czyli mieć %4 px"_s
            .arg(F, A(0), A(2), A(1));
    case Rule::NoFolder:
        return u"Folder %1 nie istnieje"_s.arg(F);
    case Rule::NoSheets:
        return u"Folder %1 nie zawiera żadnego z plików korpus.png, twarze.png, bron.png, tarcze.png"_s.arg(F);
    case Rule::RoleNotReadable:
        return u"Nie można odczytać pliku %1 (%2)"_s.arg(F, P.Errno ? polishSystemReason(P.Errno) : A(0));
    case Rule::RoleNotRegular:
        return u"Nie można odczytać pliku %1 (%2)"_s.arg(F, kindText(A(0)));
    case Rule::RoleTooLarge:
        return u"Plik %1 ma ponad %2 B; plik ról może mieć najwyżej %2 B"_s.arg(
            F, QString::number(sprite::check::MaxRoleFileBytes));
    case Rule::RoleNotJson:
        return u"Plik %1 nie jest poprawnym plikiem JSON: %2 (bajt %3)"_s.arg(F, A(0), A(1));
    case Rule::RoleNotObject:
        return u"Plik %1 musi zawierać jeden obiekt JSON: nazwy arkuszy i ich role"_s.arg(F);
    case Rule::RoleUnknownSheet:
        return u"Plik %1: „%2” nie jest nazwą arkusza (korpus, twarze, bron, tarcze)"_s.arg(F, A(0));
    case Rule::RoleSheetMissing:
        return u"Plik %1 podaje role arkusza %2, ale folder nie zawiera pliku %2.png"_s.arg(F, A(0));
    case Rule::RoleSheetNotObject:
        return u"Plik %1: %2 musi być obiektem: nazwy ról i ich kolory"_s.arg(F, A(0));
    case Rule::RoleUnknownRole:
        return u"Plik %1: arkusz %2 nie ma roli „%3” (%4)"_s.arg(F, A(0), A(1), sprite::check::roleNamesOf(A(0)));
    case Rule::RoleNotColourList:
        return u"Plik %1: %2.%3 musi być listą od 1 do 5 kolorów „#rrggbb”, od ciemnego do jasnego"_s.arg(F, A(0),
                                                                                                          A(1));
    case Rule::RoleNotColour:
        return u"Plik %1: %2.%3: „%4” nie jest kolorem „#rrggbb”"_s.arg(F, A(0), A(1), A(2));
    case Rule::RoleBlack:
        return u"Plik %1: %2.%3: #000000 to przezroczysty kolor arkuszy i nie należy do żadnej roli"_s.arg(F, A(0),
                                                                                                        A(1));
    case Rule::RoleTwice:
        return u"Plik %1: %2.%3: kolor %4 występuje w arkuszu dwa razy; kolor jest jednym odcieniem jednej roli"_s
            .arg(F, A(0), A(1), A(2));
    case Rule::RoleNotDarkToBright:
        return u"Plik %1: %2.%3: kolor %4 nie jest jaśniejszy od poprzedniego; kolory idą od ciemnego do jasnego"_s
            .arg(F, A(0), A(1), A(2));
    case Rule::RoleKeyTwice:
        return u"Plik %1: %2 występuje dwa razy (drugi raz w bajcie %3); każdy arkusz i każda rola arkusza mogą "
               "wystąpić tylko raz"_s.arg(F, A(0), A(1));
    case Rule::RoleLookAlike:
        return u"Plik %1: „%2”: znak %3 wygląda jak „%4”, ale nim nie jest"_s.arg(F, A(0), A(1), A(3));
    case Rule::RoleNotInSheet:
        return u"Plik %1: %2.%3: żaden piksel pliku %2.png nie ma żadnego z kolorów tej roli, więc zmiana koloru "
               "niczego by nie zmieniła"_s.arg(F, A(0), A(1));
    case Rule::RoleNotInAnimationSheet:
        return u"Plik %1: %2.%3: żaden piksel pliku %4 nie ma żadnego z kolorów tej roli, więc animacja zmieniłaby "
               "jej kolor"_s.arg(F, A(0), A(1), A(2));
    case Rule::RoleTeamNotNames:
        return u"Plik %1: %2.team musi być listą nazw ról arkusza, które biorą kolor drużyny"_s.arg(F, A(0));
    case Rule::RoleTeamRole:
        return u"Plik %1: %2.team: „%3” nie jest rolą, której arkusz %2 podaje kolory, albo występuje dwa razy"_s
            .arg(F, A(0), A(1));
    }
    return F;
}

// Counts follow a colon, which needs no plural form.
QString polishText(const sprite::check::SheetNotice &N)
{
    const QString F = fileio::quotedName(QDir::toNativeSeparators(N.File));
    switch (N.What) {
    case Notice::NotTaken:
        return u"Plik %1 pominięto: arkusz jest wczytywany tylko z pliku o nazwie dokładnie %2"_s.arg(F, N.Args.value(0));
    case Notice::RoleFileNotTaken:
        return u"Plik %1 pominięto: role kolorów są wczytywane tylko z pliku o nazwie dokładnie %2"_s.arg(F, N.Args.value(0));
    case Notice::AnimationMissing:
        return u"Nie ma pliku %1, więc animacja „%2” jest niedostępna z własnym arkuszem %3 (wbudowane klatki by do "
               "niego nie pasowały)"_s.arg(F, polishAnimationLabel(N.Args.value(0)), N.Args.value(1));
    case Notice::AnimationNotTaken:
        return u"Plik %1 pominięto: arkusz animacji jest używany tylko obok własnego arkusza %2; rysowany jest "
               "wbudowany"_s.arg(F, N.Args.value(0));
    case Notice::PartlyTransparent:
        return u"Arkusz %1 ma piksele częściowo przezroczyste, rysowane jako nieprzezroczyste; ich liczba: %2 "
               "(pierwszy: x %3, y %4)"_s.arg(F, N.Args.value(0), N.Args.value(1), N.Args.value(2));
    }
    return F;
}
