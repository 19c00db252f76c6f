// What is exported equals what the preview shows: each composition of a table is rendered by
// the exporter and drawn by the real main window's screen at the same scale, direction and
// step, and the two are compared pixel for pixel (the preview's dark blue background is
// transparent in the export, every other pixel the same colour, opaque). The window's back
// buffer is compared, as the other preview tests do: the surface then fits it into the panel's
// client area, which is the window's own business.

#include <preview.h>
#include <application.h>
#include <form1.h>
#include <manualclock.h>
#include <render.h>
#include <zolnierz.h>

#include <QTest>

using namespace Qt::StringLiterals;
using namespace taliworexport;

namespace {

constexpr QRgb DarkBlue = preview::BackgroundArgb;
// Where the soldier's body tile stands in the preview, in drawing units: far enough from the
// edges that its whole 32 x 48 frame shows even at 4:1.
constexpr int SoldierX = 8;
constexpr int SoldierY = spritelayout::FaceLift + 1;

// Returns the RGBA picture of the preview's rectangle of one frame, dark blue transparent.
QImage previewFrame(const QImage &Drawn, int Scale)
{
    const QRect Area(SoldierX * Scale, (SoldierY - spritelayout::FaceLift) * Scale,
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
    const Composition Value = *Composition::fromCharacterLine(line);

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

int main(int argc, char *argv[])
{
    TApplication App(argc, argv);
    App.Initialize();
    App.Title = u"Taliwor"_s;
    TestExportPreview Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "test_export_preview.moc"
