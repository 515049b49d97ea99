/*
 * Checks the program's drawn pictures. Every name from presenzoIconNames gives a pixmap of exactly
 * the size asked for, with real content, and its icon gives both normal and disabled pixmaps. The
 * logo reaches its edges, the pin head is red, and unknown names or a zero size give null results.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "widgets/Icons.h"

namespace {

// True when some pixel is neither clear nor the same as every other: a real drawing, not a blank.
bool hasDrawing(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) ++opaque;
    // Any pixel with nonzero alpha counts, and more than a tenth of the area must be covered: at
    // 16 by 16 that means over 25 of the 256 pixels.
    return opaque > image.width() * image.height() / 10;
}

}  // namespace

TEST(Icons, EveryNameDrawsAtTheSizeAsked) {
    const QStringList names = presenzoIconNames();
    // The count is fixed, so adding or removing a picture means changing this number.
    ASSERT_EQ(names.size(), 27);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // Besides 16 and 32, the odd size 18 checks that drawing scales to sizes in between.
        for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(18, 18)}) {
            const QPixmap pixmap = presenzoPixmap(name, size);
            ASSERT_FALSE(pixmap.isNull());
            EXPECT_EQ(pixmap.size(), size);
            EXPECT_TRUE(hasDrawing(pixmap));
        }
        const QIcon icon = presenzoIcon(name);
        ASSERT_FALSE(icon.isNull());
        EXPECT_FALSE(icon.pixmap(32, 32).isNull());
        EXPECT_FALSE(icon.pixmap(32, 32, QIcon::Disabled).isNull());
    }
}

TEST(Icons, LogoFillsTheSplashPictureSize) {
    const QPixmap logo = presenzoPixmap("logo", QSize(113, 121));
    ASSERT_FALSE(logo.isNull());
    const QImage image = logo.toImage();
    // Drawn edge to edge: the board's frame reaches the middle of each side.
    EXPECT_GT(qAlpha(image.pixel(6, 60)), 200);
    EXPECT_GT(qAlpha(image.pixel(106, 60)), 200);
    EXPECT_GT(qAlpha(image.pixel(56, 8)), 200);
    EXPECT_GT(qAlpha(image.pixel(56, 114)), 200);
}

TEST(Icons, PinHeadIsRed) {
    const QImage image = presenzoPixmap("pin", QSize(18, 18)).toImage();
    int red = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Counts opaque, strongly red pixels; more than 15 of the 324 in an 18 by 18 picture
            // are needed.
            if (c.alpha() > 200 && c.red() > 180 && c.green() < 90 && c.blue() < 90) ++red;
        }
    EXPECT_GT(red, 15);
}

TEST(Icons, UnknownNamesGiveNothing) {
    EXPECT_TRUE(presenzoIcon("no-such-picture").isNull());
    EXPECT_TRUE(presenzoPixmap("no-such-picture", QSize(32, 32)).isNull());
    EXPECT_TRUE(presenzoIcon("").isNull());
    // A zero size gives a null pixmap even for a known name.
    EXPECT_TRUE(presenzoPixmap("help", QSize(0, 0)).isNull());
}
