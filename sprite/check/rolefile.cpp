#include "sprite/check/rolefile.h"

#include "sprite/layout/spritelayout.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include <cstdlib>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using sprite::layout::BuiltInSheets;

// The words of one language for each rule: %1 the file, %2 the sheet, %3 the role, %4 the
// value at fault, %5 the byte or the roles allowed.
struct RoleWords
{
    const char16_t *NotReadable, *TooLarge, *NotJson, *NotObject, *UnknownSheet, *SheetMissing,
        *SheetNotObject, *UnknownRole, *NotColourList, *NotColour, *Black, *Twice, *NotDarkToBright,
        *KeyTwice;
};

constexpr RoleWords English{
    .NotReadable = u"%1: cannot be read (%4)",
    .TooLarge = u"%1: larger than %5 bytes; a role file is at most %5 bytes",
    .NotJson = u"%1: not JSON: %4 at byte %5",
    .NotObject = u"%1: the file must hold one JSON object of sheet names to their roles",
    .UnknownSheet = u"%1: '%4' is not a sheet (korpus, twarze, bron, tarcze)",
    .SheetMissing = u"%1: roles for %2, but the folder holds no %2.png",
    .SheetNotObject = u"%1: %2 must be an object of role names to their colours",
    .UnknownRole = u"%1: %2 has no role '%3' (%5)",
    .NotColourList = u"%1: %2.%3 must be a list of 1 to 5 colours \"#rrggbb\", dark to bright",
    .NotColour = u"%1: %2.%3: '%4' is not a colour \"#rrggbb\"",
    .Black = u"%1: %2.%3: #000000 is the sheets' transparent colour and belongs to no role",
    .Twice = u"%1: %2.%3: %4 is given twice in the sheet; a colour is one role's one tone",
    .NotDarkToBright = u"%1: %2.%3: %4 is not brighter than the colour before it; the colours go from dark to bright",
    .KeyTwice = u"%1: %4 is given twice (the second at byte %5); each sheet and each role of a sheet is given once",
};

constexpr RoleWords Polish{
    .NotReadable = u"Nie można odczytać pliku %1 (%4)",
    .TooLarge = u"Plik %1 ma ponad %5 B; plik ról może mieć najwyżej %5 B",
    .NotJson = u"Plik %1 nie jest poprawnym plikiem JSON: %4 (bajt %5)",
    .NotObject = u"Plik %1 musi zawierać jeden obiekt JSON: nazwy arkuszy i ich role",
    .UnknownSheet = u"Plik %1: „%4” nie jest nazwą arkusza (korpus, twarze, bron, tarcze)",
    .SheetMissing = u"Plik %1 podaje role arkusza %2, ale folder nie zawiera pliku %2.png",
    .SheetNotObject = u"Plik %1: %2 musi być obiektem: nazwy ról i ich kolory",
    .UnknownRole = u"Plik %1: arkusz %2 nie ma roli „%3” (%5)",
    .NotColourList = u"Plik %1: %2.%3 musi być listą od 1 do 5 kolorów „#rrggbb”, od ciemnego do jasnego",
    .NotColour = u"Plik %1: %2.%3: „%4” nie jest kolorem „#rrggbb”",
    .Black = u"Plik %1: %2.%3: #000000 to przezroczysty kolor arkuszy i nie należy do żadnej roli",
    .Twice = u"Plik %1: %2.%3: kolor %4 występuje w arkuszu dwa razy; kolor jest jednym odcieniem jednej roli",
    .NotDarkToBright = u"Plik %1: %2.%3: kolor %4 nie jest jaśniejszy od poprzedniego; kolory idą od ciemnego do jasnego",
    .KeyTwice = u"Plik %1: %4 występuje dwa razy (drugi raz w bajcie %5); każdy arkusz i każda rola arkusza mogą wystąpić tylko raz",
};

QString roleList(const QString &Sheet)
{
    for (size_t Index = 0; Index < BuiltInSheets.size(); ++Index)
        if (Sheet == QStringView(BuiltInSheets[Index].Name)) {
            QStringList Names;
            for (const char16_t *Each : sprite::layout::roleNames(sprite::layout::Layer(Index)))
                Names << QString::fromUtf16(Each);
            return Names.join(u", "_s);
        }
    return QString();
}

QString problemText(const QString &File, const RoleFileProblem &P, const RoleWords &Words)
{
    const char16_t *Template = Words.NotJson;
    QString Fifth;
    switch (P.Rule) {
    case RoleFileRule::NotReadable: Template = Words.NotReadable; break;
    case RoleFileRule::TooLarge: Template = Words.TooLarge; Fifth = QString::number(MaxRoleFileBytes); break;
    case RoleFileRule::NotJson: Template = Words.NotJson; Fifth = QString::number(P.At); break;
    case RoleFileRule::NotObject: Template = Words.NotObject; break;
    case RoleFileRule::UnknownSheet: Template = Words.UnknownSheet; break;
    case RoleFileRule::SheetMissing: Template = Words.SheetMissing; break;
    case RoleFileRule::SheetNotObject: Template = Words.SheetNotObject; break;
    case RoleFileRule::UnknownRole: Template = Words.UnknownRole; Fifth = roleList(P.Sheet); break;
    case RoleFileRule::NotColourList: Template = Words.NotColourList; break;
    case RoleFileRule::NotColour: Template = Words.NotColour; break;
    case RoleFileRule::Black: Template = Words.Black; break;
    case RoleFileRule::Twice: Template = Words.Twice; break;
    case RoleFileRule::NotDarkToBright: Template = Words.NotDarkToBright; break;
    case RoleFileRule::KeyTwice: Template = Words.KeyTwice; Fifth = QString::number(P.At); break;
    }
    // One pass over the template, each marker by its own number (QString::arg would number the
    // markers present), so that a value holding "%2" is never taken for a marker.
    const std::array<QString, 5> Values{File, P.Sheet, P.Role, P.Value, Fifth};
    const QString Text = QString::fromUtf16(Template);
    QString Out;
    for (qsizetype At = 0; At < Text.size(); ++At) {
        if (Text[At] == u'%' && At + 1 < Text.size() && Text[At + 1] >= u'1' && Text[At + 1] <= u'5') {
            Out += Values[size_t(Text[At + 1].unicode() - u'1')];
            ++At;
        } else {
            Out += Text[At];
        }
    }
    return Out;
}

RoleFileRead refuse(RoleFileRule Rule, const QString &Sheet = {}, const QString &Role = {},
                    const QString &Value = {}, qint64 At = 0)
{
    RoleFileRead Read;
    Read.Problem = RoleFileProblem{Rule, Sheet, Role, Value, At};
    return Read;
}

// A key that a JSON object of Bytes gives twice: its place, and its path from the top ("korpus"
// or "korpus.main"). QJsonDocument keeps only the last of such keys, so a sheet or role given
// twice would lose the earlier colours without a word. ASSUMPTION: Bytes is valid JSON (the
// document parsed), so strings close and brackets pair.
struct RepeatedKey
{
    QString Path;
    qint64 At = 0;
};

std::optional<RepeatedKey> repeatedKey(const QByteArray &Bytes)
{
    struct Open
    {
        bool Object = false;
        QString Path; // of the key this object or list is the value of
        QSet<QString> Keys;
    };
    std::vector<Open> Stack;
    QString Pending; // the path of the last key read, until its value opens or ends
    const qsizetype Size = Bytes.size();
    for (qsizetype At = 0; At < Size; ++At) {
        const char C = Bytes[At];
        if (C == '{' || C == '[') {
            Stack.push_back({C == '{', Pending, {}});
        } else if (C == '}' || C == ']') {
            if (!Stack.empty())
                Stack.pop_back();
        } else if (C == '"') {
            const qsizetype Start = At;
            bool Escaped = false;
            for (++At; At < Size && Bytes[At] != '"'; ++At)
                if (Bytes[At] == '\\') {
                    Escaped = true;
                    ++At;
                }
            qsizetype After = At + 1;
            while (After < Size && (Bytes[After] == ' ' || Bytes[After] == '\t' || Bytes[After] == '\n' || Bytes[After] == '\r'))
                ++After;
            if (Stack.empty() || !Stack.back().Object || After >= Size || Bytes[After] != ':')
                continue;
            const QByteArray Raw = Bytes.mid(Start, At + 1 - Start);
            // Escapes are rare in keys; the document's own reader spells them out.
            const QString Key = Escaped ? QJsonDocument::fromJson("[" + Raw + "]").array().at(0).toString()
                                        : QString::fromUtf8(Raw.mid(1, Raw.size() - 2));
            Open &Object = Stack.back();
            const QString Path = Object.Path.isEmpty() ? Key : Object.Path + u'.' + Key;
            if (Object.Keys.contains(Key))
                return RepeatedKey{Path, Start};
            Object.Keys.insert(Key);
            Pending = Path;
            At = After;
        }
    }
    return std::nullopt;
}

int brightnessOf(sprite::layout::Rgb C)
{
    return sprite::layout::tonerule::brightness(C);
}

} // namespace

QString roleFileProblemText(const QString &File, const RoleFileProblem &Problem)
{
    return problemText(File, Problem, English);
}

QString roleFileProblemTextPolish(const QString &File, const RoleFileProblem &Problem)
{
    return problemText(File, Problem, Polish);
}

std::vector<int> declaredTones(const std::vector<sprite::layout::Rgb> &Colours)
{
    std::vector<int> Tones(Colours.size(), sprite::layout::tonerule::Base);
    if (Colours.size() == size_t(sprite::layout::tonerule::ToneCount)) {
        for (size_t Index = 0; Index < Tones.size(); ++Index)
            Tones[Index] = int(Index);
        return Tones;
    }
    if (Colours.empty())
        return Tones;
    const size_t BaseAt = (Colours.size() - 1) / 2;
    const sprite::layout::tonerule::Ramp Rule = sprite::layout::tonerule::ramp(Colours[BaseAt]);
    for (size_t Index = 0; Index < Colours.size(); ++Index) {
        if (Index == BaseAt)
            continue;
        // The nearest in brightness, the darker tone on a tie, and never across the base: the
        // darker colours stay below it and the brighter above, so the order holds.
        int Best = Index < BaseAt ? sprite::layout::tonerule::Dark : sprite::layout::tonerule::Light;
        const int Last = Index < BaseAt ? sprite::layout::tonerule::Shadow : sprite::layout::tonerule::Hi;
        for (int Tone = Best; Tone <= Last; ++Tone)
            if (std::abs(brightnessOf(Rule.t[size_t(Tone)]) - brightnessOf(Colours[Index]))
                < std::abs(brightnessOf(Rule.t[size_t(Best)]) - brightnessOf(Colours[Index])))
                Best = Tone;
        Tones[Index] = Best;
    }
    return Tones;
}

RoleFileRead readRoleFile(const QByteArray &Bytes, const std::array<QImage, 4> &Pictures)
{
    QJsonParseError Error;
    const QJsonDocument Document = QJsonDocument::fromJson(Bytes, &Error);
    if (Error.error != QJsonParseError::NoError)
        return refuse(RoleFileRule::NotJson, {}, {}, Error.errorString(), Error.offset);
    if (!Document.isObject())
        return refuse(RoleFileRule::NotObject);
    if (const auto Repeated = repeatedKey(Bytes))
        return refuse(RoleFileRule::KeyTwice, {}, {}, Repeated->Path, Repeated->At);
    const QJsonObject Top = Document.object();
    for (auto Each = Top.begin(); Each != Top.end(); ++Each)
        if (std::find_if(BuiltInSheets.begin(), BuiltInSheets.end(),
                         [&](const sprite::layout::SheetShape &Shape) { return Each.key() == QStringView(Shape.Name); })
            == BuiltInSheets.end())
            return refuse(RoleFileRule::UnknownSheet, {}, {}, Each.key());

    RoleFileRead Read;
    for (size_t Sheet = 0; Sheet < BuiltInSheets.size(); ++Sheet) {
        const QString Name = QString::fromUtf16(BuiltInSheets[Sheet].Name);
        if (!Top.contains(Name))
            continue;
        if (Pictures[Sheet].isNull())
            return refuse(RoleFileRule::SheetMissing, Name);
        if (!Top.value(Name).isObject())
            return refuse(RoleFileRule::SheetNotObject, Name);
        const QJsonObject Roles = Top.value(Name).toObject();
        const auto Layer = sprite::layout::Layer(Sheet);
        for (auto Each = Roles.begin(); Each != Roles.end(); ++Each)
            if (sprite::layout::roleIndex(Layer, Each.key()) < 0)
                return refuse(RoleFileRule::UnknownRole, Name, Each.key());
        // Colour (0xRRGGBB) to its code, and every role's base for the map's rows.
        QHash<quint32, std::uint8_t> Codes;
        std::array<int, sprite::layout::MaxRoles> Bases;
        Bases.fill(-1);
        for (int Role = 0; Role < int(sprite::layout::roleNames(Layer).size()); ++Role) {
            const QString RoleName = QString::fromUtf16(sprite::layout::roleNames(Layer)[size_t(Role)]);
            if (!Roles.contains(RoleName))
                continue;
            const QJsonValue Value = Roles.value(RoleName);
            const QJsonArray List = Value.toArray();
            if (!Value.isArray() || List.isEmpty() || List.size() > sprite::layout::tonerule::ToneCount)
                return refuse(RoleFileRule::NotColourList, Name, RoleName);
            std::vector<sprite::layout::Rgb> Colours;
            for (const QJsonValue &Item : List) {
                if (!Item.isString())
                    return refuse(RoleFileRule::NotColourList, Name, RoleName);
                const QString Text = Item.toString();
                const auto Colour = sprite::layout::colourFromText(Text);
                if (!Colour)
                    return refuse(RoleFileRule::NotColour, Name, RoleName, Text);
                if (*Colour == sprite::layout::Rgb{0, 0, 0})
                    return refuse(RoleFileRule::Black, Name, RoleName);
                const quint32 Key = quint32(Colour->r << 16 | Colour->g << 8 | Colour->b);
                if (Codes.contains(Key) || std::find(Colours.begin(), Colours.end(), *Colour) != Colours.end())
                    return refuse(RoleFileRule::Twice, Name, RoleName, Text);
                if (!Colours.empty() && brightnessOf(*Colour) <= brightnessOf(Colours.back()))
                    return refuse(RoleFileRule::NotDarkToBright, Name, RoleName, Text);
                Colours.push_back(*Colour);
            }
            const std::vector<int> Tones = declaredTones(Colours);
            for (size_t Index = 0; Index < Colours.size(); ++Index) {
                const sprite::layout::Rgb C = Colours[Index];
                Codes.insert(quint32(C.r << 16 | C.g << 8 | C.b), sprite::roles::roleCode(Role, Tones[Index]));
            }
            const sprite::layout::Rgb Base = Colours[(Colours.size() - 1) / 2];
            Bases[size_t(Role)] = Base.r << 16 | Base.g << 8 | Base.b;
        }
        const QImage Picture = Pictures[Sheet].convertToFormat(QImage::Format_RGB32);
        QByteArray Map(qsizetype(Picture.width()) * Picture.height(), '\0');
        auto *Out = reinterpret_cast<std::uint8_t *>(Map.data());
        for (int Y = 0; Y < Picture.height(); ++Y) {
            const auto *In = reinterpret_cast<const QRgb *>(Picture.constScanLine(Y));
            for (int X = 0; X < Picture.width(); ++X, ++Out)
                *Out = Codes.value(In[X] & 0x00FFFFFFu, 0);
        }
        std::vector<int> RowBases;
        for (int Row = 0; Row < Picture.height() / 32; ++Row)
            RowBases.insert(RowBases.end(), Bases.begin(), Bases.end());
        Read.Roles[Sheet] = std::make_shared<const sprite::roles::SheetRoles>(
            Layer, Picture.width(), Picture.height(), std::move(Map), std::move(RowBases));
    }
    return Read;
}
