// strobilo-batch strip|overlay -o NAME.pdf: pages read back with poppler's
// tools as a reader of the PDF sees them.

#include "BatchRun.h"

#include "core/image/BmpFile.h"
#include "core/strip/StripPlan.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace strobilo;
using namespace strobilo::testing;

namespace {

// Makes PDFs with the batch tool and reads them back through poppler's command line programs, so
// page count, embedded pixels, drawn size and text are judged from the finished file. All reading
// goes through toolOutput, whose output pageCount, pagePictures and printedSize then interpret.
// The strip test holds the pages against two references: a BMP made with the same layout options,
// and a plan computed in the test that tells where strips and labels lie. The overlay test covers
// paper and resolution on a single page, and the last test the options that must be refused before
// a file appears.
constexpr double MmPerPoint = 25.4 / 72;

// STROBILO_SAMPLE_DIR must be a string literal: the compiler joins it with the "/" beside it.
QString sampleFilm(const char *name)
{
    return QStringLiteral(STROBILO_SAMPLE_DIR "/") + QLatin1String(name);
}

// Blocks until the program ends. A program that fails to start, runs longer than 60 seconds or
// exits with an error marks the test as failed, but the function still returns what was printed,
// so callers must cope with empty or partial text.
QString toolOutput(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Gives -1 when pdfinfo printed no page count, a number no expected count can equal.
int pageCount(const QString &pdf)
{
    // MultilineOption lets ^ match at the start of each line; without it only the very first line
    // of pdfinfo's output could match.
    const auto match = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
                           .match(toolOutput(QStringLiteral("pdfinfo"), {pdf}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The picture of each page as embedded, pixel for pixel.
std::vector<QImage> pagePictures(const QString &pdf, const QString &folder)
{
    const QString prefix = QDir(folder).filePath(QStringLiteral("picture"));
    // pdfimages numbers its files from the prefix with leading zeros, so sorting by name below
    // gives the order of the pages. The files stay in the folder: a second call for the same
    // folder could pick up pictures of the first.
    toolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, prefix});
    std::vector<QImage> pictures;
    // QImage's comparison takes the pixel format into account, so every picture is brought to
    // RGB32, as is the strip it is compared with.
    for (const QString &name : QDir(folder).entryList({QStringLiteral("picture-*.png")}, QDir::Files, QDir::Name))
        pictures.push_back(QImage(QDir(folder).filePath(name)).convertToFormat(QImage::Format_RGB32));
    return pictures;
}

// Width and height in millimetres at which the first picture of page is
// drawn: its pixels times the drawing's scale, as the page's SVG rendering
// states them.
QSizeF printedSize(const QString &pdf, int page, QSize pixels)
{
    // The same number for -f and -l limits the rendering to one page, and the final "-" sends the
    // SVG to standard output instead of a file.
    const QString svg = toolOutput(QStringLiteral("pdftocairo"), {QStringLiteral("-svg"), QStringLiteral("-f"),
                                                                 QString::number(page), QStringLiteral("-l"),
                                                                 QString::number(page), pdf, QStringLiteral("-")});
    // The SVG matrix is (a,b,c,d,e,f). The groups capture a and d, the horizontal and vertical
    // scale in points per pixel; b and c are passed over, so a turned picture would not be
    // measured correctly.
    const auto use = QRegularExpression(QStringLiteral("<use xlink:href=\"#image\\d+\" transform=\"matrix\\(([-0-9.e]+),"
                                                       "[-0-9.e]+,[-0-9.e]+,([-0-9.e]+),"))
                         .match(svg);
    // An empty QSizeF is -1 by -1, so a page without a picture fails the size comparisons.
    if (!use.hasMatch())
        return {};
    // At 96 dpi a pixel is 0.75 points: 684 pixels are 513 points, or 180.975 mm.
    return QSizeF(pixels.width() * use.captured(1).toDouble() * MmPerPoint,
                  pixels.height() * use.captured(2).toDouble() * MmPerPoint);
}

}  // namespace

// With 27 rows from one strip to the next, 36 strips need 36 * 27 - 3 = 969 rows, while a 37th
// would end at row 996, beyond the 986 that fit. The 100 strips therefore fall into pages of 36,
// 36 and 28.
TEST(BatchPdf, LongStripGoesOnOverPagesCutOnlyBetweenStripsAtTheAskedSize)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("pendel.pdf"));
    const QString bmp = folder.filePath(QStringLiteral("pendel.bmp"));
    // Both runs share these options, which makes the BMP a pixel reference for the PDF. The scene,
    // excerpt and label size are repeated in the plan input below and must be changed together
    // with it.
    const QStringList layout = {QStringLiteral("--scene"), QStringLiteral("0:99"), QStringLiteral("--excerpt"),
                                QStringLiteral("0,228,640,252"), QStringLiteral("--label-size"),
                                QStringLiteral("44,13"), QStringLiteral("--pixel-format"), QStringLiteral("1")};
    const BatchRun made = runBatch(QStringList{QStringLiteral("strip"), sampleFilm("pendel.mpg"), QStringLiteral("-o"),
                                               pdf, QStringLiteral("--dpi"), QStringLiteral("96")}
                                   + layout);
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    ASSERT_EQ(runBatch(QStringList{QStringLiteral("strip"), sampleFilm("pendel.mpg"), QStringLiteral("-o"), bmp} + layout)
                  .exitCode,
              0);
    const QImage strip = loadBmpFile(bmp).pixels().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(strip.size(), QSize(684, 2697));  // 100 strips 24 high, 3 apart, behind a 44 wide label band

    // 261 mm below an A4 page's header hold 986 pixels at 96 dpi: 36 strips.
    ASSERT_EQ(pageCount(pdf), 3);
    const std::vector<QImage> pictures = pagePictures(pdf, folder.path());
    ASSERT_EQ(pictures.size(), 3u);

    // Only the positions of strips and labels are read from this plan, so the pixel format of the
    // command line is not carried over. 4400 ms for 110 frames match 25 frames per second.
    StripPlanInput input;
    input.settings = defaultLayoutSettings();
    input.settings.labelWidth = 44;
    input.settings.labelHeight = 13;
    input.selection = IntRect{0, 228, 640, 252};
    input.sceneEnd = 99;
    input.lengthMs = 4400;
    input.lengthFrames = 110;
    const StripPlan plan = computeStripPlan(input);
    // The row of the strip image at which the current page begins; once the page's height is
    // added, the row at which it was cut.
    int top = 0;
    for (std::size_t page = 0; page < pictures.size(); ++page) {
        const QImage &picture = pictures[page];
        // Each page carries its rows of the strip image unchanged, labels
        // included, and ends where no strip and no label goes on.
        ASSERT_EQ(picture.width(), strip.width());
        EXPECT_EQ(picture, strip.copy(0, top, strip.width(), picture.height())) << "page " << page + 1;
        top += picture.height();
        for (std::int32_t k = 0; k < plan.slotCount(); ++k) {
            const IntRect excerpt = plan.excerptRect(k);
            const int labelTop = plan.labelPoint(k).y;
            // Both comparisons are strict, so a cut along an edge is allowed: a strip over rows 0
            // to 23 has bottom 24, and a cut at 24 passes while one at 23 fails.
            EXPECT_FALSE(excerpt.top < top && top < excerpt.bottom) << "strip " << k << " cut at " << top;
            EXPECT_FALSE(labelTop < top && top < labelTop + 13) << "label " << k << " cut at " << top;
        }
        const QSizeF size = printedSize(pdf, int(page) + 1, picture.size());
        EXPECT_NEAR(size.width(), picture.width() * 25.4 / 96, 0.1) << "page " << page + 1;
        EXPECT_NEAR(size.height(), picture.height() * 25.4 / 96, 0.1) << "page " << page + 1;
    }
    // Together with the comparison of each page this shows that no row is lost or repeated, the
    // last page included.
    EXPECT_EQ(top, strip.height());

    const QString text = toolOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("pendel.mpg – Szene 0 bis 99 – Zeitraffer 1 – Aufnahmerate 25 Bilder/s")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Maßstab: 96 Pixel pro Zoll"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Seite 3 von 3"))) << text.toStdString();
}

// The upper case ending .PDF must select the PDF format too.
TEST(BatchPdf, OverlayOnOnePageAtTheResolutionAndPaperAsked)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("kugel.PDF"));
    const BatchRun made = runBatch({QStringLiteral("overlay"), sampleFilm("rollende_kugel.avi"), QStringLiteral("-o"),
                                    pdf, QStringLiteral("--time-lapse"), QStringLiteral("6"), QStringLiteral("--dpi"),
                                    QStringLiteral("70"), QStringLiteral("--page"), QStringLiteral("letter")});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    ASSERT_EQ(pageCount(pdf), 1);
    // 640 pixels at 70 per inch are 232 mm: the page lies across.
    EXPECT_TRUE(toolOutput(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("792 x 612 pts (letter)")));
    const std::vector<QImage> pictures = pagePictures(pdf, folder.path());
    ASSERT_EQ(pictures.size(), 1u);
    // The resolution changes only the drawn size; the embedded picture keeps all its pixels.
    EXPECT_EQ(pictures[0].size(), QSize(640, 480));
    const QSizeF size = printedSize(pdf, 1, pictures[0].size());
    // 232.2 mm by 174.2 mm. Upright letter paper is only 215.9 mm wide.
    EXPECT_NEAR(size.width(), 640 * 25.4 / 70, 0.1);
    EXPECT_NEAR(size.height(), 480 * 25.4 / 70, 0.1);
    EXPECT_TRUE(toolOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                    .contains(QStringLiteral("rollende_kugel.avi – Szene 0 bis 60 – Zeitraffer 6")));
}

TEST(BatchPdf, PaperOptionsRefuseWhatCannotBePrinted)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("out.pdf"));
    const struct {
        QStringList options;
        const char *says;
    } cases[] = {
        {{QStringLiteral("--page"), QStringLiteral("a5")}, "--page: 'a5'"},
        {{QStringLiteral("--dpi"), QStringLiteral("0")}, "--dpi: '0'"},
        // 684 pixels at 20 per inch are 869 mm: wider than any A4 page.
        {{QStringLiteral("--dpi"), QStringLiteral("20")}, "larger than the page"},
    };
    // The cases share one output path, so the check at the end of each round also shows that no
    // earlier case left a file.
    for (const auto &c : cases) {
        const BatchRun run =
            runBatch(QStringList{QStringLiteral("strip"), sampleFilm("pendel.mpg"), QStringLiteral("-o"), pdf} + c.options);
        EXPECT_EQ(run.exitCode, 2) << c.says;
        EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf)) << c.says;
    }
}
