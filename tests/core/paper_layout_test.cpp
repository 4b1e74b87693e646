/*
 * Checks how a picture is spread over printed pages. stripInput makes the settings for a run of
 * equal strips, computeStripPlan places them, stripPicture turns the plan into a picture and
 * layOutOnPaper divides it; wholePicture replaces the first steps for a picture that must stay in
 * one piece. Each page pairs a source rectangle in pixels with a target rectangle in millimetres.
 * The expected sizes follow from 12 mm margins and a 12 mm header. Caption lines and paper names
 * are checked as well.
 */
#include "core/paper/PaperLayout.h"
#include "core/paper/PaperPages.h"

#include <gtest/gtest.h>

using namespace strobilo;

namespace {

constexpr double MmPerInch = 25.4;

// A strip measures 24 pixels along the run: 252 - 228 for orientation 0, where the selection spans
// the full 640 across, and 324 - 300 for orientation 1, where it spans the full 480. With the
// label width of 44 the canvas for orientation 0 comes out 684 wide.
StripPlanInput stripInput(std::int32_t orientation, std::int32_t sequence, std::int32_t stampSide, int strips,
                          std::int32_t gap = 3)
{
    StripPlanInput in;
    in.settings = defaultLayoutSettings();
    in.settings.orientation = orientation;
    in.settings.sequence = sequence;
    in.settings.stampSide = stampSide;
    in.settings.stripGap = gap;
    in.settings.labelWidth = 44;
    in.settings.labelHeight = 13;
    in.selection = orientation == 0 ? IntRect{0, 228, 640, 252} : IntRect{300, 0, 324, 480};
    in.sceneStart = 0;
    // The end scene counts as part of the run, so 100 strips need scenes 0 to 99.
    in.sceneEnd = strips - 1;
    in.lengthMs = 10000;
    in.lengthFrames = 250;
    return in;
}

// Where each page ends along the strips, in pixels of the picture.
std::vector<int> pageEnds(const PaperLayout &layout, Qt::Orientation along)
{
    std::vector<int> ends;
    // QRect::bottom() and right() give the last pixel inside, so one is added: a page from 0 with
    // height 970 ends at 970, where the next one starts.
    for (const PaperPage &page : layout.pages)
        ends.push_back(along == Qt::Vertical ? page.source.bottom() + 1 : page.source.right() + 1);
    return ends;
}

}  // namespace

TEST(PaperLayout, LongStripAtNinetySixDpiFillsThreeA4PagesWithWholeStrips)
{
    // 100 strips 24 pixels high, 3 apart: 2697 pixels. At 96 dpi an A4 page
    // upright holds 261 mm = 986.5 pixels below its header: 36 strips (the
    // 36th ends at 969, the cut lies halfway to the 37th, at 970).
    const StripPlanInput in = stripInput(0, 0, 0, 100);
    const StripPlan plan = computeStripPlan(in);
    const PaperLayout layout = layOutOnPaper(stripPicture(plan, in.settings), {QPageSize(QPageSize::A4), 96.0});

    EXPECT_EQ(layout.page.orientation(), QPageLayout::Portrait);
    ASSERT_EQ(layout.pages.size(), 3u);
    // The second page takes 36 strips with their gaps, 36 * 27 = 972, and so ends at 1942. The 755
    // pixels left hold the last 28 strips.
    EXPECT_EQ(pageEnds(layout, Qt::Vertical), (std::vector<int>{970, 1942, 2697}));
    EXPECT_EQ(layout.pages[1].source, QRect(0, 970, 684, 972));
    EXPECT_DOUBLE_EQ(layout.pages[0].target.width(), 684 * MmPerInch / 96);
    EXPECT_DOUBLE_EQ(layout.pages[0].target.height(), 970 * MmPerInch / 96);
    EXPECT_DOUBLE_EQ(layout.dotsPerInch(), 96.0);
}

TEST(PaperLayout, PagesNeverCutAStripOrItsLabelAndEachFitsItsPage)
{
    struct Case {
        const char *name;
        std::int32_t orientation, sequence, stampSide, gap;
        QPageSize::PageSizeId paper;
        // Empty lets the layout choose the scale; the comparison of resolutions at the end is then
        // skipped.
        std::optional<double> dpi;
    };
    const Case cases[] = {
        {"down, labels left, fit", 0, 0, 0, 3, QPageSize::A4, std::nullopt},
        {"up, labels right, 150 dpi", 0, 1, 1, 3, QPageSize::A4, 150.0},
        {"down, no gap, A3 72 dpi", 0, 0, 0, 0, QPageSize::A3, 72.0},
        {"side by side, labels above, fit", 1, 0, 0, 3, QPageSize::A4, std::nullopt},
        {"side by side reversed, labels below, letter 200 dpi", 1, 1, 1, 5, QPageSize::Letter, 200.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const StripPlanInput in = stripInput(c.orientation, c.sequence, c.stampSide, 150, c.gap);
        const StripPlan plan = computeStripPlan(in);
        const PaperLayout layout =
            layOutOnPaper(stripPicture(plan, in.settings), {QPageSize(c.paper), c.dpi});
        const Qt::Orientation along = c.orientation == 0 ? Qt::Vertical : Qt::Horizontal;
        const std::vector<int> ends = pageEnds(layout, along);
        // With a single page the loop over the inner ends would have nothing to check, and the
        // case would pass without proving anything.
        ASSERT_GT(ends.size(), 1u);
        // The last page must reach the canvas edge, or the final strips would be missing on paper.
        EXPECT_EQ(ends.back(), along == Qt::Vertical ? plan.canvasHeight : plan.canvasWidth);

        // No excerpt and no label reaches across a page's end.
        for (std::size_t p = 0; p + 1 < ends.size(); ++p)
            for (std::int32_t k = 0; k < plan.slotCount(); ++k) {
                const IntRect excerpt = plan.excerptRect(k);
                const IntPoint label = plan.labelPoint(k);
                const int first = along == Qt::Vertical ? excerpt.top : excerpt.left;
                const int last = along == Qt::Vertical ? excerpt.bottom : excerpt.right;
                const int labelFirst = along == Qt::Vertical ? label.y : label.x;
                // Both comparisons are strict because a cut may lie on an edge. Without gaps one
                // strip ends at 24 where its neighbour starts, and a page ending at 24 cuts
                // neither.
                EXPECT_FALSE(first < ends[p] && ends[p] < last) << "strip " << k << " cut at " << ends[p];
                EXPECT_FALSE(labelFirst < ends[p] && ends[p] < labelFirst + in.settings.labelHeight)
                    << "label " << k << " cut at " << ends[p];
            }

        // Every page keeps inside its margins and below its header, pages
        // follow each other without gap, and the scale is the one asked for.
        const QRectF paper = layout.page.fullRect(QPageLayout::Millimeter);
        int from = 0;
        for (const PaperPage &page : layout.pages) {
            EXPECT_EQ(along == Qt::Vertical ? page.source.top() : page.source.left(), from);
            from = along == Qt::Vertical ? page.source.bottom() + 1 : page.source.right() + 1;
            EXPECT_GE(page.target.top(), layout.header.bottom());
            // A fitted picture may touch the 12 mm margin exactly, so 1e-9 takes up the rounding
            // of the doubles.
            EXPECT_LE(page.target.right(), paper.width() - 12.0 + 1e-9);
            EXPECT_LE(page.target.bottom(), paper.height() - 12.0 + 1e-9);
            EXPECT_NEAR(page.target.width(), page.source.width() * layout.millimetresPerPixel, 1e-9);
        }
        if (c.dpi) {
            EXPECT_NEAR(layout.dotsPerInch(), *c.dpi, 1e-9);
        }
    }
}

TEST(PaperLayout, WithoutResolutionTheStripFillsThePageAcross)
{
    // Strips one below the other fill the page's width; strips side by
    // side its height, turned to landscape where that takes fewer pages.
    const StripPlanInput down = stripInput(0, 0, 0, 40);
    const StripPlan downPlan = computeStripPlan(down);
    const PaperLayout downLayout = layOutOnPaper(stripPicture(downPlan, down.settings), {});
    EXPECT_EQ(downLayout.page.orientation(), QPageLayout::Portrait);
    // The empty request gives A4 without a resolution: 210 mm less two margins.
    EXPECT_NEAR(downLayout.pages[0].target.width(), 210.0 - 24.0, 1e-9);

    const StripPlanInput across = stripInput(1, 0, 0, 40);
    const StripPlan acrossPlan = computeStripPlan(across);
    const PaperLayout acrossLayout = layOutOnPaper(stripPicture(acrossPlan, across.settings), {});
    EXPECT_EQ(acrossLayout.page.orientation(), QPageLayout::Landscape);
    // Landscape A4 is 210 mm high; two margins and the header leave 174 mm.
    EXPECT_NEAR(acrossLayout.pages[0].target.height(), 210.0 - 24.0 - 12.0, 1e-9);
}

TEST(PaperLayout, WholePictureStaysOnOnePageTurnedToSuitItsShape)
{
    const PaperLayout wide = layOutOnPaper(wholePicture(QSize(1200, 500)), {});
    ASSERT_EQ(wide.pages.size(), 1u);
    EXPECT_EQ(wide.page.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(wide.pages[0].source, QRect(0, 0, 1200, 500));
    // The width is the limit here: at 273 mm across, the height is 273 * 500 / 1200 = 113.75 mm,
    // well under the 174 mm available.
    EXPECT_NEAR(wide.pages[0].target.width(), 297.0 - 24.0, 1e-9);

    const PaperLayout tall = layOutOnPaper(wholePicture(QSize(500, 600)), {QPageSize(QPageSize::A3), 150.0});
    EXPECT_EQ(tall.page.orientation(), QPageLayout::Portrait);
    // 600 pixels at 150 dpi are 101.6 mm. A given resolution is kept, not enlarged to fill the A3
    // page.
    EXPECT_NEAR(tall.pages[0].target.height(), 600 * MmPerInch / 150, 1e-9);
}

TEST(PaperLayout, TooLargeAtTheAskedResolutionIsRefusedWithItsSize)
{
    // 3000 pixels at 96 dpi: 793.75 mm, on no A4 page however turned.
    try {
        layOutOnPaper(wholePicture(QSize(3000, 100)), {QPageSize(QPageSize::A4), 96.0});
        // Reached only if nothing was thrown; without it a layout that accepted the picture would
        // pass.
        FAIL() << "laid out";
    } catch (const PictureTooLargeForPaper &error) {
        EXPECT_NEAR(error.widthMm, 793.75, 1e-9);
    }
    // A strip may go on over pages, but not grow wider than one.
    const StripPlanInput in = stripInput(0, 0, 0, 10);
    // 684 pixels at 20 dpi are 868.68 mm across. The ten strips, 267 pixels or about 339 mm along,
    // could have run on to a second page, so it is the width that gets refused.
    EXPECT_THROW(layOutOnPaper(stripPicture(computeStripPlan(in), in.settings), {QPageSize(QPageSize::A4), 20.0}),
                 PictureTooLargeForPaper);
}

TEST(PaperPages, HeaderNamesFilmSceneTimeLapseRateAndTheScale)
{
    PaperCaption caption{QStringLiteral("pendel.mpg"), 10, 120, 5, 29.97, std::nullopt};
    EXPECT_EQ(paperHeaderLine(caption),
              QStringLiteral("pendel.mpg – Szene 10 bis 120 – Zeitraffer 5 – Aufnahmerate 29,97 Bilder/s"));

    const PaperLayout layout = layOutOnPaper(wholePicture(QSize(300, 200)), {QPageSize(QPageSize::A4), 127.0});
    // The whole line is compared, so nothing may follow the pixel size until
    // realMillimetresPerPixel is set below. 25.4 / 127 gives the 0.2 mm, written with a decimal
    // comma.
    EXPECT_EQ(paperScaleLine(layout, caption), QStringLiteral("Maßstab: 127 Pixel pro Zoll (1 Pixel = 0,2 mm)"));
    // A pixel showing 2.5 mm of the scene: 1 cm on paper holds 50 pixels,
    // 125 mm of the scene.
    caption.realMillimetresPerPixel = 2.5;
    EXPECT_TRUE(paperScaleLine(layout, caption).endsWith(QStringLiteral(" – 1 cm auf dem Papier = 12,5 cm")));
}

TEST(PaperLayout, PaperNamesAreA4A3AndLetterOnly)
{
    EXPECT_EQ(paperSizeNamed(QStringLiteral("A4"))->id(), QPageSize::A4);
    EXPECT_EQ(paperSizeNamed(QStringLiteral("a3"))->id(), QPageSize::A3);
    EXPECT_EQ(paperSizeNamed(QStringLiteral("Letter"))->id(), QPageSize::Letter);
    // Letter case does not matter, but a size outside the three gives an empty result, not a
    // default.
    EXPECT_FALSE(paperSizeNamed(QStringLiteral("a5")));
}
