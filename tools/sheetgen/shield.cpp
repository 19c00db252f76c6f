#include "sheets.h"

namespace sheetgen {

void drawShield(Tile &t, int row, Dir d, int step)
{
    const Pose &p = pose(d, step);
    const int wood = t.material(ramp(150 - row * 2, 60 + row * 3, 50));
    t.part();
    t.rectCyl(p.handL.x - 4, p.handL.y - 8, p.handL.x + 4, p.handL.y + 3, wood);
    t.finish();
}

}  // namespace sheetgen
