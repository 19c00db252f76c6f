#include "app/polish_charlist.h"

#include "app/polish.h"
#include "app/polish_fileio.h"

#include "charlist/listreader.h"

#include "fileio/inputfile.h"
#include "sprite/layout/spritelayout.h"

#include <QDir>

#include <array>

using namespace Qt::StringLiterals;

using charlist::Rule;

namespace {

// The layers' names as the owner of a first frame, in the genitive: "klatka korpusu 13".
constexpr std::array<const char16_t *, sprite::layout::LayerCount> FieldNames{u"korpusu", u"twarzy", u"broni",
                                                                              u"tarczy"};

// A field quoted longer than this is shown by its start and end around an ellipsis, with its
// length: a message box cuts a long word off at its edge, and the user would not see the rest of
// the message.
constexpr qsizetype LongestShownField = 24;

QString fieldName(const QString &Argument)
{
    return QString::fromUtf16(FieldNames[size_t(charlist::layerOfArgument(Argument))]);
}

QString quotedField(const QString &Text)
{
    if (Text.size() <= LongestShownField)
        return u"'%1'"_s.arg(Text);
    return u"'%1…%2' (długość: %3)"_s.arg(Text.left(LongestShownField - 8), Text.right(4),
                                           QString::number(Text.size()));
}

// The parts of a colour token "layer.role=#rrggbb" that its texts name.
struct TokenParts
{
    QString Quoted, Layer, Role, LayerAndRole;
};

TokenParts tokenParts(const QString &Token)
{
    const qsizetype Dot = Token.indexOf(u'.');
    const qsizetype Equals = Token.indexOf(u'=');
    return {u"'"_s + Token + u"'"_s, Token.first(std::max<qsizetype>(Dot, 0)),
            Dot >= 0 && Equals > Dot ? Token.sliced(Dot + 1, Equals - Dot - 1) : QString(),
            Token.first(std::max<qsizetype>(Equals, 0))};
}

} // namespace

QString polishProblem(const charlist::ListProblem &P)
{
    const auto A = [&P](qsizetype Index) { return P.Args.value(Index); };
    switch (P.What) {
    case Rule::NoSuchFile:
        return u"plik nie istnieje"_s;
    case Rule::Folder:
        return u"to folder, a nie plik listy"_s;
    case Rule::NotRegular:
        return u"to %1, a nie plik listy"_s.arg(polishInputKind(fileio::InputKind(A(0).toInt())));
    case Rule::CannotOpen:
        return u"nie można go otworzyć: %1"_s.arg(polishSystemReason(P.Errno));
    case Rule::Interrupted:
        return u"zapis przerwano, zanim lista była cała; lista sprzed tego zapisu jest w pliku %1: przywróć jego "
               "nazwę, aby ją otworzyć, albo zapisz listę ponownie, aby zastąpić oba pliki"_s.arg(fileio::quotedName(QDir::toNativeSeparators(A(0))));
    case Rule::CannotRead:
        return u"nie można go odczytać: %1"_s.arg(P.Errno ? polishSystemReason(P.Errno) : A(0));
    case Rule::TooLarge:
        return u"jest większy niż %1 MiB; plik listy to tekst o długości najwyżej %2 bajtów"_s.arg(
            QString::number(charlist::MaxListFileBytes / (1024 * 1024)), QString::number(charlist::MaxListFileBytes));
    case Rule::Utf16:
        return u"to plik w UTF-16: zapisz go w UTF-8"_s;
    case Rule::TooLong:
        return u"jest dłuższy niż %1 bajtów"_s.arg(charlist::MaxListLineBytes);
    case Rule::Nul:
        return u"zawiera bajt NUL: to nie jest plik tekstowy"_s;
    case Rule::NotUtf8:
        return u"nie jest poprawnym tekstem UTF-8"_s;
    case Rule::CrAlone:
        return u"wiersze kończą się samym znakiem CR: użyj LF albo CR LF"_s;
    case Rule::CrInLine:
        return u"znak CR (U+000D) wewnątrz wiersza, w polu %1: CR może stać tylko tuż przed LF kończącym wiersz"_s
            .arg(A(0));
    case Rule::Control:
        return u"zawiera znak sterujący U+%1: to nie jest plik tekstowy"_s.arg(A(0));
    case Rule::Tab:
        return u"tabulator (U+0009) w polu %1: pola oddziela pojedyncza spacja (U+0020)"_s.arg(A(0));
    case Rule::OtherSpace:
        return u"znak odstępu U+%1 w polu %2: pola oddziela pojedyncza zwykła spacja (U+0020)"_s.arg(A(0), A(1));
    case Rule::Invisible:
        return u"niewidoczny znak U+%1 w polu %2: pole zawiera tylko znak liczby i cyfry"_s.arg(A(0), A(1));
    case Rule::LookAlike:
        return u"znak U+%1 w polu %3 wygląda jak „%2”, ale nim nie jest"_s.arg(A(0), A(2), A(3));
    case Rule::EmptyLine:
        return u"pusty wiersz; wiersz zawiera cztery pierwsze klatki \"korpus twarz broń tarcza\""_s;
    case Rule::EmptyField:
        return u"puste pole %1: pola oddziela pojedyncza spacja, bez spacji na początku i na końcu wiersza"_s
            .arg(A(0));
    case Rule::FieldCount:
        return u"liczba pól: %1; wiersz zawiera dokładnie 4 pola (korpus twarz broń tarcza) oddzielone "
               "pojedynczymi spacjami"_s.arg(A(0));
    case Rule::NotInteger:
        return u"%1 nie jest poprawną liczbą całkowitą"_s.arg(quotedField(A(0)));
    case Rule::OutOfRange:
        return u"klatka %1 %2 jest poza zakresem: liczby muszą się mieścić między %3 a %4"_s.arg(fieldName(A(0)),
                                                                                                A(1), A(2), A(3));
    case Rule::BodyMinusOne:
        return u"korpus nie może być -1: każda postać ma korpus"_s;
    case Rule::Negative:
        return u"klatka %1 %2 nie jest ani -1, ani pierwszą klatką wiersza"_s.arg(fieldName(A(0)), A(1));
    case Rule::NotRowStart:
        return u"klatka %1 %2 nie jest pierwszą klatką wiersza (wielokrotnością %3)"_s.arg(fieldName(A(0)), A(1),
                                                                                          A(2));
    case Rule::PastLastRow:
        return u"klatka %1 %2 leży za ostatnim wierszem arkusza (wierszy: %3; pierwsze klatki od 0 do %4)"_s.arg(
            fieldName(A(0)), A(1), A(2), A(3));
    case Rule::EmptySheet:
        return u"klatka %1 %2 wskazuje wiersz pustego arkusza"_s.arg(fieldName(A(0)), A(1));
    case Rule::TokenForm:
        return u"%1 nie jest tokenem koloru warstwa.rola=#rrggbb; po czterech liczbach wiersz zawiera tylko "
               "takie tokeny, oddzielone pojedynczymi spacjami"_s.arg(tokenParts(A(0)).Quoted);
    case Rule::TokenLayer: {
        const TokenParts T = tokenParts(A(0));
        return u"%1: nieznana warstwa '%2' (body, face, weapon, shield)"_s.arg(T.Quoted, T.Layer);
    }
    case Rule::TokenRole: {
        const TokenParts T = tokenParts(A(0));
        return u"%1: warstwa %2 nie ma roli '%3'"_s.arg(T.Quoted, T.Layer, T.Role);
    }
    case Rule::TokenColour:
        return u"%1: kolor nie ma postaci #rrggbb z małymi cyframi szesnastkowymi"_s.arg(tokenParts(A(0)).Quoted);
    case Rule::TokenTwice: {
        const TokenParts T = tokenParts(A(0));
        return u"%1: rola %2 występuje dwa razy"_s.arg(T.Quoted, T.LayerAndRole);
    }
    case Rule::NoCharacter:
        return u"lista nie zawiera żadnej postaci"_s;
    case Rule::NotSavedCopyKept:
        return u"nie udało się zapisać całego pliku; lista sprzed przerwanego zapisu jest nadal w pliku %1: "
               "przywróć jego nazwę, aby ją otworzyć"_s.arg(fileio::quotedName(QDir::toNativeSeparators(A(0))));
    }
    return QString();
}

QString polishText(const charlist::ListProblem &Problem)
{
    const QString File = fileio::quotedName(QDir::toNativeSeparators(Problem.File));
    if (Problem.Line > 0)
        return u"Plik %1 nie jest poprawną listą postaci.\nWiersz %2: %3"_s.arg(File, QString::number(Problem.Line),
                                                                                polishProblem(Problem));
    if (Problem.What == charlist::Rule::NotSavedCopyKept)
        return u"Nie zapisano listy %1: %2"_s.arg(File, polishProblem(Problem));
    return u"Nie można otworzyć listy %1: %2"_s.arg(File, polishProblem(Problem));
}
