#pragma once

#include <QString>
#include <QWidget>

class QFileDialog;
class QLabel;
class QPushButton;
class QScrollArea;

namespace strobilo {

class StripImage;
class StripPictureView;

// The result window: shows a finished strip image framed in blue in a
// borderless window in the middle of the screen and asks below the image
// whether to save it. The window never exceeds the screen's available
// area: a larger image opens zoomed to fit, with scroll bars once zoomed
// in (Ctrl + mouse wheel, Ctrl++ and Ctrl+-; Ctrl+0 shows 100 %, Ctrl+F
// fits again).
class ResultWindow : public QWidget {
    Q_OBJECT

public:
    explicit ResultWindow(QWidget *parent = nullptr);

    // Shows image, asks whether to save it, lets the user choose a file
    // name and writes the BMP file, then hides the window. Errors of the
    // save (EFCreateError) leave the window hidden and are passed on.
    void presentAndOfferSave(const StripImage &image);

    // Sizes the window to image within the screen's available area, shows
    // it framed and centres the window there.
    void showImage(const StripImage &image);

    // The name the save dialog will propose next.
    QString proposedFileName() const { return lastFileName_; }

    void showActualSize();
    void fitToWindow();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool askToSave();
    QString chooseFileName();
    void releasePicture();
    void updateZoomHint();

    QScrollArea *scrollArea_;
    StripPictureView *pictureView_;
    QWidget *saveQuestion_;
    QPushButton *yesButton_;
    QPushButton *noButton_;
    QLabel *zoomHint_;
    QFileDialog *saveDialog_;
    QString lastFileName_;
    // The zoom at which the whole image fits the window.
    double fittingZoom_ = 1.0;
};

}  // namespace strobilo
