// The soldier's colours in the window: the colour window, and the sheet picker's picture and the
// colour window following every change of the recolours.

#include "app/form1.h"

#include "sprite/zolnierz.h"

using namespace Qt::StringLiterals;

void TForm1::coloursChanged()
{
    if (ComboBox1->currentIndex() >= 0)
        showSheet(ComboBox1->currentIndex());
    if (ColourWindow1)
        ColourWindow1->refresh();
    recordColours();
}

void TForm1::MenuColoursClick(QObject *)
{
    if (!ColourWindow1) {
        ColourWindow1 = new TColourWindow(this, [this] { coloursChanged(); });
        // Undo and redo reach the colour window too: their keys work while it has the focus.
        ColourWindow1->addActions({MenuUndo, MenuRedo});
    }
    ColourWindow1->refresh();
    ColourWindow1->show();
    ColourWindow1->raise();
    ColourWindow1->activateWindow();
}
