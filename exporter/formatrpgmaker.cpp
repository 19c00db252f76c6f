// The RPG Maker format: one single-character sheet ("$" file) per character (rpgmaker.h),
// drawn at the export's scale and encoded by the pages' encoder; no pages.

#include "exporter/formatwriter.h"
#include "exporter/png.h"
#include "exporter/rpgmaker.h"

using namespace Qt::StringLiterals;

namespace exporter {

namespace {

class RpgMakerFormat final : public FormatWriter
{
public:
    QString name() const override { return u"rpgmaker"_s; }
    QString helpLine() const override
    {
        return u"$NAME-<line>.png in PREFIX's folder, an RPG Maker MV/MZ/VX Ace sheet\n"
               "per character (NAME: PREFIX's file name); fixed rows, no --directions"_s;
    }
    QString dialogLabel() const override { return u"RPG Maker"_s; }
    QString dialogExtension() const override { return u"png"_s; }
    bool writesPages() const override { return false; }
    QString characterFileName(const QString &Prefix, const QString &LineSuffix) const override
    {
        return rpgMakerSheetName(Prefix, LineSuffix);
    }
    QByteArray characterFile(const CharacterOut &Character) const override
    {
        return encodePng(rpgMakerSheet(Character.Renderer, Character.List[Character.Line]), Character.Pool);
    }
    bool drawsCharacters() const override { return true; }
    // A character sheet of the engine's holds its walk and nothing else.
    bool walkOnly() const override { return true; }
    std::optional<QList<sprite::layout::Direction>> fixedDirections() const override
    {
        return rpgMakerDirections();
    }
};

} // namespace

const FormatWriter &rpgmakerFormat()
{
    static const RpgMakerFormat Writer;
    return Writer;
}

} // namespace exporter
