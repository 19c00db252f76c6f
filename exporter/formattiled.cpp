// The Tiled format: the pages and one tileset (.tsx) per page (tiled.h).

#include "exporter/formatwriter.h"
#include "exporter/tiled.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace exporter {

namespace {

class TiledFormat final : public FormatWriter
{
public:
    QString name() const override { return u"tiled"_s; }
    QString helpLine() const override
    {
        return u"the pages and PREFIX.tsx (PREFIX-1.tsx, ...), a Tiled tileset per page"_s;
    }
    QString dialogLabel() const override { return u"Tiled"_s; }
    QString dialogExtension() const override { return u"tsx"_s; }
    bool writesPages() const override { return true; }
    QStringList pageFileNames(const QString &Stem) const override { return {Stem + u".tsx"_s}; }
    QList<QByteArray> pageFiles(const PageOut &Page) const override
    {
        const QString Name = QFileInfo(Page.Stem).fileName();
        return {tiledTileset(Page.Layout, Page.Page, Name, Name + u".png"_s)};
    }
};

} // namespace

const FormatWriter &tiledFormat()
{
    static const TiledFormat Writer;
    return Writer;
}

} // namespace exporter
