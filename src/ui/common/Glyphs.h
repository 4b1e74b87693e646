#pragma once

#include <QIcon>
#include <QImage>

namespace strobilo {

// The pictures beside the main menu's captions, 14 x 14 pixels each.
enum class MenuGlyph {
    OpenFolder,      // yellow folder, opened
    Play,            // green triangle pointing right
    Stop,            // red square
    SceneStart,      // film strip with a green frame
    SceneEnd,        // film strip with a red frame
    Layout,          // a horizontal and a vertical white bar, outlined
    Floppy,          // floppy disk
    Printer,         // printer
    Door,            // open door
    Help,            // yellow question mark on blue
};

inline constexpr int MenuGlyphSize = 14;
inline constexpr int ApplicationIconSize = 16;

QImage menuGlyph(MenuGlyph glyph);

// Three upright strips edged in blue, numbered 1, 2, 3 at the bottom, each
// with a red cross a little lower than in the strip before; 16 x 16 pixels.
QImage applicationIconImage();
QIcon applicationIcon();

}  // namespace strobilo
