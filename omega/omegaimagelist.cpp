#include "omega/omegaimagelist.h"

#include "omega/omegaerror.h"
#include "omega/omegascreen.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

using namespace Qt::StringLiterals;

QRect TImageListItem::tileRect(int Frame) const
{
    textureOnFirstUse();
    if (Frame < 0 || TileWidth <= 0 || TileHeight <= 0)
        return {};
    const int Columns = PictureWidth / TileWidth;
    const int Rows = PictureHeight / TileHeight;
    const int Count = Columns * Rows;
    if (Count <= 0)
        return {};
    Frame = std::min(Frame, Count - 1);
    return {Frame % Columns * TileWidth, Frame / Columns * TileHeight, TileWidth, TileHeight};
}

void TImageListItem::DrawTile(int X, int Y, int Frame, int BlendMode) const
{
    TOmegaScreen *Screen = List.OmegaScreen();
    if (!Screen || !Screen->IsReady() || BlendMode != 0)
        return;
    textureOnFirstUse();
    const QRect Tile = tileRect(Frame);
    if (!Tile.isEmpty())
        Screen->drawImage(TextureImage, Tile, X, Y);
}

void TImageListItem::drawTileFrom(const QImage &Rows, int RowY, int X, int Y, int Frame) const
{
    TOmegaScreen *Screen = List.OmegaScreen();
    if (!Screen || !Screen->IsReady())
        return;
    // Rows holds only part of the sheet, starting at sheet row RowY, so a tile at y 96 with RowY
    // 64 is read from y 32. A tile not wholly inside Rows is not drawn.
    const QRect Tile = tileRect(Frame).translated(0, -RowY);
    if (!Tile.isEmpty() && Rows.rect().contains(Tile))
        Screen->drawImage(Rows, Tile, X, Y);
}

namespace omega {

QImage makeTexture(const QImage &Picture, QRgb Key, bool Transparent)
{
    if (Picture.isNull())
        return {};
    // Decoded RGB PNGs arrive as RGB32 already; anything else is brought to it first.
    const QImage Source = Picture.format() == QImage::Format_RGB32
                              ? Picture
                              : Picture.convertToFormat(QImage::Format_RGB32);
    QImage Made(Source.size(), QImage::Format_ARGB32_Premultiplied);
    if (Source.isNull() || Made.isNull())
        return {};
    // An opaque RGB32 pixel is already a premultiplied one. Colour keying is exact: only the
    // key itself goes, a near-black outline stays.
    Key &= 0x00FFFFFFu;
    const int Width = Made.width();
    for (int Row = 0; Row < Made.height(); ++Row) {
        const auto *In = reinterpret_cast<const QRgb *>(Source.constScanLine(Row));
        auto *Out = reinterpret_cast<QRgb *>(Made.scanLine(Row));
        for (int Column = 0; Column < Width; ++Column) {
            const QRgb Colour = In[Column] & 0x00FFFFFFu;
            // Both sides have lost their top byte, so 0xFF00FF00 matches the key 0x0000FF00. A
            // keyed pixel becomes 0 in every channel, as premultiplied colour requires at zero
            // alpha.
            Out[Column] = Transparent && Colour == Key ? 0 : Colour | 0xFF000000u;
        }
    }
    return Made;
}

QImage makeTexture(QImage &&Picture, QRgb Key, bool Transparent)
{
    // Working in place pays only for an unshared RGB32 buffer: scanLine would copy a shared one
    // first. A null picture has another format, so it also goes to the copying overload, which
    // returns a null image.
    if (Picture.format() != QImage::Format_RGB32 || !Picture.isDetached())
        return makeTexture(std::as_const(Picture), Key, Transparent);
    QImage Made = std::move(Picture);
    Key &= 0x00FFFFFFu;
    const int Width = Made.width();
    for (int Row = 0; Row < Made.height(); ++Row) {
        auto *Pixels = reinterpret_cast<QRgb *>(Made.scanLine(Row));
        for (int Column = 0; Column < Width; ++Column) {
            const QRgb Colour = Pixels[Column] & 0x00FFFFFFu;
            Pixels[Column] = Transparent && Colour == Key ? 0 : Colour | 0xFF000000u;
        }
    }
    // The same bytes are now an ARGB32 premultiplied picture: every pixel is opaque or 0.
    if (!Made.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied))
        return {};
    return Made;
}

} // namespace omega

// Ready must already be keyed with the item's current TransparentColor and Transparent; nothing
// here checks it. The values recorded let makeOwnTexture recognise the picture later.
void TImageListItem::setPreparedPicture(const QImage &Ready)
{
    Picture = Ready;
    PreparedKey = Picture.cacheKey();
    PreparedColor = TransparentColor & 0x00FFFFFFu;
    PreparedTransparent = Transparent;
}

const QImage &TImageListItem::texture() const
{
    textureOnFirstUse();
    return TextureImage;
}

void TImageListItem::textureOnFirstUse() const
{
    if (!TextureOnFirstUse)
        return;
    const TOmegaScreen *Screen = List.OmegaScreen();
    if (!Screen || !Screen->IsReady())
        return;
    const std::lock_guard Lock(FirstUse);
    if (!TextureMade) {
        // Without a picture there is no texture to make: the item draws nothing.
        (void)makeOwnTexture();
        TextureMade = true;
    }
}

void TImageListItem::dropTexture()
{
    const std::lock_guard Lock(FirstUse);
    TextureImage = QImage();
    PictureWidth = 0;
    PictureHeight = 0;
    TextureMade = false;
}

bool TImageListItem::makeOwnTexture() const
{
    PictureWidth = std::max(1, Picture.width());
    PictureHeight = std::max(1, Picture.height());
    if (Picture.isNull())
        return false;
    if (PreparedKey != 0 && Picture.cacheKey() == PreparedKey
        && Picture.format() == QImage::Format_ARGB32_Premultiplied
        && PreparedColor == (TransparentColor & 0x00FFFFFFu) && PreparedTransparent == Transparent) {
        TextureImage = Picture; // one copy of the pixels for both
        return true;
    }
    TextureImage = omega::makeTexture(Picture, TransparentColor, Transparent);
    return !TextureImage.isNull();
}

TOmegaImageList::~TOmegaImageList()
{
    SetOmegaScreen(nullptr);
}

void TOmegaImageList::SetOmegaScreen(TOmegaScreen *NewScreen)
{
    if (Screen == NewScreen)
        return;
    if (Screen)
        Screen->detach(this);
    // Set before attach, so that the list already points at its new screen during that call.
    Screen = NewScreen;
    if (Screen)
        Screen->attach(this);
}

void TOmegaImageList::makeTextures()
{
    for (int Index = 0; Index < ImageList.Count(); ++Index) {
        TImageListItem &Item = ImageList[Index];
        if (Item.TextureOnFirstUse) {
            Item.dropTexture();
            continue;
        }
        if (!Item.makeOwnTexture())
            throw EOmegaFatal(u"Error"_s, u"Error creating texture "_s + Item.Name);
    }
}

void TOmegaImageList::replacePicture(int Index, const QImage &Picture,
                                     std::shared_ptr<const sprite::roles::SheetRoles> NewRoles)
{
    TImageListItem &Item = ImageList[Index];
    if (Item.TextureOnFirstUse)
        Item.dropTexture();
    if (!Screen || !Screen->IsReady() || Item.TextureOnFirstUse) {
        Item.Picture = Picture;
        Item.Roles = std::move(NewRoles);
        return;
    }
    const QImage Old = Item.Picture;
    Item.Picture = Picture;
    if (Item.makeOwnTexture()) {
        Item.Roles = std::move(NewRoles);
        return;
    }
    Item.Picture = Old;
    (void)Item.makeOwnTexture();
    throw std::runtime_error((u"Error creating texture "_s + Item.Name).toStdString());
}

void TOmegaImageList::replacePreparedPicture(int Index, const QImage &Ready,
                                             std::shared_ptr<const sprite::roles::SheetRoles> NewRoles)
{
    TImageListItem &Item = ImageList[Index];
    const QImage Old = Item.Picture;
    const qint64 OldKey = Item.PreparedKey;
    const QRgb OldColor = Item.PreparedColor;
    const bool OldTransparent = Item.PreparedTransparent;
    Item.setPreparedPicture(Ready);
    if (Item.TextureOnFirstUse)
        Item.dropTexture();
    if (!Screen || !Screen->IsReady() || Item.TextureOnFirstUse || Item.makeOwnTexture()) {
        Item.Roles = std::move(NewRoles);
        return;
    }
    Item.Picture = Old;
    Item.PreparedKey = OldKey;
    Item.PreparedColor = OldColor;
    Item.PreparedTransparent = OldTransparent;
    (void)Item.makeOwnTexture();
    throw std::runtime_error((u"Error creating texture "_s + Item.Name).toStdString());
}

void TOmegaImageList::releaseTextures()
{
    for (int Index = 0; Index < ImageList.Count(); ++Index)
        if (ImageList[Index].TextureOnFirstUse)
            ImageList[Index].dropTexture();
        else
            ImageList[Index].TextureImage = QImage();
}
