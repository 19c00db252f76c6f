// The menu's exports: the soldier as it is dressed, or every line of the list, in the format
// chosen among the dialog's file types (atlas pages, Godot, Tiled, RPG Maker), and the soldier's
// walk as an animated GIF; all at the preview's scale, drawn from the sheets in use, and
// written through fileio/'s staged output set.

#include <form1.h>

#include <exporter.h>
#include <listfile.h>
#include <listreader.h>
#include <outputset.h>
#include <sheets.h>
#include <usermessage.h>
#include <zolnierz.h>

#include <QBuffer>
#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace Qt::StringLiterals;
using namespace taliworexport;

namespace {

// Returns the file name chosen without the extension Extension, the prefix the exporter writes
// under; a name with another extension keeps it and gets the exporter's own after it.
QString prefixOf(const QString &FileName, const QString &Extension)
{
    const QString Dot = u'.' + Extension;
    if (FileName.endsWith(Dot, Qt::CaseInsensitive) && FileName.size() > Dot.size())
        return FileName.chopped(Dot.size());
    return FileName;
}

// Returns the system's or the output set's reason in Polish where it is a known one.
QString polishReason(const QString &Reason)
{
    static const QList<std::pair<QString, QString>> Known{
        {u"Permission denied"_s, u"brak uprawnień"_s},
        {u"No space left on device"_s, u"brak miejsca na dysku"_s},
        {u"File too large"_s, u"plik przekracza dozwolony rozmiar"_s},
        {u"File name too long"_s, u"za długa nazwa pliku"_s},
        {u"Read-only file system"_s, u"system plików tylko do odczytu"_s},
        {u"Device or resource busy"_s, u"plik jest zajęty"_s},
        {u"Disk quota exceeded"_s, u"przekroczony przydział dysku"_s},
        {u"it is a folder"_s, u"to folder"_s},
        {u"it is immutable (chattr +i)"_s, u"plik jest niezmienialny (chattr +i)"_s},
        {u"it is append-only (chattr +a)"_s, u"plik pozwala tylko na dopisywanie (chattr +a)"_s},
        {u"it belongs to another user, who would lose it"_s, u"plik należy do innego użytkownika, który by go stracił"_s},
        {u"it is a symbolic link; an output is never a link (remove it, or choose another name)"_s,
         u"to dowiązanie symboliczne; eksport nigdy nie zapisuje w miejsce dowiązania (usuń je albo wybierz inną nazwę)"_s},
    };
    for (const auto &[English, Polish] : Known)
        if (Reason == English)
            return Polish;
    return Reason;
}

// Runs Export and shows a failed output in the window's words: which file, and why.
template<class Call>
void showingOutputErrors(Call &&Export)
{
    try {
        Export();
    } catch (const fileio::EOutputError &Error) {
        if (Error.fileName().isEmpty())
            throw;
        throw EUserMessage(u"Nie można zapisać pliku %1: %2"_s.arg(Error.fileName(), polishReason(Error.reason())));
    }
}

// The export formats as the export dialog offers them, in its list of file types, each with
// the extension of the file the user names.
struct OfferedFormat
{
    QStringView Name;
    Format Which;
    QStringView Extension;
};
constexpr OfferedFormat ExportFormats[] = {
    {u"Atlas PNG + JSON", Format::Atlas, u"png"},
    {u"Godot 4", Format::Godot4, u"tres"},
    {u"Godot 3", Format::Godot3, u"tres"},
    {u"Tiled", Format::Tiled, u"tsx"},
    {u"RPG Maker", Format::RpgMaker, u"png"},
};
constexpr int ExportFormatCount = int(std::size(ExportFormats));

} // namespace

int TForm1::exportScale() const
{
    // The screen holds 1, 2 or 4 once a scale has been chosen, and 1 before.
    const int Scale = int(std::lrint(OmegaScreen1->ScaleX));
    return isExportScale(Scale) ? Scale : 1;
}

bool TForm1::askExportFile(const QString &Extension)
{
    ExportDialog1->DefaultExt = Extension;
    ExportDialog1->Filter = u"*.%1|*.%1"_s.arg(Extension);
    ExportDialog1->FilterIndex = 1;
    if (ExportDialog1->InitialDir.isEmpty())
        ExportDialog1->InitialDir = QCoreApplication::applicationDirPath() + u'/';
    // The last name stays offered only for the same kind of file.
    if (!ExportDialog1->FileName.endsWith(u'.' + Extension, Qt::CaseInsensitive))
        ExportDialog1->FileName.clear();
    return ExportDialog1->Execute(this);
}

bool TForm1::askExportFormat(ExportOptions &Options)
{
    QStringList Filter;
    for (const OfferedFormat &Offered : ExportFormats)
        Filter << Offered.Name.toString() << u"*."_s + Offered.Extension.toString();
    ExportDialog1->Filter = Filter.join(u'|');
    ExportDialog1->FilterIndex = std::clamp(ExportFormatIndex, 1, ExportFormatCount);
    const OfferedFormat &Offered = ExportFormats[ExportDialog1->FilterIndex - 1];
    ExportDialog1->DefaultExt = Offered.Extension.toString();
    if (ExportDialog1->InitialDir.isEmpty())
        ExportDialog1->InitialDir = QCoreApplication::applicationDirPath() + u'/';
    // The last name stays offered only for the same kind of file.
    if (!ExportDialog1->FileName.endsWith(u'.' + Offered.Extension.toString(), Qt::CaseInsensitive))
        ExportDialog1->FileName.clear();
    if (!ExportDialog1->Execute(this))
        return false;
    ExportFormatIndex = std::clamp(ExportDialog1->FilterIndex, 1, ExportFormatCount);
    const OfferedFormat &Chosen = ExportFormats[ExportFormatIndex - 1];
    Options.Prefix = prefixOf(ExportDialog1->FileName, Chosen.Extension.toString());
    Options.Formats = {Chosen.Which};
    return true;
}

void TForm1::MenuExportCharacterClick(QObject *)
{
    ExportOptions Options;
    if (!askExportFormat(Options))
        return;
    CharacterRenderer Renderer(exportScale(), OmegaImageList1.get());
    showingOutputErrors([&] { (void)exportCompositions({Soldier->composition()}, Renderer, Options); });
}

void TForm1::MenuExportListClick(QObject *)
{
    if (ComboBox2->count() == 0)
        throw EUserMessage(u"Lista jest pusta: nie ma czego eksportować"_s);
    // The list's lines get the same checks as a list file given to taliwor-export, against the
    // sheets in use.
    QStringList Lines;
    for (int Index = 0; Index < ComboBox2->count(); ++Index)
        Lines.append(ComboBox2->itemText(Index));
    QByteArray Bytes = listFileBytes(Lines);
    QBuffer Device(&Bytes);
    Device.open(QIODevice::ReadOnly);
    QList<Composition> List;
    try {
        List = readList(Device, u"lista"_s, sheetRowCounts(*OmegaImageList1));
    } catch (const EListFileError &Error) {
        // A list that cannot be exported, in the window's words around the reader's own.
        throw EUserMessage(u"Listy nie można wyeksportować.\nWiersz %1: %2"_s.arg(Error.line())
                                   .arg(Error.problemPolish()));
    }
    ExportOptions Options;
    if (!askExportFormat(Options))
        return;
    CharacterRenderer Renderer(exportScale(), OmegaImageList1.get());
    showingOutputErrors([&] { (void)exportCompositions(List, Renderer, Options); });
}

void TForm1::MenuExportGifClick(QObject *)
{
    if (!askExportFile(u"gif"_s))
        return;
    CharacterRenderer Renderer(exportScale(), OmegaImageList1.get());
    const GifAnimation Walk = walkAnimation(Renderer, Soldier->composition());
    showingOutputErrors([&] {
        fileio::OutputSet Files(ExportDialog1->FileName);
        Files.write(ExportDialog1->FileName, [&](QIODevice &Device) { writeGif(Walk, Device); });
        Files.commit();
    });
}
