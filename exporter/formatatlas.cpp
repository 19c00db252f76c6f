// The atlas format: the pages and each page's JSON (atlas.h), what every engine's sprite-sheet
// importer reads.

#include "exporter/formatwriter.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace exporter {

namespace {

class AtlasFormat final : public FormatWriter
{
public:
    QString name() const override { return u"atlas"_s; }
    QString helpLine() const override { return u"the pages and their JSON (the default)"_s; }
    QString dialogLabel() const override { return u"Atlas PNG + JSON"_s; }
    QString dialogExtension() const override { return u"png"_s; }
    bool writesPages() const override { return true; }
    QStringList pageFileNames(const QString &Stem) const override { return {Stem + u".json"_s}; }
    QList<QByteArray> pageFiles(const PageOut &Page) const override
    {
        return {pageJson(Page.Layout, Page.List, Page.Page, QFileInfo(Page.Stem + u".png"_s).fileName())};
    }
};

} // namespace

const FormatWriter &atlasFormat()
{
    static const AtlasFormat Writer;
    return Writer;
}

} // namespace exporter
