// The preview's animations on the real main window (app/form1_animation.cpp): Postać → Animacja
// and "Powtórz animację", each animation's frames as the preview draws them against frames
// composed here from the sheet files, the last frame held with the frame loop asleep, a replay,
// a change of direction, undo and redo of the choice, and own sheets that lack an animation.

#include "tests/support/menudriver.h"

#include "tests/support/sheetfiles.h"
#include "sprite/layout/animation.h"
#include "sprite/layout/previewgeometry.h"
#include "sprite/roles/sheetroles.h"
#include "sprite/sheets.h"
#include "sprite/zolnierz.h"

#include <QMenu>
#include <QRadioButton>

#include <cmath>

using namespace Qt::StringLiterals;
using sprite::layout::Animation;

namespace {

// The variant row the soldier wears of each sheet, in layer order: none the first, so that a
// frame drawn from another row shows.
constexpr std::array<int, sprite::layout::LayerCount> WornRow{3, 2, 5, 1};

// Returns the sheet file of Which's layer Of as the build drew it, keyed as the preview draws
// it: pure black transparent.
QImage sheetFile(Animation Which, sprite::layout::Layer Of)
{
    QString Name = QString::fromUtf16(sprite::layout::BuiltInSheets[size_t(Of)].Name);
    if (Which != Animation::Walk)
        Name += u'_' + QString::fromUtf16(sprite::layout::animationInfo(Which).SheetSuffix);
    return QImage(QStringLiteral(SHEET_PNG_DIR) + u'/' + Name + u".png"_s).convertToFormat(QImage::Format_RGB32);
}

// Draws tile Tile of Sheet (Columns tiles a row) onto Picture with its top-left corner at (X, Y)
// in drawing units, each unit Scale pixels, leaving out pure black.
void drawTile(QImage &Picture, const QImage &Sheet, int Columns, int Tile, int X, int Y, int Scale)
{
    const int Left = Tile % Columns * 32;
    const int Top = Tile / Columns * 32;
    for (int TileY = 0; TileY < 32; ++TileY)
        for (int TileX = 0; TileX < 32; ++TileX) {
            const QRgb Pixel = Sheet.pixel(Left + TileX, Top + TileY);
            if ((Pixel & 0x00FFFFFFu) == 0)
                continue;
            for (int DY = 0; DY < Scale; ++DY)
                for (int DX = 0; DX < Scale; ++DX) {
                    const int PX = (X + TileX) * Scale + DX;
                    const int PY = (Y + TileY) * Scale + DY;
                    if (Picture.rect().contains(PX, PY))
                        Picture.setPixel(PX, PY, Pixel);
                }
        }
}

} // namespace

class TestMenuAnimation : public QObject, public MenuDriver
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { closeMenuForm(); }

    void walkStaysAsItWas();
    void framesShowAsComposed_data();
    void framesShowAsComposed();
    void lastFrameHeldAsleep_data();
    void lastFrameHeldAsleep();
    void replayStartsAgain_data();
    void replayStartsAgain();
    void directionChange_data();
    void directionChange();
    void undoAndRedoTheChoice();
    void standsStillUnderAModalWindow();
    void recolouredInEveryFrame();
    void ownSheetsLackingAnAnimation();
    void ownAnimationSheetsDrawn();

private:
    // Opens Postać → Animacja from the menu bar with the mouse and clicks Item in it.
    void chooseFromAnimationMenu(QAction *Item);
    void chooseAnimation(Animation Which) { chooseFromAnimationMenu(Form->MenuAnimations[size_t(Which)]); }
    // Returns frame Frame of Which towards Towards as the preview should show it on the surface,
    // composed here from Sheets (by image-list index) and the table.
    QImage composed(Animation Which, sprite::layout::Direction Towards, int Frame,
                    const std::array<QImage, sprite::layout::SheetCount> &Sheets) const;
    QImage composed(Animation Which, sprite::layout::Direction Towards, int Frame) const
    {
        return composed(Which, Towards, Frame, Files);
    }
    // Lets Milliseconds pass in frames of at most the frame loop's cap.
    void play(int Milliseconds);
    // The direction the soldier faces now.
    sprite::layout::Direction facing() const { return *sprite::layout::directionAtOffset(Soldier->Direction); }

    std::array<QImage, sprite::layout::SheetCount> Files;
};

void TestMenuAnimation::init()
{
    openMenuForm();
    for (Animation Which : sprite::layout::Animations)
        for (sprite::layout::Layer Of : sprite::layout::Layers) {
            Files[size_t(sprite::layout::sheetIndex(Which, Of))] = sheetFile(Which, Of);
            QVERIFY(!Files[size_t(sprite::layout::sheetIndex(Which, Of))].isNull());
        }
    // Dressed in every layer, each of another row.
    for (sprite::layout::Layer Of : sprite::layout::Layers) {
        chooseSheet(int(Of));
        clickRow(WornRow[size_t(Of)] * 32 + 5);
    }
    frame(0);
}

void TestMenuAnimation::chooseFromAnimationMenu(QAction *Item)
{
    QMenuBar *Bar = Form->menuBar();
    QTest::mouseClick(Bar, Qt::LeftButton, {}, Bar->actionGeometry(Form->MenuCharacter->menuAction()).center());
    QTRY_VERIFY(Form->MenuCharacter->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(Form->MenuCharacter));
    QTest::mouseClick(Form->MenuCharacter, Qt::LeftButton, {},
                      Form->MenuCharacter->actionGeometry(Form->MenuAnimation->menuAction()).center());
    QTRY_VERIFY(Form->MenuAnimation->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(Form->MenuAnimation));
    QTest::mouseClick(Form->MenuAnimation, Qt::LeftButton, {}, Form->MenuAnimation->actionGeometry(Item).center());
    // A disabled item leaves the menus open: Escape closes them.
    if (!Item->isEnabled()) {
        QTest::keyClick(Form->MenuAnimation, Qt::Key_Escape);
        QTest::keyClick(Form->MenuCharacter, Qt::Key_Escape);
    }
    QTRY_VERIFY(!Form->MenuAnimation->isVisible());
    QTRY_VERIFY(!Form->MenuCharacter->isVisible());
}

QImage TestMenuAnimation::composed(Animation Which, sprite::layout::Direction Towards, int Frame,
                                   const std::array<QImage, sprite::layout::SheetCount> &Sheets) const
{
    QImage Picture(Form->OmegaSurface1->Width, Form->OmegaSurface1->Height, QImage::Format_RGB32);
    Picture.fill(DarkBlue);
    const int Scale = int(Form->OmegaScreen1->ScaleX);
    const int X = int(std::lrint(Soldier->GetX()));
    const int Y = int(std::lrint(Soldier->GetY()));
    const sprite::layout::AnimationInfo &Info = sprite::layout::animationInfo(Which);
    for (sprite::layout::Layer Of : Info.Order[size_t(Towards)]) {
        const int Tile = WornRow[size_t(Of)] * sprite::layout::animationColumns(Which)
                         + sprite::layout::animationPattern(Which, Towards, Frame);
        const int Lift = Of == sprite::layout::Layer::Face ? sprite::layout::faceY(Which, Towards, Frame) : 0;
        drawTile(Picture, Sheets[size_t(sprite::layout::sheetIndex(Which, Of))], sprite::layout::animationColumns(Which),
                 Tile, X, Y + Lift, Scale);
    }
    return Picture;
}

void TestMenuAnimation::play(int Milliseconds)
{
    while (Milliseconds > 0) {
        const int Step = std::min(Milliseconds, 1000 / Form->OmegaTimer1->MinFPS);
        frame(Step);
        Milliseconds -= Step;
    }
}

void TestMenuAnimation::walkStaysAsItWas()
{
    // The walk as the window starts with it, frame by frame, and the walk chosen again after
    // another animation: the same pictures at the same times.
    QList<QImage> Before;
    for (int Frame = 0; Frame < 40; ++Frame) {
        frame(Frame % 3 == 0 ? 40 : 16);
        Before << drawnSurface();
    }
    QCOMPARE(Before.first(), composed(Animation::Walk, facing(), 0));
    chooseAnimation(Animation::Attack);
    play(300);
    chooseAnimation(Animation::Walk);
    QVERIFY(Form->MenuAnimations[size_t(Animation::Walk)]->isChecked());
    // Chosen again, the walk starts at its first step, as the window's first frame did.
    frame(0);
    QCOMPARE(drawnSurface(), composed(Animation::Walk, facing(), 0));
    for (int Frame = 0; Frame < 40; ++Frame) {
        frame(Frame % 3 == 0 ? 40 : 16);
        QCOMPARE(drawnSurface(), Before[Frame]);
    }
}

void TestMenuAnimation::framesShowAsComposed_data()
{
    QTest::addColumn<int>("animation");
    QTest::addColumn<int>("direction"); // the direction control's item
    QTest::addColumn<int>("scale");     // the scale control's item
    QTest::newRow("Spoczynek, na południe, 1:1") << int(Animation::Idle) << 1 << 0;
    QTest::newRow("Spoczynek, na wschód, 4:1") << int(Animation::Idle) << 3 << 2;
    QTest::newRow("Cios, na północ, 1:1") << int(Animation::Attack) << 0 << 0;
    QTest::newRow("Cios, na zachód, 2:1") << int(Animation::Attack) << 2 << 1;
    QTest::newRow("Cios, na wschód, 4:1") << int(Animation::Attack) << 3 << 2;
    QTest::newRow("Trafienie, na południe, 2:1") << int(Animation::Hurt) << 1 << 1;
    QTest::newRow("Trafienie, na północ, 4:1") << int(Animation::Hurt) << 0 << 2;
    QTest::newRow("Upadek, na zachód, 1:1") << int(Animation::Death) << 2 << 0;
    QTest::newRow("Upadek, na wschód, 2:1") << int(Animation::Death) << 3 << 1;
    QTest::newRow("Upadek, na południe, 4:1") << int(Animation::Death) << 1 << 2;
}

void TestMenuAnimation::framesShowAsComposed()
{
    QFETCH(int, animation);
    QFETCH(int, direction);
    QFETCH(int, scale);
    const auto Which = Animation(animation);
    QTest::mouseClick(Form->RadioGroup1->button(direction), Qt::LeftButton);
    QTest::mouseClick(Form->RadioGroup2->button(scale), Qt::LeftButton);
    chooseAnimation(Which);
    QVERIFY(Form->MenuAnimations[size_t(Which)]->isChecked());
    const sprite::layout::AnimationInfo &Info = sprite::layout::animationInfo(Which);
    // The frames tell apart, so that a frame shown out of its time shows.
    for (int Frame = 1; Frame < Info.Frames; ++Frame)
        QVERIFY2(composed(Which, facing(), Frame) != composed(Which, facing(), Frame - 1), qPrintable(QString::number(Frame)));
    // Each frame for its time from the table, the first drawn at once.
    for (int Frame = 0; Frame < Info.Frames; ++Frame) {
        frame(0);
        QCOMPARE(drawnSurface(), composed(Which, facing(), Frame));
        // Just before its time is up the frame still shows.
        play(Info.Frame[size_t(Frame)].DurationMs - 1);
        frame(0);
        QCOMPARE(drawnSurface(), composed(Which, facing(), Frame));
        play(1);
    }
    // Then round again, or the last frame kept.
    frame(0);
    QCOMPARE(drawnSurface(), composed(Which, facing(), Info.Loops ? 0 : Info.Frames - 1));
}

void TestMenuAnimation::lastFrameHeldAsleep_data()
{
    QTest::addColumn<int>("animation");
    for (Animation Which : sprite::layout::Animations)
        if (!sprite::layout::animationInfo(Which).Loops)
            QTest::newRow(sprite::layout::animationInfo(Which).Name) << int(Which);
}

void TestMenuAnimation::lastFrameHeldAsleep()
{
    QFETCH(int, animation);
    const auto Which = Animation(animation);
    chooseAnimation(Which);
    // While it plays the loop wakes for the next frame.
    frame(0);
    QVERIFY(Form->OmegaTimer1->nextTick());
    play(sprite::layout::animationDurationMs(Which));
    frame(0);
    const QImage Last = composed(Which, facing(), sprite::layout::animationInfo(Which).Frames - 1);
    QCOMPARE(drawnSurface(), Last);
    QVERIFY(Soldier->holding());
    // Holding, the loop waits for events alone, and presents nothing more however long it runs.
    QVERIFY(!Form->OmegaTimer1->nextTick());
    const quint64 Presented = Form->Panel1->presentCount();
    const QImage Shown = Form->Panel1->presentedPicture().copy();
    for (int Frame = 0; Frame < 30; ++Frame)
        frame(100);
    QTest::qWait(20);
    QCOMPARE(Form->Panel1->presentCount(), Presented);
    QCOMPARE(Form->Panel1->presentedPicture(), Shown);
    QCOMPARE(drawnSurface(), Last);
    QVERIFY(!Form->OmegaTimer1->nextTick());
}

void TestMenuAnimation::replayStartsAgain_data()
{
    QTest::addColumn<bool>("key"); // F5, or the menu's item
    QTest::newRow("F5") << true;
    QTest::newRow("Powtórz animację") << false;
}

void TestMenuAnimation::replayStartsAgain()
{
    QFETCH(bool, key);
    QTest::mouseClick(Form->RadioGroup1->button(2), Qt::LeftButton);
    chooseAnimation(Animation::Death);
    play(sprite::layout::animationDurationMs(Animation::Death));
    frame(0);
    QVERIFY(Soldier->holding());
    const int Steps = Form->UndoStack->count();
    if (key)
        shortcut(Qt::Key_F5, Qt::NoModifier);
    else
        chooseFromAnimationMenu(Form->MenuReplay);
    frame(0);
    QCOMPARE(drawnSurface(), composed(Animation::Death, facing(), 0));
    QVERIFY(Form->OmegaTimer1->nextTick());
    // It plays through again; a replay is no change to undo.
    play(sprite::layout::animationInfo(Animation::Death).Frame[0].DurationMs);
    frame(0);
    QCOMPARE(drawnSurface(), composed(Animation::Death, facing(), 1));
    QCOMPARE(Form->UndoStack->count(), Steps);
    // The walk plays again from its first step.
    chooseAnimation(Animation::Walk);
    play(150);
    QVERIFY(Soldier->WalkPhase > 0);
    shortcut(Qt::Key_F5, Qt::NoModifier);
    frame(0);
    QCOMPARE(drawnSurface(), composed(Animation::Walk, facing(), 0));
}

void TestMenuAnimation::directionChange_data()
{
    QTest::addColumn<int>("animation");
    QTest::addColumn<int>("played"); // ms before the direction changes
    QTest::addColumn<int>("frame");  // the frame shown in the new direction
    // Once-only animations start again; a looping one goes on.
    QTest::newRow("Cios, in its third frame") << int(Animation::Attack) << 300 << 0;
    QTest::newRow("Upadek, held") << int(Animation::Death) << 2000 << 0;
    QTest::newRow("Trafienie, in its second frame") << int(Animation::Hurt) << 100 << 0;
    QTest::newRow("Spoczynek, in its second frame") << int(Animation::Idle) << 500 << 1;
}

void TestMenuAnimation::directionChange()
{
    QFETCH(int, animation);
    QFETCH(int, played);
    QFETCH(int, frame);
    const auto Which = Animation(animation);
    chooseAnimation(Which);
    play(played);
    QTest::mouseClick(Form->RadioGroup1->button(3), Qt::LeftButton);
    this->frame(0);
    QCOMPARE(facing(), sprite::layout::Direction::East);
    QCOMPARE(drawnSurface(), composed(Which, facing(), frame));
    // The step undone turns it back, and a once-only animation starts again there too.
    shortcut(Qt::Key_Z);
    this->frame(0);
    QCOMPARE(facing(), sprite::layout::Direction::North);
    QCOMPARE(drawnSurface(), composed(Which, facing(), frame));
}

void TestMenuAnimation::undoAndRedoTheChoice()
{
    // The soldier as dressed, in the list.
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    const QStringList Lines = lines();
    QCOMPARE(Lines.size(), 1);
    const QImage Walking = drawnSurface();
    QCOMPARE(Walking, composed(Animation::Walk, facing(), 0));
    const int Steps = Form->UndoStack->count();
    chooseAnimation(Animation::Hurt);
    QCOMPARE(Form->UndoStack->count(), Steps + 1);
    QCOMPARE(Form->MenuUndo->text(), u"&Cofnij: Animacja"_s);
    // The same one again plays it again, and is no step.
    chooseAnimation(Animation::Hurt);
    QCOMPARE(Form->UndoStack->count(), Steps + 1);
    chooseAnimation(Animation::Idle);
    QCOMPARE(Form->UndoStack->count(), Steps + 2);
    QCOMPARE(lines(), Lines);

    shortcut(Qt::Key_Z);
    QVERIFY(Form->MenuAnimations[size_t(Animation::Hurt)]->isChecked());
    frame(0);
    QCOMPARE(drawnSurface(), composed(Animation::Hurt, facing(), 0));
    shortcut(Qt::Key_Z);
    QVERIFY(Form->MenuAnimations[size_t(Animation::Walk)]->isChecked());
    QCOMPARE(Form->MenuRedo->text(), u"&Ponów: Animacja"_s);
    frame(0);
    QCOMPARE(drawnSurface(), Walking);
    QCOMPARE(lines(), Lines);
    shortcut(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(Form->MenuAnimations[size_t(Animation::Hurt)]->isChecked());
    frame(0);
    QCOMPARE(drawnSurface(), composed(Animation::Hurt, facing(), 0));
    QCOMPARE(lines(), Lines);
}

void TestMenuAnimation::standsStillUnderAModalWindow()
{
    // The strike in its first frame; a message box over the window while two seconds pass.
    chooseAnimation(Animation::Attack);
    frame(0);
    const QImage First = drawnSurface();
    const quint64 Presented = Form->Panel1->presentCount();
    ModalScript Script;
    int Inside = -1;
    quint64 PresentedInside = 0;
    Script.messageBox(nullptr, {}, [&] {
        for (int Turn = 0; Turn < 20; ++Turn) {
            Now += 100;
            QTest::qWait(1);
        }
        Inside = Soldier->animationFrame();
        PresentedInside = Form->Panel1->presentCount();
    });
    chooseFromMenu(Form->MenuHelp, Form->MenuAbout);
    QVERIFY(Script.done());
    QCOMPARE(Inside, 0);
    QCOMPARE(PresentedInside, Presented);
    QCOMPARE(drawnSurface(), First);
    // Afterwards one capped step: the first frame's length is more than a step, so it still
    // shows, and the strike goes on from there, not two seconds on.
    QTRY_VERIFY(Form->Panel1->presentCount() > Presented || Soldier->frameSeconds() > 0);
    QCOMPARE(Soldier->animationFrame(), 0);
    QVERIFY(Soldier->frameSeconds() <= 1.0 / Form->OmegaTimer1->MinFPS + 1e-6);
}

void TestMenuAnimation::recolouredInEveryFrame()
{
    // A figure of the list in team colours: every frame of the strike shows the sheets recoloured
    // whole by their role maps, as the sheet picker shows them.
    const QString Line = u"%1 %2 %3 %4 body.team=#2848a0 shield.team=#2848a0"_s.arg(
        QString::number(WornRow[0] * 12), QString::number(WornRow[1] * 12), QString::number(WornRow[2] * 12),
        QString::number(WornRow[3] * 12));
    Form->openListFile(writeList(u"druzyna.txt"_s, Line.toUtf8() + "\r\n"), false);
    pickLine(0);
    QVERIFY(Soldier->Colours.anyIn(sprite::layout::Layer::Body));
    std::array<QImage, sprite::layout::SheetCount> Recoloured = Files;
    for (int Index = 0; Index < sprite::layout::SheetCount; ++Index)
        if (const auto Map = sprite::embeddedRoles(Index))
            Recoloured[size_t(Index)] = sprite::roles::recolouredSheet(Files[size_t(Index)], *Map, Soldier->Colours)
                                            .convertToFormat(QImage::Format_RGB32);
    const int Strike = sprite::layout::sheetIndex(Animation::Attack, sprite::layout::Layer::Body);
    QVERIFY(Recoloured[size_t(Strike)] != Files[size_t(Strike)]);
    QTest::mouseClick(Form->RadioGroup1->button(2), Qt::LeftButton);
    chooseAnimation(Animation::Attack);
    for (int Frame = 0; Frame < sprite::layout::animationInfo(Animation::Attack).Frames; ++Frame) {
        frame(0);
        QCOMPARE(drawnSurface(), composed(Animation::Attack, facing(), Frame, Recoloured));
        QVERIFY(drawnSurface() != composed(Animation::Attack, facing(), Frame));
        play(sprite::layout::animationInfo(Animation::Attack).Frame[size_t(Frame)].DurationMs);
    }
}

void TestMenuAnimation::ownSheetsLackingAnAnimation()
{
    // An own body sheet with its idle sheet alone: the strike, the hit and the fall have no
    // frames for it, and the built-in ones would dress other variants.
    chooseAnimation(Animation::Attack);
    const QImage Body = Files[0].copy(0, 0, 384, 6 * 32);
    const QImage Idle = Files[size_t(sprite::layout::sheetIndex(Animation::Idle, sprite::layout::Layer::Body))]
                            .copy(0, 0, sprite::layout::animationColumns(Animation::Idle) * 32, 6 * 32);
    const QString Own = writeFolder(u"moje"_s, {{u"korpus.png"_s, encoded(Body)}, {u"korpus_spoczynek.png"_s, encoded(Idle)}});
    ModalScript Script;
    Script.fileDialog(Own);
    ShownBox Told;
    Script.messageBox(&Told);
    chooseFromMenu(Form->MenuFile, Form->MenuLoadSheets);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    // Said once, naming each file looked for.
    QCOMPARE(Told.Icon, QMessageBox::Warning);
    QCOMPARE(Told.Text.split(u'\n'),
             (QStringList{u"Nie ma pliku %1/korpus_cios.png, więc animacja „Cios” jest niedostępna z własnym arkuszem "
                          "korpus.png (wbudowane klatki by do niego nie pasowały)."_s.arg(Own),
                          u"Nie ma pliku %1/korpus_trafienie.png, więc animacja „Trafienie” jest niedostępna z własnym "
                          "arkuszem korpus.png (wbudowane klatki by do niego nie pasowały)."_s.arg(Own),
                          u"Nie ma pliku %1/korpus_upadek.png, więc animacja „Upadek” jest niedostępna z własnym "
                          "arkuszem korpus.png (wbudowane klatki by do niego nie pasowały)."_s.arg(Own)}));
    QHash<QString, bool> Enabled;
    for (QAction *Item : Form->MenuAnimations)
        Enabled.insert(Item->text(), Item->isEnabled());
    QCOMPARE(Enabled, (QHash<QString, bool>{{u"&Chód"_s, true}, {u"&Spoczynek"_s, true}, {u"C&ios"_s, false},
                                           {u"&Trafienie"_s, false}, {u"&Upadek"_s, false}}));
    QVERIFY(Form->MenuReplay->isEnabled());
    // The strike played has no frames now: the walk takes its place.
    QVERIFY(Form->MenuAnimations[size_t(Animation::Walk)]->isChecked());
    frame(0);
    std::array<QImage, sprite::layout::SheetCount> InUse = Files;
    InUse[0] = Body;
    InUse[size_t(sprite::layout::sheetIndex(Animation::Idle, sprite::layout::Layer::Body))] = Idle;
    QCOMPARE(drawnSurface(), composed(Animation::Walk, facing(), 0, InUse));
    // A disabled item does nothing.
    chooseAnimation(Animation::Death);
    QVERIFY(Form->MenuAnimations[size_t(Animation::Walk)]->isChecked());
    frame(0);
    QCOMPARE(drawnSurface(), composed(Animation::Walk, facing(), 0, InUse));
    // The idle: the own body's frames over the built-in face, weapon and shield.
    chooseAnimation(Animation::Idle);
    frame(0);
    QCOMPARE(drawnSurface(), composed(Animation::Idle, facing(), 0, InUse));
    // The idle undone, then the strike's step undone and made again: the strike, which the
    // sheets in use lack, gives way to the walk.
    shortcut(Qt::Key_Z);
    shortcut(Qt::Key_Z);
    QVERIFY(Form->MenuAnimations[size_t(Animation::Walk)]->isChecked());
    shortcut(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Soldier->animation(), Animation::Walk);
    QVERIFY(Form->MenuAnimations[size_t(Animation::Walk)]->isChecked());
    frame(0);
    QCOMPARE(drawnSurface(), composed(Animation::Walk, facing(), 0, InUse));
    // The built-in sheets back: every animation again.
    chooseFromMenu(Form->MenuFile, Form->MenuRestoreSheets);
    for (QAction *Item : Form->MenuAnimations)
        QVERIFY2(Item->isEnabled(), qPrintable(Item->text()));
}

void TestMenuAnimation::ownAnimationSheetsDrawn()
{
    // Own body sheets, walk and strike, in other colours than the built-in ones: the strike is
    // drawn from the own one, over the built-in face, weapon and shield.
    const auto Inverted = [](QImage Sheet) {
        for (int Y = 0; Y < Sheet.height(); ++Y)
            for (int X = 0; X < Sheet.width(); ++X)
                if (const QRgb Pixel = Sheet.pixel(X, Y); (Pixel & 0x00FFFFFFu) != 0)
                    Sheet.setPixel(X, Y, qRgb(255 - qRed(Pixel), 255 - qGreen(Pixel), std::max(1, 255 - qBlue(Pixel))));
        return Sheet;
    };
    const int Strike = sprite::layout::sheetIndex(Animation::Attack, sprite::layout::Layer::Body);
    std::array<QImage, sprite::layout::SheetCount> InUse = Files;
    InUse[0] = Inverted(Files[0]);
    InUse[size_t(Strike)] = Inverted(Files[size_t(Strike)]);
    const QString Own = writeFolder(u"moje"_s, {{u"korpus.png"_s, encoded(InUse[0])},
                                                {u"korpus_cios.png"_s, encoded(InUse[size_t(Strike)])}});
    ModalScript Script;
    Script.fileDialog(Own);
    ShownBox Told;
    Script.messageBox(&Told); // the idle, the hit and the fall
    chooseFromMenu(Form->MenuFile, Form->MenuLoadSheets);
    QVERIFY(Script.done());
    QCOMPARE(Told.Text.count(u'\n'), 2);
    QVERIFY(Form->MenuAnimations[size_t(Animation::Attack)]->isEnabled());
    QTest::mouseClick(Form->RadioGroup1->button(1), Qt::LeftButton);
    chooseAnimation(Animation::Attack);
    for (int Frame = 0; Frame < sprite::layout::animationInfo(Animation::Attack).Frames; ++Frame) {
        frame(0);
        QCOMPARE(drawnSurface(), composed(Animation::Attack, facing(), Frame, InUse));
        play(sprite::layout::animationInfo(Animation::Attack).Frame[size_t(Frame)].DurationMs);
    }
}

TALIWOR_MENU_TEST_MAIN(TestMenuAnimation)
#include "test_menu_animation.moc"
