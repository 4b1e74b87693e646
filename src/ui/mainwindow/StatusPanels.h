#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

namespace strobilo {

// A status bar of panels side by side, without a size grip; each panel
// shows one line of text. Panels have their given widths while the bar is
// wide enough for them all; a narrower bar takes the room it lacks from the
// panels' space beyond their texts, so that every text stays whole as long
// as the texts fit at all. A text without room is cut off at its panel's
// right edge.
class StatusPanels : public QWidget {
    Q_OBJECT
public:
    StatusPanels(std::vector<int> panelWidths, const QStringList &texts, QWidget *parent = nullptr);

    int panelCount() const { return int(widths_.size()); }
    // As laid out now, in the bar's width.
    int panelWidth(int index) const { return laidOut_.at(index); }
    int panelLeft(int index) const;
    // The room a panel needs to show text whole.
    int widthFor(const QString &text) const;
    // Panels are counted from 0 at the left.
    QString panelText(int index) const { return texts_.at(index); }
    void setPanelText(int index, const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void layOut();

    std::vector<int> widths_;
    std::vector<int> laidOut_;
    QStringList texts_;
};

}  // namespace strobilo
