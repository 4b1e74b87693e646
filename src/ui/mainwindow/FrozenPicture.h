#pragma once

#include <QImage>
#include <QWidget>

namespace strobilo {

// A control that shows its picture buffer unscaled at its top-left corner.
// Whoever changes the buffer calls pictureChanged() to have it shown.
class FrozenPicture : public QWidget {
    Q_OBJECT
public:
    explicit FrozenPicture(QWidget *parent = nullptr);

    QImage &picture() { return picture_; }
    const QImage &picture() const { return picture_; }
    void setPicture(const QImage &picture);
    void pictureChanged() { update(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage picture_;
};

}  // namespace strobilo
