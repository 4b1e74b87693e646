#pragma once

#include <QObject>

class QWidget;

namespace strobilo {

// Keeps files dropped on the window out while a run holds the commands
// (the drag shows that they are not taken), and, while taking no input,
// the close box too.
class RunInputGuard : public QObject {
    Q_OBJECT
public:
    explicit RunInputGuard(QWidget &window);
    ~RunInputGuard() override;

    void refuseClosing(bool refuse) { refuseClosing_ = refuse; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &window_;
    bool refuseClosing_ = false;
};

}  // namespace strobilo
