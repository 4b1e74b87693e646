#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace strobilo {

// The film panel: shows the player's current frame at its top-left corner,
// or, without one, its caption centred on its background colour inside a
// sunken frame with a raised bevel. A frame covers the whole panel, so
// nothing of the film is hidden behind the bevel.
class VideoPanel : public QWidget {
    Q_OBJECT
public:
    explicit VideoPanel(QWidget *parent = nullptr);

    void setCaption(const QString &caption);
    QString caption() const { return caption_; }

    // A null frame shows the caption; a frame of another size than the
    // panel's shows scaled to fit it.
    void setFrame(const QImage &frame);
    const QImage &frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString caption_;
    QImage frame_;
};

}  // namespace strobilo
