#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include "sprite/roles/sheetroles.h"

#include <memory>
#include <mutex>
#include <vector>

class TOmegaImageList;
class TOmegaScreen;

namespace omega {

// Returns Picture as a texture: ARGB32 premultiplied, Key fully transparent (when Transparent;
// exact keying, the alpha byte of Key ignored) and every other colour opaque. Null when Picture
// is null or memory runs out.
QImage makeTexture(const QImage &Picture, QRgb Key, bool Transparent);
// The same, made in Picture's own pixels when Picture is RGB32 and holds them alone (as a sheet
// just decoded does): no second copy of a large sheet, not even for a moment.
QImage makeTexture(QImage &&Picture, QRgb Key, bool Transparent);

} // namespace omega

// One sheet of tiles: the stored picture, its tile size, and the texture drawn from it.
class TImageListItem
{
public:
    explicit TImageListItem(TOmegaImageList &Owner) : List(Owner) {}
    TImageListItem(const TImageListItem &) = delete;
    TImageListItem &operator=(const TImageListItem &) = delete;

    // Returns the picture rectangle of frame Frame (>= 0): tiles counted row by row from the
    // top-left, a frame past the last tile naming the last tile. Empty for a negative frame.
    QRect tileRect(int Frame) const;

    // Draws tile Frame with its top-left corner at (X, Y) in the screen's drawing units, into
    // the frame being drawn. BlendMode 0 is alpha blending; the layer knows no other. A negative
    // frame names no tile and draws nothing.
    void DrawTile(int X, int Y, int Frame, int BlendMode) const;

    // Draws tile Frame as DrawTile does in blend mode 0, but from Rows instead of the texture:
    // the texture's pixel rows from RowY on, as wide as the texture, recoloured. Draws nothing
    // when Rows does not hold the tile. ASSUMPTION: Rows has the texture's format.
    void drawTileFrom(const QImage &Rows, int RowY, int X, int Y, int Frame) const;

    // The texture made by the screen's InitDevice: the picture as ARGB32 premultiplied, with
    // TransparentColor fully transparent (when Transparent) and every other colour opaque. An
    // item with TextureOnFirstUse makes it here, the first time it is asked for once the device
    // has started; null while it has no picture.
    const QImage &texture() const;

    // Takes a picture that is already its own texture, makeTexture(Ready, TransparentColor,
    // Transparent) pixel for pixel with the keying set now (as a sheet made at build time is):
    // Picture becomes Ready, and making the texture then shares its pixels instead of converting
    // a copy. Another Picture assigned afterwards has its texture made the ordinary way.
    void setPreparedPicture(const QImage &Ready);

    QString Name;
    QImage Picture;
    QString Filepath; // empty: the picture is held in the item
    // Filled when the texture is made (for an item with TextureOnFirstUse, at its first use).
    mutable int PictureWidth = 0;  // pixels
    mutable int PictureHeight = 0; // pixels
    // The device's start passes the item by and its texture is made when a tile of it is first
    // drawn or its texture or a tile rectangle is asked for; an item without a picture is then
    // no fault, it draws nothing. For sheets that most runs never show.
    bool TextureOnFirstUse = false;
    int TileWidth = 32;
    int TileHeight = 32;
    QRgb TransparentColor = qRgb(0, 0, 0);
    bool Transparent = true;
    // Which colour role and tone each pixel of Picture has; null for a sheet without roles.
    std::shared_ptr<const sprite::roles::SheetRoles> Roles;

private:
    friend class TOmegaImageList;
    [[nodiscard]] bool makeOwnTexture() const;
    // Makes the texture of a TextureOnFirstUse item not made yet, once the device has started.
    void textureOnFirstUse() const;
    // Forgets the texture of a TextureOnFirstUse item, to be made again at its next use.
    void dropTexture();

    TOmegaImageList &List;
    mutable QImage TextureImage;
    // Guards the texture made on first use: renderers on worker threads may ask at once.
    mutable std::mutex FirstUse;
    mutable bool TextureMade = false;
    // The picture given by setPreparedPicture (its cacheKey()) and the keying it was made with.
    qint64 PreparedKey = 0;
    QRgb PreparedColor = 0;
    bool PreparedTransparent = false;
};

// The items of an image list, by index.
class TImageListItems
{
public:
    int Count() const { return int(Items.size()); }
    // Returns the item at Index, or nullptr when Index names none.
    TImageListItem *Item(int Index) const
    {
        return Index >= 0 && Index < Count() ? Items[size_t(Index)].get() : nullptr;
    }
    TImageListItem &operator[](int Index) const { return *Items.at(size_t(Index)); }
    TImageListItem &Add(TOmegaImageList &Owner)
    {
        return *Items.emplace_back(std::make_unique<TImageListItem>(Owner));
    }

private:
    std::vector<std::unique_ptr<TImageListItem>> Items;
};

// A list of sheets whose textures the screen makes when its device starts.
class TOmegaImageList
{
public:
    TOmegaImageList() = default;
    TOmegaImageList(const TOmegaImageList &) = delete;
    TOmegaImageList &operator=(const TOmegaImageList &) = delete;
    ~TOmegaImageList();

    void SetOmegaScreen(TOmegaScreen *Screen);
    TOmegaScreen *OmegaScreen() const { return Screen; }

    TImageListItem &Add() { return ImageList.Add(*this); }

    // Gives item Index a new picture and, once the screen's device has started, remakes its
    // texture (and with it PictureWidth and PictureHeight) at once, so that the next tile drawn
    // comes from the new picture. Tiles, key colour and name stay. Throws std::runtime_error
    // ("Error creating texture <Name>") and keeps the old picture and texture when no texture
    // can be made of Picture. The item's Roles become NewRoles (null: the picture has no roles).
    // ASSUMPTION: Index names an item, and NewRoles, when given, is as large as Picture.
    void replacePicture(int Index, const QImage &Picture,
                        std::shared_ptr<const sprite::roles::SheetRoles> NewRoles = nullptr);
    // The same for a picture that is already its own texture (as makeTexture makes it with the
    // item's keying): the picture and the texture share its pixels, held once.
    void replacePreparedPicture(int Index, const QImage &Ready,
                                std::shared_ptr<const sprite::roles::SheetRoles> NewRoles = nullptr);

    TImageListItems ImageList;

private:
    friend class TOmegaScreen;
    // Throws EOmegaFatal ("Error", "Error creating texture <Name>") for a sheet without picture.
    void makeTextures();
    void releaseTextures();
    void screenGone() { Screen = nullptr; }

    TOmegaScreen *Screen = nullptr;
};
