/*
 * Shows a run's progress as a line of text beside a slim bar, both set together by showProgress().
 */
#include "ui/mainwindow/RunProgress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace strobilo {

RunProgress::RunProgress(QWidget *parent)
    : QWidget(parent)
    , label_(new QLabel(this))
    , bar_(new QProgressBar(this))
{
    setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(6);
    layout->addWidget(label_);
    layout->addWidget(bar_, 1);
    bar_->setTextVisible(false);
    bar_->setMaximumHeight(12);
}

void RunProgress::showProgress(int done, int total)
{
    label_->setText(QStringLiteral("Bild %1 von %2 – Esc: Abbruch").arg(done).arg(total));
    // A range of 0 to 0 would turn the bar into a busy indicator.
    bar_->setRange(0, std::max(total, 1));
    // QProgressBar ignores values beyond its range, so 12 of 10 is shown as 10.
    bar_->setValue(std::min(done, total));
}

QString RunProgress::text() const
{
    return label_->text();
}

}  // namespace strobilo
