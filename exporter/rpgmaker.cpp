#include "exporter/rpgmaker.h"

#include "exporter/atlas.h"

#include <cstring>

using namespace Qt::StringLiterals;

namespace exporter {

QString rpgMakerSheetName(const QString &Prefix, const QString &LineSuffix)
{
    const qsizetype Slash = Prefix.lastIndexOf(u'/') + 1;
    return Prefix.left(Slash) + u'$' + Prefix.mid(Slash) + LineSuffix + u".png"_s;
}

QImage rpgMakerSheet(CharacterRenderer &Renderer, const sprite::layout::Composition &Value)
{
    const DirectionOrder Rows = rpgMakerDirections();
    const QSize Frame = Renderer.frameSize();
    const int Steps = sprite::layout::StepsPerDirection;
    const int RowWidth = Steps * Frame.width();
    QImage Strip(int(Rows.size()) * RowWidth, Frame.height(), QImage::Format_RGBA8888);
    Renderer.renderRow(Value, Rows, Strip, QPoint(0, 0));
    // The strip's direction groups, one under the other.
    QImage Sheet(RowWidth, int(Rows.size()) * Frame.height(), QImage::Format_RGBA8888);
    // The pages' resolution, so that the window and taliwor-export write the same bytes.
    Sheet.setDotsPerMeterX(PageDotsPerMeter);
    Sheet.setDotsPerMeterY(PageDotsPerMeter);
    for (int Row = 0; Row < Rows.size(); ++Row)
        for (int Y = 0; Y < Frame.height(); ++Y)
            std::memcpy(Sheet.scanLine(Row * Frame.height() + Y),
                        Strip.constScanLine(Y) + qsizetype(Row) * RowWidth * 4, size_t(RowWidth) * 4);
    return Sheet;
}

} // namespace exporter
