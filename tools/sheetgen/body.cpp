#include "sheets.h"

namespace sheetgen {

void drawBody(Tile &t, int row, Dir d, int step)
{
    const Pose &p = pose(d, step);
    const int b = p.bob;
    const int cloth = t.material(ramp(60 + row * 7, 90, 140 - row * 3));
    const int legs = t.material(ramp(110, 80, 55));
    const int skin = t.material(ramp(200, 150, 110));
    const bool profile = p.facing != 0;
    const int x0 = profile ? 12 : 10, x1 = profile ? 19 : 21;
    t.part();
    for (const Pt f : {p.footR, p.footL})
        t.rectCyl(f.x - 1, 19 + b, f.x + 1, f.y, legs);
    t.part(true);
    t.rectCyl(x0, 3 + b, x1, 18 + b, cloth);
    for (const Pt h : {p.handR, p.handL}) {
        t.part(true);
        t.rectCyl(h.x - 1, 4 + b, h.x + 1, h.y - 1, cloth);
        t.rectCyl(h.x - 1, h.y, h.x + 1, h.y + 1, skin);
    }
    t.finish();
}

}  // namespace sheetgen
