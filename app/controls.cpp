#include "app/controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace Qt::StringLiterals;

TForm::TForm(QWidget *Parent)
    : QWidget(Parent), Menu(new QMenuBar(this)), Client(new QWidget(this))
{
    Menu->setObjectName(u"MenuBar"_s);
    // Inside the window on every platform, so that the window's height is known and the same.
    Menu->setNativeMenuBar(false);
    Client->setObjectName(u"ClientArea"_s);
    // The menu bar's height follows its font and items.
    Menu->installEventFilter(this);
}

void TForm::SetClientSize(QSize Size)
{
    ClientSize = Size;
    fitClientArea();
}

void TForm::fitClientArea()
{
    const int MenuHeight = Menu->heightForWidth(ClientSize.width()) > 0
                               ? Menu->heightForWidth(ClientSize.width())
                               : Menu->sizeHint().height();
    Menu->setGeometry(0, 0, ClientSize.width(), MenuHeight);
    Client->setGeometry(0, MenuHeight, ClientSize.width(), ClientSize.height());
    setFixedSize(ClientSize.width(), MenuHeight + ClientSize.height());
}

bool TForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == Menu && ClientSize.isValid()) {
        switch (Event->type()) {
        case QEvent::ActionAdded:
        case QEvent::ActionRemoved:
        case QEvent::FontChange:
        case QEvent::StyleChange:
            fitClientArea();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TForm::showEvent(QShowEvent *Event)
{
    if (CenterOnScreen && !Event->spontaneous()) {
        if (const QScreen *Screen = screen()) {
            QRect Frame = frameGeometry();
            Frame.moveCenter(Screen->availableGeometry().center());
            move(Frame.topLeft());
        }
    }
    QWidget::showEvent(Event);
    if (OnShow && !Event->spontaneous())
        OnShow();
}

void TForm::closeEvent(QCloseEvent *Event)
{
    if (OnCloseQuery && !OnCloseQuery()) {
        Event->ignore();
        return;
    }
    if (OnClose)
        OnClose();
    QWidget::closeEvent(Event);
}

void TForm::keyPressEvent(QKeyEvent *Event)
{
    // A push button takes Enter itself only inside a dialog. Here the key reaches the form only
    // when the focused control left it unused, so other controls keep their own handling.
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        if (auto *Button = qobject_cast<QPushButton *>(focusWidget())) {
            // Only the press itself clicks. A key held down repeats: the Enter that closed a
            // message box, still held, would click the button again with each repeat and
            // open its dialog and the box anew, while the preview stands under them. X sends
            // each repeat as a release and a press of the same time, which Qt marks as
            // repeated only when both have arrived by the time it reads the release (not
            // always so); the pair is told here, after both have come.
            const bool Repeated = Event->isAutoRepeat()
                                  || (ReleasedAt != 0 && Event->timestamp() == ReleasedAt
                                      && Event->key() == ReleasedKey);
            if (!Repeated)
                Button->click();
            return;
        }
    }
    QWidget::keyPressEvent(Event);
}

void TForm::keyReleaseEvent(QKeyEvent *Event)
{
    // Reaches the form when the focused control leaves the release unused, as a push button
    // does with Enter's.
    ReleasedKey = Event->key();
    ReleasedAt = Event->timestamp();
    QWidget::keyReleaseEvent(Event);
}

TPanel::TPanel(QWidget *Parent) : QFrame(Parent) {}

void TPanel::SetCaption(const QString &Text)
{
    CaptionText = Text;
    update();
}

void TPanel::present(const QImage &Picture)
{
    presentPart(Picture, QRect(QPoint(0, 0), contentsRect().size()));
}

void TPanel::presentPart(const QImage &Picture, const QRect &Changed)
{
    // A picture of another size is scaled over the whole client area: all of it may change.
    const QRect Client = contentsRect();
    const QRect Part = Picture.size() == Client.size() ? Changed.translated(Client.topLeft()) & Client : Client;
    Presented = Picture;
    ++Presents;
    if (!Part.isEmpty())
        update(Part);
}

void TPanel::paintEvent(QPaintEvent *Event)
{
    // A presented frame asks for the client area only; the bevel around it is drawn when it is
    // uncovered, not in every frame.
    if (!contentsRect().contains(Event->rect()))
        QFrame::paintEvent(Event);
    QPainter Painter(this);
    if (Presented.isNull()) {
        Painter.drawText(contentsRect(), Qt::AlignCenter, CaptionText);
        return;
    }
    // No smoothing: on a scaled screen every preview pixel becomes a sharp block.
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect Client = contentsRect();
    if (Presented.size() == Client.size()) {
        // Pixel for pixel: only the part asked for is copied.
        const QRect Part = Event->rect() & Client;
        Painter.drawImage(Part.topLeft(), Presented, Part.translated(-Client.topLeft()));
    } else {
        Painter.drawImage(Client, Presented);
    }
    if (!FirstPainted) {
        FirstPainted = true;
        Q_EMIT firstFramePainted();
    }
}

void TPanel::resizeEvent(QResizeEvent *Event)
{
    QFrame::resizeEvent(Event);
    Q_EMIT Resized();
}

TScrollBox::TScrollBox(QWidget *Parent) : QScrollArea(Parent)
{
    auto *Inner = new QWidget;
    Inner->setAutoFillBackground(false);
    setWidget(Inner);
    setWidgetResizable(false);
    Inner->installEventFilter(this);
}

void TScrollBox::updateRange()
{
    QRect Bounds;
    for (QWidget *Child : canvas()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        Bounds |= Child->geometry();
    canvas()->resize(std::max(0, Bounds.right() + 1), std::max(0, Bounds.bottom() + 1));
}

bool TScrollBox::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == canvas() && Event->type() == QEvent::ChildAdded) {
        if (auto *Child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(Event)->child()))
            Child->installEventFilter(this);
    } else if (Watched != canvas()
               && (Event->type() == QEvent::Resize || Event->type() == QEvent::Move)) {
        updateRange();
    }
    return QScrollArea::eventFilter(Watched, Event);
}

TImage::TImage(QWidget *Parent) : QWidget(Parent) {}

void TImage::SetPicture(const QImage &Picture)
{
    Shown = Picture;
    update();
}

void TImage::paintEvent(QPaintEvent *Event)
{
    if (Shown.isNull())
        return;
    QPainter Painter(this);
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // A sheet held as its texture has its key colour, black, made transparent: over black it
    // shows exactly the stored picture, without a second copy of it.
    if (Shown.hasAlphaChannel())
        Painter.fillRect(Event->rect().intersected(Shown.rect()), Qt::black);
    Painter.drawImage(QPoint(0, 0), Shown);
    if (RowHeight > 0 && hasFocus() && rowCount() > 0) {
        // A two-colour frame stays visible over dark and light art alike.
        const QRect Frame(0, Row * RowHeight, width(), RowHeight);
        Painter.setPen(QPen(Qt::white, 1));
        Painter.drawRect(Frame.adjusted(0, 0, -1, -1));
        Painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
        Painter.drawRect(Frame.adjusted(1, 1, -2, -2));
    }
}

void TImage::setRowHeight(int Height)
{
    RowHeight = std::max(0, Height);
    setFocusPolicy(RowHeight > 0 ? Qt::TabFocus : Qt::NoFocus);
    setHighlightedRow(Row);
}

int TImage::rowCount() const
{
    return RowHeight > 0 ? height() / RowHeight : 0;
}

void TImage::setHighlightedRow(int NewRow)
{
    NewRow = std::clamp(NewRow, 0, std::max(0, rowCount() - 1));
    if (NewRow != Row) {
        Row = NewRow;
        update();
    }
    if (hasFocus())
        showRow();
}

int TImage::pageRows() const
{
    const QScrollArea *Area = nullptr;
    for (QWidget *Up = parentWidget(); Up && !Area; Up = Up->parentWidget())
        Area = qobject_cast<QScrollArea *>(Up);
    const int Visible = Area ? Area->viewport()->height() : height();
    return RowHeight > 0 ? std::max(1, Visible / RowHeight) : 1;
}

void TImage::showRow()
{
    for (QWidget *Up = parentWidget(); Up; Up = Up->parentWidget()) {
        auto *Area = qobject_cast<QScrollArea *>(Up);
        if (!Area)
            continue;
        // The whole row: its middle, with half a row of room above and below.
        const QPoint Middle = mapTo(Area->widget(), QPoint(0, Row * RowHeight + RowHeight / 2));
        Area->ensureVisible(Middle.x(), Middle.y(), 0, RowHeight / 2);
        return;
    }
}

void TImage::keyPressEvent(QKeyEvent *Event)
{
    if (RowHeight <= 0 || rowCount() == 0) {
        QWidget::keyPressEvent(Event);
        return;
    }
    switch (Event->key()) {
    case Qt::Key_Up:
        setHighlightedRow(Row - 1);
        break;
    case Qt::Key_Down:
        setHighlightedRow(Row + 1);
        break;
    case Qt::Key_PageUp:
        setHighlightedRow(Row - pageRows());
        break;
    case Qt::Key_PageDown:
        setHighlightedRow(Row + pageRows());
        break;
    case Qt::Key_Home:
        setHighlightedRow(0);
        break;
    case Qt::Key_End:
        setHighlightedRow(rowCount() - 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Q_EMIT rowChosen(Row, Event->modifiers());
        break;
    case Qt::Key_Delete:
        Q_EMIT rowCleared();
        break;
    default:
        QWidget::keyPressEvent(Event);
        return;
    }
    Event->accept();
}

void TImage::focusInEvent(QFocusEvent *Event)
{
    QWidget::focusInEvent(Event);
    showRow();
    update();
}

void TImage::focusOutEvent(QFocusEvent *Event)
{
    QWidget::focusOutEvent(Event);
    update();
}

void TImage::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    // A shorter sheet: the highlight stays on one of its rows.
    setHighlightedRow(Row);
}

namespace {

// Returns the pixel column or row that holds Position: pixel n covers [n, n + 1), so the
// position is truncated toward minus infinity, never rounded. Far-off positions are clamped
// into the int range.
int pixelAt(qreal Position)
{
    return int(std::clamp(std::floor(Position), qreal(INT_MIN), qreal(INT_MAX)));
}

} // namespace

void TImage::mousePressEvent(QMouseEvent *Event)
{
    const QPointF At = Event->position();
    Q_EMIT MouseDown(Event->button(), Event->modifiers(), pixelAt(At.x()), pixelAt(At.y()));
}

void TImage::mouseDoubleClickEvent(QMouseEvent *Event)
{
    // The second press of a double click is a press like any other.
    mousePressEvent(Event);
}

namespace {

// A radio item that takes a press anywhere in its row, not only on its circle and text: the
// rows are wide and their texts short.
class TRadioItem final : public QRadioButton
{
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint &At) const override { return rect().contains(At); }
};

} // namespace

TRadioGroup::TRadioGroup(const QString &Caption, const QStringList &Items, QWidget *Parent)
    : QGroupBox(Caption, Parent), Group(new QButtonGroup(this))
{
    for (int Index = 0; Index < Items.size(); ++Index) {
        auto *Item = new TRadioItem(Items[Index], this);
        Group->addButton(Item, Index);
    }
    // Only a change of the checked item is a click of the group: pressing the item already
    // checked changes nothing. Arrow keys check the next item through the same signal.
    connect(Group, &QButtonGroup::idClicked, this, [this](int Index) {
        if (Index == Current)
            return;
        Current = Index;
        Q_EMIT OnClick();
    });
    arrange();
}

int TRadioGroup::ItemIndex() const
{
    return Current;
}

void TRadioGroup::SetItemIndex(int Index)
{
    if (QAbstractButton *Item = Group->button(Index)) {
        Item->setChecked(true);
        Current = Index;
    }
}

int TRadioGroup::Count() const
{
    return int(Group->buttons().size());
}

QRadioButton *TRadioGroup::button(int Index) const
{
    return qobject_cast<QRadioButton *>(Group->button(Index));
}

void TRadioGroup::resizeEvent(QResizeEvent *Event)
{
    QGroupBox::resizeEvent(Event);
    arrange();
}

void TRadioGroup::arrange()
{
    // Items share the frame's inside evenly below the caption.
    const int Items = Count();
    if (Items == 0)
        return;
    QStyleOptionGroupBox Option;
    initStyleOption(&Option);
    const QRect Inside =
        style()->subControlRect(QStyle::CC_GroupBox, &Option, QStyle::SC_GroupBoxContents, this);
    const int Step = std::max(1, Inside.height() / Items);
    for (int Index = 0; Index < Items; ++Index) {
        QRadioButton *Item = button(Index);
        const int Height = std::min(Step, Item->sizeHint().height());
        Item->setGeometry(Inside.left() + 6, Inside.top() + Index * Step + (Step - Height) / 2,
                          Inside.width() - 8, Height);
    }
}

namespace {

// Returns Filter ("description|pattern" pairs) in Qt's "description (patterns)" form.
QStringList nameFiltersOf(const QString &Filter)
{
    QStringList Result;
    const QStringList Parts = Filter.split(u'|');
    for (qsizetype Index = 0; Index + 1 < Parts.size(); Index += 2) {
        QString Patterns = Parts[Index + 1];
        Patterns.replace(u';', u' ');
        Result << u"%1 (%2)"_s.arg(Parts[Index], Patterns);
    }
    return Result;
}

// Opens Dialog in Folder, with Name chosen in it; either may be empty, leaving Qt's choice.
void offer(QFileDialog &Dialog, const QString &Folder, const QString &Name)
{
    if (!Folder.isEmpty())
        Dialog.setDirectory(Folder);
    if (!Name.isEmpty())
        Dialog.selectFile(Name);
}

// Shows Dialog modally. Returns true, with Chosen the full path of the first file or folder
// chosen, if the user confirmed one; false, Chosen untouched, if cancelled.
bool choose(QFileDialog &Dialog, QString &Chosen)
{
    // The detail view's columns as wide as their texts: Qt's fixed widths were made for English
    // and cut the Polish size, type and date ("275…tes"). The name takes what is left.
    if (auto *Files = Dialog.findChild<QTreeView *>(u"treeView"_s)) {
        QHeaderView *Header = Files->header();
        Header->setStretchLastSection(false);
        Header->setSectionResizeMode(QHeaderView::ResizeToContents);
        Header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return false;
    Chosen = Dialog.selectedFiles().constFirst();
    return true;
}

} // namespace

bool TOpenDialog::Execute(QWidget *Parent)
{
    QFileDialog Dialog(Parent);
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    Dialog.setFileMode(QFileDialog::ExistingFile);
    // The save dialog's look and behaviour: Qt's own dialog, a filter shown by its description.
    Dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    Dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    Dialog.setNameFilters(nameFiltersOf(Filter));
    if (!Title.isEmpty())
        Dialog.setWindowTitle(Title);
    offer(Dialog, InitialDir, FileName);
    return choose(Dialog, FileName);
}

bool TFolderDialog::Execute(QWidget *Parent)
{
    QFileDialog Dialog(Parent, Title);
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    Dialog.setFileMode(QFileDialog::Directory);
    Dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    offer(Dialog, Folder, QString());
    return choose(Dialog, Folder);
}

QStringList TSaveDialog::nameFilters() const
{
    return nameFiltersOf(Filter);
}

bool TSaveDialog::Execute(QWidget *Parent)
{
    QFileDialog Dialog(Parent);
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setFileMode(QFileDialog::AnyFile);
    // Our own dialog on every platform: the same behaviour everywhere, and testable.
    Dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    Dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // A filter shows its description alone: "*.txt", not "*.txt (*.txt)".
    Dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    const QStringList Filters = nameFilters();
    Dialog.setNameFilters(Filters);
    Dialog.setDefaultSuffix(DefaultExt);
    if (!Title.isEmpty())
        Dialog.setWindowTitle(Title);
    if (!TypeLabel.isEmpty())
        Dialog.setLabelText(QFileDialog::FileType, TypeLabel);
    if (FilterIndex >= 1 && FilterIndex <= Filters.size())
        Dialog.selectNameFilter(Filters[FilterIndex - 1]);
    // Qt names a filter by its description alone when the details are hidden.
    const QStringList Parts = Filter.split(u'|');
    const auto indexOf = [&](const QString &Shown) {
        for (qsizetype Index = 0; Index < Filters.size(); ++Index)
            if (Shown == Filters[Index] || (2 * Index < Parts.size() && Shown == Parts[2 * Index]))
                return Index;
        return qsizetype(-1);
    };
    QObject::connect(&Dialog, &QFileDialog::filterSelected, &Dialog, [&](const QString &Chosen) {
        const qsizetype Index = indexOf(Chosen);
        const QString Pattern = Index >= 0 && 2 * Index + 1 < Parts.size() ? Parts[2 * Index + 1] : QString();
        if (Pattern.startsWith(u"*."_s) && !Pattern.contains(u';') && Pattern.count(u'*') == 1)
            Dialog.setDefaultSuffix(Pattern.mid(2));
    });
    // The check boxes: a row of the dialog's own grid under the file types (Qt's dialog of its
    // own lays its label and fields out in a grid: label, field, buttons).
    QList<QCheckBox *> Boxes;
    if (!Checks.isEmpty()) {
        if (auto *Grid = qobject_cast<QGridLayout *>(Dialog.layout())) {
            auto *Row = new QWidget(&Dialog);
            Row->setObjectName(u"SaveDialogChecks"_s);
            auto *Boxed = new QHBoxLayout(Row);
            Boxed->setContentsMargins(0, 0, 0, 0);
            for (const TCheck &Each : std::as_const(Checks)) {
                auto *Box = new QCheckBox(Each.Text, Row);
                Box->setChecked(Each.Checked);
                Boxed->addWidget(Box);
                Boxes << Box;
            }
            Boxed->addStretch();
            const int At = Grid->rowCount();
            auto *Label = new QLabel(ChecksLabel, &Dialog);
            Label->setObjectName(u"SaveDialogChecksLabel"_s);
            Grid->addWidget(Label, At, 0);
            Grid->addWidget(Row, At, 1, 1, std::max(1, Grid->columnCount() - 1));
        }
    }
    if (TypeLabelOf) {
        const auto follow = [&] {
            QList<TCheck> Now = Checks;
            for (qsizetype Index = 0; Index < Boxes.size(); ++Index)
                Now[Index].Checked = Boxes[Index]->isChecked();
            Dialog.setLabelText(QFileDialog::FileType, TypeLabelOf(Now));
        };
        for (QCheckBox *Box : std::as_const(Boxes))
            QObject::connect(Box, &QCheckBox::toggled, &Dialog, follow);
        follow();
        // The label's column is as wide as its widest text for any states of the boxes, so that
        // a click does not move the fields and the boxes from under the pointer. A few boxes:
        // every state is tried (64 for six).
        if (auto *Label = Dialog.findChild<QLabel *>(u"fileTypeLabel"_s); Label && Boxes.size() <= 8) {
            int Widest = 0;
            for (unsigned States = 0; States < (1u << Boxes.size()); ++States) {
                QList<TCheck> Each = Checks;
                for (qsizetype Index = 0; Index < Each.size(); ++Index)
                    Each[Index].Checked = (States >> Index) & 1u;
                Widest = std::max(Widest, Label->fontMetrics().horizontalAdvance(TypeLabelOf(Each)));
            }
            Label->setMinimumWidth(Widest);
        }
    }
    offer(Dialog, InitialDir, FileName);
    if (!choose(Dialog, FileName))
        return false;
    FilterIndex = int(indexOf(Dialog.selectedNameFilter())) + 1;
    for (qsizetype Index = 0; Index < Boxes.size(); ++Index)
        Checks[Index].Checked = Boxes[Index]->isChecked();
    return true;
}
