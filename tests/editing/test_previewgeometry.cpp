// The picker's and the scale control's arithmetic: the first frame under a pixel row, the
// direction and scale tables, and the re-centring of the soldier.

#include "sprite/layout/previewgeometry.h"

#include <QTest>

#include <limits>

using namespace sprite::layout::preview;

class TestPreviewGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstFrame_data();
    void firstFrame();
    void directions_data();
    void directions();
    void scales_data();
    void scales();
    void centring_data();
    void centring();
};

void TestPreviewGeometry::firstFrame_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("firstFrame");
    QTest::newRow("top pixel row") << 0 << 0;
    QTest::newRow("last pixel of row 0") << 31 << 0;
    QTest::newRow("first pixel of row 1") << 32 << 12;
    QTest::newRow("face row 3") << 100 << 36;
    QTest::newRow("last pixel of korpus") << 703 << 252;
    QTest::newRow("last pixel of bron") << 1055 << 384;
}

void TestPreviewGeometry::firstFrame()
{
    QFETCH(int, y);
    QFETCH(int, firstFrame);
    QCOMPARE(firstFrameAt(y), firstFrame);
}

void TestPreviewGeometry::directions_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<std::optional<quint8>>("direction");
    QTest::newRow("na północ") << 0 << std::optional<quint8>(0);
    QTest::newRow("na południe") << 1 << std::optional<quint8>(3);
    QTest::newRow("na zachód") << 2 << std::optional<quint8>(6);
    QTest::newRow("na wschód") << 3 << std::optional<quint8>(9);
    QTest::newRow("no item checked") << -1 << std::optional<quint8>();
    QTest::newRow("past the last item") << 4 << std::optional<quint8>();
}

void TestPreviewGeometry::directions()
{
    QFETCH(int, item);
    QFETCH(std::optional<quint8>, direction);
    QCOMPARE(directionOfItem(item), direction);
}

void TestPreviewGeometry::scales_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<std::optional<float>>("scale");
    QTest::newRow("1:1") << 0 << std::optional<float>(1.0f);
    QTest::newRow("2:1") << 1 << std::optional<float>(2.0f);
    QTest::newRow("4:1") << 2 << std::optional<float>(4.0f);
    QTest::newRow("no item checked") << -1 << std::optional<float>();
    QTest::newRow("past the last item") << 3 << std::optional<float>();
}

void TestPreviewGeometry::scales()
{
    QFETCH(int, item);
    QFETCH(std::optional<float>, scale);
    QCOMPARE(scaleOfItem(item), scale);
}

void TestPreviewGeometry::centring_data()
{
    QTest::addColumn<int>("extent");
    QTest::addColumn<float>("scale");
    QTest::addColumn<qint64>("margin");
    QTest::addColumn<qint64>("position");
    // The window's own preview, 479 x 211.
    QTest::newRow("479 at 1:1") << 479 << 1.0f << qint64(MarginX) << qint64(207);
    QTest::newRow("211 at 1:1") << 211 << 1.0f << qint64(MarginY) << qint64(81);
    // 447 / 2 = 223.5 and 179 / 2 = 89.5: halves.
    QTest::newRow("479 at 2:1") << 479 << 2.0f << qint64(MarginX) << qint64(96);
    QTest::newRow("211 at 2:1") << 211 << 2.0f << qint64(MarginY) << qint64(37);
    // 111.75 and 44.75 round up to 112 and 45: rounded, not truncated.
    QTest::newRow("479 at 4:1") << 479 << 4.0f << qint64(MarginX) << qint64(40);
    QTest::newRow("211 at 4:1") << 211 << 4.0f << qint64(MarginY) << qint64(14);
    // 445 / 2 = 222.5 goes to the even 222, halved to 111.
    QTest::newRow("477 at 2:1") << 477 << 2.0f << qint64(MarginX) << qint64(95);
    // d = -3: -3 div 2 is -1, not -2.
    QTest::newRow("29 at 1:1") << 29 << 1.0f << qint64(MarginX) << qint64(-17);
    // d = -5: -2.5 goes to the even -2, halved to -1.
    QTest::newRow("27 at 2:1") << 27 << 2.0f << qint64(MarginX) << qint64(-17);
    // d = -7 at 4:1: -1.75 rounds to -2, halved to -1.
    QTest::newRow("25 at 4:1") << 25 << 4.0f << qint64(MarginY) << qint64(-9);
    QTest::newRow("tile exactly fills") << 32 << 4.0f << qint64(MarginX) << qint64(-16);
    // Below 1:1 the quotient outgrows 32 bits; it and the halving stay exact in 64.
    QTest::newRow("widest at 1:4") << std::numeric_limits<qint32>::max() << 0.25f << qint64(MarginX)
                                   << qint64(4294967214);
}

void TestPreviewGeometry::centring()
{
    QFETCH(int, extent);
    QFETCH(float, scale);
    QFETCH(qint64, margin);
    QFETCH(qint64, position);
    QCOMPARE(centredPosition(extent, 32, scale, margin), position);
}

QTEST_APPLESS_MAIN(TestPreviewGeometry)

#include "test_previewgeometry.moc"
