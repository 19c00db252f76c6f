#include "sheets.h"

namespace sheetgen {

void drawHead(Tile &t, int row, Dir d, int step)
{
    const Pose &p = pose(d, step);
    const int top = p.chin.y + kFaceLift - 13;
    const int skin = t.material(ramp(200, 150, 110));
    const int hair = t.material(ramp(80 + row * 5, 50 + row * 3, 30));
    const int cx = p.facing == 0 ? 10 : (p.facing < 0 ? 10 : 11);
    t.part();
    t.rectCyl(cx, top, cx + 11, top + 13, d == Dir::North ? hair : skin);
    t.rectCyl(cx, top, cx + 11, top + 3, hair);
    t.finish();
}

}  // namespace sheetgen
