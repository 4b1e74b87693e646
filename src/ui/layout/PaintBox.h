#pragma once

#include <QWidget>

class QPainter;

namespace strobilo {

// A plain drawing surface: it draws nothing itself and lets its owner paint
// it through OnPaint, on a canvas clipped to the box.
class TPaintBox : public QWidget {
    Q_OBJECT

public:
    explicit TPaintBox(QWidget *parent = nullptr);

signals:
    void OnPaint(QPainter &canvas);

protected:
    void paintEvent(QPaintEvent *event) override;
};

}  // namespace strobilo
