#include "sheets.h"

#include "sheetpixels.h"

#include <omegaimagelist.h>
#include <sheetroles.h>

#include <mutex>

std::shared_ptr<const colourroles::SheetRoles> embeddedRoles(int Index)
{
    static std::array<std::shared_ptr<const colourroles::SheetRoles>, SheetTable.size()> Made;
    static std::once_flag Once;
    std::call_once(Once, [] {
        for (size_t Each = 0; Each < Made.size(); ++Each) {
            const TEmbeddedSheet &Sheet = EmbeddedSheets[Each];
            if (!Sheet.Roles)
                continue;
            // sheetbake checked the map when it embedded it.
            auto Map = colourroles::SheetRoles::fromMapFile(
                colourroles::Layer(Each),
                QByteArray::fromRawData(reinterpret_cast<const char *>(Sheet.Roles), Sheet.RolesSize),
                nullptr);
            if (Map)
                Made[Each] = std::make_shared<const colourroles::SheetRoles>(std::move(*Map));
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
    const TEmbeddedSheet &Sheet = EmbeddedSheets[size_t(Index)];
    // Wraps the constant data without copying it; a write would detach a copy first.
    return QImage(Sheet.Bits, Sheet.Width, Sheet.Height, qsizetype(Sheet.Width) * 4,
                  QImage::Format_ARGB32_Premultiplied);
}

void loadSheets(TOmegaImageList &List)
{
    for (int Index = 0; Index < int(SheetTable.size()); ++Index) {
        TImageListItem &Item = List.Add();
        Item.Name = QString::fromUtf16(SheetTable[size_t(Index)].Name);
        Item.TileWidth = TileSize;
        Item.TileHeight = TileSize;
        Item.TransparentColor = qRgb(0, 0, 0);
        Item.Transparent = true;
        Item.setPreparedPicture(embeddedSheet(Index));
        Item.Roles = embeddedRoles(Index);
    }
}

SheetRowCounts sheetRowCounts(const TOmegaImageList &Sheets)
{
    SheetRowCounts Rows{};
    for (size_t Layer = 0; Layer < Rows.size(); ++Layer) {
        const TImageListItem *Item = Sheets.ImageList.Item(int(Layer));
        Rows[Layer] = Item && Item->TileHeight > 0 ? Item->Picture.height() / Item->TileHeight : 0;
    }
    return Rows;
}

void useSheets(TOmegaImageList &List, const SheetPictures &Own, const QList<QImage> &BuiltIn,
               const SheetRoleMaps &OwnRoles)
{
    for (int Index = 0; Index < List.ImageList.Count(); ++Index) {
        const QImage &Picture = Own.at(size_t(Index));
        // A built-in sheet comes back with its roles; an own sheet has those of its role file.
        if (Picture.isNull())
            List.replacePicture(Index, BuiltIn.at(Index), embeddedRoles(Index));
        else
            List.replacePicture(Index, Picture, OwnRoles.at(size_t(Index)));
    }
}
