#include "app/form1.h"
#include "sprite/sheets.h"
#include "sprite/layout/previewgeometry.h"
#include "sprite/zolnierz.h"

void TForm1::ComboBox1Click(QObject *)
{
    const int Sheet = ComboBox1->currentIndex();
    if (Sheet < 0)
        return;
    // Only the picture changes; the next click on a row decides what the soldier wears. The
    // scroll box follows Image1's new size by itself.
    showSheet(Sheet);
}

void TForm1::Image1MouseDown(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    // Any button, anywhere along a row: the direction and the step are added when the layer is
    // drawn. Qt also delivers presses made while a button held down on the picture has taken
    // the pointer off it; such a press names no row and changes nothing.
    if (!Image1->Picture().rect().contains(X, Y))
        return;
    // ASSUMPTION: after start-up ComboBox1 always has one of the four sheets selected, and sheet
    // k dresses layer k.
    const int Sheet = ComboBox1->currentIndex();
    Soldier->SetLayer(quint8(Sheet), Sheet, sprite::layout::preview::firstFrameAt(Y));
}
