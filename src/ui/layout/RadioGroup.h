#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace strobilo {

// A framed, captioned column of radio buttons whose selected index is the
// value. Click is emitted whenever the selection changes, by the user or by
// setItemIndex, as the handlers of the layout dialog expect.
class TRadioGroup : public QGroupBox {
    Q_OBJECT

public:
    TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent = nullptr);

    int itemIndex() const { return itemIndex_; }
    // -1 clears the selection; indices beyond the items select the last one.
    void setItemIndex(int index);

    int count() const;
    QString itemText(int index) const;
    void setItemText(int index, const QString &text);
    QRadioButton *button(int index) const;

signals:
    void Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrangeButtons();
    void buttonToggled(int index, bool checked);

    QButtonGroup *buttons_;
    int itemIndex_ = -1;
};

}  // namespace strobilo
