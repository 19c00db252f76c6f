#pragma once

// The colour window: for each layer of the soldier that has a variant with colour roles, the
// roles with their current colour, a row of team colours, another colour of the user's choice
// and going back to the sheet's own colour. Not modal: the preview keeps walking while it is
// open, and every change shows from the preview's next frame on.

#include "sprite/layout/roles.h"

#include <QColorDialog>
#include <QDialog>
#include <QRect>
#include <QList>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>
#include <vector>


class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// Where the colour window goes on a screen whose free area is Screen, beside the main window
// whose frame is Main: to its right, else to its left, where Wanted (the window's whole frame)
// fits; otherwise below the preview, over the sheet picker and left of the list controls,
// whose left edge is ControlsLeft, covering neither. The height may be cut (the rows scroll);
// never below MinHeight, nor the width below Wanted's. Global coordinates.
QRect colourWindowPlace(const QRect &Screen, const QRect &Main, int PreviewBottom, int ControlsLeft,
                        QSize Wanted, int MinHeight = 160);

// One of the ready team colours.
struct TTeamColour
{
    const char16_t *Name; // Polish, as the window shows it
    sprite::layout::Rgb Colour;
};
inline constexpr std::array<TTeamColour, 8> TeamColours{{
    {u"czerwony", {0xb0, 0x2c, 0x2c}},
    {u"niebieski", {0x2c, 0x50, 0xb0}},
    {u"zielony", {0x2e, 0x8c, 0x3a}},
    {u"żółty", {0xe0, 0xbc, 0x30}},
    {u"biały", {0xe8, 0xe8, 0xe4}},
    {u"czarny", {0x34, 0x34, 0x3c}},
    {u"fioletowy", {0x7a, 0x3c, 0xae}},
    {u"pomarańczowy", {0xe0, 0x74, 0x24}},
}};

// Returns the Polish name of role Role of layer Which, as the colour window labels it.
QString rolePolishName(sprite::layout::Layer Which, int Role);

class TColourWindow : public QDialog
{
    Q_OBJECT

public:
    // Changed runs after every change of the soldier's recolours made here.
    TColourWindow(QWidget *Parent, std::function<void()> Changed);

    // Shows the soldier's layers and colours as they are now: rebuilt when its variants or
    // sheets changed, the colours shown again otherwise.
    void refresh();
    // Runs refresh() only when the soldier's variants, sheets or recolours differ from those
    // shown; cheap enough for every frame of the preview, which runs after every batch of
    // events, so that a variant picked in the main window shows up here at once.
    void refreshIfChanged();

    // The button of team colour Team of role Role of layer Which, or null when not shown.
    QPushButton *teamButton(sprite::layout::Layer Which, int Role, int Team) const;
    QPushButton *otherButton(sprite::layout::Layer Which, int Role) const;
    QPushButton *resetButton(sprite::layout::Layer Which, int Role) const;
    QPushButton *resetAllButton() const { return ResetAll; }
    // The swatch of the current colour of role Role of layer Which, or null.
    QLabel *swatch(sprite::layout::Layer Which, int Role) const;

    // The colour dialog of "Inny kolor…" while it is open, else null. Not modal: the preview
    // walks in the chosen colour while the user drags, and OK makes it one step of undo.
    QColorDialog *colourDialog() const { return Picker; }
    // Places the window beside the main window (colourWindowPlace) at its stable size.
    void placeBesideMainWindow();

    // Runs instead of the colour dialog for "Inny kolor…" when set: returns the colour chosen,
    // or nothing when cancelled. For tests that cannot drive the platform's dialog.
    std::function<std::optional<sprite::layout::Rgb>(sprite::layout::Rgb Current)> AskColour;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    struct RoleRow
    {
        sprite::layout::Layer Which;
        int Role;
        QLabel *Swatch;
        std::vector<QPushButton *> Buttons; // the team colours, other colour, reset
    };
    // What the rows were built for: per layer, the sheet's roles and the variant row; -1 none.
    struct Shape
    {
        std::array<const void *, sprite::layout::LayerCount> Roles{};
        std::array<int, sprite::layout::LayerCount> Rows{-1, -1, -1, -1};
        friend bool operator==(const Shape &, const Shape &) = default;
    };
    Shape currentShape() const;
    void rebuild(const Shape &For);
    void showColours();
    // Opens the colour dialog for role Role of layer Which, starting from Current.
    void askOtherColour(sprite::layout::Layer Which, int Role, sprite::layout::Rgb Current);
    // Fills Into with the rows of For; with Every, a row for every role of every layer (the
    // largest the window can hold, which fixes its size).
    void fillRows(QWidget *Into, QVBoxLayout *Layout, const Shape &For, bool Every);
    void setColour(sprite::layout::Layer Which, int Role, sprite::layout::Rgb Colour);
    void resetColour(sprite::layout::Layer Which, int Role);
    // Returns the colour role Role of layer Which shows now: its recolour or the sheet's own.
    std::optional<sprite::layout::Rgb> currentColour(sprite::layout::Layer Which, int Role) const;
    const RoleRow *rowOf(sprite::layout::Layer Which, int Role) const;

    std::function<void()> Changed;
    QScrollArea *Scroll = nullptr;
    QPointer<QColorDialog> Picker;
    bool Placed = false;
    QWidget *Content = nullptr;
    QVBoxLayout *Rows = nullptr;
    QPushButton *ResetAll = nullptr;
    std::vector<RoleRow> RoleRows;
    Shape Built;
    bool HasBuilt = false;
    sprite::layout::Recolours Shown; // the recolours the swatches show
};
