#include <gtest/gtest.h>

#include <QFont>
#include <limits>

#include "reportengine/TextLayout.h"

using namespace reportengine;

// A template may give a box any height; the lines placed in it must follow from the height, not
// from what a conversion of an enormous number happens to give.
TEST(TextLayout, BoxesOfAnyHeightKeepTheLinesThatFitAndAtLeastTheFirst) {
    const QStringList lines{"first", "second", "third"};
    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    const struct {
        double height;
        qsizetype placed;
    } cases[] = {
        {100.0, 3},
        {1e30, 3},  // from a fuzzed template: a band 2.7e31 high
        {std::numeric_limits<double>::infinity(), 3},
        {std::numeric_limits<double>::quiet_NaN(), 3},
        {16.0, 1},
        {0.0, 1},
        {-50.0, 1},
    };
    for (const auto& c : cases) {
        TextLayout layout;
        TextLayout::Box box;
        box.rect = QRectF(0.0, 0.0, 200.0, c.height);
        EXPECT_EQ(qsizetype(layout.place(lines, font, box, false).size()), c.placed) << "height " << c.height;
    }
}
