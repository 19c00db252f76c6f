#include "sprite/sheets.h"

#include "sprite/sheetpixels.h"

#include "omega/omegaimagelist.h"
#include "sprite/roles/sheetroles.h"

#include <future>
#include <mutex>
#include <tuple>

namespace sprite {

std::shared_ptr<const sprite::roles::SheetRoles> embeddedRoles(int Index)
{
    static std::array<std::shared_ptr<const sprite::roles::SheetRoles>, sprite::layout::SheetCount> Made;
    static std::once_flag Once;
    std::call_once(Once, [] {
        for (size_t Each = 0; Each < Made.size(); ++Each) {
            const TEmbeddedSheet &Sheet = EmbeddedSheets[Each];
            if (!Sheet.Roles)
                continue;
            // sheetbake checked the map, every code of it, when it embedded it: at start only
            // its header and row colours are read.
            // Nor are the large maps touched: the header and row colours come from their copies,
            // which lie together, so that the pages of twenty maps are not brought in at start.
            auto Map = sprite::roles::SheetRoles::fromMapParts(
                sprite::layout::Layer(Each % sprite::layout::LayerCount),
                QByteArray::fromRawData(reinterpret_cast<const char *>(Sheet.RolesHead), Sheet.RolesHeadSize),
                QByteArray::fromRawData(reinterpret_cast<const char *>(Sheet.Roles), Sheet.RolesSize),
                nullptr, true);
            if (Map)
                Made[Each] = std::make_shared<const sprite::roles::SheetRoles>(std::move(*Map));
        }
    });
    if (Index < 0 || size_t(Index) >= Made.size())
        return nullptr;
    return Made[size_t(Index)];
}

QImage embeddedSheet(int Index)
{
    if (Index < 0 || size_t(Index) >= EmbeddedSheets.size() || !EmbeddedSheets[size_t(Index)].Bits)
        return {};
    // The rows have no padding, so a line is exactly Width * 4 bytes: 1536 for a sheet 384 pixels
    // wide.
    const TEmbeddedSheet &Sheet = EmbeddedSheets[size_t(Index)];
    // Wraps the constant data without copying it; a write would detach a copy first.
    return QImage(Sheet.Bits, Sheet.Width, Sheet.Height, qsizetype(Sheet.Width) * 4,
                  QImage::Format_ARGB32_Premultiplied);
}

QString animationSheetName(sprite::layout::Animation Which, sprite::layout::Layer Of)
{
    const QString Walk = QString::fromUtf16(SheetTable[size_t(Of)].Name);
    if (Which == sprite::layout::Animation::Walk)
        return Walk;
    return Walk + u'_' + QString::fromUtf16(sprite::layout::animationInfo(Which).SheetSuffix);
}

bool animationAvailable(const TOmegaImageList &List, sprite::layout::Animation Which)
{
    if (Which == sprite::layout::Animation::Walk)
        return true;
    for (const sprite::layout::Layer Of : sprite::layout::Layers) {
        const TImageListItem *Item = List.ImageList.Item(sprite::layout::sheetIndex(Which, Of));
        if (!Item || Item->Picture.isNull())
            return false;
    }
    return true;
}

void loadSheets(TOmegaImageList &List)
{
    for (int Index = 0; Index < sprite::layout::SheetCount; ++Index) {
        const auto Which = sprite::layout::Animation(Index / sprite::layout::LayerCount);
        const auto Of = sprite::layout::Layer(Index % sprite::layout::LayerCount);
        TImageListItem &Item = List.Add();
        Item.Name = animationSheetName(Which, Of);
        Item.TextureOnFirstUse = Which != sprite::layout::Animation::Walk;
        Item.TileWidth = sprite::layout::TileSize;
        Item.TileHeight = sprite::layout::TileSize;
        Item.TransparentColor = qRgb(0, 0, 0);
        Item.Transparent = true;
        Item.setPreparedPicture(embeddedSheet(Index));
        Item.Roles = embeddedRoles(Index);
    }
}

namespace {

// Puts the built-in picture back into sheet Index of List, or none when it is an animation sheet
// the user's folder lacks beside its own walk sheet (OwnWalk): built-in frames would dress the
// wrong variants.
void animationSheetBack(TOmegaImageList &List, int Index, bool OwnWalk, const QList<QImage> &BuiltIn)
{
    if (OwnWalk)
        List.replacePreparedPicture(Index, QImage(), nullptr);
    else if (Index < BuiltIn.size())
        List.replacePreparedPicture(Index, BuiltIn.at(Index), embeddedRoles(Index));
}

} // namespace

sprite::layout::SheetRowCounts sheetRowCounts(const TOmegaImageList &Sheets)
{
    sprite::layout::SheetRowCounts Rows{};
    for (size_t Layer = 0; Layer < Rows.size(); ++Layer) {
        const TImageListItem *Item = Sheets.ImageList.Item(int(Layer));
        Rows[Layer] = Item && Item->TileHeight > 0 ? Item->Picture.height() / Item->TileHeight : 0;
    }
    return Rows;
}

void useSheets(TOmegaImageList &List, const sprite::check::SheetPictures &Own, const QList<QImage> &BuiltIn,
               const sprite::check::SheetRoleMaps &OwnRoles)
{
    for (int Index = 0; Index < List.ImageList.Count(); ++Index) {
        const QImage &Picture = Own.at(size_t(Index));
        // A built-in sheet comes back with its roles, as the texture it is; an own sheet has
        // those of its role file; an animation sheet missing beside an own walk sheet, none.
        if (Picture.isNull())
            animationSheetBack(List, Index, sprite::check::sheetSource(Own, Index) == sprite::check::SheetSource::None,
                               BuiltIn);
        else
            List.replacePicture(Index, Picture, OwnRoles.at(size_t(Index)));
    }
}

SheetTextures sheetTextures(sprite::check::SheetPictures Own)
{
    SheetTextures Made;
    std::array<std::future<QImage>, std::tuple_size_v<sprite::check::SheetPictures>> Work;
    for (size_t Index = 0; Index < Own.size(); ++Index)
        if (!Own[Index].isNull())
            Work[Index] = std::async(std::launch::async, [Picture = std::move(Own[Index])]() mutable {
                // The sheets' keying, as loadSheets sets it: pure black is transparent.
                return omega::makeTexture(std::move(Picture), qRgb(0, 0, 0), true);
            });
    for (size_t Index = 0; Index < Work.size(); ++Index)
        if (Work[Index].valid())
            Made.Textures[Index] = Work[Index].get();
    return Made;
}

void useSheets(TOmegaImageList &List, const SheetTextures &Own, const QList<QImage> &BuiltIn,
               const sprite::check::SheetRoleMaps &OwnRoles)
{
    for (int Index = 0; Index < List.ImageList.Count(); ++Index) {
        const QImage &Texture = Own.Textures.at(size_t(Index));
        if (Texture.isNull())
            animationSheetBack(List, Index,
                               sprite::check::sheetSource(Own.Textures, Index) == sprite::check::SheetSource::None, BuiltIn);
        else
            List.replacePreparedPicture(Index, Texture, OwnRoles.at(size_t(Index)));
    }
}

} // namespace sprite
