#pragma once

#include "colourwindow.h"
#include "controls.h"

#include <omegaimagelist.h>
#include <omegascreen.h>
#include <omegasprite.h>
#include <omegasurface.h>
#include <omegatimer.h>
#include <sheetcheck.h>

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace taliworexport {
struct ExportOptions;
}

// The main window: the parameter controls on the right, the preview of the walking soldier and
// the sheet picker on the left. The picker, view and list handlers are defined beside the
// arithmetic and list code they use (editing/, charlist/), the menu's commands here in app/; the
// window target (app/CMakeLists.txt) compiles them all.
class TForm1 : public TForm
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *Parent = nullptr);
    ~TForm1() override;

    // Controls, by their parent; all owned by the window through Qt's parent chain.
    QGroupBox *GroupBox1;
    QLabel *Label1;
    QComboBox *ComboBox1;
    TRadioGroup *RadioGroup1;
    TRadioGroup *RadioGroup2;
    QPushButton *Button1;
    QLabel *Label2;
    QComboBox *ComboBox2;
    QPushButton *Button2;
    QPushButton *Button3;
    TPanel *Panel2;
    QGroupBox *GroupBox2;
    TPanel *Panel1;
    QGroupBox *GroupBox3;
    TScrollBox *ScrollBox1;
    TImage *Image1;

    // Non-visual components, declared in the order of their creation so that they are destroyed
    // in the reverse order: the sprite engine (and the soldier) before the image list, the
    // screen last.
    std::unique_ptr<TOmegaScreen> OmegaScreen1;
    std::unique_ptr<TOmegaImageList> OmegaImageList1;
    std::unique_ptr<TOmegaTimer> OmegaTimer1;
    std::unique_ptr<TOmegaSprite> OmegaSprite1;
    std::unique_ptr<TOmegaSurface> OmegaSurface1;
    std::unique_ptr<TSaveDialog> SaveDialog1;

    // Life cycle and frame loop (app/form1.cpp).
    void FormCreate(QObject *Sender);
    void FormShow(QObject *Sender);
    void FormClose(QObject *Sender);
    void OmegaTimer1Timer(QObject *Sender);
    void Panel1Resize(QObject *Sender);

    // Sheet and variant picker (editing/form1_picker.cpp).
    void ComboBox1Click(QObject *Sender);
    void Image1MouseDown(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                         int X, int Y);
    // Direction and scale (editing/form1_view.cpp).
    void RadioGroup1Click(QObject *Sender);
    void RadioGroup2Click(QObject *Sender);

    // Character list (charlist/form1_list.cpp).
    void Button1Click(QObject *Sender);
    void Button2Click(QObject *Sender);
    void ComboBox2Click(QObject *Sender);
    void Button3Click(QObject *Sender);

    // Shows sheet Index of the image list in Image1, at the picture's own size, with the
    // soldier's recolours of its layer.
    void showSheet(int Index);
    // Shows the soldier's recolours everywhere but the preview, which draws them from the next
    // frame on: in the sheet picker's picture and in the colour window (app/form1_colours.cpp).
    void coloursChanged();

    // The menu bar's items (app/form1_menu.cpp), each connected to its handler below.
    QMenu *MenuFile;
    QAction *MenuOpenList;
    QAction *MenuSaveList; // runs Button3Click
    QAction *MenuExportCharacter;
    QAction *MenuExportList;
    QAction *MenuExportGif;
    QAction *MenuLoadSheets;
    QAction *MenuRestoreSheets;
    QAction *MenuQuit;
    QMenu *MenuCharacter;
    QAction *MenuColours;
    QMenu *MenuHelp;
    QAction *MenuAbout;

    // The colour window, made when first asked for (app/form1_colours.cpp).
    QPointer<TColourWindow> ColourWindow1;

    // The dialogs of the menu's commands, in the style of SaveDialog1.
    std::unique_ptr<TOpenDialog> OpenDialog1;
    std::unique_ptr<TFolderDialog> FolderDialog1;
    std::unique_ptr<TSaveDialog> ExportDialog1;

    // Opening a list file (charlist/form1_open.cpp).
    void MenuOpenListClick(QObject *Sender);
    // Reads FileName strictly and puts its lines in place of the list's entries, asking first
    // when the list holds any; throws the refusal's message, the list unchanged.
    void openListFile(const QString &FileName);
    // Own sheets (app/form1_sheets.cpp).
    void MenuLoadSheetsClick(QObject *Sender);
    void MenuRestoreSheetsClick(QObject *Sender);
    // Exports (app/form1_export.cpp).
    void MenuExportCharacterClick(QObject *Sender);
    void MenuExportListClick(QObject *Sender);
    void MenuExportGifClick(QObject *Sender);
    // The soldier's colours (app/form1_colours.cpp).
    void MenuColoursClick(QObject *Sender);
    // Leaving and the program's description (app/form1_menu.cpp).
    void MenuQuitClick(QObject *Sender);
    void MenuAboutClick(QObject *Sender);

    // Puts the pictures given (null: the built-in one) in place of the sheets through the sprite
    // library's useSheets, which makes their textures, and shows the selected sheet again. The soldier keeps its layers' first frames.
    // Own sheets take their role maps from Roles. ASSUMPTION: every picture given has passed the
    // sheet check, and Roles come from the same folder's check.
    void useSheets(const SheetPictures &Pictures, const SheetRoleMaps &Roles = {});
    // Returns the preview's scale as the exports take it: 1, 2 or 4.
    int exportScale() const;

private:
    void createControls();
    void createComponents();
    void connectHandlers();
    void createMenu();
    // Shows ExportDialog1 for a file of type Extension ("png", "gif"). Returns true when the
    // user confirmed a name.
    bool askExportFile(const QString &Extension);
    // Shows ExportDialog1 with the export formats as its file types, the one chosen last in
    // this run offered first. Returns true when the user confirmed a name, with Options' prefix
    // and format set from the name and the file type.
    bool askExportFormat(taliworexport::ExportOptions &Options);
    // The file type of the export formats chosen last, from 1 (as FilterIndex counts).
    int ExportFormatIndex = 1;

    // The pictures of the embedded sheets, kept to go back to them.
    QList<QImage> BuiltInSheets;
};

// Returns the text of "O programie": name, version, licence and address.
QString aboutText();

// The main window, created by the application at start.
extern TForm1 *Form1;
