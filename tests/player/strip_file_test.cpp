// A strip captured straight into a BMP file, or into the image a run hands
// back, holds only a few strips' rows of its working canvas, yet is byte for
// byte the image made from the whole canvas, for every layout; drawing that
// reaches back over rows already written is refused, and the strip is then
// made from the whole canvas after all.

#include "GuiApplication.h"

#include "core/image/BmpFile.h"
#include "core/strip/LabelText.h"
#include "core/strip/StripCapture.h"
#include "core/strip/StripFile.h"
#include "core/strip/StripPlan.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace strobilo;

namespace {

constexpr int FilmWidth = 64;
constexpr int FilmHeight = 48;
constexpr int FilmFrames = 40;

// Every frame a different picture: colours from the frame number and place.
class ColourFilm : public FrameStepper, public PictureSource {
public:
    void seekTo(int frame) override { position_ = std::clamp(frame, 0, FilmFrames); }
    void stepBy(int frames) override { seekTo(position_ + frames); }
    int position() const override { return position_; }
    ShownRegion shownRegion(const IntRect &) override
    {
        QImage picture(FilmWidth, FilmHeight, QImage::Format_RGB32);
        for (int y = 0; y < FilmHeight; ++y)
            for (int x = 0; x < FilmWidth; ++x)
                picture.setPixel(x, y, qRgb((x * 4 + position_ * 9) & 0xFF, (y * 5 + position_ * 3) & 0xFF,
                                            (x * y + position_ * 17) & 0xFF));
        return ShownRegion{picture, IntPoint{}};
    }

private:
    int position_ = 0;
};

struct Layout {
    const char *name;
    int orientation, sequence, stampSide, pattern, pixelFormat, timeLapse;
    IntRect excerpt;
};

QByteArray fileBytes(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class StripFile : public ::testing::TestWithParam<Layout> {
protected:
    StripPlan planFor(const Layout &layout)
    {
        strobilo::testing::guiApplication();
        settings = defaultLayoutSettings();
        settings.orientation = layout.orientation;
        settings.sequence = layout.sequence;
        settings.stampSide = layout.stampSide;
        settings.pattern = layout.pattern;
        settings.pixelFormat = layout.pixelFormat;
        settings.timeLapse = layout.timeLapse;
        settings.lineSpacing = 5;
        const LabelBand band = measureLabelBand();
        settings.labelWidth = band.width;
        settings.labelHeight = band.height;
        scene = captureScene(2, FilmFrames - 1, FilmFrames);
        return computeStripPlan(
            StripPlanInput{settings, scene.first, scene.last, layout.excerpt, IntPoint{}, 4000, FilmFrames});
    }

    // The file written from the whole image. Without the labels' extent a
    // run finishes no row early: the composer holds every row of the canvas
    // and converts them all at the end.
    QByteArray wholeImageFile(const StripPlan &plan, const LabelDrawing &labels)
    {
        ColourFilm film;
        LabelDrawing withoutExtent = labels;
        withoutExtent.extent = {};
        StripCapture capture(film, film, withoutExtent);
        return encodeBmp(*capture.run(plan, settings, scene));
    }

    // The image a run hands back, as the window shows and saves it.
    QByteArray shownImageFile(const StripPlan &plan, const LabelDrawing &labels)
    {
        ColourFilm film;
        StripCapture capture(film, film, labels);
        const std::optional<StripImage> image = capture.run(plan, settings, scene);
        EXPECT_EQ(capture.stripsCaptured(), plan.slotCount());
        return image ? encodeBmp(*image) : QByteArray();
    }

    QByteArray capturedFile(const StripPlan &plan, const LabelDrawing &labels)
    {
        ColourFilm film;
        StripCapture capture(film, film, labels);
        const QString name = folder.filePath(QStringLiteral("strip.bmp"));
        captureStripFile(capture, plan, settings, scene, name);
        EXPECT_EQ(capture.stripsCaptured(), plan.slotCount());
        return fileBytes(name);
    }

    QTemporaryDir folder;
    LayoutSettings settings{};
    CaptureScene scene;
};

const LabelDrawing TimeLabels{formatLabelTime, drawRotatedLabel, rotatedLabelExtent};

TEST_P(StripFile, IsTheFileOfTheWholeImage)
{
    const StripPlan plan = planFor(GetParam());
    const QByteArray whole = wholeImageFile(plan, TimeLabels);
    ASSERT_FALSE(whole.isEmpty());
    EXPECT_TRUE(capturedFile(plan, TimeLabels) == whole);
    EXPECT_TRUE(shownImageFile(plan, TimeLabels) == whole);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, StripFile,
    ::testing::Values(Layout{"DownwardsLabelsLeft8Bits", 0, 0, 0, 3, 0, 1, {0, 20, 64, 30}},
                      Layout{"DownwardsLabelsRight24Bits", 0, 0, 1, 1, 1, 3, {10, 5, 50, 20}},
                      Layout{"UpwardsMirrored", 0, 1, 0, 2, 0, 2, {64, 30, 0, 18}},
                      Layout{"SideBySide", 1, 0, 1, 3, 1, 4, {20, 0, 32, 48}},
                      Layout{"SideBySideRightToLeft", 1, 1, 0, 0, 0, 1, {40, 0, 28, 48}}),
    [](const ::testing::TestParamInfo<Layout> &info) { return std::string(info.param.name); });

TEST_F(StripFile, LabelsReachingBackOverWrittenRowsGiveTheWholeImagesFile)
{
    const StripPlan plan = planFor(Layout{"", 0, 0, 0, 3, 0, 1, {0, 20, 64, 30}});
    // Every second label claims rows far above itself, over rows the strips
    // before it had finished.
    LabelDrawing reachingBack = TimeLabels;
    reachingBack.extent = [count = 0](int x, int y, int angle, const QString &text) mutable {
        IntRect extent = rotatedLabelExtent(x, y, angle, text);
        if (count++ % 2)
            extent.top = std::max(0, extent.top - 60);
        return extent;
    };
    ColourFilm film;
    StripCapture streaming(film, film, reachingBack);
    EXPECT_THROW(streaming.runInto(plan, settings, scene, [](int, const uchar *) {}), RowsAlreadyWritten);

    const QByteArray whole = wholeImageFile(plan, reachingBack);
    EXPECT_TRUE(capturedFile(plan, reachingBack) == whole);
    EXPECT_TRUE(shownImageFile(plan, reachingBack) == whole);
}

TEST(StripComposerRows, DrawingOnRowsHandedOutIsRefusedAndEveryRowComesOnceInOrder)
{
    strobilo::testing::guiApplication();
    StripPlan plan;
    plan.canvasWidth = 30;
    plan.canvasHeight = 50;
    std::vector<int> rows;
    StripComposer composer(plan, defaultLayoutSettings(), [&](int y, const uchar *) { rows.push_back(y); });
    QImage picture(30, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    composer.copyExcerpt(picture, IntRect{0, 0, 30, 10}, IntRect{0, 0, 30, 10});
    composer.settleRows(0, 12);
    EXPECT_THROW(composer.copyExcerpt(picture, IntRect{0, 0, 30, 10}, IntRect{0, 5, 30, 15}), RowsAlreadyWritten);
    EXPECT_THROW(composer.drawLabel(IntPoint{1, 20}, 0, QStringLiteral("x"), drawRotatedLabel), RowsAlreadyWritten);
    composer.copyExcerpt(picture, IntRect{0, 0, 30, 10}, IntRect{0, 12, 30, 22});
    // Settling further down first hands out nothing: rows go out in order.
    composer.settleRows(30, 40);
    EXPECT_EQ(rows.size(), 12u);
    EXPECT_TRUE(composer.finish().isNull());
    ASSERT_EQ(rows.size(), 50u);
    for (int y = 0; y < 50; ++y)
        EXPECT_EQ(rows[y], y);
}

}  // namespace
