#pragma once

#include "core/measure/MotionSeries.h"

#include <QWidget>

class QComboBox;
class QFileDialog;
class QLabel;
class QSplitter;
class QTableView;

namespace strobilo {

class Document;
class MotionMeasurement;
class MotionPlot;
class MotionTableModel;

// "Messwerte": a view of the film's measurement. The table of the
// quantities per frame, a plot of one of them over time with its fitted
// curve, the fits in words; copying the table for a spreadsheet and saving
// it as CSV, both in the user's locale. A row or a plot point chosen names
// its frame, for the main window to show.
class MeasureWindow : public QWidget {
    Q_OBJECT
public:
    MeasureWindow(MotionMeasurement &measurement, const Document &document, QWidget *parent = nullptr);

    void showOrRaise();

    // The table, tab-separated with the locale's decimal separator, on the
    // clipboard, as spreadsheets paste it.
    void copyTable();
    void chooseAndSaveCsv();
    // The table as CSV in the locale's style (a decimal comma and ";", or
    // a point and ","), UTF-8; an error shows in the error box.
    void saveCsv(const QString &fileName);

    void setQuantity(MotionQuantity quantity);

signals:
    void frameChosen(int frame);

private:
    void showMeasurement();
    void showPlot();
    void fitTableWidth();
    void chooseRow(int row);

    MotionMeasurement &measurement_;
    const Document &document_;
    MotionTableModel *model_;
    QLabel *hint_;
    QTableView *table_;
    QComboBox *quantity_;
    MotionPlot *plot_;
    QLabel *fits_;
    QSplitter *split_;
    QFileDialog *csvDialog_;
};

}  // namespace strobilo
