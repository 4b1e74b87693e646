#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace strobilo {

// How far a strip run or series export is, and how to stop it: shown over
// the status bar's right-hand panels while a run works.
class RunProgress : public QWidget {
    Q_OBJECT
public:
    explicit RunProgress(QWidget *parent = nullptr);

    void showProgress(int done, int total);
    QString text() const;

private:
    QLabel *label_;
    QProgressBar *bar_;
};

}  // namespace strobilo
