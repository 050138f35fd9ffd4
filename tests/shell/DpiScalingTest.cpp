/*
 * Checks how the window's contents grow with the screen's resolution while the window itself keeps
 * its size. The first test builds the whole window at three resolutions and compares chosen
 * controls. The others work on TDpiScale directly: its rounding, its walk through a small widget
 * tree, and the resolutions at which it must change nothing.
 */
#include "shell/DpiScaling.h"
#include "shell/WindowFixture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>

namespace licytex {
namespace {

// Expected pixels at one resolution. The 120-dpi row follows from the 96-dpi one by the factor
// 1.05: a button of 75x25 gives 78.75 and 26.25, so 79x26, and a header of 50 gives 52.5, so 53.
struct TDpiCase {
    int LogicalDpi;
    QSize FooterButton;
    int WelcomeTitlePixels;
    int HeaderHeight;
    int PageHeaderHeight;
    int ImageListHeight;
    int LogHeight;
};

// GoogleTest finds this by the type's namespace and uses it in its messages; without it a failing
// case would be printed as raw bytes.
void PrintTo(const TDpiCase& dpiCase, std::ostream* out) { *out << dpiCase.LogicalDpi << " dpi"; }

class DpiScaling : public ::testing::TestWithParam<TDpiCase> {};

// Only a 120-dpi screen grows the contents, by 105/100; the window keeps its designed size.
INSTANTIATE_TEST_SUITE_P(Screens, DpiScaling,
                         ::testing::Values(TDpiCase{96, {75, 25}, 20, 50, 30, 160, 101},
                                           TDpiCase{120, {79, 26}, 21, 53, 32, 160, 106},
                                           TDpiCase{144, {75, 25}, 20, 50, 30, 160, 101}));

TEST_P(DpiScaling, GrowsTheControlsButNotTheWindow)
{
    const TDpiCase& expected = GetParam();
    // Built inside the test and not inherited, because the resolution is known only once the
    // parameter can be read.
    TWindowFixture fixture(expected.LogicalDpi);
    EXPECT_EQ(fixture.window.size(), QSize(680, 730));
    EXPECT_EQ(fixture.window.minimumSize(), QSize(680, 730));
    EXPECT_EQ(fixture.window.maximumSize(), QSize(1920, 1166));
    EXPECT_EQ(fixture.btnNext.size(), expected.FooterButton);
    EXPECT_EQ(fixture.btnCancel.size(), expected.FooterButton);
    EXPECT_EQ(fixture.Control<QLabel>("lblWelcomeTitle").font().pixelSize(), expected.WelcomeTitlePixels);
    EXPECT_EQ(fixture.Control<QWidget>("pnlHeader").height(), expected.HeaderHeight);
    fixture.ShowPage(1);
    EXPECT_EQ(fixture.Control<QLabel>("hdrImages").height(), expected.PageHeaderHeight);
    EXPECT_EQ(fixture.lvFiles.height(), expected.ImageListHeight);  // the settings' height, never scaled
    fixture.ShowPage(3);
    EXPECT_EQ(fixture.Control<QPlainTextEdit>("Memo2").height(), expected.LogHeight);
}

TEST(DpiScale, RoundsToTheNearestWithHalvesAwayFromZero)
{
    const TDpiScale scale = TDpiScale::ForLogicalDpi(120);
    // 10 gives 10.5 and 30 gives 31.5, the exact halves that must go up to 11 and 32. 7 gives 7.35
    // and stays 7.
    const std::vector<std::pair<int, int>> cases = {{0, 0}, {7, 7}, {10, 11}, {25, 26}, {30, 32}, {75, 79}, {85, 89}};
    for (const auto& [designed, scaled] : cases)
        EXPECT_EQ(scale.Apply(designed), scaled) << designed;
}

TEST(DpiScale, ScalesFreePositionsFontsOnceAndLayoutSpacing)
{
    QWidget window;
    auto* panel = new QWidget(&window);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setGeometry(10, 20, 200, 100);
    QFont large;
    large.setPixelSize(20);
    panel->setFont(large);
    auto* caption = new QLabel(QStringLiteral("x"), panel);
    caption->setObjectName(QStringLiteral("caption"));
    QFont bold;  // its size comes from the panel
    // Sets only the weight, so the label takes its size of 20 from the panel. Scaling has to cope
    // with sizes that are inherited and not set.
    bold.setBold(true);
    caption->setFont(bold);
    auto* box = new QWidget(&window);
    box->setObjectName(QStringLiteral("box"));
    auto* row = new QHBoxLayout(box);
    row->setObjectName(QStringLiteral("row"));
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(20);
    row->addSpacing(40);

    TDpiScale::ForLogicalDpi(120).ApplyToContents(window);

    EXPECT_EQ(panel->geometry(), QRect(11, 21, 210, 105));
    EXPECT_EQ(panel->font().pixelSize(), 21);
    // Taking the panel's new 21 and scaling it again would give 22.05, so 22. The expected 21
    // shows that the factor was applied once.
    EXPECT_EQ(caption->font().pixelSize(), 21) << "scaled from the designed 20, not from the scaled panel";
    EXPECT_TRUE(caption->font().bold());
    EXPECT_EQ(row->contentsMargins(), QMargins(11, 11, 11, 11));
    EXPECT_EQ(row->spacing(), 21);
    // Spacing added to a layout is an item of its own, apart from spacing(), and has to be scaled
    // separately: 40 becomes 42.
    EXPECT_EQ(row->itemAt(0)->sizeHint().width(), 42);
}

TEST(DpiScale, LeavesEverythingAtOtherResolutions)
{
    // 119 and 121 stand right beside 120, so the rule has to be an exact match and not a range or
    // a threshold.
    for (int logicalDpi : {72, 96, 119, 121, 144}) {
        QWidget window;
        auto* panel = new QWidget(&window);
        panel->setObjectName(QStringLiteral("panel"));
        panel->setGeometry(10, 20, 200, 100);
        TDpiScale::ForLogicalDpi(logicalDpi).ApplyToContents(window);
        EXPECT_EQ(panel->geometry(), QRect(10, 20, 200, 100)) << logicalDpi;
    }
}

}  // namespace
}  // namespace licytex
