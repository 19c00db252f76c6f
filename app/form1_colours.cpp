// The soldier's colours in the window: the sheet picker's picture and the colour window follow
// every change of the recolours.

#include <form1.h>

void TForm1::coloursChanged()
{
    if (ComboBox1->currentIndex() >= 0)
        ShowSheet(ComboBox1->currentIndex());
}
