/*
 * Keeps a table, a plot and a text of fitted values in step with one measurement. Its changed
 * signal leads to showMeasurement, which refills the model, picks the hint and ends in showPlot;
 * choosing another quantity runs showPlot alone. Clicks in the table and in the plot both end in
 * frameChosen, so the window itself never moves the film. Copying and saving take their text from
 * the model, differing only in the style. The measurement and the document are held by reference
 * and must outlive the window.
 */
#include "ui/measure/MeasureWindow.h"

#include "core/document/Document.h"
#include "core/image/OutputFile.h"
#include "core/measure/MotionMeasurement.h"
#include "ui/common/ErrorTexts.h"
#include "ui/common/HandlerGuard.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/WindowFont.h"
#include "ui/measure/MotionPlot.h"
#include "ui/measure/MotionTableModel.h"

#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace strobilo {

namespace {

// The plot's share of the width when the window is fitted to its table; the user can change it
// with the splitter.
constexpr int PlotWidth = 460;

const QString NoScaleHint = QStringLiteral(
    "Ohne Maßstab sind die Werte Bildpixel, y nach unten. Einen Maßstab setzt \"Maßstab setzen …\" im Menü der "
    "rechten Maustaste auf dem angehaltenen Bild.");
const QString NothingMeasuredHint =
    QStringLiteral("Noch keine Messwerte: \"Messwerte …\" im Menü der rechten Maustaste misst die Szene.");

// The parabola of one axis in words: its start, its starting speed, its
// acceleration.
QStringList parabolaLines(const QLocale &locale, const char *axis, const PolynomialFit &fit, const QString &unit)
{
    const QString a = QLatin1String(axis);
    // The fit is c0 + c1·t + c2·t², while the formula shown has a/2 before t², so the acceleration
    // and its error are twice the third coefficient and its error: c2 = -4.9 ± 0.1 reads as -9.8 ±
    // 0.2. fitText relies on the start position being the first line.
    return {localValueWithError(locale, a + QStringLiteral("_0"), fit.coefficients[0], fit.standardErrors[0], unit),
            localValueWithError(locale, QStringLiteral("v_") + a + QLatin1Char('0'), fit.coefficients[1], fit.standardErrors[1],
                                unit + QStringLiteral("/s")),
            localValueWithError(locale, QStringLiteral("a_") + a, 2 * fit.coefficients[2], 2 * fit.standardErrors[2],
                                unit + QStringLiteral("/s²"))};
}

QString fitText(const MotionSeries &series, const QLocale &locale)
{
    const QString unit = series.metres ? QStringLiteral("m") : QStringLiteral("px");
    // Asked before the curve, so that a speed without a scale names the missing scale even when
    // there are too few positions as well.
    if (series.quantity == MotionQuantity::Speed && !series.metres)
        return QStringLiteral("Für |v| braucht es einen Maßstab.");
    // The branches below dereference the parabolas without a check of their own, so they must stay
    // behind this return.
    if (!series.hasCurve())
        return QStringLiteral("Für eine Parabel braucht es mindestens vier Positionen.");
    QStringList lines;
    if (series.quantity == MotionQuantity::X) {
        lines << QStringLiteral("Parabel x(t) = x_0 + v_x0·t + a_x/2·t² durch %1 Punkte:").arg(series.xParabola->points)
              << parabolaLines(locale, "x", *series.xParabola, unit);
    } else if (series.quantity == MotionQuantity::Y) {
        lines << QStringLiteral("Parabel y(t) = y_0 + v_y0·t + a_y/2·t² durch %1 Punkte:").arg(series.yParabola->points)
              << parabolaLines(locale, "y", *series.yParabola, unit);
    } else {
        // A start position has no influence on a slope, so mid(1) drops the first line of each
        // axis and leaves its starting speed and acceleration.
        lines << QStringLiteral("|v|(t) aus den Steigungen der Parabeln x(t) und y(t):")
              << parabolaLines(locale, "x", *series.xParabola, unit).mid(1)
              << parabolaLines(locale, "y", *series.yParabola, unit).mid(1);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

MeasureWindow::MeasureWindow(MotionMeasurement &measurement, const Document &document, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , measurement_(measurement)
    , document_(document)
    , model_(new MotionTableModel(this))
    , hint_(new QLabel(this))
    , table_(new QTableView(this))
    , quantity_(new QComboBox(this))
    , plot_(new MotionPlot(this))
    , fits_(new QLabel(this))
    , split_(new QSplitter(this))
    , csvDialog_(new QFileDialog(this))
{
    setObjectName(QStringLiteral("Messwerte"));
    setWindowTitle(QStringLiteral("Messwerte"));
    setFont(windowFont());
    hint_->setObjectName(QStringLiteral("MeasureHint"));
    hint_->setWordWrap(true);
    table_->setObjectName(QStringLiteral("MeasureTable"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    table_->setAlternatingRowColors(true);
    quantity_->setObjectName(QStringLiteral("PlotQuantity"));
    // The first item added becomes the current one, so the window opens with y(t). The item data,
    // not the index, carries the quantity for showPlot and setQuantity, so the items can be
    // reordered freely.
    quantity_->addItem(QStringLiteral("y(t)"), int(MotionQuantity::Y));
    quantity_->addItem(QStringLiteral("x(t)"), int(MotionQuantity::X));
    quantity_->addItem(QStringLiteral("|v|(t)"), int(MotionQuantity::Speed));
    plot_->setObjectName(QStringLiteral("MotionPlot"));
    plot_->setMinimumSize(360, 280);
    fits_->setObjectName(QStringLiteral("FitText"));
    fits_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *copy = new QPushButton(QStringLiteral("Kopieren"), this);
    copy->setObjectName(QStringLiteral("CopyTable"));
    auto *save = new QPushButton(QStringLiteral("Als CSV speichern …"), this);
    save->setObjectName(QStringLiteral("SaveCsv"));

    auto *plotSide = new QWidget(this);
    auto *plotLayout = new QVBoxLayout(plotSide);
    plotLayout->setContentsMargins(0, 0, 0, 0);
    auto *chooserRow = new QHBoxLayout;
    auto *chooserLabel = new QLabel(QStringLiteral("&Zeigen:"), plotSide);
    chooserLabel->setBuddy(quantity_);
    chooserRow->addWidget(chooserLabel);
    chooserRow->addWidget(quantity_);
    chooserRow->addStretch(1);
    plotLayout->addLayout(chooserRow);
    plotLayout->addWidget(plot_, 1);
    plotLayout->addWidget(fits_);
    split_->addWidget(table_);
    split_->addWidget(plotSide);
    split_->setStretchFactor(0, 3);
    split_->setStretchFactor(1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(copy);
    buttons->addWidget(save);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hint_);
    layout->addWidget(split_, 1);
    layout->addLayout(buttons);
    resize(PlotWidth * 2, 600);

    csvDialog_->setObjectName(QStringLiteral("CsvSaveDialog"));
    csvDialog_->setOption(QFileDialog::DontUseNativeDialog);
    csvDialog_->setWindowTitle(QStringLiteral("Als CSV speichern"));
    csvDialog_->setAcceptMode(QFileDialog::AcceptSave);
    csvDialog_->setNameFilters({QStringLiteral("CSV-Dateien (*.csv)"), QStringLiteral("Alle Dateien (*)")});
    csvDialog_->setDefaultSuffix(QStringLiteral("csv"));

    // Connected only after the combo box is filled, because adding its first item already changes
    // the current index and would call showPlot too early.
    connect(&measurement_, &MotionMeasurement::changed, this, &MeasureWindow::showMeasurement);
    connect(quantity_, &QComboBox::currentIndexChanged, this, &MeasureWindow::showPlot);
    // The click serves the mouse and the activation the Enter key. A double click can raise both,
    // so a receiver of frameChosen must cope with the same frame several times in a row.
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex &index) { chooseRow(index.row()); });
    connect(table_, &QTableView::activated, this, [this](const QModelIndex &index) { chooseRow(index.row()); });
    // Selecting the row from code raises neither clicked nor activated, so the frame is announced
    // just once, by the emit below.
    connect(plot_, &MotionPlot::pointChosen, this, [this](int frame) {
        if (const std::optional<int> row = model_->rowOf(frame))
            table_->selectRow(*row);
        emit frameChosen(frame);
    });
    connect(copy, &QPushButton::clicked, this, &MeasureWindow::copyTable);
    connect(save, &QPushButton::clicked, this, [this] { runHandler([this] { chooseAndSaveCsv(); }); });
    // Comes last because it uses the model, the splitter and the layout, and it also gives the
    // still hidden window its fitted width.
    showMeasurement();
}

void MeasureWindow::showOrRaise()
{
    show();
    raise();
    activateWindow();
}

// The rows go in first, since the column widths follow from their texts and fitTableWidth adds up
// those widths.
void MeasureWindow::showMeasurement()
{
    const QLocale locale;
    const bool withMetres = measurement_.calibration().has_value();
    model_->setRows(measurement_.rows(), withMetres, locale);
    table_->resizeColumnsToContents();
    // Once the window is on screen its size belongs to the user, so new values leave it alone;
    // while it is hidden it is fitted again.
    if (!isVisible())
        fitTableWidth();
    // Without measured frames the missing scale is not worth a mention yet. With frames and a
    // scale the text is empty, and the label gives up its room.
    if (measurement_.trackedFrames().empty())
        hint_->setText(NothingMeasuredHint);
    else
        hint_->setText(withMetres ? QString() : NoScaleHint);
    hint_->setVisible(!hint_->text().isEmpty());
    showPlot();
}

void MeasureWindow::fitTableWidth()
{
    // Wide enough for every column before it is first shown; the user may
    // narrow it.
    int width = 2 * table_->frameWidth() + table_->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < model_->columnCount(); ++column)
        width += table_->columnWidth(column);
    // With a frame of 1, a scroll bar of 16 and four columns of 60 the table gets 2 + 16 + 240 =
    // 258 pixels. The window adds the plot, the splitter's handle and twice the left margin, which
    // takes the right margin to be equal.
    split_->setSizes({width, PlotWidth});
    resize(width + PlotWidth + 2 * layout()->contentsMargins().left() + split_->handleWidth(), height());
}

// The series is computed afresh from the measurement on each call, so no copy here can go stale.
// Without points the text stays empty instead of asking for more positions.
void MeasureWindow::showPlot()
{
    const QLocale locale;
    const MotionSeries series =
        motionSeries(measurement_.rows(), MotionQuantity(quantity_->currentData().toInt()));
    plot_->showSeries(series, locale);
    fits_->setText(series.points.empty() ? QString() : fitText(series, locale));
}

// The plot follows through the combo box's signal, so setting the quantity already shown redraws
// nothing.
void MeasureWindow::setQuantity(MotionQuantity quantity)
{
    quantity_->setCurrentIndex(quantity_->findData(int(quantity)));
}

void MeasureWindow::chooseRow(int row)
{
    if (row >= 0 && row < model_->rowCount())
        emit frameChosen(model_->frameAt(row));
}

// A tab cannot be mistaken for a decimal comma, so the numbers need no quoting in either style of
// locale.
void MeasureWindow::copyTable()
{
    const TableStyle tabs{QLatin1Char('\t'), QLocale().decimalPoint().at(0)};
    QGuiApplication::clipboard()->setText(model_->text(tabs));
}

void MeasureWindow::chooseAndSaveCsv()
{
    const QFileInfo film(document_.filmFileName());
    csvDialog_->setDirectory(film.absolutePath());
    // Only the last suffix is replaced: a film named fall.2.avi suggests fall.2.csv in the film's
    // own folder.
    csvDialog_->selectFile(film.completeBaseName() + QStringLiteral(".csv"));
    if (csvDialog_->exec() != QDialog::Accepted || csvDialog_->selectedFiles().isEmpty())
        return;
    saveCsv(csvDialog_->selectedFiles().first());
}

// The whole text is encoded before the file is opened for writing. The writer compares bytes with
// bytes, as a character such as ² takes two in UTF-8, and a short write counts as failure.
void MeasureWindow::saveCsv(const QString &fileName)
{
    const QByteArray text = model_->text(tableStyleFor(QLocale())).toUtf8();
    try {
        saveFileSafely(fileName, document_.filmFileName(),
                       [&](QIODevice &file) { return file.write(text) == text.size(); });
    } catch (const std::exception &error) {
        showErrorBox(errorText(error));
    }
}

}  // namespace strobilo
