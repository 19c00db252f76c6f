#include "app/form1.h"

#include "app/application.h"
#include "app/polish.h"

#include "fileio/messages.h"
#include "sprite/layout/preview.h"
#include "sprite/roles/sheetroles.h"
#include "sprite/sheets.h"
#include "sprite/layout/previewgeometry.h"
#include "sprite/zolnierz.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QRadioButton>

#include <limits>

using namespace Qt::StringLiterals;

TForm1 *Form1 = nullptr;

namespace {

// The worn row's mark.
const QColor WornMarkerColour(255, 208, 0);

// The maker's address in the caption is a neutral placeholder.
const QString WindowCaption = u"Taliwor  (część 1)  "_s + u"www.example.org"_s + u"   15.06.2006 "_s;

// The window was laid out for "MS Sans Serif" 8 pt at 96 dpi: 11 pixels high. Where that face
// is missing, a sans-serif of Arial's widths keeps every text inside its control.
QFont windowFont()
{
    QFont Font;
    Font.setFamilies({u"MS Sans Serif"_s, u"Liberation Sans"_s, u"Arial"_s, u"DejaVu Sans"_s});
    Font.setStyleHint(QFont::SansSerif);
    Font.setPixelSize(11);
    Font.setWeight(QFont::Normal);
    return Font;
}

template<class Widget>
Widget *place(Widget *Control, const char *Name, int Left, int Top, int Width, int Height)
{
    Control->setObjectName(QString::fromLatin1(Name));
    Control->setGeometry(Left, Top, Width, Height);
    return Control;
}

// A label that sizes itself to its text, so that no text is cut off.
QLabel *autoLabel(const QString &Text, QWidget *Parent, const char *Name, int Left, int Top)
{
    auto *Label = place(new QLabel(Text, Parent), Name, Left, Top, 0, 0);
    Label->adjustSize();
    return Label;
}

} // namespace

TForm1::TForm1(QWidget *Parent) : TForm(Parent)
{
    setObjectName(u"Form1"_s);
    setWindowTitle(WindowCaption + u"[*]"_s);
    setFont(windowFont());
    // A dialog frame: the client area is fixed, and the title bar offers only closing.
    SetClientSize(QSize(681, 479));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    createControls();
    createComponents();
    connectHandlers();
    createMenu();
    FormCreate(this);
}

TForm1::~TForm1()
{
    // The timer must not tick into a half-destroyed window.
    if (OmegaTimer1)
        OmegaTimer1->SetEnabled(false);
}

void TForm1::createControls()
{
    GroupBox1 = place(new QGroupBox(u"Parametry:"_s, clientArea()), "GroupBox1", 485, 0, 196, 479);
    Label1 = autoLabel(u"Wybierz grafikę:"_s, GroupBox1, "Label1", 12, 24);
    ComboBox1 = place(new QComboBox(GroupBox1), "ComboBox1", 32, 52, 125, 21);
    RadioGroup1 = place(new TRadioGroup(u"Kierunek ruchu:"_s,
                                        {u"na północ"_s, u"na południe"_s, u"na zachód"_s,
                                         u"na wschód"_s},
                                        GroupBox1),
                        "RadioGroup1", 32, 88, 121, 105);
    RadioGroup1->SetItemIndex(0);
    RadioGroup2 = place(new TRadioGroup(u"Skala:"_s, {u"1:1"_s, u"2:1"_s, u"4:1"_s}, GroupBox1),
                        "RadioGroup2", 32, 204, 121, 77);
    RadioGroup2->SetItemIndex(0);
    Button1 = place(new QPushButton(u"Dodaj do listy"_s, GroupBox1), "Button1", 32, 292, 121, 25);
    Label2 = autoLabel(u"Wybierz postać:"_s, GroupBox1, "Label2", 32, 328);
    ComboBox2 = place(new QComboBox(GroupBox1), "ComboBox2", 32, 348, 145, 21);
    ComboBox2->setToolTip(u"Kliknij aby załadować"_s);
    CharacterList1 = new charlist::CharacterList(this);
    CharacterList1->setObjectName(u"CharacterList1"_s);
    ComboBox2->setModel(CharacterList1);
    Button2 = place(new QPushButton(u"Usuń z listy"_s, GroupBox1), "Button2", 36, 388, 121, 25);
    Button3 = place(new QPushButton(u"Zapisz listę do pliku"_s, GroupBox1), "Button3", 36, 424,
                    121, 25);

    Panel2 = place(new TPanel(clientArea()), "Panel2", 0, 0, 485, 479);
    Panel2->SetCaption(u"Panel2"_s);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken); // outer bevel lowered
    Panel2->setLineWidth(1);
    GroupBox2 = place(new QGroupBox(u"Ekran podglądu tworzonej postaci:"_s, Panel2), "GroupBox2", 1,
                      1, 483, 228);
    Panel1 = place(new TPanel(GroupBox2), "Panel1", 2, 15, 479, 211);
    Panel1->SetCaption(u"Panel1"_s);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken); // single border, sunk as a client edge
    Panel1->setLineWidth(2);
    Panel1->setFocusPolicy(Qt::NoFocus);
    // Every frame covers the client area, so nothing behind it needs painting first.
    Panel1->setAttribute(Qt::WA_OpaquePaintEvent);
    GroupBox3 = place(new QGroupBox(u"Podgląd aktywnego zasobu grafiki/ Kliknij aby wybrać klatkę"_s,
                                    Panel2),
                      "GroupBox3", 1, 229, 483, 249);
    ScrollBox1 = place(new TScrollBox(GroupBox3), "ScrollBox1", 2, 15, 479, 232);
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    {
        QPalette Palette = ScrollBox1->palette();
        Palette.setColor(QPalette::Dark, QColor(64, 64, 64)); // cl3DDkShadow
        ScrollBox1->setPalette(Palette);
    }
    Image1 = place(new TImage(ScrollBox1->canvas()), "Image1", 4, 0, 453, 221);
    // The art of the worn row stays as it is: the mark is a bar in the margin beside it, in a
    // colour that stands out from the margin's dark grey.
    WornMarker = place(new QWidget(ScrollBox1->canvas()), "WornMarker", 0, 0, 4,
                       sprite::layout::TileSize);
    WornMarker->setAttribute(Qt::WA_TransparentForMouseEvents);
    WornMarker->setAutoFillBackground(true);
    // Its own role: the scroll box's dark background role would pass down to it otherwise.
    WornMarker->setBackgroundRole(QPalette::Window);
    {
        QPalette Palette = WornMarker->palette();
        Palette.setColor(QPalette::Window, WornMarkerColour);
        WornMarker->setPalette(Palette);
    }
    WornMarker->hide();

    // The group boxes cover Panel2 whole, its caption included.
    for (QGroupBox *Box : {GroupBox1, GroupBox2, GroupBox3})
        Box->setAutoFillBackground(true);

    // Tab order within the parameters group; the preview side takes no keyboard focus.
    QWidget *Chain[] = {ComboBox1, RadioGroup2->button(0), RadioGroup2->button(1),
                        RadioGroup2->button(2), RadioGroup1->button(0), RadioGroup1->button(1),
                        RadioGroup1->button(2), RadioGroup1->button(3), Button1, Button2,
                        ComboBox2, Button3};
    for (size_t Index = 1; Index < std::size(Chain); ++Index)
        setTabOrder(Chain[Index - 1], Chain[Index]);
    // The sheet picker can be used from the keyboard too, reached after every other control.
    Image1->setRowHeight(sprite::layout::TileSize);
    setTabOrder(Button3, Image1);
}

void TForm1::createComponents()
{
    OmegaScreen1 = std::make_unique<TOmegaScreen>();
    OmegaScreen1->Width = 800;
    OmegaScreen1->Height = 600;
    OmegaScreen1->ScaleX = 1;
    OmegaScreen1->ScaleY = 1;

    OmegaImageList1 = std::make_unique<TOmegaImageList>();
    sprite::loadSheets(*OmegaImageList1);
    OmegaImageList1->SetOmegaScreen(OmegaScreen1.get());
    for (int Index = 0; Index < OmegaImageList1->ImageList.Count(); ++Index)
        BuiltInSheets.append(OmegaImageList1->ImageList[Index].Picture);

    OmegaTimer1 = std::make_unique<TOmegaTimer>();
    OmegaTimer1->TargetFPS = 0;
    OmegaTimer1->MinFPS = 10;
    OmegaTimer1->MaxFPS = 0;
    OmegaTimer1->FPSWarningFrames = 10;
    OmegaTimer1->LossyMode = false;

    OmegaSprite1 = std::make_unique<TOmegaSprite>();

    OmegaSurface1 = std::make_unique<TOmegaSurface>();
    OmegaSurface1->X = 0;
    OmegaSurface1->Y = 0;
    OmegaSurface1->Width = 100;
    OmegaSurface1->Height = 100;
    OmegaSurface1->SetOmegaScreen(OmegaScreen1.get());

    ProgramFolder = QCoreApplication::applicationDirPath();
    SaveDialog1 = std::make_unique<TSaveDialog>();
    SaveDialog1->DefaultExt = u"txt"_s;
    // Titled and labelled as the window's other dialogs are, not with Qt's "Zachowaj jako".
    SaveDialog1->Title = u"Zapisz listę do pliku"_s;
    SaveDialog1->TypeLabel = u"Rodzaj pliku:"_s;
    SaveDialog1->Filter = u"Lista postaci|*.txt"_s;

    // The menu's dialogs, made after the window's own components so that those keep their
    // creation order (and the reverse order of their destruction).
    SaveAsDialog1 = std::make_unique<TSaveDialog>();
    // In the style of the list's save dialog, under its own title.
    SaveAsDialog1->Title = u"Zapisz listę jako"_s;
    SaveAsDialog1->DefaultExt = u"txt"_s;
    SaveAsDialog1->TypeLabel = SaveDialog1->TypeLabel;
    SaveAsDialog1->Filter = SaveDialog1->Filter;
    OpenDialog1 = std::make_unique<TOpenDialog>();
    OpenDialog1->Filter = u"*.txt|*.txt"_s;
    FolderDialog1 = std::make_unique<TFolderDialog>();
    FolderDialog1->Title = u"Wczytaj własne arkusze"_s;
    ExportDialog1 = std::make_unique<TSaveDialog>();
}

void TForm1::connectHandlers()
{
    OnShow = [this] { guard([this] { FormShow(this); }); };
    OnClose = [this] { guard([this] { FormClose(this); }); };
    OnCloseQuery = [this] {
        // A failed save shows its message and keeps the window open.
        bool CanClose = false;
        guard([&] { FormCloseQuery(this, CanClose); });
        return CanClose;
    };
    OmegaTimer1->OnTimer = [this] { guard([this] { OmegaTimer1Timer(OmegaTimer1.get()); }); };
    // Between frames the loop sleeps until the walk changes the picture; a screen that is not
    // ready draws nothing, whatever the time.
    OmegaTimer1->NextChange = [this] {
        return OmegaScreen1->IsReady() ? OmegaSprite1->secondsToChange()
                                       : std::numeric_limits<double>::infinity();
    };
    connect(Panel1, &TPanel::Resized, this, [this] { guard([this] { Panel1Resize(Panel1); }); });

    // activated: the user picked an entry, with the mouse or the keyboard; not a change made by
    // the program.
    connect(ComboBox1, &QComboBox::activated, this,
            [this] { guard([this] { ComboBox1Click(ComboBox1); }); });
    connect(Image1, &TImage::MouseDown, this,
            [this](Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
                guard([&] {
                    recorded(u"Ubierz postać"_s, [&] { Image1MouseDown(Image1, Button, Shift, X, Y); });
                });
            });
    // The keyboard's highlight follows the row last clicked.
    connect(Image1, &TImage::MouseDown, Image1,
            [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int Y) {
                Image1->setHighlightedRow(sprite::layout::preview::rowAt(Y));
            });
    // A row chosen from the keyboard is a click on that row.
    connect(Image1, &TImage::rowChosen, this, [this](int Row, Qt::KeyboardModifiers Shift) {
        guard([&] {
            recorded(u"Ubierz postać"_s,
                     [&] { Image1MouseDown(Image1, Qt::LeftButton, Shift, 0, sprite::layout::preview::rowTop(Row)); });
        });
    });
    // Delete takes off the layer of the sheet shown; the body stays on.
    connect(Image1, &TImage::rowCleared, this, [this] {
        guard([this] {
            const int Layer = ComboBox1->currentIndex();
            recorded(u"Zdejmij"_s, [&] { takeOff(Layer); });
        });
    });
    connect(RadioGroup1, &TRadioGroup::OnClick, this,
            [this] { guard([this] { recorded(u"Kierunek ruchu"_s, [this] { RadioGroup1Click(RadioGroup1); }); }); });
    connect(RadioGroup2, &TRadioGroup::OnClick, this,
            [this] { guard([this] { recorded(u"Skala"_s, [this] { RadioGroup2Click(RadioGroup2); }); }); });

    connect(Button1, &QPushButton::clicked, this, [this] {
        guard([this] { recorded(u"Dodaj do listy"_s, [this] { Button1Click(Button1); }); });
    });
    connect(Button2, &QPushButton::clicked, this, [this] {
        guard([this] { recorded(u"Usuń z listy"_s, [this] { Button2Click(Button2); }); });
    });
    // The list decides which line is selected: the combo box follows it after every change of
    // the list, also where the combo box would select a line of its own accord (the first line
    // put into an empty list, a neighbour of a line taken out). Connected after the combo box's
    // own handling of the model, so that these run last.
    const auto showSelected = [this] { ComboBox2->setCurrentIndex(CharacterList1->selected()); };
    connect(CharacterList1, &charlist::CharacterList::selectedChanged, ComboBox2, showSelected);
    connect(CharacterList1, &QAbstractItemModel::rowsInserted, ComboBox2, showSelected);
    connect(CharacterList1, &QAbstractItemModel::rowsRemoved, ComboBox2, showSelected);
    connect(CharacterList1, &QAbstractItemModel::modelReset, ComboBox2, showSelected);
    // The title follows the list's file, its count and its saved state.
    const auto showCaption = [this] { updateCaption(); };
    connect(CharacterList1, &QAbstractItemModel::rowsInserted, this, showCaption);
    connect(CharacterList1, &QAbstractItemModel::rowsRemoved, this, showCaption);
    connect(CharacterList1, &QAbstractItemModel::modelReset, this, showCaption);
    connect(CharacterList1, &charlist::CharacterList::fileNameChanged, this, showCaption);
    connect(CharacterList1, &charlist::CharacterList::modifiedChanged, this, showCaption);
    connect(ComboBox2, &QComboBox::activated, this, [this] {
        guard([this] {
            // The pick itself is part of the step: undo selects the line selected before it.
            const int Before = CharacterList1->selected();
            recorded(u"Załaduj postać"_s, [this] {
                CharacterList1->setSelected(ComboBox2->currentIndex());
                ComboBox2Click(ComboBox2);
            }, Before);
        });
    });
    connect(Button3, &QPushButton::clicked, this, [this] { guard([this] { Button3Click(Button3); }); });
}

void TForm1::FormCreate(QObject *)
{
    OmegaScreen1->InitDevice();
    OmegaSurface1->SetWindowHandle(Panel1);
    OmegaSurface1->Width = Panel1->width();
    OmegaSurface1->Height = Panel1->height();
}

void TForm1::showSheet(int Index)
{
    const TImageListItem &Sheet = OmegaImageList1->ImageList[Index];
    // Without recolours of the sheet's layer the picture is the sheet's own, as stored.
    if (Soldier && Sheet.Roles && int(Sheet.Roles->layer()) == Index
        && Soldier->Colours.anyIn(Sheet.Roles->layer()))
        Image1->SetPicture(sprite::roles::recolouredSheet(Sheet.Picture, *Sheet.Roles, Soldier->Colours));
    else
        Image1->SetPicture(Sheet.Picture);
    Image1->resize(Sheet.PictureWidth, Sheet.PictureHeight);
    showWornRow();
}

void TForm1::showWornRow()
{
    const int Sheet = ComboBox1->currentIndex();
    int Row = -1;
    if (Soldier && Sheet >= 0 && Sheet < sprite::layout::LayerCount) {
        const sprite::layout::LayerVariant Worn = Soldier->composition().layer(sprite::layout::Layer(Sheet));
        if (Worn.Sheet == Sheet && Worn.FirstFrame >= 0)
            Row = Worn.FirstFrame / sprite::layout::FramesPerRow;
    }
    if (Row < 0 || (Row + 1) * sprite::layout::TileSize > Image1->height()) {
        WornMarker->hide();
        return;
    }
    WornMarker->move(0, Row * sprite::layout::TileSize);
    WornMarker->show();
}

void TForm1::FormShow(QObject *)
{
    ComboBox1->clear();
    // The picker offers the four walk sheets; the animation sheets after them are drawn from, not
    // picked from.
    for (int Index = 0; Index < int(sprite::SheetTable.size()); ++Index)
        ComboBox1->addItem(OmegaImageList1->ImageList[Index].Name);
    ComboBox1->setCurrentIndex(0); // from the program: ComboBox1Click does not run
    showSheet(0);

    Soldier = OmegaSprite1->Create<tZolnierz>(*OmegaImageList1);
    // Centred as the scale control centres it, at 1:1: (extent - tile) div 2 less the margin,
    // integer halving truncating toward zero; the result reaches the sprite as a float.
    Soldier->SetX(float(sprite::layout::preview::centredPosition(OmegaSurface1->Width, Soldier->Image()->TileWidth,
                                                  1.0f, sprite::layout::preview::MarginX)));
    Soldier->SetY(float(sprite::layout::preview::centredPosition(OmegaSurface1->Height, Soldier->Image()->TileHeight,
                                                  1.0f, sprite::layout::preview::MarginY)));

    showWornRow();
    updateAnimationItems();
    OmegaTimer1->SetEnabled(true);

    // The keyboard's place shows from the start, not only after the first Tab.
    setAttribute(Qt::WA_KeyboardFocusChange);
    ComboBox1->setFocus(Qt::TabFocusReason);
    // Colours changed in the colour window are recorded from the soldier as it is shown first.
    LastSoldier = soldierState();
}

void TForm1::updateCaption()
{
    // "[*]" shows as "*" while the list has unsaved changes, and not at all otherwise.
    const QString &FileName = CharacterList1->fileName();
    if (FileName.isEmpty())
        setWindowTitle(WindowCaption + u"[*]"_s);
    else
        // Quoted as every message names a file: a byte that is not UTF-8 shows as its number.
        setWindowTitle(WindowCaption + u"– %1[*]: %2"_s.arg(fileio::quotedName(QFileInfo(FileName).fileName()),
                                                             characterCountText(CharacterList1->count())));
    setWindowModified(CharacterList1->isModified());
}

QString TForm1::startFolder() const
{
    return LastFolder.isEmpty() ? QDir::homePath() : LastFolder;
}

QString TForm1::listSaveFolder() const
{
    // access(2) with W_OK and X_OK: the caller's own rights, a read-only mount included.
    const QFileInfo Folder(ProgramFolder);
    if (!ProgramFolder.isEmpty() && Folder.isDir() && Folder.isWritable() && Folder.isExecutable())
        return ProgramFolder;
    return startFolder();
}

void TForm1::useFolderOf(const QString &Path, bool IsFolder)
{
    const QFileInfo Chosen(Path);
    LastFolder = IsFolder ? Chosen.absoluteFilePath() : Chosen.absolutePath();
}

QString characterCountText(int Count)
{
    return u"%1 %2"_s.arg(QString::number(Count), polishPlural(Count, u"postać"_s, u"postacie"_s, u"postaci"_s));
}

void TForm1::OmegaTimer1Timer(QObject *)
{
    if (!OmegaScreen1->IsReady())
        return;
    OmegaSurface1->BeginDraw();
    OmegaScreen1->Clear(sprite::layout::preview::BackgroundRed, sprite::layout::preview::BackgroundGreen, sprite::layout::preview::BackgroundBlue,
                        sprite::layout::preview::BackgroundAlpha);
    OmegaSprite1->DrawAll();
    // Drawing comes first: each frame shows the state that the previous frame's move left.
    OmegaSprite1->MoveAll(OmegaTimer1->ElapsedSeconds());
    OmegaSurface1->EndDraw();
    // A variant picked or a line loaded since shows in the colour window too.
    if (ColourWindow1)
        ColourWindow1->refreshIfChanged();
}

void TForm1::Panel1Resize(QObject *)
{
    OmegaSurface1->Width = Panel1->width();
    OmegaSurface1->Height = Panel1->height();
}

void TForm1::FormClose(QObject *)
{
    OmegaTimer1->SetEnabled(false);
}
