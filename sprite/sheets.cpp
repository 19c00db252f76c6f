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

void LoadSheets(TOmegaImageList &List)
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
