// The Godot 4 format: the pages and one SpriteFrames text resource (format=3) per character
// (godot.h). Godot 4 keeps no filter in a texture's import: the node that shows the frames
// sets it (texture_filter = Nearest on the AnimatedSprite2D, or the project's default canvas
// texture filter), so nothing is written for it beside the pages.

#include "exporter/formatwriter.h"
#include "exporter/godot.h"

using namespace Qt::StringLiterals;

namespace exporter {

namespace {

class Godot4Format final : public FormatWriter
{
public:
    QString name() const override { return u"godot4"_s; }
    QString helpLine() const override
    {
        return u"the pages and PREFIX-<line>.tres, a Godot 4 SpriteFrames per character"_s;
    }
    QString dialogLabel() const override { return u"Godot 4"_s; }
    QString dialogExtension() const override { return u"tres"_s; }
    bool writesPages() const override { return true; }
    QString characterFileName(const QString &Prefix, const QString &LineSuffix) const override
    {
        return godotResourceName(Prefix, LineSuffix);
    }
    QByteArray characterFile(const CharacterOut &Character) const override
    {
        return godotSpriteFrames(GodotVersion::Godot4, Character.Layout, Character.Line, Character.PageName);
    }
};

} // namespace

const FormatWriter &godot4Format()
{
    static const Godot4Format Writer;
    return Writer;
}

} // namespace exporter
