#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace strobilo {

// A framed, captioned column of radio buttons whose selected index is the
// value. selectionChanged is emitted whenever the selection changes, by the
// user or by setSelectedIndex, so a program change reaches the same handler
// as a click.
class RadioGroup : public QGroupBox {
    Q_OBJECT

public:
    RadioGroup(const QString &caption, const QStringList &items, QWidget *parent = nullptr);

    int selectedIndex() const { return selectedIndex_; }
    // -1 clears the selection; indices beyond the items select the last one.
    void setSelectedIndex(int index);

    int count() const;
    QString itemText(int index) const;
    void setItemText(int index, const QString &text);
    QRadioButton *button(int index) const;

signals:
    void selectionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Space between the frame line and the items at either side.
    static constexpr int ItemInset = 2;

    void arrangeButtons();
    void buttonToggled(int index, bool checked);

    QButtonGroup *buttons_;
    int selectedIndex_ = -1;
};

}  // namespace strobilo
