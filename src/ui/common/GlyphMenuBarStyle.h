#pragma once

#include <QProxyStyle>

namespace strobilo {

// Menu bar items that carry both a glyph and a caption, the glyph on the
// left. (Qt's own menu bar shows an item's icon instead of its caption.)
class GlyphMenuBarStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
};

}  // namespace strobilo
