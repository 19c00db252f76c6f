#include "app/colourwindow.h"

#include "app/application.h"
#include "app/form1.h"

#include "omega/omegaimagelist.h"
#include "sprite/roles/sheetroles.h"
#include "sprite/zolnierz.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using sprite::layout::Layer;

namespace {

constexpr std::array<const char16_t *, sprite::layout::LayerCount> LayerTitles{
    u"Korpus", u"Twarz", u"Broń", u"Tarcza"};

QColor qColour(sprite::layout::Rgb C)
{
    return QColor(C.r, C.g, C.b);
}

QIcon colourIcon(sprite::layout::Rgb C)
{
    QPixmap Square(16, 16);
    Square.fill(qColour(C));
    QPainter Edge(&Square);
    Edge.setPen(QColor(0, 0, 0));
    Edge.drawRect(0, 0, 15, 15);
    return QIcon(Square);
}

// The window's team row (the body's team role) stands for the team roles of the body and the
// shield together: one colour for the side.
void applyColour(sprite::layout::Recolours &Colours, Layer Which, int Role, std::optional<sprite::layout::Rgb> Colour)
{
    const auto one = [&](Layer Where, int Which_Role) {
        if (Colour)
            Colours.set(Where, Which_Role, *Colour);
        else
            Colours.reset(Where, Which_Role);
    };
    one(Which, Role);
    if (Which == Layer::Body && Role == sprite::layout::body::Team)
        one(Layer::Shield, sprite::layout::shield::Team);
}

} // namespace

QString rolePolishName(Layer Which, int Role)
{
    // Named after what they are on the figure: main the outer layer (tunic, jerkin, mail,
    // plate, cloak, robe), under the cloth (sleeves, shirt, the tabard, the robe's trim), leather
    // the belt and straps; team the roles the variant gives the side's colour.
    static constexpr std::array<const char16_t *, 8> Body{u"wierzch", u"tkanina",  u"spodnie", u"buty",
                                                          u"rękawice", u"pasy", u"metal",   u"kolor drużyny"};
    static constexpr std::array<const char16_t *, 4> Face{u"skóra", u"włosy", u"oczy", u"opaska"};
    static constexpr std::array<const char16_t *, 3> Weapon{u"metal", u"uchwyt", u"zdobienie"};
    static constexpr std::array<const char16_t *, 6> Shield{u"pole", u"godło", u"obręcz", u"tył",
                                                            u"pas", u"kolor drużyny"};
    using Names_t = std::span<const char16_t *const>;
    const Names_t Names = Which == Layer::Body     ? Names_t(Body)
                          : Which == Layer::Face   ? Names_t(Face)
                          : Which == Layer::Weapon ? Names_t(Weapon)
                                                   : Names_t(Shield);
    static_assert(Body.size() == sprite::layout::body::Team + 1 && Face.size() == sprite::layout::face::Band + 1
                  && Weapon.size() == sprite::layout::weapon::Accent + 1
                  && Shield.size() == sprite::layout::shield::Team + 1);
    return Role >= 0 && size_t(Role) < Names.size() ? QString::fromUtf16(Names[size_t(Role)]) : QString();
}

TColourWindow::TColourWindow(QWidget *Parent, std::function<void()> WhenChanged)
    : QDialog(Parent), Changed(std::move(WhenChanged))
{
    setObjectName(u"ColourWindow"_s);
    setWindowTitle(u"Kolory postaci"_s);
    setModal(false);
    // The main window's small font: compact enough to sit beside it on a 1280-wide screen.
    if (Parent)
        setFont(Parent->font());
    auto *Outer = new QVBoxLayout(this);
    Outer->setContentsMargins(6, 6, 6, 6);
    Outer->setSpacing(4);
    // The rows scroll inside a window of one size: a layer put on or taken off changes the
    // rows, never the window, which neither grows off the screen nor jumps about.
    Scroll = new QScrollArea(this);
    Scroll->setObjectName(u"ColourRows"_s);
    Scroll->setWidgetResizable(true);
    Scroll->setFrameShape(QFrame::NoFrame);
    Scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Content = new QWidget;
    Rows = new QVBoxLayout(Content);
    Rows->setContentsMargins(0, 0, 0, 0);
    Rows->setSpacing(4);
    Rows->addStretch(1);
    Scroll->setWidget(Content);
    Outer->addWidget(Scroll, 1);
    ResetAll = new QPushButton(u"Przywróć wszystkie"_s, this);
    ResetAll->setObjectName(u"ResetAll"_s);
    ResetAll->setAutoDefault(false);
    connect(ResetAll, &QPushButton::clicked, this, [this] {
        guard([this] {
            if (!Soldier)
                return;
            Soldier->Colours.clear();
            showColours();
            Changed();
        });
    });
    Outer->addWidget(ResetAll, 0, Qt::AlignRight);
}

QRect colourWindowPlace(const QRect &Screen, const QRect &Main, int PreviewBottom, int ControlsLeft,
                        QSize Wanted, int MinHeight)
{
    const int Height = std::min(Wanted.height(), Screen.height());
    const int Top = std::clamp(Main.top(), Screen.top(), Screen.bottom() + 1 - Height);
    // Beside: right, then left, the whole height where the screen has it.
    if (Main.right() + 1 + Wanted.width() <= Screen.right() + 1)
        return QRect(Main.right() + 1, Top, Wanted.width(), Height);
    if (Main.left() - Wanted.width() >= Screen.left())
        return QRect(Main.left() - Wanted.width(), Top, Wanted.width(), Height);
    // Below the preview, ending left of the list controls, as far down as the screen goes: it
    // covers the sheet picker (and what lies left of the main window), which waits while
    // colours are chosen.
    const int Below = std::max(PreviewBottom + 1, Screen.top());
    const int Right = std::min(ControlsLeft, Screen.right() + 1);
    const int Left = std::max(Screen.left(), Right - Wanted.width());
    const int Room = Screen.bottom() + 1 - Below;
    if (Right - Left >= Wanted.width() && Room >= MinHeight)
        return QRect(Left, Below, Wanted.width(), std::min(Wanted.height(), Room));
    // Nowhere free: the right edge of the screen, the whole height it has.
    const int Width = std::min(Wanted.width(), Screen.width());
    return QRect(Screen.right() + 1 - Width, Screen.top(), Width, Height);
}

void TColourWindow::placeBesideMainWindow()
{
    // The size that holds every role of every layer without scrolling.
    QWidget Measure;
    auto *Layout = new QVBoxLayout(&Measure);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(Rows->spacing());
    fillRows(&Measure, Layout, Shape{}, true);
    const QMargins Margins = layout()->contentsMargins();
    const int ScrollBar = Scroll->verticalScrollBar()->sizeHint().width();
    const QSize Inner(Measure.sizeHint().width() + ScrollBar + Margins.left() + Margins.right(),
                      Measure.sizeHint().height() + layout()->spacing() + ResetAll->sizeHint().height()
                          + Margins.top() + Margins.bottom());
    QWidget *Main = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen *On = Main && Main->screen() ? Main->screen() : QGuiApplication::primaryScreen();
    if (!Main || !On) {
        resize(Inner);
        return;
    }
    // The frame the window system draws around the client area (none without a window
    // manager); the main window's stands for this one's, which is not known before it shows.
    const QRect MainFrame = Main->frameGeometry();
    const QSize FrameExtra = MainFrame.size() - Main->geometry().size();
    const auto *Form = qobject_cast<const TForm1 *>(Main);
    const int PreviewBottom = Form ? Form->GroupBox2->mapToGlobal(QPoint(0, Form->GroupBox2->height())).y() - 1
                                   : MainFrame.top();
    const int ControlsLeft = Form ? Form->GroupBox1->mapToGlobal(QPoint(0, 0)).x() : MainFrame.right() + 1;
    const QRect Frame = colourWindowPlace(On->availableGeometry(), MainFrame, PreviewBottom, ControlsLeft,
                                          Inner + FrameExtra);
    resize(Frame.size() - FrameExtra);
    move(Frame.topLeft());
}

TColourWindow::Shape TColourWindow::currentShape() const
{
    Shape Now;
    if (!Soldier || !Soldier->Sheets)
        return Now;
    const sprite::layout::Composition Value = Soldier->composition();
    for (Layer Which : sprite::layout::Layers) {
        const sprite::layout::LayerVariant &Variant = Value.layer(Which);
        if (Variant.Sheet < 0 || Variant.FirstFrame < 0)
            continue;
        const TImageListItem *Item = Soldier->Sheets->ImageList.Item(Variant.Sheet);
        if (!Item || !Item->Roles || Item->Roles->layer() != Which || Item->TileHeight <= 0)
            continue;
        const QRect Tile = Item->tileRect(Variant.FirstFrame);
        if (Tile.isEmpty())
            continue;
        Now.Roles[size_t(Which)] = Item->Roles.get();
        Now.Rows[size_t(Which)] = Tile.y() / Item->TileHeight;
    }
    return Now;
}

// A hidden window is left stale on purpose, since showEvent() refreshes it. Shape and recolours
// are compared separately because recolours can change while the variants stay the same.
void TColourWindow::refreshIfChanged()
{
    if (!isVisible() || !Soldier)
        return;
    if (HasBuilt && currentShape() == Built && Soldier->Colours == Shown)
        return;
    refresh();
}

void TColourWindow::refresh()
{
    const Shape Now = currentShape();
    if (!HasBuilt || !(Now == Built))
        rebuild(Now);
    // Needed after a rebuild too, because rebuild() creates the swatches without a colour.
    showColours();
}

void TColourWindow::rebuild(const Shape &For)
{
    QWidget *Focused = focusWidget();
    const bool KeepFocus = Focused && Content->isAncestorOf(Focused);
    // The old rows go at once: their buttons must not take a key or a click meanwhile.
    // The last item is the stretch, which stays.
    while (Rows->count() > 1) {
        QLayoutItem *Old = Rows->takeAt(0);
        if (QWidget *Gone = Old->widget()) {
            Gone->hide();
            Gone->deleteLater();
        }
        delete Old;
    }
    RoleRows.clear();
    Built = For;
    HasBuilt = true;
    fillRows(Content, Rows, For, false);
    if (KeepFocus || !focusWidget()) {
        if (!RoleRows.empty())
            RoleRows.front().Buttons.front()->setFocus(Qt::OtherFocusReason);
        else
            ResetAll->setFocus(Qt::OtherFocusReason);
    }
}

void TColourWindow::fillRows(QWidget *Into, QVBoxLayout *Layout, const Shape &For, bool Every)
{
    const auto addRow = [&](QGroupBox *Box, QGridLayout *Grid, int GridRow, Layer Which, int Role,
                            const QString &Label) {
        const QString Token = sprite::layout::layerName(Which) + u'.'
                              + QString::fromUtf16(sprite::layout::roleNames(Which)[size_t(Role)]);
        RoleRow Row{Which, Role, new QLabel(Box), {}};
        auto *Name = new QLabel(Label, Box);
        Grid->addWidget(Name, GridRow, 0);
        Row.Swatch->setObjectName(Token + u":swatch"_s);
        Row.Swatch->setFixedSize(24, 20);
        Row.Swatch->setFrameShape(QFrame::Box);
        Grid->addWidget(Row.Swatch, GridRow, 1);
        int Column = 2;
        for (size_t Team = 0; Team < TeamColours.size(); ++Team) {
            const QString TeamName = QString::fromUtf16(TeamColours[Team].Name);
            auto *Button = new QPushButton(Box);
            Button->setObjectName(Token + u':' + TeamName);
            Button->setIcon(colourIcon(TeamColours[Team].Colour));
            Button->setToolTip(TeamName);
            Button->setAccessibleName(u"%1: %2"_s.arg(rolePolishName(Which, Role), TeamName));
            Button->setFixedSize(22, 22);
            Button->setIconSize(QSize(14, 14));
            const sprite::layout::Rgb Colour = TeamColours[Team].Colour;
            connect(Button, &QPushButton::clicked, this,
                    [this, Which, Role, Colour] { guard([=, this] { setColour(Which, Role, Colour); }); });
            Grid->addWidget(Button, GridRow, Column++);
            Row.Buttons.push_back(Button);
        }
        auto *Other = new QPushButton(u"Inny kolor…"_s, Box);
        Other->setObjectName(Token + u":other"_s);
        connect(Other, &QPushButton::clicked, this, [this, Which, Role] {
            guard([=, this] {
                const sprite::layout::Rgb Now = currentColour(Which, Role).value_or(sprite::layout::Rgb{128, 128, 128});
                if (!AskColour) {
                    askOtherColour(Which, Role, Now);
                    return;
                }
                if (const std::optional<sprite::layout::Rgb> Chosen = AskColour(Now))
                    setColour(Which, Role, *Chosen);
            });
        });
        Grid->addWidget(Other, GridRow, Column++);
        Row.Buttons.push_back(Other);
        auto *Reset = new QPushButton(u"Przywróć"_s, Box);
        Reset->setObjectName(Token + u":reset"_s);
        connect(Reset, &QPushButton::clicked, this,
                [this, Which, Role] { guard([=, this] { resetColour(Which, Role); }); });
        Grid->addWidget(Reset, GridRow, Column++);
        Row.Buttons.push_back(Reset);
        for (QPushButton *Each : Row.Buttons) {
            // Enter presses the focused button, as Space does; no button is the default.
            Each->setAutoDefault(true);
            Each->installEventFilter(this);
        }
        if (!Every)
            RoleRows.push_back(Row);
    };
    const auto newBox = [&](const QString &Title, const QString &Name) {
        auto *Box = new QGroupBox(Title, Into);
        Box->setObjectName(Name);
        auto *Grid = new QGridLayout(Box);
        Grid->setContentsMargins(6, 4, 6, 4);
        Grid->setHorizontalSpacing(2);
        Grid->setVerticalSpacing(2);
        return std::pair{Box, Grid};
    };
    // The side's colour first, where a game maker dressing an army looks: one row for the team
    // roles of the body and the shield together.
    if (Every || For.Roles[size_t(Layer::Body)] || For.Roles[size_t(Layer::Shield)]) {
        const auto [Box, Grid] = newBox(u"Kolor drużyny"_s, u"team"_s);
        addRow(Box, Grid, 0, Layer::Body, sprite::layout::body::Team, u"drużyna (team)"_s);
        Layout->insertWidget(Every ? Layout->count() : Layout->count() - 1, Box);
    }
    for (Layer Which : sprite::layout::Layers) {
        const auto *Map = static_cast<const sprite::roles::SheetRoles *>(For.Roles[size_t(Which)]);
        if (!Map && !Every)
            continue;
        const auto [Box, Grid] = newBox(QString::fromUtf16(LayerTitles[size_t(Which)]), sprite::layout::layerName(Which));
        int GridRow = 0;
        for (int Role = 0; Role < int(sprite::layout::roleNames(Which).size()); ++Role) {
            // The team colour has its row at the top of the window, not among the roles.
            if (Role == sprite::layout::teamRole(Which) || (!Every && !Map->base(For.Rows[size_t(Which)], Role)))
                continue;
            addRow(Box, Grid, GridRow, Which, Role,
                   u"%1 (%2)"_s.arg(rolePolishName(Which, Role),
                                    QString::fromUtf16(sprite::layout::roleNames(Which)[size_t(Role)])));
            ++GridRow;
        }
        // Above the stretch that keeps the boxes at the top of the rows.
        Layout->insertWidget(Every ? Layout->count() : Layout->count() - 1, Box);
    }
    if (!Every && RoleRows.empty()) {
        auto *None = new QLabel(u"Ta postać nie ma warstw z kolorami do zmiany."_s, Into);
        None->setObjectName(u"NoRoles"_s);
        Layout->insertWidget(Layout->count() - 1, None);
    }
}

std::optional<sprite::layout::Rgb> TColourWindow::currentColour(Layer Which, int Role) const
{
    if (!Soldier)
        return std::nullopt;
    if (const auto Recolour = Soldier->Colours.colour(Which, Role))
        return Recolour;
    const auto *Map = static_cast<const sprite::roles::SheetRoles *>(Built.Roles[size_t(Which)]);
    return Map ? Map->base(Built.Rows[size_t(Which)], Role) : std::nullopt;
}

void TColourWindow::showColours()
{
    if (Soldier)
        Shown = Soldier->Colours;
    for (const RoleRow &Row : RoleRows) {
        const auto Colour = currentColour(Row.Which, Row.Role);
        const bool Own = !Soldier || !Soldier->Colours.colour(Row.Which, Row.Role);
        const QString Text = Colour ? sprite::layout::colourText(*Colour) : QString();
        Row.Swatch->setStyleSheet(Colour ? u"background-color: %1;"_s.arg(Text) : QString());
        // Only the team row has no colour of its own: the sheet's colours show then.
        Row.Swatch->setToolTip(!Colour ? u"kolory arkusza"_s : Own ? u"%1 (kolor arkusza)"_s.arg(Text) : Text);
        Row.Swatch->setAccessibleName(Row.Swatch->toolTip());
    }
}

void TColourWindow::askOtherColour(Layer Which, int Role, sprite::layout::Rgb Current)
{
    if (Picker)
        Picker->reject();
    // What the role showed before: Cancel puts it back.
    const std::optional<sprite::layout::Rgb> Before = Soldier ? Soldier->Colours.colour(Which, Role) : std::nullopt;
    Picker = new QColorDialog(qColour(Current), this);
    Picker->setObjectName(u"OtherColour"_s);
    Picker->setWindowTitle(u"Inny kolor: %1"_s.arg(rolePolishName(Which, Role)));
    Picker->setAttribute(Qt::WA_DeleteOnClose);
    Picker->setOption(QColorDialog::DontUseNativeDialog, true);
    // Not modal: the frame loop runs only while no modal window is up, and the preview is to
    // follow the colour as it is dragged. The colour shows in the soldier alone, with no step
    // of undo, until OK makes it one.
    Picker->setModal(false);
    connect(Picker, &QColorDialog::currentColorChanged, this, [this, Which, Role](const QColor &Now) {
        guard([&] {
            if (!Soldier || !Now.isValid())
                return;
            applyColour(Soldier->Colours, Which, Role, sprite::layout::Rgb{Now.red(), Now.green(), Now.blue()});
        });
    });
    QColorDialog *Dialog = Picker;
    connect(Picker, &QColorDialog::finished, this, [this, Dialog, Which, Role, Before](int Result) {
        guard([&] {
            if (!Soldier)
                return;
            const QColor Chosen = Dialog->currentColor();
            // Back to where the dialog started, so that the step made on OK holds the change.
            applyColour(Soldier->Colours, Which, Role, Before);
            if (Result == QDialog::Accepted && Chosen.isValid())
                setColour(Which, Role, sprite::layout::Rgb{Chosen.red(), Chosen.green(), Chosen.blue()});
            else
                showColours();
        });
    });
    Picker->show();
    Picker->raise();
    Picker->activateWindow();
}

void TColourWindow::setColour(Layer Which, int Role, sprite::layout::Rgb Colour)
{
    if (!Soldier)
        return;
    applyColour(Soldier->Colours, Which, Role, Colour);
    showColours();
    Changed();
}

void TColourWindow::resetColour(Layer Which, int Role)
{
    if (!Soldier)
        return;
    applyColour(Soldier->Colours, Which, Role, std::nullopt);
    showColours();
    Changed();
}

// The pointer leads into RoleRows and is valid only until the next rebuild().
const TColourWindow::RoleRow *TColourWindow::rowOf(Layer Which, int Role) const
{
    for (const RoleRow &Row : RoleRows)
        if (Row.Which == Which && Row.Role == Role)
            return &Row;
    return nullptr;
}

// Team colours come first in Buttons, so Team is the index itself; one outside 0 to 7 gives null.
QPushButton *TColourWindow::teamButton(Layer Which, int Role, int Team) const
{
    const RoleRow *Row = rowOf(Which, Role);
    return Row && Team >= 0 && size_t(Team) < TeamColours.size() ? Row->Buttons[size_t(Team)] : nullptr;
}

QPushButton *TColourWindow::otherButton(Layer Which, int Role) const
{
    const RoleRow *Row = rowOf(Which, Role);
    // The button after the team colours, index 8.
    return Row ? Row->Buttons[TeamColours.size()] : nullptr;
}

QPushButton *TColourWindow::resetButton(Layer Which, int Role) const
{
    const RoleRow *Row = rowOf(Which, Role);
    // The last button of the row, index 9.
    return Row ? Row->Buttons[TeamColours.size() + 1] : nullptr;
}

QLabel *TColourWindow::swatch(Layer Which, int Role) const
{
    const RoleRow *Row = rowOf(Which, Role);
    return Row ? Row->Swatch : nullptr;
}

bool TColourWindow::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(Watched, Event);
    const int Key = static_cast<QKeyEvent *>(Event)->key();
    if (Key != Qt::Key_Left && Key != Qt::Key_Right && Key != Qt::Key_Up && Key != Qt::Key_Down)
        return QDialog::eventFilter(Watched, Event);
    // The arrows move across a role's buttons and to the same button of the next role.
    for (size_t Row = 0; Row < RoleRows.size(); ++Row)
        for (size_t Column = 0; Column < RoleRows[Row].Buttons.size(); ++Column) {
            if (RoleRows[Row].Buttons[Column] != Watched)
                continue;
            // At an edge the target stays the same button: Left in column 0 moves nothing, yet the
            // key is still consumed. Rows have equally many buttons, so a column valid in one is
            // valid in the next.
            size_t ToRow = Row, ToColumn = Column;
            if (Key == Qt::Key_Left && Column > 0)
                --ToColumn;
            else if (Key == Qt::Key_Right && Column + 1 < RoleRows[Row].Buttons.size())
                ++ToColumn;
            else if (Key == Qt::Key_Up && Row > 0)
                --ToRow;
            else if (Key == Qt::Key_Down && Row + 1 < RoleRows.size())
                ++ToRow;
            RoleRows[ToRow].Buttons[ToColumn]->setFocus(Qt::TabFocusReason);
            return true;
        }
    return QDialog::eventFilter(Watched, Event);
}

void TColourWindow::showEvent(QShowEvent *Event)
{
    refresh();
    // Placed once, when first shown: afterwards where the user leaves it.
    if (!Placed) {
        Placed = true;
        placeBesideMainWindow();
    }
    QDialog::showEvent(Event);
}
