#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

namespace strobilo {

// A status bar of fixed panels side by side, without a size grip; each
// panel shows one line of text, cut off at its right edge.
class StatusPanels : public QWidget {
    Q_OBJECT
public:
    StatusPanels(std::vector<int> panelWidths, const QStringList &texts, QWidget *parent = nullptr);

    int panelCount() const { return int(widths_.size()); }
    int panelWidth(int index) const { return widths_.at(index); }
    // Panels are counted from 0 at the left.
    QString panelText(int index) const { return texts_.at(index); }
    void setPanelText(int index, const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<int> widths_;
    QStringList texts_;
};

}  // namespace strobilo
