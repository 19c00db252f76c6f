// The soldier's own commands: a random figure, and taking a layer off.

#include "app/form1.h"

#include "sprite/sheets.h"
#include "sprite/zolnierz.h"

#include <QRandomGenerator>

void TForm1::MenuRandomClick(QObject *)
{
    // Variants from the sheets in use, built-in or own. The body and the face are always
    // dressed (a figure without a face reads as a fault, not a choice); the weapon and the
    // shield are each left off once in four.
    const sprite::layout::SheetRowCounts Rows = sprite::sheetRowCounts(*OmegaImageList1);
    QRandomGenerator &Random = *QRandomGenerator::global();
    for (int Layer = 0; Layer < sprite::layout::LayerCount; ++Layer) {
        if (Rows[size_t(Layer)] <= 0)
            continue;
        if (Layer > 1 && Random.bounded(4) == 0) {
            takeOff(Layer);
            continue;
        }
        const int Row = int(Random.bounded(quint32(Rows[size_t(Layer)])));
        Soldier->SetLayer(quint8(Layer), Layer, Row * sprite::layout::FramesPerRow);
    }
}

void TForm1::takeOff(int Layer)
{
    // The layer keeps its sheet: a first frame of -1 alone draws nothing, as for a loaded line
    // without that layer.
    switch (Layer) {
    case 1:
        Soldier->FaceFrame = -1;
        break;
    case 2:
        Soldier->WeaponFrame = -1;
        break;
    case 3:
        Soldier->ShieldFrame = -1;
        break;
    default:
        break; // the body cannot be taken off
    }
}
