// The "Messwerte" window on a film of a thrown ball whose positions are
// known: its table is MotionTable's in the user's locale, a row or a plot
// point shows its frame in the main window, copy and CSV read back to the
// same numbers, the plot holds the points and the fitted parabola; the
// main window measures for it, and with "Messen" on every strip and
// overlay run measures too without changing its picture.

#include "../mainwindow/ProgramWindows.h"

#include "core/measure/MotionTable.h"
#include "motionfilms/MotionFilm.h"
#include "ui/measure/MeasureWindow.h"
#include "ui/measure/MotionPlot.h"

#include <QChart>
#include <QClipboard>
#include <QLabel>
#include <QLineSeries>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QValueAxis>

#include <cmath>

using namespace strobilo;
using namespace strobilo::test;

namespace {

constexpr int FilmWidth = 320, FilmHeight = 240;

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A number as the locale writes it; NaN for an empty cell.
double parsed(const QLocale &locale, const QString &cell)
{
    if (cell.isEmpty())
        return std::nan("");
    bool ok = false;
    const double value = locale.toDouble(cell, &ok);
    return ok ? value : std::nan("");
}

// The numbers a row should hold, in the table's order: frame counted from
// 1, t, x and y in pixels, then with a scale the metres, speeds and
// accelerations; NaN where the quantity is missing.
std::vector<double> expectedNumbers(const MotionRow &row, bool withMetres)
{
    const double none = std::nan("");
    const auto pair = [&](const std::optional<QPointF> &p) {
        return std::pair{p ? p->x() : none, p ? p->y() : none};
    };
    std::vector<double> numbers{double(row.frame + 1), row.seconds};
    const auto add = [&](const std::optional<QPointF> &p) {
        const auto [x, y] = pair(p);
        numbers.push_back(x);
        numbers.push_back(y);
    };
    add(row.picture);
    if (withMetres) {
        add(row.metres);
        add(row.velocity);
        numbers.push_back(row.speed().value_or(none));
        add(row.acceleration);
    }
    return numbers;
}

// Cells read back agree with the rows to the decimals the table writes.
void compareWithRows(const QList<QStringList> &lines, const QLocale &locale, const std::vector<MotionRow> &rows,
                     bool withMetres)
{
    QCOMPARE(lines.size(), qsizetype(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<double> expected = expectedNumbers(rows[r], withMetres);
        QCOMPARE(lines[qsizetype(r)].size(), qsizetype(expected.size()));
        for (std::size_t c = 0; c < expected.size(); ++c) {
            const double read = parsed(locale, lines[qsizetype(r)][qsizetype(c)]);
            QVERIFY2(std::isnan(read) == std::isnan(expected[c]),
                     qPrintable(QStringLiteral("row %1 column %2: %3").arg(r).arg(c).arg(lines[qsizetype(r)][qsizetype(c)])));
            if (!std::isnan(read))
                QVERIFY2(std::abs(read - expected[c]) <= 5e-4 * std::max(1.0, std::abs(expected[c])),
                         qPrintable(QStringLiteral("row %1 column %2: %3 for %4").arg(r).arg(c).arg(read).arg(expected[c])));
        }
    }
}

}  // namespace

class MeasureWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir films;
    QString filmPath;
    fixtures::MotionFilmTruth truth;
    std::unique_ptr<ProgramWindows> windows;
    std::unique_ptr<BoxLog> boxes;

    MeasureWindow &measureWindow() const
    {
        auto *window = windows->window.findChild<MeasureWindow *>(QStringLiteral("Messwerte"));
        if (!window)
            qFatal("the main window has no Messwerte window");
        return *window;
    }
    template <typename Control>
    Control &inMeasureWindow(const char *name) const
    {
        auto *control = measureWindow().findChild<Control *>(QString::fromLatin1(name));
        if (!control)
            qFatal("the Messwerte window has no %s", name);
        return *control;
    }
    QTableView &table() const { return inMeasureWindow<QTableView>("MeasureTable"); }
    MotionPlot &plot() const { return inMeasureWindow<MotionPlot>("MotionPlot"); }

    // The whole film as the scene, the whole picture as the excerpt, with
    // the film's scale or none, measured through the context menu's
    // "Messwerte …".
    bool openAndMeasure(bool scaled = true)
    {
        if (!windows->loadAndStop(filmPath))
            return false;
        windows->document.setExcerpt(IntRect{0, 0, FilmWidth, FilmHeight});
        if (scaled)
            windows->measurement.setScale(Scale{{0, 0}, {truth.pixelsPerMetre, 0}, 1.0});
        windows->action("MeasureValues").trigger();
        return windows->measurement.measuresCurrentScene() && measureWindow().isVisible();
    }

    // A table's lines after its header, split into cells.
    static QList<QStringList> body(const QString &text, QChar separator)
    {
        QList<QStringList> lines;
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1))
            lines << line.split(separator);
        return lines;
    }

private slots:
    void initTestCase()
    {
        filmPath = films.filePath(QStringLiteral("throw.mp4"));
        truth = fixtures::writeMotionFilm(filmPath, {.size = {FilmWidth, FilmHeight}, .recordedFps = 30,
                                                      .playedFps = 30, .seconds = 0.8});
    }

    void init()
    {
        windows = std::make_unique<ProgramWindows>();
        boxes = std::make_unique<BoxLog>();
        QVERIFY(windows->showAndWait());
    }

    void cleanup()
    {
        windows.reset();
        boxes.reset();
        QLocale::setDefault(QLocale::c());
    }

    void tableShowsTheMeasuredNumbersInTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("scaled");
        QTest::newRow("German, with a scale") << QLocale(QLocale::German, QLocale::Germany) << true;
        QTest::newRow("C, with a scale") << QLocale::c() << true;
        QTest::newRow("German, pixels") << QLocale(QLocale::German, QLocale::Germany) << false;
    }

    void tableShowsTheMeasuredNumbersInTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(bool, scaled);
        QLocale::setDefault(locale);
        QVERIFY(openAndMeasure(scaled));
        // The ball leaves an excerpt of the picture's left half half way.
        windows->document.setExcerpt(IntRect{0, 0, FilmWidth / 2, FilmHeight});
        QVERIFY(!windows->measurement.measuresCurrentScene());
        windows->action("MeasureValues").trigger();
        QVERIFY(windows->measurement.measuresCurrentScene());

        const std::vector<MotionRow> rows = windows->measurement.rows();
        QCOMPARE(rows.size(), truth.centres.size());
        const MotionTable expected(rows, scaled);
        QAbstractItemModel &model = *table().model();
        QCOMPARE(model.rowCount(), int(rows.size()));
        QStringList header;
        for (int c = 0; c < model.columnCount(); ++c)
            header << model.headerData(c, Qt::Horizontal).toString();
        QStringList german{"Bild", "t (s)", "x (px)", "y (px)"};
        if (scaled)
            german << "x (m)" << "y (m)" << "vx (m/s)" << "vy (m/s)" << "|v| (m/s)" << "ax (m/s²)" << "ay (m/s²)";
        QCOMPARE(header, german);

        const TableStyle style{QLatin1Char(';'), locale.decimalPoint().at(0)};
        int empty = 0, found = 0;
        for (int r = 0; r < model.rowCount(); ++r) {
            QStringList cells = expected.cells(std::size_t(r), style);
            // Frames count from 1, as the main window's position does.
            cells[0] = QString::number(rows[std::size_t(r)].frame + 1);
            QStringList shown;
            for (int c = 0; c < model.columnCount(); ++c)
                shown << model.data(model.index(r, c)).toString();
            QCOMPARE(shown, cells);
            const QPointF centre = truth.centres[std::size_t(rows[std::size_t(r)].frame)];
            if (centre.x() > FilmWidth / 2 + 12) {
                QVERIFY2(shown[2].isEmpty() && shown[3].isEmpty(), qPrintable(shown.join(';')));
                ++empty;
            } else if (centre.x() < FilmWidth / 2 - 12) {
                QVERIFY(std::abs(locale.toDouble(shown[2]) - centre.x()) < 0.5);
                QVERIFY(std::abs(locale.toDouble(shown[3]) - centre.y()) < 0.5);
                ++found;
            }
        }
        QVERIFY(empty > 3 && found > 3);

        auto &hint = inMeasureWindow<QLabel>("MeasureHint");
        QCOMPARE(hint.isVisible(), !scaled);
        if (!scaled)
            QVERIFY(hint.text().contains(QStringLiteral("\"Maßstab setzen …\"")));
    }

    // A row clicked, and a plot point clicked, each show their frame on the
    // frozen picture, as stepping there would.
    void aRowOrAPlotPointShowsItsFrame()
    {
        QVERIFY(openAndMeasure());
        const std::vector<MotionRow> rows = windows->measurement.rows();
        QTableView &view = table();
        const QRect cell = view.visualRect(view.model()->index(7, 1));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(windows->document.position(), rows[7].frame);
        QCOMPARE(windows->document.state(), RunState::Frozen);
        QVERIFY(windows->picture().isVisible());
        QVERIFY(windows->statusTexts().join(' ').contains(QString::asprintf("akt. Position: %3d", rows[7].frame + 1)));

        MotionPlot &chart = plot();
        QVERIFY(QTest::qWaitForWindowExposed(&measureWindow()));
        const QPointF point = chart.points().at(12);
        const QPoint onScreen =
            chart.mapFromScene(chart.chart()->mapToScene(chart.chart()->mapToPosition(point, &chart.points())));
        QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, onScreen);
        QCOMPARE(windows->document.position(), rows[12].frame);
        QCOMPARE(windows->document.state(), RunState::Frozen);
        QCOMPARE(view.currentIndex().row(), 12);
    }

    void copyGivesTabSeparatedLinesInTheLocale()
    {
        const QLocale german(QLocale::German, QLocale::Germany);
        QLocale::setDefault(german);
        QVERIFY(openAndMeasure());
        inMeasureWindow<QPushButton>("CopyTable").click();
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(copied.startsWith(QStringLiteral("Bild\tt (s)\tx (px)\ty (px)\tx (m)")));
        QVERIFY(copied.contains(QLatin1Char(',')));
        compareWithRows(body(copied, QLatin1Char('\t')), german, windows->measurement.rows(), true);
    }

    void csvReadsBackInTheLocalesStyle_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("delimiter");
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << ";";
        QTest::newRow("C") << QLocale::c() << ",";
    }

    void csvReadsBackInTheLocalesStyle()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, delimiter);
        QLocale::setDefault(locale);
        QVERIFY(openAndMeasure());
        QTemporaryDir out;
        const QString csv = out.filePath(QStringLiteral("wurf.csv"));
        measureWindow().saveCsv(csv);
        QVERIFY(boxes->shown.isEmpty());

        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        // Python's csv module splits the file as a spreadsheet would; its
        // cells, tab-joined, are read back in the locale.
        QProcess process;
        process.start(python, {QStringLiteral("-c"),
                               QStringLiteral("import csv, sys\n"
                                              "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8', newline=''), "
                                              "delimiter=sys.argv[2]))\n"
                                              "sys.stdout.write('\\n'.join('\\t'.join(r) for r in rows))\n"),
                               csv, delimiter});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        const QString read = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY(read.startsWith(QStringLiteral("Bild\tt (s)\tx (px)\ty (px)\tx (m)\ty (m)\tvx (m/s)\tvy (m/s)\t|v| (m/s)\t"
                                               "ax (m/s²)\tay (m/s²)\n")));
        compareWithRows(body(read, QLatin1Char('\t')), locale, windows->measurement.rows(), true);

        // A folder that is not there: the error as every save's.
        measureWindow().saveCsv(out.filePath(QStringLiteral("fehlt/wurf.csv")));
        QCOMPARE(boxes->texts(),
                 QStringList{QStringLiteral("Datei %1 kann nicht erstellt werden: Der Ordner existiert nicht.")
                                 .arg(out.filePath(QStringLiteral("fehlt/wurf.csv")))});
    }

    // The plot's points are the measured values and its curve the fitted
    // parabola, which follows the true motion; the fit in words gives g.
    void plotHasThePointsAndTheFittedCurve()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(openAndMeasure());
        measureWindow().setQuantity(MotionQuantity::Y);
        const std::vector<MotionRow> rows = windows->measurement.rows();
        MotionPlot &chart = plot();
        QCOMPARE(chart.points().count(), int(rows.size()));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            QCOMPARE(chart.points().at(int(i)).x(), rows[i].seconds);
            QCOMPARE(chart.points().at(int(i)).y(), rows[i].metres->y());
        }
        const QList<QPointF> curve = chart.curve().points();
        QVERIFY(curve.size() > 50);
        QCOMPARE(curve.front().x(), rows.front().seconds);
        QCOMPARE(curve.back().x(), rows.back().seconds);
        // The true height at the curve's times, between the film's frames.
        const double g = 9.81;
        const double t0 = truth.seconds.front();
        const double y0 = (FilmHeight - truth.centres.front().y()) / truth.pixelsPerMetre;
        const double y1 = (FilmHeight - truth.centres[1].y()) / truth.pixelsPerMetre;
        const double dt = truth.seconds[1] - t0;
        const double vy0 = (y1 - y0) / dt + g * dt / 2;
        for (const QPointF &p : curve)
            QVERIFY2(std::abs(p.y() - (y0 + vy0 * (p.x() - t0) - g * (p.x() - t0) * (p.x() - t0) / 2)) < 0.01,
                     qPrintable(QStringLiteral("t %1: %2").arg(p.x()).arg(p.y())));

        const QString fits = inMeasureWindow<QLabel>("FitText").text();
        const QRegularExpressionMatch a =
            QRegularExpression(QStringLiteral("a_y = \\x{2212}(\\d+,\\d+) ± (\\d+,\\d+) m/s²")).match(fits);
        QVERIFY2(a.hasMatch(), qPrintable(fits));
        QVERIFY(std::abs(QLocale().toDouble(a.captured(1)) - g) < 0.01 * g);

        measureWindow().setQuantity(MotionQuantity::Speed);
        int speeds = 0;
        for (const MotionRow &row : rows)
            speeds += row.speed() ? 1 : 0;
        QCOMPARE(chart.points().count(), speeds);
        QVERIFY(chart.curve().count() > 50);
        QCOMPARE(static_cast<QValueAxis *>(chart.chart()->axes(Qt::Vertical).front())->titleText(),
                 QStringLiteral("|v| (m/s)"));
    }

    void measuringRunsKeepTheirPicturesAndOpenTheWindow_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::newRow("overlay") << int(OverlayPicture);
        QTest::newRow("horizontal strip") << 0;
    }

    // "Messen" on: the overlay run measures on the way, a strip run after
    // its strip; the picture saved is the one saved with "Messen" off, and
    // the window opens.
    void measuringRunsKeepTheirPicturesAndOpenTheWindow()
    {
        QFETCH(int, orientation);
        QVERIFY(windows->loadAndStop(filmPath));
        windows->document.setExcerpt(IntRect{0, 0, FilmWidth, FilmHeight});
        LayoutSettings settings = windows->document.layoutSettings();
        settings.orientation = orientation;
        windows->document.setLayoutSettings(settings);
        boxes->answers[QStringLiteral("Streifen passt nicht zu Orientierung. Abbrechen?")] = QStringLiteral("&Nein");
        QTemporaryDir out;
        QStringList saved;
        for (const bool measuring : {false, true}) {
            windows->window.setMeasuresRuns(measuring);
            QCOMPARE(windows->action("MeasureRuns").isChecked(), measuring);
            windows->action("Dateischreiben1").trigger();
            const QString file = saveShownResultIn(windows->resultWindow, out.path());
            saved << QString::fromLatin1(fileBytes(file).toBase64());
            // Away, so that the next save asks about nothing.
            QVERIFY(QFile::rename(file, out.filePath(QString::number(saved.size()))));
            QCOMPARE(windows->measurement.measuresCurrentScene(), measuring);
            QCOMPARE(measureWindow().isVisible(), measuring);
        }
        QVERIFY(!saved[0].isEmpty());
        QVERIFY(saved[0] == saved[1]);
        QCOMPARE(windows->measurement.trackedFrames().size(), truth.centres.size());
    }
};

QTEST_MAIN(MeasureWindowTest)
#include "measure_window_test.moc"
