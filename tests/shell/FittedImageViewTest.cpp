/*
 * Renders the image view off screen and compares it pixel by pixel with the rectangle the picture
 * should fill, the rest being the palette's base colour.
 */
#include "shell/FittedImageView.h"

#include <gtest/gtest.h>

namespace licytex {
namespace {

struct TFitCase {
    QSize Image;
    QRect Shown;  // inside a 100 x 80 view
};

TEST(FittedImageView, ShowsThePictureAsLargeAsFitsAndCentred)
{
    // The smaller of the two side ratios decides. 200x100 in 100x80 is scaled by 0.5 to 100x50,
    // leaving (80 - 50) / 2 = 15 above; 50x100 is scaled by 0.8 to 40x80, leaving 30 on the left.
    const std::vector<TFitCase> cases = {
        {{200, 100}, {0, 15, 100, 50}},  // wide: full width, centred vertically
        {{50, 100}, {30, 0, 40, 80}},    // tall: full height, centred horizontally
        {{10, 8}, {0, 0, 100, 80}},      // small and of the view's shape: grows to fill it
    };
    for (const TFitCase& fit : cases) {
        TFittedImageView view;
        view.resize(100, 80);
        QImage picture(fit.Image, QImage::Format_RGB32);
        // One flat colour stays the same under any scaling, so exact comparison works right up to
        // the edges.
        picture.fill(Qt::red);
        view.SetImage(picture);
        const QImage shown = view.grab().toImage();
        const QRgb background = view.palette().color(QPalette::Base).rgb();
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb expected = fit.Shown.contains(x, y) ? QColor(Qt::red).rgb() : background;
                // ASSERT ends the test at the first wrong pixel instead of reporting up to 8000 of
                // them.
                ASSERT_EQ(shown.pixel(x, y), expected)
                    << fit.Image.width() << "x" << fit.Image.height() << " at " << x << "," << y;
            }
    }
}

TEST(FittedImageView, ShowsNothingWithoutAPicture)
{
    TFittedImageView view;
    view.resize(30, 20);
    const QImage shown = view.grab().toImage();
    EXPECT_EQ(shown.pixel(15, 10), view.palette().color(QPalette::Base).rgb());
}

}  // namespace
}  // namespace licytex
