// Measuring the motion without a film: the object's centre to a fraction of
// a pixel, the quantities of a track with marks and gaps, the fits and
// their errors, and the table as spreadsheets read it.

#include "core/overlay/ObjectMask.h"
#include "core/measure/MotionSeries.h"
#include "core/measure/MotionTable.h"
#include "core/overlay/ObjectCentre.h"

#include <QLocale>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace strobilo;

namespace {

// A textured still background, RGB888.
QImage background(QSize size)
{
    QImage picture(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixelColor(x, y, QColor(100 + (x * 7 + y * 3) % 40, 110 + (x * 5) % 30, 120 + (y * 11) % 50));
    return picture;
}

QImage withDiscs(const QImage &still, const std::vector<std::pair<QPointF, double>> &discs)
{
    QImage frame = still.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 205, 60));
    for (const auto &[centre, radius] : discs)
        painter.drawEllipse(centre, radius, radius);
    painter.end();
    return frame.convertToFormat(QImage::Format_RGB888);
}

std::optional<QPointF> centreOf(const QImage &still, const QImage &frame)
{
    ObjectFinder finder(still, 40);
    return objectCentre(frame, still, finder.find(frame));
}

TEST(ObjectCentre, FindsADiscToAFractionOfAPixelOnATexture)
{
    const QImage still = background(QSize(120, 90));
    for (const QPointF centre : {QPointF(40, 30), QPointF(40.25, 30.5), QPointF(61.7, 44.1), QPointF(80.5, 60.9)}) {
        const auto found = centreOf(still, withDiscs(still, {{centre, 7.3}}));
        ASSERT_TRUE(found) << centre.x() << ", " << centre.y();
        EXPECT_NEAR(found->x(), centre.x(), 0.05);
        EXPECT_NEAR(found->y(), centre.y(), 0.05);
    }
}

TEST(ObjectCentre, TakesTheClearlyLargestObjectAndNoneWithoutOne)
{
    const QImage still = background(QSize(120, 90));
    EXPECT_FALSE(centreOf(still, still)) << "a frame without an object";
    EXPECT_FALSE(centreOf(still, withDiscs(still, {{{30, 30}, 6}, {{90, 60}, 6}}))) << "two alike";
    const auto larger = centreOf(still, withDiscs(still, {{{30.5, 30.5}, 9}, {{90, 60}, 4}}));
    ASSERT_TRUE(larger);
    EXPECT_NEAR(larger->x(), 30.5, 0.05);
    EXPECT_NEAR(larger->y(), 30.5, 0.05);
}

// A ball thrown upwards, sampled at the given times; 1 px = 1 cm with the
// origin 500 px below the picture's top.
std::vector<TrackedFrame> thrown(const std::vector<double> &times, double g)
{
    std::vector<TrackedFrame> frames;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const double t = times[i];
        const double x = 1.5 * t, y = 0.2 + 4.0 * t - g * t * t / 2;
        frames.push_back({int(i), t, QPointF(100 * x, 500 - 100 * y)});
    }
    return frames;
}

const Calibration centimetres(Scale{{0, 0}, {100, 0}, 1.0}, {0, 500});

TEST(Motion, CentralDifferencesGiveTheLawEvenForUnevenFrameTimes)
{
    const auto rows = measureMotion(thrown({0.0, 0.03, 0.05, 0.09, 0.1, 0.14}, 9.81), {}, centimetres);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_FALSE(rows.front().velocity);
    EXPECT_FALSE(rows.back().acceleration);
    for (std::size_t i = 1; i + 1 < rows.size(); ++i) {
        ASSERT_TRUE(rows[i].acceleration && rows[i].velocity);
        // The second divided difference is exact for a parabola.
        EXPECT_NEAR(rows[i].acceleration->y(), -9.81, 1e-9);
        EXPECT_NEAR(rows[i].acceleration->x(), 0.0, 1e-9);
        EXPECT_NEAR(rows[i].velocity->x(), 1.5, 1e-9);
        // The central slope is the speed at the middle of its span.
        const double middle = (rows[i - 1].seconds + rows[i + 1].seconds) / 2;
        EXPECT_NEAR(rows[i].velocity->y(), 4.0 - 9.81 * middle, 1e-9);
        EXPECT_NEAR(*rows[i].speed(), std::hypot(rows[i].velocity->x(), rows[i].velocity->y()), 1e-12);
    }
}

TEST(Motion, MarksWinAndGapsLeaveTheirNeighboursWithoutSpeeds)
{
    std::vector<TrackedFrame> frames = thrown({0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, 9.81);
    frames[1].found = QPointF(999, 999);  // a wrong automatic position
    frames[4].found.reset();              // a frame without an object
    const PositionMarks marks{{1, thrown({0.1}, 9.81)[0].found.value()}, {6, QPointF(10, 20)}};
    const auto rows = measureMotion(frames, marks, centimetres);
    EXPECT_TRUE(rows[1].marked);
    EXPECT_NEAR(rows[1].picture->x(), 15.0, 1e-9);
    EXPECT_TRUE(rows[6].marked);
    EXPECT_EQ(*rows[6].picture, QPointF(10, 20));
    EXPECT_FALSE(rows[0].marked);
    EXPECT_FALSE(rows[4].picture);
    EXPECT_FALSE(rows[4].metres);
    EXPECT_FALSE(rows[3].velocity) << "its neighbour has no position";
    EXPECT_FALSE(rows[5].velocity);
    ASSERT_TRUE(rows[2].acceleration) << "the mark mends frame 1";
    EXPECT_NEAR(rows[2].acceleration->y(), -9.81, 1e-9);

    const auto withoutScale = measureMotion(frames, marks, std::nullopt);
    EXPECT_TRUE(withoutScale[1].picture);
    EXPECT_FALSE(withoutScale[1].metres);
    EXPECT_FALSE(withoutScale[2].velocity);
}

TEST(PolynomialFit, RecoversExactCoefficientsWithZeroErrors)
{
    struct Case {
        int degree;
        std::vector<double> coefficients;
        double firstTime;
    };
    for (const Case &c : {Case{1, {2.0, -0.5}, 0.0}, Case{2, {1.2, 3.5, -4.905}, 0.0}, Case{2, {-7, 0.25, 2}, 100.0}}) {
        std::vector<double> t, v;
        for (int i = 0; i < 12; ++i) {
            t.push_back(c.firstTime + 0.04 * i);
            double value = 0;
            for (int k = c.degree; k >= 0; --k)
                value = value * t.back() + c.coefficients[std::size_t(k)];
            v.push_back(value);
        }
        const auto fit = fitPolynomial(t, v, c.degree);
        ASSERT_TRUE(fit);
        for (int k = 0; k <= c.degree; ++k) {
            EXPECT_NEAR(fit->coefficients[std::size_t(k)], c.coefficients[std::size_t(k)],
                        1e-6 * std::max(1.0, std::abs(c.coefficients[std::size_t(k)])));
            EXPECT_NEAR(fit->standardErrors[std::size_t(k)], 0.0, 1e-5);
        }
    }
    EXPECT_FALSE(fitPolynomial({0, 1, 2}, {1, 2, 3}, 2)) << "no scatter to judge with three points";
    EXPECT_FALSE(fitPolynomial({1, 1, 1, 1}, {1, 2, 3, 4}, 1)) << "one time only";
}

// The mean standard error of a_y from noisy positions over one second,
// and the scatter of a_y itself over many throws.
struct ErrorFigures {
    double meanError;
    double scatter;
};

ErrorFigures accelerationErrors(int points, double noise)
{
    std::mt19937 random(7);
    std::normal_distribution<double> jitter(0.0, noise);
    double errors = 0, sum = 0, squares = 0;
    constexpr int throws = 400;
    for (int n = 0; n < throws; ++n) {
        std::vector<double> t, y;
        for (int i = 0; i < points; ++i) {
            t.push_back(double(i) / (points - 1));
            y.push_back(0.2 + 4.0 * t.back() - 4.905 * t.back() * t.back() + jitter(random));
        }
        const auto fit = fitPolynomial(t, y, 2).value();
        errors += 2 * fit.standardErrors[2];
        sum += 2 * fit.coefficients[2];
        squares += 4 * fit.coefficients[2] * fit.coefficients[2];
    }
    const double mean = sum / throws;
    return {errors / throws, std::sqrt(squares / throws - mean * mean)};
}

TEST(PolynomialFit, StandardErrorMatchesTheScatterAndShrinksWithTheRootOfThePoints)
{
    const ErrorFigures few = accelerationErrors(20, 0.002), many = accelerationErrors(80, 0.002);
    EXPECT_NEAR(few.meanError / few.scatter, 1.0, 0.1);
    EXPECT_NEAR(many.meanError / many.scatter, 1.0, 0.1);
    // For n evenly spaced times over one second the variance of the
    // quadratic coefficient is sigma^2 180 (n-1)^4 / (n (n^2-1) (n^2-4)):
    // about 1/n, so four times the points halve the error, nearly.
    const auto spread = [](double n) { return 180 * std::pow(n - 1, 4) / (n * (n * n - 1) * (n * n - 4)); };
    EXPECT_NEAR(few.meanError / many.meanError, std::sqrt(spread(20) / spread(80)), 0.08);
    EXPECT_GT(few.meanError / many.meanError, 1.7);
}

TEST(MotionTable, ValueWithErrorIsRoundedToTheErrorsFirstDigit)
{
    EXPECT_EQ(valueWithError("a_y", -9.7912, 0.0413, "m/s^2"), "a_y: -9.79 +- 0.04 m/s^2");
    EXPECT_EQ(valueWithError("v", 1.23456, 0.096, "m/s"), "v: 1.2 +- 0.1 m/s");
    EXPECT_EQ(valueWithError("x", 123.4, 23, "m"), "x: 123 +- 23 m");
}

// The reader's form: the same rounding in the locale's numbers, a true
// minus sign, none for a value rounded to zero, no group separators.
TEST(MotionTable, LocalValueWithErrorWritesTheLocalesNumbers)
{
    const QLocale german(QLocale::German, QLocale::Germany), c(QLocale::C);
    const struct {
        const QLocale &locale;
        double value, error;
        const char *expected;
    } cases[] = {
        {german, -9.7912, 0.0413, "a = \u22129,79 \u00b1 0,04 m/s\u00b2"},
        {c, -9.7912, 0.0413, "a = \u22129.79 \u00b1 0.04 m/s\u00b2"},
        {german, 1.23456, 0.096, "a = 1,2 \u00b1 0,1 m/s\u00b2"},
        {german, 12345.6, 23, "a = 12346 \u00b1 23 m/s\u00b2"},
        {german, -0.004, 0.05, "a = 0,00 \u00b1 0,05 m/s\u00b2"},
    };
    for (const auto &example : cases)
        EXPECT_EQ(localValueWithError(example.locale, "a", example.value, example.error, QStringLiteral("m/s\u00b2")),
                  QString::fromUtf8(example.expected))
            << example.value;
}

TEST(MotionTable, TheLocalesSpreadsheetStyleFollowsItsDecimalSeparator)
{
    const TableStyle german = tableStyleFor(QLocale(QLocale::German, QLocale::Germany));
    const TableStyle french = tableStyleFor(QLocale(QLocale::French, QLocale::France));
    const TableStyle english = tableStyleFor(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(QString() + german.separator + german.decimalPoint, ";,");
    EXPECT_EQ(QString() + french.separator + french.decimalPoint, ";,");
    EXPECT_EQ(QString() + english.separator + english.decimalPoint, ",.");
}

// The plot's curves on an exact throw: the parabolas give the positions
// and their slopes the speed, where the measured speeds (central
// differences) are the speeds at the middle of their spans.
TEST(MotionSeries, CurvesFollowTheThrowAndSpeedNeedsMetres)
{
    std::vector<TrackedFrame> frames = thrown({0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8}, 9.81);
    frames[3].found.reset();
    const auto rows = measureMotion(frames, {}, centimetres);
    const MotionSeries y = motionSeries(rows, MotionQuantity::Y);
    ASSERT_TRUE(y.metres && y.hasCurve());
    ASSERT_EQ(y.points.size(), 8u) << "the frame without a position has no point";
    EXPECT_EQ(y.points[3].frame, 4);
    EXPECT_NEAR(y.points[3].value, 0.2 + 4.0 * 0.4 - 9.81 * 0.08, 1e-9);
    for (const double t : {0.0, 0.35, 0.8})
        EXPECT_NEAR(y.curveAt(t), 0.2 + 4.0 * t - 9.81 * t * t / 2, 1e-9) << t;
    EXPECT_NEAR(motionSeries(rows, MotionQuantity::X).curveAt(0.35), 1.5 * 0.35, 1e-9);

    const MotionSeries speed = motionSeries(rows, MotionQuantity::Speed);
    ASSERT_TRUE(speed.hasCurve());
    ASSERT_EQ(speed.points.size(), 4u) << "frames 1, 5, 6 and 7 have both neighbours";
    for (const SeriesPoint &point : speed.points) {
        EXPECT_NEAR(point.value, std::hypot(1.5, 4.0 - 9.81 * point.seconds), 1e-9) << point.frame;
        EXPECT_NEAR(speed.curveAt(point.seconds), point.value, 1e-9) << point.frame;
    }
    // At the top of the throw only the sideways speed is left.
    EXPECT_NEAR(speed.curveAt(4.0 / 9.81), 1.5, 1e-9);

    const auto pixels = measureMotion(frames, {}, std::nullopt);
    const MotionSeries yPixels = motionSeries(pixels, MotionQuantity::Y);
    ASSERT_TRUE(!yPixels.metres && yPixels.hasCurve());
    EXPECT_NEAR(yPixels.curveAt(0.35), 500 - 100 * (0.2 + 4.0 * 0.35 - 9.81 * 0.35 * 0.35 / 2), 1e-7);
    const MotionSeries speedPixels = motionSeries(pixels, MotionQuantity::Speed);
    EXPECT_TRUE(speedPixels.points.empty() && !speedPixels.hasCurve());
}

// The table of a throw with a gap, read back by Python's csv module and by
// a German spreadsheet's number reading: every cell the number written.
TEST(MotionTable, SpreadsheetsReadBackTheSameNumbers)
{
    std::vector<TrackedFrame> frames = thrown({0.0, 0.04, 0.08, 0.12, 0.16, 0.2, 0.24}, 9.81);
    frames[2].found.reset();
    const auto rows = measureMotion(frames, {}, centimetres);
    const MotionTable table(rows, true);
    ASSERT_EQ(table.header().size(), 11);
    const QString german = table.text(TableStyle::decimalComma());
    const QString plain = table.text(TableStyle{});
    const QStringList lines = german.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], "frame;t_s;x_px;y_px;x_m;y_m;vx_m_s;vy_m_s;v_m_s;ax_m_s2;ay_m_s2");
    EXPECT_EQ(lines[3], "2;0,080000;;;;;;;;;") << "no position, no guess";

    // What a German reader takes from each cell, and what the rows hold.
    const QLocale germany(QLocale::German, QLocale::Germany);
    for (int r = 1; r < lines.size(); ++r) {
        const QStringList cells = lines[r].split(QLatin1Char(';'));
        ASSERT_EQ(cells.size(), 11);
        const MotionRow &row = rows[std::size_t(r - 1)];
        bool ok = false;
        EXPECT_NEAR(germany.toDouble(cells[1], &ok), row.seconds, 1e-6);
        EXPECT_TRUE(ok);
        if (row.metres) {
            EXPECT_NEAR(germany.toDouble(cells[5]), row.metres->y(), 1e-6);
            EXPECT_NEAR(germany.toDouble(cells[2]), row.picture->x(), 1e-3);
        }
        if (row.velocity) {
            EXPECT_NEAR(germany.toDouble(cells[7]), row.velocity->y(), 1e-5);
        }
    }

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    // Python's csv module reads both styles; the numbers it prints for each
    // cell, read in the plain style, must agree exactly.
    const char *script = "import csv, io, sys\n"
                         "text = sys.stdin.read()\n"
                         "german, plain = text.split('\\f')\n"
                         "a = list(csv.reader(io.StringIO(german), delimiter=';'))\n"
                         "b = list(csv.reader(io.StringIO(plain)))\n"
                         "assert len(a) == len(b) == 8 and a[0] == b[0], (len(a), len(b))\n"
                         "for ra, rb in zip(a[1:], b[1:]):\n"
                         "    assert len(ra) == len(rb) == 11\n"
                         "    for ca, cb in zip(ra, rb):\n"
                         "        assert (ca == '') == (cb == '')\n"
                         "        if ca: assert float(ca.replace(',', '.')) == float(cb), (ca, cb)\n"
                         "print(b[5][10])\n";
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(script)});
    process.write((german + QLatin1Char('\f') + plain).toUtf8());
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    ASSERT_TRUE(rows[4].acceleration);
    EXPECT_NEAR(process.readAllStandardOutput().trimmed().toDouble(), rows[4].acceleration->y(), 1e-4);
}

}  // namespace
