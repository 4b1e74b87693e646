#pragma once

#include "ui/videou/VideoDisplay.h"

namespace strobilo {

// The film panel: the player's display, framed like a sunken panel with a
// raised bevel while it has no frame to show. A frame covers the whole
// panel, so nothing of the film is hidden behind the bevel.
class TVideoPanel : public VideoDisplay {
    Q_OBJECT
public:
    explicit TVideoPanel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

}  // namespace strobilo
