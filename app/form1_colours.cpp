// The soldier's colours in the window: the colour window, and the sheet picker's picture and the
// colour window following every change of the recolours.

#include <form1.h>

void TForm1::coloursChanged()
{
    if (ComboBox1->currentIndex() >= 0)
        showSheet(ComboBox1->currentIndex());
    if (ColourWindow1)
        ColourWindow1->refresh();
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
