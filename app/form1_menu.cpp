// The main window's menu bar: its items and shortcuts, leaving, and the program's description.

#include "app/form1.h"

#include "app/application.h"
#include "app/question.h"

#include "sprite/layout/taliworversion.h"

#include <QCoreApplication>
#include <QMenuBar>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Adds an item to Menu that runs Handler through the default error display.
template<class Handler>
QAction *addItem(QMenu *Menu, const QString &Text, const QKeySequence &Shortcut, const char *Name,
                 Handler &&Run)
{
    // The menu is the action's parent, so it frees the item. The returned pointer is for keeping
    // in a form field and must not be deleted separately.
    QAction *Item = Menu->addAction(Text);
    Item->setObjectName(QString::fromLatin1(Name));
    // An empty sequence, passed as {} by several callers, leaves the item without a shortcut.
    Item->setShortcut(Shortcut);
    // Run is copied into the connection because it is called long after addItem has returned. Menu
    // is the context object, so the connection ends when the menu is destroyed.
    QObject::connect(Item, &QAction::triggered, Menu, [Run] { guard(Run); });
    return Item;
}

} // namespace

void TForm1::createMenu()
{
    UndoStack = new QUndoStack(this);
    UndoStack->setUndoLimit(UndoLimit);

    MenuFile = menuBar()->addMenu(u"&Plik"_s);
    MenuFile->setObjectName(u"MenuFile"_s);
    MenuNewList = addItem(MenuFile, u"&Nowa lista"_s, QKeySequence(Qt::CTRL | Qt::Key_N),
                          "MenuNewList", [this] { MenuNewListClick(MenuNewList); });
    MenuOpenList = addItem(MenuFile, u"&Otwórz listę…"_s, QKeySequence(Qt::CTRL | Qt::Key_O),
                           "MenuOpenList", [this] { MenuOpenListClick(MenuOpenList); });
    // Button3 keeps its dialog for every save; these two save as a desktop program does: to the
    // list's own file, or under a name asked for, asking before another file is replaced.
    MenuSaveList = addItem(MenuFile, u"&Zapisz listę"_s, QKeySequence(Qt::CTRL | Qt::Key_S),
                           "MenuSaveList", [this] { (void)saveListToItsFile(); });
    MenuSaveListAs = addItem(MenuFile, u"Zapisz listę &jako…"_s,
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), "MenuSaveListAs",
                             [this] { (void)saveListAs(); });
    MenuFile->addSeparator();
    MenuExportCharacter = addItem(MenuFile, u"&Eksportuj postać…"_s,
                                  QKeySequence(Qt::CTRL | Qt::Key_E), "MenuExportCharacter",
                                  [this] { MenuExportCharacterClick(MenuExportCharacter); });
    MenuExportList = addItem(MenuFile, u"Eksportuj &listę…"_s,
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), "MenuExportList",
                             [this] { MenuExportListClick(MenuExportList); });
    MenuExportGif = addItem(MenuFile, u"Eksportuj animację &GIF…"_s, {}, "MenuExportGif",
                            [this] { MenuExportGifClick(MenuExportGif); });
    MenuFile->addSeparator();
    MenuLoadSheets = addItem(MenuFile, u"&Wczytaj własne arkusze…"_s, {}, "MenuLoadSheets",
                             [this] { MenuLoadSheetsClick(MenuLoadSheets); });
    MenuRestoreSheets = addItem(MenuFile, u"P&rzywróć wbudowane arkusze"_s, {},
                                "MenuRestoreSheets",
                                [this] { MenuRestoreSheetsClick(MenuRestoreSheets); });
    MenuFile->addSeparator();
    MenuQuit = addItem(MenuFile, u"Za&kończ"_s, QKeySequence(Qt::CTRL | Qt::Key_Q), "MenuQuit",
                       [this] { MenuQuitClick(MenuQuit); });

    MenuEdit = menuBar()->addMenu(u"&Edycja"_s);
    MenuEdit->setObjectName(u"MenuEdit"_s);
    MenuUndo = addItem(MenuEdit, u"&Cofnij"_s, QKeySequence(Qt::CTRL | Qt::Key_Z), "MenuUndo",
                       [this] { UndoStack->undo(); });
    MenuRedo = addItem(MenuEdit, u"&Ponów"_s, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                       "MenuRedo", [this] { UndoStack->redo(); });
    // Ctrl+Y is the other common key for redo.
    MenuRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    MenuUndo->setEnabled(false);
    MenuRedo->setEnabled(false);
    connect(UndoStack, &QUndoStack::canUndoChanged, MenuUndo, &QAction::setEnabled);
    connect(UndoStack, &QUndoStack::canRedoChanged, MenuRedo, &QAction::setEnabled);
    // The items name the step they take back or do again: "Cofnij: Kolory".
    const auto named = [](const QString &Verb, const QString &Step) {
        return Step.isEmpty() ? Verb : Verb + u": "_s + Step;
    };
    connect(UndoStack, &QUndoStack::undoTextChanged, MenuUndo,
            [this, named](const QString &Step) { MenuUndo->setText(named(u"&Cofnij"_s, Step)); });
    connect(UndoStack, &QUndoStack::redoTextChanged, MenuRedo,
            [this, named](const QString &Step) { MenuRedo->setText(named(u"&Ponów"_s, Step)); });

    MenuCharacter = menuBar()->addMenu(u"Pos&tać"_s);
    MenuCharacter->setObjectName(u"MenuCharacter"_s);
    MenuRandom = addItem(MenuCharacter, u"&Losuj"_s, QKeySequence(Qt::CTRL | Qt::Key_R),
                         "MenuRandom",
                         [this] { recorded(u"Losuj"_s, [this] { MenuRandomClick(MenuRandom); }); });
    MenuRandomList = addItem(MenuCharacter, u"Losuj l&istę…"_s, {}, "MenuRandomList",
                             [this] { MenuRandomListClick(MenuRandomList); });
    MenuCharacter->addSeparator();
    MenuTakeOffFace = addItem(MenuCharacter, u"Zdejmij &twarz"_s, {}, "MenuTakeOffFace",
                              [this] { recorded(u"Zdejmij twarz"_s, [this] { takeOff(1); }); });
    MenuTakeOffWeapon = addItem(MenuCharacter, u"Zdejmij &broń"_s, {}, "MenuTakeOffWeapon",
                                [this] { recorded(u"Zdejmij broń"_s, [this] { takeOff(2); }); });
    MenuTakeOffShield = addItem(MenuCharacter, u"Zdejmij t&arczę"_s, {}, "MenuTakeOffShield",
                                [this] { recorded(u"Zdejmij tarczę"_s, [this] { takeOff(3); }); });
    MenuCharacter->addSeparator();
    MenuColours = addItem(MenuCharacter, u"&Kolory…"_s, QKeySequence(Qt::CTRL | Qt::Key_K),
                          "MenuColours", [this] { MenuColoursClick(MenuColours); });
    MenuCharacter->addSeparator();
    // The preview's animation, a radio choice in the table's order. Its letters are free in the
    // submenu, and "n" of "Animacja" in Postać (whose a, b, i, k, l and t are taken).
    MenuAnimation = MenuCharacter->addMenu(u"A&nimacja"_s);
    MenuAnimation->setObjectName(u"MenuAnimation"_s);
    MenuAnimationGroup = new QActionGroup(MenuAnimation);
    MenuAnimationGroup->setExclusive(true);
    struct AnimationItem
    {
        sprite::layout::Animation Which;
        const char16_t *Text;
        const char *Name;
    };
    constexpr std::array<AnimationItem, sprite::layout::AnimationCount> AnimationItems{{
        {sprite::layout::Animation::Walk, u"&Chód", "MenuAnimationWalk"},
        {sprite::layout::Animation::Idle, u"&Spoczynek", "MenuAnimationIdle"},
        {sprite::layout::Animation::Attack, u"C&ios", "MenuAnimationAttack"},
        {sprite::layout::Animation::Hurt, u"&Trafienie", "MenuAnimationHurt"},
        {sprite::layout::Animation::Death, u"&Upadek", "MenuAnimationDeath"},
    }};
    for (const AnimationItem &Each : AnimationItems) {
        const sprite::layout::Animation Which = Each.Which;
        QAction *Item = addItem(MenuAnimation, QString::fromUtf16(Each.Text), {}, Each.Name,
                                [this, Which] { MenuAnimationClick(Which); });
        Item->setCheckable(true);
        MenuAnimationGroup->addAction(Item);
        MenuAnimations[size_t(Which)] = Item;
    }
    MenuAnimations[size_t(sprite::layout::Animation::Walk)]->setChecked(true);
    MenuAnimation->addSeparator();
    // F5, the usual key for "again": Ctrl+R is Losuj's, and a plain letter would be taken from
    // the sheet and list pickers, whose type-ahead uses letters.
    MenuReplay = addItem(MenuAnimation, u"&Powtórz animację"_s, QKeySequence(Qt::Key_F5), "MenuReplay",
                         [this] { MenuReplayClick(MenuReplay); });

    MenuHelp = menuBar()->addMenu(u"Pomo&c"_s);
    MenuHelp->setObjectName(u"MenuHelp"_s);
    MenuAbout = addItem(MenuHelp, u"&O programie"_s, {}, "MenuAbout",
                        [this] { MenuAboutClick(MenuAbout); });
}

void TForm1::MenuQuitClick(QObject *)
{
    // As closing by the title bar: FormCloseQuery asks about unsaved entries, FormClose stops
    // the frames, and the program ends.
    close();
}

QString aboutText()
{
    // The two-argument arg fills both places in one pass, so a % sign inside the version text is
    // not taken for a place marker. TALIWOR_HOMEPAGE must be a string literal for QStringLiteral
    // to compile.
    return u"Taliwor %1\n\n"
           "Składa chodzącą postać z czterech warstw arkuszy kafelków.\n\n"
           "Licencja: MIT (kod), CC0 (grafika)\n"
           "%2"_s.arg(QCoreApplication::applicationVersion(), QStringLiteral(TALIWOR_HOMEPAGE));
}

void TForm1::MenuAboutClick(QObject *)
{
    tell(this, QMessageBox::Information, u"O programie"_s, aboutText());
}
