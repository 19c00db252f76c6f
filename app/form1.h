#pragma once

#include "app/colourwindow.h"
#include "app/controls.h"

#include "sprite/layout/animation.h"
#include "sprite/layout/composition.h"

#include "omega/omegaimagelist.h"
#include "omega/omegascreen.h"
#include "omega/omegasprite.h"
#include "omega/omegasurface.h"
#include "omega/omegatimer.h"
#include "sprite/check/sheetcheck.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QUndoStack>

#include "exporter/exporter.h"
#include "charlist/characterlist.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace sprite {
struct SheetTextures;
}

// The soldier and the list as undo compares them: the soldier's layers, direction, animation,
// scale and position, and the list's lines (shared with the list, not copied) with its selection. Taken
// from the soldier, the screen and the list, not from the controls, since a radio item is
// already checked when its click handler runs.
struct TFormState
{
    sprite::layout::Composition Layers;
    quint8 Direction = 0;
    sprite::layout::Animation Animation = sprite::layout::Animation::Walk;
    float Scale = 1;
    float X = 0, Y = 0;
    QStringList Lines;
    int Selected = -1;
    friend bool operator==(const TFormState &, const TFormState &) = default;
};

// What an undo step keeps of the soldier: its layers, direction, animation, scale and position.
// The animation is the preview's, not the figure's: no line of the list holds it.
struct TSoldierState
{
    sprite::layout::Composition Layers;
    quint8 Direction = 0;
    sprite::layout::Animation Animation = sprite::layout::Animation::Walk;
    float Scale = 1;
    float X = 0, Y = 0;
    friend bool operator==(const TSoldierState &, const TSoldierState &) = default;
};

class TUndoStep;

namespace exporter {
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
    QComboBox *ComboBox2; // shows CharacterList1
    QPushButton *Button2;
    QPushButton *Button3;
    TPanel *Panel2;
    QGroupBox *GroupBox2;
    TPanel *Panel1;
    QGroupBox *GroupBox3;
    TScrollBox *ScrollBox1;
    TImage *Image1;
    // Beside Image1, in the scroll box's margin left of the picture: marks the row of the sheet
    // shown that the soldier wears, and is hidden when it wears none of that sheet.
    QWidget *WornMarker;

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
    // Asks before unsaved entries of the list are lost; CanClose false keeps the window open.
    void FormCloseQuery(QObject *Sender, bool &CanClose);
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
    // Saves the list through SaveDialog1, as "Zapisz listę do pliku" does. Returns true when it
    // was written, false when the dialog was cancelled.
    bool saveList();
    // "Zapisz listę": writes the list to its own file when it has one, without a dialog;
    // otherwise as saveList(). Returns true when it was written.
    bool saveListToItsFile();
    // "Zapisz listę jako…": asks for a name, starting at the list's own file when it has one,
    // and asks before replacing another file that exists. Returns true when it was written.
    bool saveListAs();

    // Shows sheet Index of the image list in Image1, at the picture's own size, with the
    // soldier's recolours of its layer.
    void showSheet(int Index);
    // Shows the soldier's recolours everywhere but the preview, which draws them from the next
    // frame on: in the sheet picker's picture and in the colour window (app/form1_colours.cpp).
    // A change made in the colour window is recorded here as one step of undo.
    void coloursChanged();

    // The menu bar's items (app/form1_menu.cpp), each connected to its handler below.
    QMenu *MenuFile;
    QAction *MenuNewList;
    QAction *MenuOpenList;
    QAction *MenuSaveList;   // "Zapisz listę", Ctrl+S
    QAction *MenuSaveListAs; // "Zapisz listę jako…", Ctrl+Shift+S
    QAction *MenuExportCharacter;
    QAction *MenuExportList;
    QAction *MenuExportGif;
    QAction *MenuLoadSheets;
    QAction *MenuRestoreSheets;
    QAction *MenuQuit;
    QMenu *MenuEdit;
    QAction *MenuUndo;
    QAction *MenuRedo;
    QMenu *MenuCharacter;
    QAction *MenuRandom;
    QAction *MenuRandomList;
    QAction *MenuTakeOffFace;
    QAction *MenuTakeOffWeapon;
    QAction *MenuTakeOffShield;
    QAction *MenuColours;
    // Postać → Animacja: one radio item per animation of the table, in its order (Chód first),
    // and "Powtórz animację", which plays the chosen one again from its first frame.
    QMenu *MenuAnimation;
    QActionGroup *MenuAnimationGroup;
    std::array<QAction *, sprite::layout::AnimationCount> MenuAnimations{};
    QAction *MenuReplay;
    QMenu *MenuHelp;
    QAction *MenuAbout;

    // The character list: its lines, selection, file and saved state.
    charlist::CharacterList *CharacterList1;

    // Every change to the soldier and to the list, as one step each.
    QUndoStack *UndoStack;
    // The steps kept for undo; the oldest go first. A step keeps what it changed: a line added
    // or removed, the soldier before and after; only opening and a new list keep a whole list,
    // the one they replaced.
    static constexpr int UndoLimit = 100;

    // The colour window, made when first asked for (app/form1_colours.cpp).
    QPointer<TColourWindow> ColourWindow1;

    // The dialogs of the menu's commands, in the style of SaveDialog1.
    std::unique_ptr<TSaveDialog> SaveAsDialog1;
    std::unique_ptr<TOpenDialog> OpenDialog1;
    std::unique_ptr<TFolderDialog> FolderDialog1;
    std::unique_ptr<TSaveDialog> ExportDialog1;

    // Opening a list file (charlist/form1_open.cpp).
    void MenuOpenListClick(QObject *Sender);
    void MenuNewListClick(QObject *Sender);
    // The soldier (app/form1_character.cpp): a random figure, and taking a layer off.
    void MenuRandomClick(QObject *Sender);
    // Asks for a number of figures and a seed (a fresh one offered) and puts that many random
    // figures, drawn as taliwor-export --random draws them, in place of the list: one step.
    void MenuRandomListClick(QObject *Sender);
    // Sets the first frame of Layer (1 face, 2 weapon, 3 shield) to -1; the body stays on.
    void takeOff(int Layer);
    // Reads FileName strictly and puts its lines in place of the list's entries, asking first
    // when the list holds any and AskBeforeReplacing is true; throws the refusal's message, the
    // list unchanged. The list then counts as saved, and the title names the file.
    void openListFile(const QString &FileName, bool AskBeforeReplacing = true);
    // Own sheets (app/form1_sheets.cpp).
    void MenuLoadSheetsClick(QObject *Sender);
    // Loads the sheets of Folder as "Wczytaj własne arkusze…" does once a folder is chosen.
    void loadSheetFolder(const QString &Folder);
    void MenuRestoreSheetsClick(QObject *Sender);
    // Exports (app/form1_export.cpp).
    void MenuExportCharacterClick(QObject *Sender);
    void MenuExportListClick(QObject *Sender);
    void MenuExportGifClick(QObject *Sender);
    // The preview's animation (app/form1_animation.cpp): plays Which from its first frame, one
    // step of undo ("Animacja") when it differs from the one played.
    void MenuAnimationClick(sprite::layout::Animation Which);
    void MenuReplayClick(QObject *Sender);
    // Enables the items of the animations the sheets in use have, and goes back to the walk when
    // the one played is not among them.
    void updateAnimationItems();
    // Checks the item of the animation the soldier plays.
    void showAnimationItem();
    // The soldier's colours (app/form1_colours.cpp).
    void MenuColoursClick(QObject *Sender);
    // Leaving and the program's description (app/form1_menu.cpp).
    void MenuQuitClick(QObject *Sender);
    void MenuAboutClick(QObject *Sender);

    // Puts the pictures given (null: the built-in one) in place of the sheets through the sprite
    // library's useSheets, which makes their textures, and shows the selected sheet again. The soldier keeps its layers' first frames.
    // Own sheets take their role maps from Roles. ASSUMPTION: every picture given has passed the
    // sheet check, and Roles come from the same folder's check.
    void useSheets(const sprite::check::SheetPictures &Pictures, const sprite::check::SheetRoleMaps &Roles = {});
    // The same for own sheets that sheetTextures has made into their textures, each held once.
    void useSheets(const sprite::SheetTextures &Textures, const sprite::check::SheetRoleMaps &Roles);
    // Puts WornMarker beside the row of the sheet shown that the soldier wears.
    void showWornRow();
    // Shows the sheet selected in ComboBox1 again, after the sheets changed.
    void showSelectedSheet();
    // Returns the preview's scale as the exports take it: 1, 2 or 4.
    int exportScale() const;

    // Runs an export on a thread of its own behind a modal progress dialog titled Title, with
    // "Anuluj"; the window keeps painting meanwhile. Work gets the options' progress and cancel
    // parts to pass on. Returns the names written; nothing when the user cancelled, and then no
    // file was created or changed. What Work throws is thrown here, on the GUI thread.
    // Unit names one piece of it in the progress ("strona", "postać", "animacja").
    std::optional<QStringList> runExport(const QString &Title, const QString &Unit,
                                         const std::function<QStringList(exporter::ExportOptions &)> &Work);
    // Exports List in the format the user picks in ExportDialog1 titled Title, at the preview's
    // scale, asking before it replaces files and saying what it wrote.
    // Single: the soldier alone, whose files take the name typed (no "-0").
    void exportToFormat(const QString &Title, const QList<sprite::layout::Composition> &List, bool Single = false);
    // Undo and redo (app/form1_undo.cpp).
    TFormState captureState() const;
    TSoldierState soldierState() const;
    void restoreSoldier(const TSoldierState &State);
    // Runs Change and records what it changed to the soldier and the list as one step called
    // Text; nothing is recorded when nothing changed. A change cut short by an exception is
    // recorded as far as it went. The list changes within it through the three list functions
    // below, each a part of the step.
    // SelectedBefore, when 0 or more or -1, is the list's selection before the change began,
    // for a change that the combo box's own selection started.
    template<class Change>
    void recorded(const QString &Text, Change &&Run, int SelectedBefore = -2)
    {
        beginStep(Text, SelectedBefore);
        try {
            Run();
        } catch (...) {
            endStep();
            throw;
        }
        endStep();
    }
    // Within a recorded change: puts Line in the list at Row, takes out the line at Row, puts
    // the whole State in place of the list.
    void listInsert(int Row, const QString &Line);
    void listRemove(int Row);
    void listReplace(const charlist::CharacterList::State &State);

    // Above 0 while a recorded change or an undo runs: a change of colours then is part of it.
    int Changing = 0;
    // The soldier after the last recorded step or undo: where a change of colours in the colour
    // window, which is recorded after the fact, started from.
    TSoldierState LastSoldier;
    // Runs after every undo and redo: the controls and the colours follow.
    void stepUndone();
    // Records a change of colours made in the colour window as a step "Kolory".
    void recordColours();

    // The folder of the last file or folder chosen in a dialog in this run; empty before.
    QString LastFolder;
    // Returns the folder the open, export and sheet dialogs start in: LastFolder, or the home
    // folder before any was used; never the program's own folder.
    QString startFolder() const;
    // The program's own folder, where the list's save dialog starts when the user may write
    // there (a copy run from where it was unpacked); tests point it elsewhere.
    QString ProgramFolder;
    // Returns the folder the list's save dialog starts in: ProgramFolder where the user may
    // create a file, otherwise startFolder(). An installed program's folder (/usr/bin) takes
    // no list of an ordinary user's.
    QString listSaveFolder() const;
    // Notes the folder of Path, a file or folder just chosen, as the last one used.
    void useFolderOf(const QString &Path, bool IsFolder = false);
    // Returns true when the list differs from the one last opened, saved or started.
    bool listHasUnsavedChanges() const { return CharacterList1->isModified(); }
    // Asks whether unsaved entries may go: "Zapisz" saves them first. Returns true when the
    // caller may go on (nothing unsaved, saved, or "Nie zapisuj").
    bool mayDiscardList();
    // Shows the list file and its number of entries in the title, once a list has been opened
    // or saved, and marks the title of an unsaved list.
    void updateCaption();

private:
    void beginStep(const QString &Text, int SelectedBefore);
    void endStep();
    // The step being recorded, while recorded() runs; its depth, for recorded changes within.
    TUndoStep *OpenStep = nullptr;
    int OpenDepth = 0;
    // The soldier when the step being recorded began.
    TSoldierState StepSoldier;
    // Writes the list to FileName and makes it the list's own file.
    void writeList(const QString &FileName);
    void createControls();
    void createComponents();
    void connectHandlers();
    void createMenu();
    // Shows ExportDialog1 as it is set up, in the start folder, the last name offered again only
    // when it ends in Extension. Returns true when the user confirmed a name, whose folder is then
    // the start folder.
    bool executeExportDialog(const QString &Extension);
    // Shows ExportDialog1, titled Title, for a file of type Extension ("gif") described as
    // Description. Returns true when the user confirmed a name.
    bool askExportFile(const QString &Title, const QString &Extension, const QString &Description);
    // Shows ExportDialog1, titled Title, with the export formats as its file types, the one chosen
    // last in this run offered first, and beside them what WhatOf says of the animations as the
    // boxes have them (what is exported, at which scale), following the boxes. Returns true when
    // the user confirmed a name, with Options' prefix, format and animations set from the name,
    // the file type and the boxes.
    bool askExportFormat(const QString &Title, const std::function<QString(const exporter::AnimationChoice &)> &WhatOf,
                         exporter::ExportOptions &Options);
    // The file type of the export formats chosen last, from 1 (as FilterIndex counts).
    int ExportFormatIndex = 1;
    // The animations the export dialogs chose last in this run (the walk at first).
    exporter::AnimationChoice ExportAnimations;
    // Shows the animations' check boxes in ExportDialog1 as ExportAnimations has them, and with
    // WithPingPong the box of the walk there and back after them; after it, takes the boxes'
    // states into ExportAnimations and returns them, the animations in the table's order (the
    // walk there and back as remembered when its box was not shown). Throws EUserMessage when
    // no animation is checked.
    exporter::AnimationChoice askedAnimations();
    void offerAnimations(bool WithPingPong);

    // The pictures of the embedded sheets, kept to go back to them.
    QList<QImage> BuiltInSheets;
};

// Returns Count characters in Polish: "1 postać", "3 postacie", "12 postaci".
QString characterCountText(int Count);

// Returns the text of "O programie": name, version, licence and address.
QString aboutText();

// The main window, created by the application at start.
extern TForm1 *Form1;
