#pragma once

#include <QImage>
#include <QWidget>

namespace strobilo {

// Shows a picture at a chosen zoom inside a blue frame that lies around
// it, so every pixel of the picture stays visible. The widget is exactly
// as large as the framed, zoomed picture; Ctrl + mouse wheel zooms.
class StripPictureView : public QWidget {
    Q_OBJECT

public:
    // Width of the blue band on each side of the picture.
    static constexpr int FrameWidth = 3;
    static constexpr double MinZoom = 1.0 / 256;
    static constexpr double MaxZoom = 16.0;

    explicit StripPictureView(QWidget *parent = nullptr);

    void setPicture(QImage picture);
    const QImage &picture() const { return picture_; }

    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();

    // The widget's size for picture at zoom.
    static QSize framedSize(QSize picture, double zoom);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QRect pictureArea() const;

    QImage picture_;
    double zoom_ = 1.0;
    // The picture scaled down once per zoom: drawing a strip of tens of
    // thousands of rows scaled on every paint would be slow.
    QImage reduced_;
};

}  // namespace strobilo
