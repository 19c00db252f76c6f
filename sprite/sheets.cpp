#include "sheets.h"

#include "sheetpixels.h"

#include <omegaimagelist.h>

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

void useSheets(TOmegaImageList &List, const SheetPictures &Own, const QList<QImage> &BuiltIn)
{
    for (int Index = 0; Index < List.ImageList.Count(); ++Index) {
        const QImage &Picture = Own.at(size_t(Index));
        List.replacePicture(Index, Picture.isNull() ? BuiltIn.at(Index) : Picture);
    }
}
