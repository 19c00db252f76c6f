#include "sheets.h"

#include <omegaimagelist.h>

#include <QImage>

using namespace Qt::StringLiterals;

void LoadSheets(TOmegaImageList &List)
{
    for (const TSheetInfo &Info : SheetTable) {
        TImageListItem &Item = List.Add();
        Item.Name = QString::fromUtf16(Info.Name);
        Item.Picture = QImage(u":/sheets/"_s + Item.Name + u".png"_s);
        Item.TileWidth = TileSize;
        Item.TileHeight = TileSize;
        Item.TransparentColor = qRgb(0, 0, 0);
        Item.Transparent = true;
    }
}
