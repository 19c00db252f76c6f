#include "sprite/check/checkmessage.h"

#include "sprite/check/rolefile.h"
#include "sprite/check/sheetcheck.h"

#include "fileio/inputfile.h"
#include "fileio/messages.h"
#include "sprite/layout/spritelayout.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace sprite::check {

namespace {

// The reason after a rule: the reader's own words where it gave them, else the system's.
QString reason(const SheetProblem &P)
{
    return P.Args.value(0).isEmpty() && P.Errno ? message::systemReason(P.Errno) : P.Args.value(0);
}

// The reason in parentheses after a sheet's rule, or nothing.
QString detail(const SheetProblem &P)
{
    const QString Reason = reason(P);
    return Reason.isEmpty() ? QString() : u" ("_s + Reason + u')';
}

QString kindText(const QString &Argument)
{
    return fileio::inputKindText(fileio::InputKind(Argument.toInt()));
}

} // namespace

QString roleNamesOf(const QString &Sheet)
{
    for (size_t Index = 0; Index < sprite::layout::BuiltInSheets.size(); ++Index)
        if (Sheet == QStringView(sprite::layout::BuiltInSheets[Index].Name)) {
            QStringList Names;
            for (const char16_t *Each : sprite::layout::roleNames(sprite::layout::Layer(Index)))
                Names << QString::fromUtf16(Each);
            return Names.join(u", "_s);
        }
    return QString();
}

QString englishText(const SheetProblem &P)
{
    const auto A = [&P](qsizetype Index) { return P.Args.value(Index); };
    const QString F = fileio::quotedName(P.File);
    const QString Damaged = u"%1: a damaged PNG file: %2"_s;
    switch (P.What) {
    case Rule::NotReadable:
        return u"%1: cannot be opened%2"_s.arg(F, detail(P));
    case Rule::NotRegular:
        return u"%1: is %2, not an image file"_s.arg(F, kindText(A(0)));
    case Rule::Empty:
        return u"%1: the file is empty"_s.arg(F);
    case Rule::FileTooLarge:
        return u"%1: the file is larger than %2 MiB; no sheet needs that many bytes"_s.arg(
            F, QString::number(MaxSheetFileBytes / (1024 * 1024)));
    case Rule::NotPng:
        return u"%1: not a PNG image; a sheet is a PNG file"_s.arg(F);
    case Rule::BadHeader:
        return Damaged.arg(F, u"its header is not valid"_s);
    case Rule::Truncated:
        return Damaged.arg(F, u"it ends before its picture is complete"_s);
    case Rule::Checksum:
        return Damaged.arg(F, u"a chunk does not match its checksum"_s);
    case Rule::BadData:
        return Damaged.arg(F, u"its image data does not decompress"_s);
    case Rule::ExtraData:
        return Damaged.arg(F, u"it holds more image data than its picture needs"_s);
    case Rule::NotImage:
        return u"%1: not a readable image%2"_s.arg(F, detail(P));
    case Rule::Width:
        return u"%1: the sheet is %2 pixels wide; a sheet must be exactly %3 pixels wide (12 tiles of 32)"_s.arg(
            F, A(0), QString::number(SheetWidth));
    case Rule::Height:
        return u"%1: the sheet is %2 pixels high; the height must be a positive multiple of %3"_s.arg(
            F, A(0), QString::number(SheetRowHeight));
    case Rule::TooTall:
        return u"%1: the sheet is %2 pixels high; the height must be at most %3"_s.arg(F, A(0),
                                                                                       QString::number(MaxSheetHeight));
    case Rule::AnimationWidth:
        return u"%1: the sheet is %2 pixels wide; an animation sheet must be exactly %3 pixels wide (%4 tiles of 32)"_s
            .arg(F, A(0), A(1), A(2));
    case Rule::AnimationHeight:
        return u"%1: the sheet is %2 pixels high; an animation sheet must be exactly as high as %3, %4 pixels"_s.arg(
            F, A(0), A(2), A(1));
    case Rule::NoFolder:
        return u"%1: no such folder"_s.arg(F);
    case Rule::NoSheets:
        return u"%1: the folder holds none of korpus.png, twarze.png, bron.png, tarcze.png"_s.arg(F);
    case Rule::RoleNotReadable:
        return u"%1: cannot be read (%2)"_s.arg(F, reason(P));
    case Rule::RoleNotRegular:
        return u"%1: cannot be read (%2)"_s.arg(F, kindText(A(0)));
    case Rule::RoleTooLarge:
        return u"%1: larger than %2 bytes; a role file is at most %2 bytes"_s.arg(F, QString::number(MaxRoleFileBytes));
    case Rule::RoleNotJson:
        return u"%1: not JSON: %2 at byte %3"_s.arg(F, A(0), A(1));
    case Rule::RoleNotObject:
        return u"%1: the file must hold one JSON object of sheet names to their roles"_s.arg(F);
    case Rule::RoleUnknownSheet:
        return u"%1: '%2' is not a sheet (korpus, twarze, bron, tarcze)"_s.arg(F, A(0));
    case Rule::RoleSheetMissing:
        return u"%1: roles for %2, but the folder holds no %2.png"_s.arg(F, A(0));
    case Rule::RoleSheetNotObject:
        return u"%1: %2 must be an object of role names to their colours"_s.arg(F, A(0));
    case Rule::RoleUnknownRole:
        return u"%1: %2 has no role '%3' (%4)"_s.arg(F, A(0), A(1), roleNamesOf(A(0)));
    case Rule::RoleNotColourList:
        return u"%1: %2.%3 must be a list of 1 to 5 colours \"#rrggbb\", dark to bright"_s.arg(F, A(0), A(1));
    case Rule::RoleNotColour:
        return u"%1: %2.%3: '%4' is not a colour \"#rrggbb\""_s.arg(F, A(0), A(1), A(2));
    case Rule::RoleBlack:
        return u"%1: %2.%3: #000000 is the sheets' transparent colour and belongs to no role"_s.arg(F, A(0), A(1));
    case Rule::RoleTwice:
        return u"%1: %2.%3: %4 is given twice in the sheet; a colour is one role's one tone"_s.arg(F, A(0), A(1),
                                                                                                   A(2));
    case Rule::RoleNotDarkToBright:
        return u"%1: %2.%3: %4 is not brighter than the colour before it; the colours go from dark to bright"_s.arg(
            F, A(0), A(1), A(2));
    case Rule::RoleKeyTwice:
        return u"%1: %2 is given twice (the second at byte %3); each sheet and each role of a sheet is given once"_s
            .arg(F, A(0), A(1));
    case Rule::RoleLookAlike:
        return u"%1: '%2': %3 %4 looks like '%5' but is another character"_s.arg(F, A(0), A(1), A(2), A(3));
    case Rule::RoleNotInSheet:
        return u"%1: %2.%3: no pixel of %2.png has any of the role's colours, so a recolour would change nothing"_s
            .arg(F, A(0), A(1));
    case Rule::RoleNotInAnimationSheet:
        return u"%1: %2.%3: no pixel of %4 has any of the role's colours, so the animation would change its colour"_s
            .arg(F, A(0), A(1), A(2));
    case Rule::RoleTeamNotNames:
        return u"%1: %2.team must be a list of the sheet's role names that carry the team colour"_s.arg(F, A(0));
    case Rule::RoleTeamRole:
        return u"%1: %2.team: '%3' is not a role given colours in %2, or is named twice"_s.arg(F, A(0), A(1));
    }
    return F;
}

QString englishText(const SheetNotice &N)
{
    switch (N.What) {
    case Notice::NotTaken:
        return u"%1: not taken; a sheet is read only from a file named exactly %2"_s.arg(fileio::quotedName(N.File), N.Args.value(0));
    case Notice::RoleFileNotTaken:
        return u"%1: not taken; the colour roles are read only from a file named exactly %2"_s.arg(fileio::quotedName(N.File), N.Args.value(0));
    case Notice::AnimationMissing:
        return u"%1: no such file, so the %2 animation is not available with the own %3 (the built-in frames would not fit it)"_s
            .arg(fileio::quotedName(N.File), N.Args.value(0), N.Args.value(1));
    case Notice::AnimationNotTaken:
        return u"%1: not taken; an animation sheet is used only beside its own %2, and the built-in one is drawn"_s.arg(
            fileio::quotedName(N.File), N.Args.value(0));
    case Notice::PartlyTransparent:
        return u"%1: partly transparent pixels, drawn opaque: %2 (the first at x %3, y %4)"_s.arg(
            fileio::quotedName(N.File), N.Args.value(0), N.Args.value(1), N.Args.value(2));
    }
    return fileio::quotedName(N.File);
}

} // namespace sprite::check
