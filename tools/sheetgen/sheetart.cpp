#include "tools/sheetgen/sheetart.h"

#include <QDir>
#include <QImageWriter>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace sheetgen {

SheetArt renderSheetArt(sprite::layout::Animation anim, int index)
{
    using Draw = void (*)(Tile &, int, Dir, const Pose &);
    static constexpr std::array<Draw, 4> kDraw{drawBody, drawHead, drawWeapon, drawShield};
    const int rows = kSheets[static_cast<std::size_t>(index)].Rows;
    const auto layer = static_cast<sprite::layout::Layer>(index);
    const int roleCount = static_cast<int>(sprite::layout::roleNames(layer).size());
    SheetArt art;
    const int frames = sprite::layout::animationInfo(anim).Frames;
    QImage img(sprite::layout::animationColumns(anim) * kTile, rows * kTile, QImage::Format_RGB888);
    img.fill(Qt::black);
    QImage codes(img.size(), QImage::Format_Grayscale8);
    codes.fill(0);
    std::vector<int> bases(static_cast<std::size_t>(rows) * sprite::layout::MaxRoles, -1);
    for (int row = 0; row < rows; ++row)
        for (int g = 0; g < 4; ++g)
            for (int frame = 0; frame < frames; ++frame) {
                Tile t;
                const Dir d = kDirs[static_cast<std::size_t>(g)];
                kDraw[static_cast<std::size_t>(index)](t, row, d, pose(anim, d, frame));
                const int x = sprite::layout::animationPattern(anim, d, frame) * kTile;
                t.blit(img, x, row * kTile);
                t.blitRoles(codes, x, row * kTile);
                // A role has one base colour in a whole variant row, so that one recolour of it
                // and the colour shown for it hold for every tile of the row.
                for (int role = 0; role < roleCount; ++role) {
                    const auto base = t.roleBase(role);
                    if (!base)
                        continue;
                    int &kept = bases[static_cast<std::size_t>(row * sprite::layout::MaxRoles + role)];
                    const int value = base->r << 16 | base->g << 8 | base->b;
                    if (kept >= 0 && kept != value && art.fault.isEmpty())
                        art.fault = u"row %1 paints role %2 with two base colours"_s.arg(row).arg(role);
                    kept = value;
                }
            }
    QByteArray packed;
    packed.reserve(qsizetype(codes.width()) * codes.height());
    for (int y = 0; y < codes.height(); ++y)
        packed.append(reinterpret_cast<const char *>(codes.constScanLine(y)), codes.width());
    art.sheet = img;
    std::vector<std::uint8_t> team(static_cast<std::size_t>(rows), 0);
    for (int row = 0; row < rows; ++row) {
        team[static_cast<std::size_t>(row)] = layer == sprite::layout::Layer::Body     ? bodyTeamRoles(row)
                                              : layer == sprite::layout::Layer::Shield ? shieldTeamRoles(row)
                                                                                       : 0;
        for (int role = 0; role < sprite::layout::MaxRoles; ++role)
            if ((team[static_cast<std::size_t>(row)] >> role & 1u)
                && bases[static_cast<std::size_t>(row * sprite::layout::MaxRoles + role)] < 0 && art.fault.isEmpty())
                art.fault = u"row %1 declares role %2, which it does not paint, as a team role"_s.arg(row).arg(role);
    }
    art.roles = sprite::roles::SheetRoles(layer, img.width(), img.height(), packed, std::move(bases));
    art.roles.setTeamRoles(std::move(team));
    return art;
}

SheetArt renderSheetArt(int index) { return renderSheetArt(sprite::layout::Animation::Walk, index); }

// Drops the fault along with the role map, so a caller gets the image even when a row has
// conflicting base colours.
QImage renderSheet(int index) { return renderSheetArt(index).sheet; }

QString sheetFileName(sprite::layout::Animation anim, int index)
{
    const QString walk = QString::fromUtf16(kSheets[static_cast<std::size_t>(index)].Name);
    const char16_t *suffix = sprite::layout::animationInfo(anim).SheetSuffix;
    return anim == sprite::layout::Animation::Walk ? walk : walk + u'_' + QString::fromUtf16(suffix);
}

bool writeSheets(const QString &dir, bool roles, QString *error)
{
    if (!QDir().mkpath(dir)) {
        *error = u"cannot create directory %1"_s.arg(dir);
        return false;
    }
    for (const sprite::layout::Animation anim : sprite::layout::Animations)
    for (int i = 0; i < 4; ++i) {
        const QString name = sheetFileName(anim, i);
        const QString path = QDir(dir).filePath(name + u".png"_s);
        const SheetArt art = renderSheetArt(anim, i);
        if (!art.fault.isEmpty()) {
            *error = u"%1: %2"_s.arg(path, art.fault);
            return false;
        }
        // A role keeps its walk sheet's base colour in every animation sheet, so that a recolour
        // of a variant applies to all its frames alike.
        if (anim != sprite::layout::Animation::Walk) {
            const SheetArt walk = renderSheetArt(i);
            const int roleCount = static_cast<int>(sprite::layout::roleNames(sprite::layout::Layer(i)).size());
            for (int row = 0; row < kSheets[static_cast<std::size_t>(i)].Rows; ++row)
                for (int role = 0; role < roleCount; ++role) {
                    const auto here = art.roles.base(row, role);
                    const auto there = walk.roles.base(row, role);
                    if (here && (!there || here->r != there->r || here->g != there->g || here->b != there->b)) {
                        *error = u"%1: row %2 paints role %3 in another base colour than the walk sheet"_s
                                     .arg(path).arg(row).arg(role);
                        return false;
                    }
                }
        }
        QImageWriter writer(path, "png");
        // Plain, uninterlaced, colour type 2: RGB888 without alpha is written that way.
        if (!writer.write(art.sheet)) {
            *error = u"cannot write %1: %2"_s.arg(path, writer.errorString());
            return false;
        }
        if (!roles)
            continue;
        const QString mapPath = QDir(dir).filePath(name + u".roles"_s);
        QSaveFile map(mapPath);
        const QByteArray bytes = art.roles.toMapFile();
        if (!map.open(QIODevice::WriteOnly) || map.write(bytes) != bytes.size() || !map.commit()) {
            *error = u"cannot write %1: %2"_s.arg(mapPath, map.errorString());
            return false;
        }
    }
    return true;
}

}  // namespace sheetgen
