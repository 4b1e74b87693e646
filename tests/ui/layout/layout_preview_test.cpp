/*
 * Checks the dialog's preview pixel by pixel against positions and colours worked out in the
 * tests. Tests set up committed, and showPreview() builds a new dialog from it and returns the
 * grabbed preview. runsOf() and linesAlong() then turn a row or column into measurable stretches,
 * while tinted() and label() build the expected picture parts that contains() looks for at an
 * exact place. Label positions rest on the band measured once in initTestCase(), so they follow
 * the font in use instead of fixed numbers.
 */
#include "core/strip/LabelText.h"
#include "core/strip/StripComposer.h"
#include "ui/layout/LayoutDialog.h"

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QTest>

#include <memory>
#include <vector>

using strobilo::LayoutDialog;
using strobilo::LayoutSettings;

namespace {

// Width and height of the square preview; with 70 pixel strips, the middle one starts at (269 -
// 70) / 2 = 99.
constexpr int S = 269;
// Strip colours, green for horizontal and blue for vertical strips. They also serve as masks for
// the sample pictures.
const QColor Green(192, 255, 192);
const QColor Blue(192, 192, 255);

// Defaulted equality lets whole vectors of runs be compared, so an extra, absent or shifted band
// fails the check.
struct Run {
    int start;
    int length;
    friend bool operator==(const Run &, const Run &) = default;
};

// Runs of one colour along a row (alongX) or a column of the image.
std::vector<Run> runsOf(const QImage &image, const QColor &color, bool alongX, int line)
{
    std::vector<Run> runs;
    const int length = alongX ? image.width() : image.height();
    for (int p = 0; p < length; ++p) {
        const bool hit = (alongX ? image.pixelColor(p, line) : image.pixelColor(line, p)) == color;
        // A hit opens a new run unless it directly follows the last one. Hits at 26 to 95 give
        // {26, 70}; a next hit at 99 is not 26 + 70 = 96, so it starts {99, 1}.
        if (hit && (runs.empty() || runs.back().start + runs.back().length != p))
            runs.push_back({p, 1});
        else if (hit)
            ++runs.back().length;
    }
    return runs;
}

// The pattern lines, in the grey the output draws them in.
std::vector<int> linesAlong(const QImage &image, bool alongX, int line)
{
    std::vector<int> found;
    // Runs are spread into single positions again, so a line two pixels thick would yield two
    // entries and not match a list of one-pixel lines.
    for (const Run &run : runsOf(image, QColor::fromRgb(strobilo::PatternLineColor), alongX, line))
        for (int p = run.start; p < run.start + run.length; ++p)
            found.push_back(p);
    return found;
}

std::vector<int> multiplesOfTenBelow(int limit)
{
    std::vector<int> values;
    for (int v = 0; v < limit; v += 10)
        values.push_back(v);
    return values;
}

// The sample picture combined with a band colour by bitwise AND.
QImage tinted(const char *name, const QColor &band)
{
    // Converted first because the 8 bit picture holds palette indices, in which setPixel() could
    // not store a mixed colour.
    QImage picture = QImage(QString::fromLatin1(name)).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, picture.pixel(x, y) & band.rgb());
    return picture;
}

// A label as the preview draws it: black on the label colour (white by default).
QImage label(const QString &text, int angle, const QColor &box = Qt::white)
{
    const QFontMetrics metrics(strobilo::labelFont());
    const QSize cell(metrics.horizontalAdvance(text), metrics.height());
    // Text turned by 90 degrees needs a cell with width and height exchanged.
    QImage image(angle == 0 ? cell : cell.transposed(), QImage::Format_RGB32);
    // Red occurs in no expected label, so a spot the label box fails to cover stays visible and
    // breaks the comparison.
    image.fill(Qt::red);
    QPainter canvas(&image);
    canvas.setBrush(box);
    canvas.setPen(Qt::black);
    // Turned text runs upwards from its anchor, so it starts at the bottom of the image, whose
    // height is the text's width.
    strobilo::drawRotatedLabel(canvas, 0, angle == 0 ? 0 : cell.width(), angle, text);
    return image;
}

// Demands an exact match of the whole part, with no tolerance. Both images have to be in the same
// format, which is why the helpers produce RGB32.
bool contains(const QImage &preview, const QImage &part, int x, int y)
{
    return preview.copy(QRect(QPoint(x, y), part.size())) == part;
}

}  // namespace

class LayoutPreviewTest : public QObject {
    Q_OBJECT

private:
    LayoutSettings committed{};
    std::unique_ptr<LayoutDialog> dialog;
    // Space the labels need, taken from the same measuring function whose result the dialog puts
    // into its working copy.
    strobilo::LabelBand band;

    QWidget *previewBox() const { return dialog->findChild<QWidget *>(QStringLiteral("PaintBox1")); }

    QImage showPreview()
    {
        // A new dialog for each call, so the settings are loaded afresh. If the window never
        // appears, the null image returned makes the comparisons fail.
        dialog = std::make_unique<LayoutDialog>();
        dialog->showOrRaise(committed);
        if (!QTest::qWaitForWindowExposed(dialog.get()))
            return {};
        // The grab is not scaled back to logical size, so the fixed coordinates in these tests
        // need a device pixel ratio of 1.
        return previewBox()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

private slots:
    void initTestCase()
    {
        // The expected labels are written with a decimal comma, as in " 0,07", so the default
        // locale must not depend on the machine.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        band = strobilo::measureLabelBand();
    }

    void init() { committed = strobilo::defaultLayoutSettings(); }
    void cleanup() { dialog.reset(); }

    void samplePicturesHaveTheirFormats()
    {
        QFile horizontal(QStringLiteral(":/pictures/HORIZONTAL.bmp"));
        QVERIFY(horizontal.open(QIODevice::ReadOnly));
        // The file and info headers of a BMP take 14 + 40 = 54 bytes, and the bits per pixel stand
        // at offset 28. They are read from the file because a loaded image may use another depth.
        const QByteArray header = horizontal.read(54);
        const QImage cyclist(QStringLiteral(":/pictures/HORIZONTAL.bmp"));
        QCOMPARE(cyclist.size(), QSize(68, 64));
        QCOMPARE(int(header.at(28)), 8);
        QCOMPARE(cyclist.colorCount(), 236);
        QCOMPARE(cyclist.pixelColor(0, 0), QColor(Qt::white));

        QFile vertical(QStringLiteral(":/pictures/VERTIKAL.bmp"));
        QVERIFY(vertical.open(QIODevice::ReadOnly));
        const QImage faller(QStringLiteral(":/pictures/VERTIKAL.bmp"));
        QCOMPARE(faller.size(), QSize(68, 65));
        QCOMPARE(int(vertical.read(54).at(28)), 24);
        QCOMPARE(faller.pixelColor(0, 0), QColor(254, 254, 254));

        for (const QImage &picture : {cyclist, faller}) {
            // Counts the pixels that differ from the corner, so a picture that loaded blank is
            // noticed.
            int figure = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    figure += picture.pixelColor(x, y) != picture.pixelColor(0, 0);
            QVERIFY(figure > 300);
        }
    }

    void defaultsDrawThreeGreenStripsOnTheGrid()
    {
        const QImage preview = showPreview();
        QCOMPARE(preview.size(), QSize(S, S));

        // Strips of 70 with the default gap of 3 repeat every 73 pixels around the middle one at
        // 99: 99 - 73 = 26 and 99 + 73 = 172.
        const std::vector<Run> bands{{26, 70}, {99, 70}, {172, 70}};
        QVERIFY(runsOf(preview, Green, false, S - 4) == bands);
        // Row 93 lies in the first strip (26 to 95) but below its 64 pixel high picture, so the
        // strip's colour must run unbroken from the label band to the edge, with no pattern line
        // showing through.
        QVERIFY(runsOf(preview, Green, true, 93) == std::vector<Run>({{band.width, S - band.width}}));

        const QImage cyclist = tinted(":/pictures/HORIZONTAL.bmp", Green);
        // The pictures shift by twice the time lapse from strip to strip: 99 - 2, 99 and 99 + 2.
        QVERIFY(contains(preview, cyclist, 97, 26));
        QVERIFY(contains(preview, cyclist, 99, 99));
        QVERIFY(contains(preview, cyclist, 101, 172));

        // Centres the label across the strip. With a height of 14 this is (14 + 70) / 2 - 14 = 28,
        // which leaves 28 above and 28 below.
        const int labelDown = (band.height + 70) / 2 - band.height;
        QVERIFY(contains(preview, label(QStringLiteral(" 0,00"), 0), 0, 26 + labelDown));
        QVERIFY(contains(preview, label(QStringLiteral(" 0,07"), 0), 0, 99 + labelDown));
        QVERIFY(contains(preview, label(QStringLiteral(" 0,13"), 0), 0, 172 + labelDown));

        // 27 rows and 27 columns, where neither band nor label covers them.
        QVERIFY(linesAlong(preview, false, band.width - 2) == multiplesOfTenBelow(S));
        QVERIFY(linesAlong(preview, true, S - 4) == multiplesOfTenBelow(S));

        QCOMPARE(dialog->workingCopy().labelWidth, band.width);
        QCOMPARE(dialog->workingCopy().labelHeight, band.height);
        // A second grab must equal the first, so painting may not alter anything that the next
        // painting depends on.
        QCOMPARE(previewBox()->grab().toImage().convertToFormat(QImage::Format_RGB32), preview);
    }

    void stripsFollowTheLayout_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("sequence");
        QTest::addColumn<int>("stampSide");
        QTest::addColumn<int>("stripGap");
        QTest::addColumn<int>("timeLapse");
        QTest::addColumn<QList<int>>("bandStarts");     // in time order
        QTest::addColumn<QList<int>>("pictureOffsets"); // along the strip, in time order
        QTest::addColumn<QStringList>("labels");

        const QStringList firstSeconds{" 0,00", " 0,07", " 0,13"};
        // Reversing the sequence swaps the places of the strips but not their times, hence the
        // descending starts, while offsets and labels keep their order.
        QTest::newRow("bottom to top") << 0 << 1 << 0 << 3 << 1 << QList<int>{172, 99, 26} << QList<int>{97, 99, 101}
                                       << firstSeconds;
        // The larger gap gives a distance of 70 + 25 = 95 between starts: 99 - 95 = 4 and 99 + 95
        // = 194.
        QTest::newRow("gap 25") << 0 << 0 << 0 << 25 << 1 << QList<int>{4, 99, 194} << QList<int>{97, 99, 101}
                                << firstSeconds;
        QTest::newRow("stamps right") << 0 << 0 << 1 << 3 << 1 << QList<int>{26, 99, 172} << QList<int>{97, 99, 101}
                                      << firstSeconds;
        // A time lapse of 15 moves the pictures by 30, and the labels advance by one second per
        // strip.
        QTest::newRow("time lapse 15") << 0 << 0 << 0 << 3 << 15 << QList<int>{26, 99, 172}
                                       << QList<int>{69, 99, 129} << QStringList{" 0,00", " 1,00", " 2,00"};
        // The shift of 200 puts the outer pictures outside the preview, so just the middle one can
        // be compared. The labels step by 100 / 15 seconds, rounded to 6,67 and 13,33.
        QTest::newRow("time lapse 100") << 0 << 0 << 0 << 3 << 100 << QList<int>{26, 99, 172}
                                        << QList<int>{-101, 99, 299} << QStringList{" 0,00", " 6,67", "13,33"};
        QTest::newRow("vertical") << 1 << 0 << 0 << 3 << 1 << QList<int>{26, 99, 172} << QList<int>{97, 99, 101}
                                  << firstSeconds;
        QTest::newRow("right to left") << 1 << 1 << 0 << 3 << 1 << QList<int>{172, 99, 26}
                                       << QList<int>{97, 99, 101} << firstSeconds;
        QTest::newRow("stamps below") << 1 << 0 << 1 << 3 << 1 << QList<int>{26, 99, 172}
                                      << QList<int>{97, 99, 101} << firstSeconds;
    }

    void stripsFollowTheLayout()
    {
        QFETCH(int, orientation);
        QFETCH(int, sequence);
        QFETCH(int, stampSide);
        QFETCH(int, stripGap);
        QFETCH(int, timeLapse);
        QFETCH(QList<int>, bandStarts);
        QFETCH(QList<int>, pictureOffsets);
        QFETCH(QStringList, labels);
        committed.orientation = orientation;
        committed.sequence = sequence;
        committed.stampSide = stampSide;
        committed.stripGap = stripGap;
        committed.timeLapse = timeLapse;
        const QImage preview = showPreview();

        const bool horizontal = orientation == 0;
        const QColor bandColor = horizontal ? Green : Blue;
        // Bands run from the label band to the far edge, or up to the label band.
        const int bandFrom = stampSide == 0 ? band.width : 0;
        // Probes near the edge opposite the label band, where no label interrupts the strips.
        const int probe = stampSide == 0 ? S - 4 : 4;
        std::vector<Run> expectedBands;
        for (int start : bandStarts)
            expectedBands.push_back({start, 70});
        // The starts are listed in time order, but runsOf() reports from low to high positions, so
        // a reversed sequence has to be sorted first.
        std::sort(expectedBands.begin(), expectedBands.end(), [](Run a, Run b) { return a.start < b.start; });
        QVERIFY(runsOf(preview, bandColor, !horizontal, probe) == expectedBands);
        // The last of the strip's 70 pixels; the pictures cover at most 68 of them.
        const int acrossProbe = bandStarts.at(1) + 69;  // beside the picture
        QVERIFY(runsOf(preview, bandColor, horizontal, acrossProbe) == std::vector<Run>({{bandFrom, S - band.width}}));

        const QImage picture = tinted(horizontal ? ":/pictures/HORIZONTAL.bmp" : ":/pictures/VERTIKAL.bmp", bandColor);
        for (int k = 0; k < 3; ++k) {
            const int along = pictureOffsets.at(k);
            // A picture that would be cut at an edge is skipped, since contains() compares whole
            // pictures.
            if (along < 0 || along + picture.width() > S)
                continue;
            QVERIFY2(horizontal ? contains(preview, picture, along, bandStarts.at(k))
                                : contains(preview, picture, bandStarts.at(k), along),
                     qPrintable(QStringLiteral("picture of strip %1").arg(k)));
        }
        for (int k = 0; k < 3; ++k) {
            const QImage expected = label(labels.at(k), horizontal ? 0 : 90);
            const int x = horizontal ? (stampSide == 0 ? 0 : S - band.width)
                                     : bandStarts.at(k) + (70 - band.height) / 2;
            // A turned label ends at the border of the label band, or at the preview's edge when
            // the stamps are below, so its top follows from the length of its text.
            const int y = horizontal ? bandStarts.at(k) + (band.height + 70) / 2 - band.height
                                     : (stampSide == 0 ? band.width : S) - expected.height();
            QVERIFY2(contains(preview, expected, x, y), qPrintable(QStringLiteral("label %1").arg(labels.at(k))));
        }
    }

    void imageSeriesShowsBackgroundAndPatternOnly()
    {
        committed.orientation = 2;
        // Stored with red in the low byte, so this is red 0x99, green 0x66, blue 0x33. It must not
        // appear anywhere here, as no label is drawn.
        committed.backColor = 0x00336699;
        const QImage preview = showPreview();
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                // The chosen colour is the label boxes' only: the ground stays white, as in the output.
                const QColor expected = (x % 10 == 0 || y % 10 == 0) ? QColor::fromRgb(strobilo::PatternLineColor)
                                                                     : QColor(Qt::white);
                QCOMPARE(preview.pixelColor(x, y), expected);
            }
        // The label size is measured even though this layout shows no labels, so a commit from it
        // still carries usable values.
        QCOMPARE(dialog->workingCopy().labelWidth, band.width);
        QCOMPARE(dialog->workingCopy().labelHeight, band.height);
    }

    // "Überlagerung": the cyclist at three moments on a white ground, a time
    // mark on the chosen colour above each, later figures over earlier ones;
    // no pattern.
    void overlayPlacesTheFigureThreeTimesOnTheBackground_data()
    {
        QTest::addColumn<int>("timeLapse");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("time lapse 1") << 1 << QStringList{" 0,00", " 0,07", " 0,13"};
        QTest::newRow("time lapse 15") << 15 << QStringList{" 0,00", " 1,00", " 2,00"};
    }

    void overlayPlacesTheFigureThreeTimesOnTheBackground()
    {
        QFETCH(int, timeLapse);
        QFETCH(QStringList, labels);
        committed.orientation = 3;
        // Asks for both line sets on purpose: the overlay has to leave them out although the
        // setting is kept.
        committed.pattern = 3;
        committed.timeLapse = timeLapse;
        committed.backColor = 0x00336699;
        const QColor labelBox(0x99, 0x66, 0x33);
        const QColor background(Qt::white);
        const QImage preview = showPreview();

        const QImage figure(QStringLiteral(":/pictures/HORIZONTAL.bmp"));
        // White pixels of the sample picture count as transparent in the overlay.
        const auto isGround = [&figure](int x, int y) { return figure.pixelColor(x, y) == QColor(Qt::white); };
        // Distance between figures: the label width keeps neighbouring marks apart, and the time
        // lapse widens it. A width of 30 with a time lapse of 15 would give 60.
        const int step = band.width + 2 * timeLapse;
        const int top = (S - figure.height()) / 2;
        QList<int> lefts;
        for (int i = -1; i <= 1; ++i)
            lefts << (S - figure.width()) / 2 + i * step;

        for (int k = 0; k < 3; ++k) {
            // Where no later figure lies over it, each figure shows whole: its
            // own pixels, and the background through its white ground.
            int shown = 0;
            for (int y = 0; y < figure.height(); ++y)
                for (int x = 0; x < figure.width(); ++x) {
                    const int px = lefts.at(k) + x;
                    bool covered = false;
                    for (int later = k + 1; later < 3; ++later) {
                        const int lx = px - lefts.at(later);
                        // A later figure hides a pixel just where it has a pixel of its own;
                        // through its white parts the earlier figure stays visible.
                        covered |= lx >= 0 && lx < figure.width() && !isGround(lx, y);
                    }
                    if (covered || isGround(x, y))
                        continue;
                    QCOMPARE(preview.pixelColor(px, top + y), figure.pixelColor(x, y));
                    ++shown;
                }
            // Makes sure that enough pixels were really compared; a figure hidden entirely would
            // otherwise pass unnoticed.
            QVERIFY(shown > 300);
            QVERIFY(contains(preview, label(labels.at(k), 0, labelBox), lefts.at(k), top - band.height));
        }
        // Background outside the figures and marks; no pattern lines.
        for (int y : {3, S - 4})
            for (int x = 0; x < S; ++x)
                QCOMPARE(preview.pixelColor(x, y), background);
        // Lies inside the first figure's rectangle but on its white ground, so it must show the
        // background.
        QCOMPARE(preview.pixelColor(lefts.at(0) + 1, top + 1), background);
        QCOMPARE(dialog->workingCopy().labelWidth, band.width);
    }

    // The preview shows the output's colours: a strip composed with the same
    // settings has the same ground, pattern lines and label boxes.
    void colouredLikeTheOutput()
    {
        committed.pattern = 3;
        committed.backColor = 0x00336699;
        // showPreview() leaves the measured size in the dialog's working copy, not in committed,
        // so the plan and composer below need it set here.
        committed.labelWidth = band.width;
        committed.labelHeight = band.height;
        const QImage preview = showPreview();

        const strobilo::StripPlan plan = strobilo::computeStripPlan(
            {committed, 0, 10, strobilo::IntRect{0, 0, 100, 24}, strobilo::IntPoint{}, 1000, 25});
        strobilo::StripComposer composer(plan, committed);
        // Places the label at (23, 33), so (24, 34) further down is one pixel inside its box,
        // matching the point (1, labelTop + 1) in the preview.
        composer.drawLabel(strobilo::IntPoint{23, 33}, 0, QStringLiteral(" 0,00"),
                           [](QPainter &painter, int x, int y, int angle, const QString &text) {
                               strobilo::drawRotatedLabel(painter, x, y, angle, text);
                           });
        const QImage &output = composer.canvas();

        // Ground (away from lines, bands and labels), a pattern line, and the
        // label box under the label's leading blank.
        const int labelTop = 26 + (band.height + 70) / 2 - band.height;
        QCOMPARE(preview.pixelColor(5, 5), output.pixelColor(5, 5));
        QCOMPARE(preview.pixelColor(0, 5), output.pixelColor(0, 5));
        QCOMPARE(preview.pixelColor(5, 0), output.pixelColor(5, 0));
        QCOMPARE(preview.pixelColor(1, labelTop + 1), output.pixelColor(24, 34));
        // Equality alone would also hold if both sides had the same wrong colour, so the output's
        // values are pinned as well.
        QCOMPARE(output.pixelColor(24, 34), QColor(0x99, 0x66, 0x33));
        QCOMPARE(output.pixelColor(5, 5), QColor(Qt::white));
    }

    void patternChoosesTheLines_data()
    {
        QTest::addColumn<int>("pattern");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<bool>("columns");
        // The fourth choice, both line sets, is the default and is covered by the tests that use
        // the default pattern.
        QTest::newRow("keins") << 0 << false << false;
        QTest::newRow("waagrechte Linien") << 1 << true << false;
        QTest::newRow("senkrechte Linien") << 2 << false << true;
    }

    void patternChoosesTheLines()
    {
        QFETCH(int, pattern);
        QFETCH(bool, rows);
        QFETCH(bool, columns);
        // The image series draws neither strips nor labels, so nothing hides the lines.
        committed.orientation = 2;
        committed.pattern = pattern;
        // A spacing other than the default 10 shows that the setting is used: lines at 0, 7, 14
        // and so on up to 266.
        committed.lineSpacing = 7;
        const QImage preview = showPreview();
        const std::vector<int> none;
        std::vector<int> lines;
        for (int v = 0; v < S; v += 7)
            lines.push_back(v);
        // Position 3 is no multiple of 7, so the probe crosses the lines instead of running along
        // one of them.
        QVERIFY(linesAlong(preview, false, 3) == (rows ? lines : none));
        QVERIFY(linesAlong(preview, true, 3) == (columns ? lines : none));
    }
};

QTEST_MAIN(LayoutPreviewTest)
#include "layout_preview_test.moc"
