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
    // Outside a recorded change or an undo, the colour window made this change: it is a step of
    // its own, from the state the last step left.
    if (Changing == 0 && Soldier) {
        TFormState After = captureState();
        if (!(After.Layers.recolours() == LastState.Layers.recolours())) {
            // Only the colours are this step's: the rest stays as it is now.
            TFormState Before = After;
            Before.Layers.setRecolours(LastState.Layers.recolours());
            pushStep(u"Kolory"_s, Before, After);
        }
    }
}

void TForm1::MenuColoursClick(QObject *)
{
    if (!ColourWindow1)
        ColourWindow1 = new TColourWindow(this, [this] { coloursChanged(); });
    ColourWindow1->refresh();
    ColourWindow1->show();
    ColourWindow1->raise();
    ColourWindow1->activateWindow();
}
