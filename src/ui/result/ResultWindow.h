#pragma once

#include <QString>
#include <QWidget>

class QFileDialog;

namespace strobilo {

class StripImage;
class StripPictureView;

// The result window: shows a finished strip image framed in blue in a
// borderless window in the middle of the screen and offers to save it.
class ResultWindow : public QWidget {
    Q_OBJECT

public:
    explicit ResultWindow(QWidget *parent = nullptr);

    // Shows image, asks whether to save it, lets the user choose a file
    // name and writes the BMP file, then hides the window. Errors of the
    // save (EFCreateError) leave the window hidden and are passed on.
    void presentAndOfferSave(const StripImage &image);

    // Sizes the window to image, shows it framed and centres the window on
    // its screen.
    void showImage(const StripImage &image);

    // The name the save dialog will propose next.
    QString proposedFileName() const { return lastFileName_; }

    // Largest side of the window: the window system cannot make larger
    // windows, and no screen shows more of an image anyway.
    static constexpr int MaxWindowSide = 32767;

private:
    QString chooseFileName();
    void centreOnScreen();
    void releasePicture();

    StripPictureView *pictureView_;
    QFileDialog *saveDialog_;
    QString lastFileName_;
};

}  // namespace strobilo
