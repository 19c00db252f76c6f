// What is exported equals what the preview shows: each composition of a table is rendered by
// the exporter and drawn by the real main window's screen at the same scale, direction and
// step, and the two are compared pixel for pixel (the preview's dark blue background is
// transparent in the export, every other pixel the same colour, opaque). The window's back
// buffer is compared, as the other preview tests do: the surface then fits it into the panel's
// client area, which is the window's own business.

#include "app/application.h"
#include "app/colourwindow.h"
#include "app/form1.h"
#include "tests/support/manualclock.h"
#include "sprite/layout/preview.h"
#include "exporter/render.h"
#include "sprite/check/sheetcheck.h"
#include "sprite/sheets.h"
#include "sprite/zolnierz.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace sprite::check;
using namespace exporter;

namespace {

constexpr QRgb DarkBlue = sprite::layout::preview::BackgroundArgb;
// Where the soldier's body tile stands in the preview, in drawing units: far enough from the
// edges that its whole 32 x 48 frame shows even at 4:1.
constexpr int SoldierX = 8;
constexpr int SoldierY = sprite::layout::FaceLift + 1;

// Returns the RGBA picture of the preview's rectangle of one frame, dark blue transparent.
QImage previewFrame(const QImage &Drawn, int Scale)
{
    const QRect Area(SoldierX * Scale, (SoldierY - sprite::layout::FaceLift) * Scale,
                     FrameWidth * Scale, FrameHeight * Scale);
    const QImage Cut = Drawn.copy(Area).convertToFormat(QImage::Format_RGB32);
    QImage Result(Cut.size(), QImage::Format_RGBA8888);
    for (int Y = 0; Y < Cut.height(); ++Y)
        for (int X = 0; X < Cut.width(); ++X) {
            const QRgb Pixel = Cut.pixel(X, Y);
            Result.setPixelColor(X, Y, Pixel == DarkBlue ? QColor(0, 0, 0, 0) : QColor::fromRgb(Pixel));
        }
    return Result;
}

// Returns the first pixel where A and B differ, for the failure message.
QString firstDifference(const QImage &A, const QImage &B)
{
    for (int Y = 0; Y < A.height(); ++Y)
        for (int X = 0; X < A.width(); ++X)
            if (A.pixelColor(X, Y) != B.pixelColor(X, Y))
                return u"(%1, %2): %3 against %4"_s.arg(X).arg(Y)
                    .arg(A.pixelColor(X, Y).name(QColor::HexArgb), B.pixelColor(X, Y).name(QColor::HexArgb));
    return QString();
}

} // namespace

class TestExportPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exportEqualsPreview_data();
    void exportEqualsPreview();
    void colourWindowDrivesPreview();
    void colourWindowOfOwnSheets();
};

void TestExportPreview::exportEqualsPreview_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("scale");
    // All four layers show each direction's whole stacking order; the built-in sheets' last rows
    // (korpus 21, twarze 28, bron 32, tarcze 25); absent layers of every kind.
    const QStringList Lines{u"24 12 36 48"_s, u"252 336 384 300"_s, u"60 -1 120 -1"_s,
                            u"0 24 -1 12"_s};
    for (const QString &Line : Lines)
        for (int Scale : {1, 2, 4})
            QTest::addRow("%s at %d:1", qPrintable(Line), Scale) << Line << Scale;
}

void TestExportPreview::exportEqualsPreview()
{
    QFETCH(QString, line);
    QFETCH(int, scale);
    const sprite::layout::Composition Value = *sprite::layout::Composition::fromCharacterLine(line);

    qint64 Now = 1000;
    TForm1 Form;
    Form.OmegaTimer1->setClock(std::make_unique<ManualClock>(Now));
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    QVERIFY(Soldier);
    // The scale as the user picks it, then the soldier where its whole frame shows.
    Form.RadioGroup2->SetItemIndex(scale == 1 ? 0 : scale == 2 ? 1 : 2);
    Form.RadioGroup2Click(Form.RadioGroup2);
    QCOMPARE(Form.OmegaScreen1->ScaleX, float(scale));
    Soldier->setComposition(Value);
    Soldier->SetX(SoldierX);
    Soldier->SetY(SoldierY);

    CharacterRenderer Renderer(scale, Form.OmegaImageList1.get());
    const QImage Row = Renderer.renderRow(Value);
    int Opaque = 0;
    for (int Frame = 0; Frame < FramesPerCharacter; ++Frame) {
        Form.RadioGroup1->SetItemIndex(int(directionOfFrame(Frame)));
        Form.RadioGroup1Click(Form.RadioGroup1);
        Soldier->WalkPhase = stepOfFrame(Frame);
        Form.OmegaTimer1->tick(); // no time has passed: the frame shows this phase
        const QImage Shown = previewFrame(Form.OmegaScreen1->backBuffer(), scale);
        const QImage Exported = Row.copy(QRect(QPoint(Frame * Renderer.frameSize().width(), 0),
                                               Renderer.frameSize()));
        QCOMPARE(Exported.size(), Shown.size());
        QVERIFY2(Exported == Shown, qPrintable(u"frame %1 differs at %2"_s.arg(Frame).arg(firstDifference(Exported, Shown))));
        for (int Y = 0; Y < Exported.height(); ++Y)
            for (int X = 0; X < Exported.width(); ++X)
                Opaque += Exported.pixelColor(X, Y).alpha() == 255;
    }
    QVERIFY(Opaque > 12 * 100 * scale * scale); // every frame holds a figure
}

// The colour window as a user drives it (the menu's shortcut, clicks, the keyboard) recolours
// the preview, which then equals the exporter's rendering of the line "Dodaj do listy" makes;
// the sheet picker shows the recolour too, and "Przywróć wszystkie" brings back the sheets' own
// colours.
void TestExportPreview::colourWindowDrivesPreview()
{
    qint64 Now = 1000;
    TForm1 Form;
    Form.OmegaTimer1->setClock(std::make_unique<ManualClock>(Now));
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    QVERIFY(Soldier);
    Form.RadioGroup2->SetItemIndex(1);
    Form.RadioGroup2Click(Form.RadioGroup2);
    Soldier->setComposition(*sprite::layout::Composition::fromCharacterLine(u"84 12 96 0"_s));
    Soldier->SetX(SoldierX);
    Soldier->SetY(SoldierY);
    Form.OmegaTimer1->tick();
    const QImage Plain = Form.OmegaScreen1->backBuffer().copy();
    const QImage PlainPicker = Form.Image1->Picture();

    Form.activateWindow();
    QTest::keyClick(&Form, Qt::Key_K, Qt::ControlModifier);
    QVERIFY(Form.ColourWindow1);
    TColourWindow &Colours = *Form.ColourWindow1;
    QTRY_VERIFY(Colours.isVisible());
    QVERIFY(!Colours.isModal());
    QTRY_COMPARE(QApplication::activeWindow(), &Colours);
    // The face's swatch shows the sheet's own hair colour of face row 1 until it is changed.
    QVERIFY(Colours.swatch(sprite::layout::Layer::Face, sprite::layout::face::Hair));
    QCOMPARE(Colours.swatch(sprite::layout::Layer::Face, sprite::layout::face::Hair)->toolTip(),
             sprite::layout::colourText(*Soldier->Sheets->ImageList[1].Roles->base(1, sprite::layout::face::Hair))
                 + u" (kolor arkusza)"_s);

    // Face row 1 has no headband; one picked in the main window shows up with the next frame.
    QVERIFY(!Colours.swatch(sprite::layout::Layer::Face, sprite::layout::face::Band));
    Soldier->SetLayer(1, 1, 13 * 12);
    Form.OmegaTimer1->tick();
    QVERIFY(Colours.swatch(sprite::layout::Layer::Face, sprite::layout::face::Band));
    Soldier->SetLayer(1, 1, 12);
    Form.OmegaTimer1->tick();
    QVERIFY(!Colours.swatch(sprite::layout::Layer::Face, sprite::layout::face::Band));

    QPushButton *Red = Colours.teamButton(sprite::layout::Layer::Body, sprite::layout::body::Main, 0);
    QVERIFY(Red);
    QCOMPARE(Red->toolTip(), u"czerwony"_s);
    QTest::mouseClick(Red, Qt::LeftButton);
    // From the keyboard: down to the same button of the next role, right to blue, Space.
    Red->setFocus();
    QTest::keyClick(Red, Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), Colours.teamButton(sprite::layout::Layer::Body, sprite::layout::body::Under, 1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // Another colour through "Inny kolor…", with Enter.
    Colours.AskColour = [](sprite::layout::Rgb) { return sprite::layout::Rgb{0x12, 0x34, 0x56}; };
    QPushButton *Other = Colours.otherButton(sprite::layout::Layer::Shield, sprite::layout::shield::Field);
    QVERIFY(Other);
    Other->setFocus();
    QTest::keyClick(Other, Qt::Key_Return);
    QTest::mouseClick(Colours.teamButton(sprite::layout::Layer::Face, sprite::layout::face::Hair, 3), Qt::LeftButton);
    QTest::mouseClick(Colours.resetButton(sprite::layout::Layer::Face, sprite::layout::face::Hair), Qt::LeftButton);
    QCOMPARE(Colours.swatch(sprite::layout::Layer::Shield, sprite::layout::shield::Field)->toolTip(), u"#123456"_s);

    QTest::mouseClick(Form.Button1, Qt::LeftButton);
    const QString Line = Form.ComboBox2->itemText(0);
    QCOMPARE(Line, u"84 12 96 0 body.main=#b02c2c body.under=#2c50b0 shield.field=#123456"_s);
    // The picker shows the body sheet recoloured.
    QVERIFY(Form.Image1->Picture() != PlainPicker);

    const sprite::layout::Composition Value = *sprite::layout::Composition::fromCharacterLine(Line);
    CharacterRenderer Renderer(2, Form.OmegaImageList1.get());
    const QImage Row = Renderer.renderRow(Value);
    for (int Frame = 0; Frame < FramesPerCharacter; ++Frame) {
        Form.RadioGroup1->SetItemIndex(int(directionOfFrame(Frame)));
        Form.RadioGroup1Click(Form.RadioGroup1);
        Soldier->WalkPhase = stepOfFrame(Frame);
        Form.OmegaTimer1->tick();
        const QImage Shown = previewFrame(Form.OmegaScreen1->backBuffer(), 2);
        const QImage Exported = Row.copy(QRect(QPoint(Frame * Renderer.frameSize().width(), 0),
                                               Renderer.frameSize()));
        QVERIFY2(Exported == Shown, qPrintable(u"frame %1 differs at %2"_s.arg(Frame).arg(firstDifference(Exported, Shown))));
    }

    QTest::mouseClick(Colours.resetAllButton(), Qt::LeftButton);
    QVERIFY(Soldier->Colours.empty());
    Form.RadioGroup1->SetItemIndex(0);
    Form.RadioGroup1Click(Form.RadioGroup1);
    Soldier->WalkPhase = 0;
    Form.OmegaTimer1->tick();
    QCOMPARE(Form.OmegaScreen1->backBuffer(), Plain);
    QCOMPARE(Form.Image1->Picture(), PlainPicker);
}

// Own sheets with a role file: the colour window lists the roles the file gives (and no layer of
// an own sheet without them), and its colours reach the preview as the exporter draws them.
void TestExportPreview::colourWindowOfOwnSheets()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    QVERIFY(sprite::embeddedSheet(3).convertToFormat(QImage::Format_RGB32).save(Folder.filePath(u"tarcze.png"_s)));
    QVERIFY(sprite::embeddedSheet(0).convertToFormat(QImage::Format_RGB32).save(Folder.filePath(u"korpus.png"_s)));
    QFile Roles(Folder.filePath(u"kolory.json"_s));
    QVERIFY(Roles.open(QIODevice::WriteOnly));
    Roles.write(R"({"tarcze": {"field": ["#80152a", "#b02c2c", "#d35e4e"]}})");
    Roles.close();
    const SheetFolderRead Read = readSheetFolder(Folder.path());
    QVERIFY(!Read.Problem);

    qint64 Now = 1000;
    TForm1 Form;
    Form.OmegaTimer1->setClock(std::make_unique<ManualClock>(Now));
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    QVERIFY(Soldier);
    Form.useSheets(Read.Pictures, Read.Roles);
    Soldier->setComposition(*sprite::layout::Composition::fromCharacterLine(u"84 12 96 0"_s));
    Soldier->SetX(SoldierX);
    Soldier->SetY(SoldierY);
    Form.RadioGroup1->SetItemIndex(1); // south: the shield's painted face
    Form.RadioGroup1Click(Form.RadioGroup1);
    Form.activateWindow();
    QTest::keyClick(&Form, Qt::Key_K, Qt::ControlModifier);
    QVERIFY(Form.ColourWindow1);
    TColourWindow &Colours = *Form.ColourWindow1;
    QTRY_VERIFY(Colours.isVisible());
    // The own body sheet has no role file entry: no roles; the face and weapon are built in.
    QVERIFY(!Colours.swatch(sprite::layout::Layer::Body, sprite::layout::body::Main));
    QVERIFY(Colours.swatch(sprite::layout::Layer::Face, sprite::layout::face::Hair));
    QVERIFY(!Colours.swatch(sprite::layout::Layer::Shield, sprite::layout::shield::Rim));
    QLabel *Field = Colours.swatch(sprite::layout::Layer::Shield, sprite::layout::shield::Field);
    QVERIFY(Field);
    QCOMPARE(Field->toolTip(), u"#b02c2c (kolor arkusza)"_s);

    Soldier->WalkPhase = 1;
    Form.OmegaTimer1->tick();
    const QImage Before = previewFrame(Form.OmegaScreen1->backBuffer(), 1);
    QTest::mouseClick(Colours.teamButton(sprite::layout::Layer::Shield, sprite::layout::shield::Field, 1), Qt::LeftButton);
    QCOMPARE(Soldier->Colours.tokens(), u"shield.field=#2c50b0"_s);
    Form.OmegaTimer1->tick();
    const QImage Shown = previewFrame(Form.OmegaScreen1->backBuffer(), 1);
    QVERIFY(Shown != Before);
    CharacterRenderer Renderer(1, Form.OmegaImageList1.get());
    const QImage Exported = Renderer.renderFrame(Soldier->composition(), 4);
    QVERIFY2(Exported == Shown, qPrintable(firstDifference(Exported, Shown)));
}

int main(int argc, char *argv[])
{
    TApplication App(argc, argv);
    App.Initialize();
    App.Title = u"Taliwor"_s;
    TestExportPreview Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "test_export_preview.moc"
