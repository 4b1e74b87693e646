#pragma once

#include "core/document/ResultFileName.h"
#include "core/image/ImageFile.h"
#include "core/paper/PaperPages.h"
#include "core/image/StripImage.h"
#include "ui/print/PaperPrinter.h"

#include <QString>
#include <QWidget>

class QComboBox;
class QFileDialog;
class QLabel;
class QSpinBox;
class QPushButton;
class QScrollArea;

namespace strobilo {

class StripImage;
class StripPictureView;

// The result window: shows a finished strip image framed in blue in a
// borderless window in the middle of the screen, with buttons below the
// image to save it (as often and in as many formats as the user likes) and
// to close the window; it keeps its image until the user closes it or the
// next image replaces it. The window never exceeds the screen's available
// area: a larger image opens zoomed to fit, with scroll bars once zoomed
// in (Ctrl + mouse wheel, Ctrl++ and Ctrl+-; Ctrl+0 shows 100 %, Ctrl+F
// fits again). Below the save row, "Drucken …" and "Als PDF speichern …" put
// the image on paper, at the pixels per inch given there or as large as the
// page allows.
class ResultWindow : public QWidget {
    Q_OBJECT

public:
    explicit ResultWindow(QWidget *parent = nullptr);

    // Lets the user choose a file name for the shown image and writes the
    // file (BMP or PNG, by the extension given or else the filter chosen).
    // A failure is reported in the error box; the window stays open with
    // its image either way. True when a file was written.
    bool saveShownImage();

    // What the next image is on paper: its slots (for a strip) and what the
    // page header says. Without it the image is put on paper whole.
    void setPaperSheet(const PaperPicture &picture, const PaperCaption &caption);

    // The paper actions of the buttons: each asks for a printer or a file
    // name and reports its errors in the error box; the window stays.
    void printOnPaper();
    void saveAsPdf();

    // The folder a picture (or its PDF) was saved to last, empty before the
    // first save; the save dialogs open there while it exists.
    QString lastSaveFolder() const { return lastSaveFolder_; }
    void setLastSaveFolder(const QString &folder);
    // The film the next image is made from and what it shows: a save never
    // writes over the film, and the file is proposed under the film's name.
    void setInputFilm(const QString &fileName, ResultKind kind);

    // The format of the last file saved; BMP before the first.
    ImageFileFormat lastSavedFormat() const { return lastSavedFormat_; }

    // Sizes the window to image within the screen's available area, shows
    // it framed and centres the window there.
    void showImage(const StripImage &image);

    // The file name (without folder) the save dialog proposes, in the
    // format saved last.
    QString proposedFileName() const;
    // The folder the save dialog opens in: the last one saved to, else the
    // film's, else the user's home folder.
    QString startFolder() const;

    void showActualSize();
    void fitToWindow();

signals:
    // A file was written in format.
    void savedAs(ImageFileFormat format);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    PaperRequest paperRequest() const;
    PaperPicture paperPicture() const;
    QString chooseFileName();
    void releasePicture();

    QScrollArea *scrollArea_;
    StripPictureView *pictureView_;
    QWidget *controls_;
    QPushButton *saveButton_;
    QPushButton *closeButton_;
    QLabel *zoomHint_;
    QPushButton *printButton_;
    QPushButton *pdfButton_;
    QSpinBox *dotsPerInch_;
    QComboBox *paperSize_;
    QFileDialog *saveDialog_;
    QFileDialog *pdfDialog_;
    PaperPrinter printer_;
    StripImage shown_;
    PaperPicture paperPicture_;
    PaperCaption paperCaption_;
    QString lastSaveFolder_;
    QString inputFilm_;
    ResultKind kind_ = ResultKind::Strip;
    ImageFileFormat lastSavedFormat_ = ImageFileFormat::Bmp;
    // The zoom at which the whole image fits the window.
    double fittingZoom_ = 1.0;
};

}  // namespace strobilo
