/*
 * Makes room for a glyph beside a menu bar caption and paints both. Sizing and drawing must agree
 * on the glyph size and the gap, so both use the same constants. Items without an icon, and all
 * other elements, go to the base style unchanged.
 */
#include "ui/common/GlyphMenuBarStyle.h"

#include "ui/common/Glyphs.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

namespace strobilo {

namespace {

constexpr int GlyphGap = 4;

const QStyleOptionMenuItem *itemWithGlyph(const QStyleOption *option)
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    return item && !item->icon.isNull() ? item : nullptr;
}

}  // namespace

QSize GlyphMenuBarStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                          const QWidget *widget) const
{
    if (type == CT_MenuBarItem) {
        if (const QStyleOptionMenuItem *item = itemWithGlyph(option)) {
            // Measured with the mnemonic flag so that the "&" takes no width. A caption of 40 x 16
            // gives a content of 14 + 4 + 40 = 58 by 16, to which the base style applies its own
            // margins.
            const QSize text = item->fontMetrics.size(Qt::TextShowMnemonic, item->text);
            const QSize content(MenuGlyphSize + GlyphGap + text.width(), qMax(MenuGlyphSize, text.height()));
            return QProxyStyle::sizeFromContents(type, option, content, widget);
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void GlyphMenuBarStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                    const QWidget *widget) const
{
    const QStyleOptionMenuItem *item = element == CE_MenuBarItem ? itemWithGlyph(option) : nullptr;
    if (!item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The base style gets a copy without text and icon, so it paints just the item's background
    // and highlight.
    QStyleOptionMenuItem background = *item;
    background.text.clear();
    background.icon = QIcon();
    QProxyStyle::drawControl(element, &background, painter, widget);

    const bool enabled = item->state & State_Enabled;
    const QRect content = item->rect.adjusted(4, 0, -4, 0);
    // QRect::center() rounds down, which the + 1 makes up for: in an item 22 high from 0 the
    // centre is 10, so the glyph covers rows 4 to 17 with 4 rows free on either side.
    const QRect glyphRect(content.left(), content.center().y() - MenuGlyphSize / 2 + 1, MenuGlyphSize, MenuGlyphSize);
    painter->drawPixmap(glyphRect, item->icon.pixmap(MenuGlyphSize, enabled ? QIcon::Normal : QIcon::Disabled));

    int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    flags |= styleHint(SH_UnderlineShortcut, item, widget) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
    const QRect textRect = content.adjusted(MenuGlyphSize + GlyphGap, 0, 0, 0);
    drawItemText(painter, textRect, flags, item->palette, enabled, item->text, QPalette::ButtonText);
}

}  // namespace strobilo
