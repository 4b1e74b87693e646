#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace strobilo {

// A panel that shows the player's current frame at natural size at its
// top-left corner. Without a frame it shows its caption centred on its
// background colour, like a plain panel.
class VideoDisplay : public QWidget {
    Q_OBJECT
public:
    explicit VideoDisplay(QWidget *parent = nullptr);

    void setCaption(const QString &caption);
    QString caption() const;

    void setFrame(const QImage &frame);
    void clearFrame();
    const QImage &frame() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString caption_;
    QImage frame_;
};

}  // namespace strobilo
