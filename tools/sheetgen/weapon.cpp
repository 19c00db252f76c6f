#include "sheets.h"

namespace sheetgen {

void drawWeapon(Tile &t, int row, Dir d, int step)
{
    const Pose &p = pose(d, step);
    const int steel = t.material(ramp(170, 175, 190 - row));
    const int grip = t.material(ramp(110, 70, 40));
    t.part();
    t.rect(p.handR.x, p.handR.y - 1, p.handR.x, p.handR.y + 3, grip, Base);
    t.rectCyl(p.handR.x - 1, std::max(1, p.handR.y - 15), p.handR.x + 1, p.handR.y - 2, steel);
    t.finish();
}

}  // namespace sheetgen
