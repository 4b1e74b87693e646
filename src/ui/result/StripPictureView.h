#pragma once

#include <QImage>
#include <QWidget>

namespace strobilo {

// Shows a picture at its top-left corner, unscaled; whatever the picture
// does not cover stays the widget's background.
class StripPictureView : public QWidget {
public:
    explicit StripPictureView(QWidget *parent = nullptr);

    void setPicture(QImage picture);
    const QImage &picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage picture_;
};

}  // namespace strobilo
