// The Godot 3 format: the pages, one SpriteFrames text resource (format=2) per character
// (godot.h), and beside each page the import settings Godot 3 reads before it first imports a
// picture (PREFIX.png.import): without filtering and mipmaps, so that a scaled sprite keeps its
// pixels sharp, as the editor's "2D Pixel" preset does. The editor completes the file with the
// texture it makes.

#include "exporter/formatwriter.h"
#include "exporter/godot.h"

using namespace Qt::StringLiterals;

namespace exporter {

namespace {

class Godot3Format final : public FormatWriter
{
public:
    QString name() const override { return u"godot3"_s; }
    QString helpLine() const override
    {
        return u"the same for Godot 3, and PREFIX.png.import beside each page, which\n"
               "imports it unfiltered, as pixel art"_s;
    }
    QString dialogLabel() const override { return u"Godot 3"_s; }
    QString dialogExtension() const override { return u"tres"_s; }
    bool writesPages() const override { return true; }
    QStringList pageFileNames(const QString &Stem) const override { return {Stem + u".png.import"_s}; }
    QList<QByteArray> pageFiles(const PageOut &) const override
    {
        // Godot 3 takes the [params] of an existing .import file for its import, every other
        // setting at its default. Filter and mipmaps off; the rest of "2D Pixel" (no lossy
        // compression) is the default already.
        return {QByteArray("[remap]\n\nimporter=\"texture\"\ntype=\"StreamTexture\"\n\n[params]\n\n"
                           "flags/filter=false\nflags/mipmaps=false\n")};
    }
    QString characterFileName(const QString &Prefix, const QString &LineSuffix) const override
    {
        return godotResourceName(Prefix, LineSuffix);
    }
    QByteArray characterFile(const CharacterOut &Character) const override
    {
        return godotSpriteFrames(GodotVersion::Godot3, Character.Layout, Character.Line, Character.PageName);
    }
};

} // namespace

const FormatWriter &godot3Format()
{
    static const Godot3Format Writer;
    return Writer;
}

} // namespace exporter
