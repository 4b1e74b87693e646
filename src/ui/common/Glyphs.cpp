/*
 * Paints the program's small pictures in code, pixel by pixel, without image files. menuGlyph()
 * starts from a transparent square and lets one draw function per glyph paint on it, while the
 * application icon is composed in a loop over its three strips. Coordinates are whole pixels for
 * the fixed sizes in the header, so changing a size constant does not scale the drawings. Later
 * shapes cover earlier ones, which makes the order of the calls part of each picture.
 */
#include "ui/common/Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>

namespace strobilo {

namespace {

const QColor Outline(0, 0, 0);
const QColor FolderYellow(255, 204, 0);
const QColor FolderShade(204, 153, 0);
// Some colours serve several glyphs: this one also marks the scene start and the printer's lamp,
// and StopRed the scene end.
const QColor PlayGreen(0, 160, 0);
const QColor StopRed(220, 0, 0);
const QColor FilmGrey(64, 64, 64);
const QColor DiskBlue(0, 64, 160);
const QColor PaperWhite(255, 255, 255);
const QColor MetalGrey(192, 192, 192);
const QColor DoorBrown(153, 102, 51);
const QColor HelpBlue(0, 0, 192);
const QColor HelpYellow(255, 255, 0);
const QColor FrameBlue(0, 0, 255);
const QColor CrossRed(255, 0, 0);

QImage blankImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it must be filled before anything is painted on it.
    image.fill(Qt::transparent);
    return image;
}

void drawOpenFolder(QPainter &p)
{
    p.setPen(Outline);
    p.setBrush(FolderShade);
    p.drawPolygon(QPolygon({QPoint(0, 2), QPoint(4, 2), QPoint(5, 3), QPoint(11, 3), QPoint(11, 12), QPoint(0, 12)}));
    p.setBrush(FolderYellow);
    p.drawPolygon(QPolygon({QPoint(0, 12), QPoint(3, 6), QPoint(13, 6), QPoint(11, 12)}));
}

void drawPlay(QPainter &p)
{
    p.setPen(Outline);
    p.setBrush(PlayGreen);
    p.drawPolygon(QPolygon({QPoint(3, 1), QPoint(12, 6), QPoint(12, 7), QPoint(3, 12)}));
}

void drawStop(QPainter &p)
{
    p.setPen(Outline);
    p.setBrush(StopRed);
    // With a one-pixel pen, drawRect() covers one pixel more each way than its size: this square
    // spans 2 to 11. fillRect() covers exactly the size given.
    p.drawRect(2, 2, 9, 9);
}

void drawFilmStrip(QPainter &p, const QColor &frameColour)
{
    p.fillRect(2, 0, 10, 14, FilmGrey);
    // The holes start at rows 1, 4, 7, 10 and 13; the last is cut off by the picture's lower edge.
    for (int y = 1; y < 14; y += 3) {
        p.fillRect(3, y, 1, 2, PaperWhite);
        p.fillRect(10, y, 1, 2, PaperWhite);
    }
    p.fillRect(5, 1, 4, 5, MetalGrey);
    p.fillRect(5, 8, 4, 5, frameColour);
}

void drawLayout(QPainter &p)
{
    p.setPen(Outline);
    p.setBrush(PaperWhite);
    p.drawRect(0, 1, 13, 4);
    // Drawn second, so the upright bar covers the lying one where they cross.
    p.drawRect(7, 0, 4, 13);
}

void drawFloppy(QPainter &p)
{
    p.setPen(Outline);
    p.setBrush(DiskBlue);
    p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(12, 0), QPoint(13, 1), QPoint(13, 13), QPoint(0, 13)}));
    p.fillRect(3, 1, 7, 5, PaperWhite);
    p.fillRect(3, 8, 8, 5, MetalGrey);
    p.fillRect(8, 9, 2, 3, Outline);
}

void drawPrinter(QPainter &p)
{
    p.setPen(Outline);
    p.setBrush(PaperWhite);
    p.drawRect(3, 0, 7, 5);
    p.setBrush(MetalGrey);
    p.drawRect(0, 5, 13, 5);
    p.setBrush(PaperWhite);
    // The lower sheet comes after the body and overlaps its bottom rows, so it seems to come out
    // of the printer.
    p.drawRect(3, 9, 7, 4);
    p.fillRect(11, 7, 1, 1, PlayGreen);
}

void drawDoor(QPainter &p)
{
    p.setPen(Outline);
    p.setBrush(Qt::NoBrush);
    p.drawRect(2, 0, 9, 13);
    p.fillRect(3, 1, 8, 12, Outline);
    p.setBrush(DoorBrown);
    // The leaf covers the left of the black opening, and the strip left dark beside it makes the
    // door look ajar.
    p.drawPolygon(QPolygon({QPoint(3, 0), QPoint(8, 2), QPoint(8, 13), QPoint(3, 13)}));
    p.fillRect(7, 7, 1, 1, HelpYellow);
}

void drawHelp(QPainter &p)
{
    p.setPen(Outline);
    p.setBrush(HelpBlue);
    p.drawRect(0, 0, 13, 13);
    p.setPen(QPen(HelpYellow, 2));
    // Without this, drawPath() would also fill the area enclosed by the open curve.
    p.setBrush(Qt::NoBrush);
    QPainterPath hook;
    hook.moveTo(4, 5);
    hook.cubicTo(4, 1.5, 10, 1.5, 10, 5);
    hook.cubicTo(10, 7, 7, 7, 7, 9);
    p.drawPath(hook);
    p.fillRect(6, 10, 2, 2, HelpYellow);
}

}  // namespace

QImage menuGlyph(MenuGlyph glyph)
{
    QImage image = blankImage(MenuGlyphSize);
    QPainter p(&image);
    switch (glyph) {
    case MenuGlyph::OpenFolder: drawOpenFolder(p); break;
    case MenuGlyph::Play: drawPlay(p); break;
    case MenuGlyph::Stop: drawStop(p); break;
    case MenuGlyph::SceneStart: drawFilmStrip(p, PlayGreen); break;
    case MenuGlyph::SceneEnd: drawFilmStrip(p, StopRed); break;
    case MenuGlyph::Layout: drawLayout(p); break;
    case MenuGlyph::Floppy: drawFloppy(p); break;
    case MenuGlyph::Printer: drawPrinter(p); break;
    case MenuGlyph::Door: drawDoor(p); break;
    case MenuGlyph::Help: drawHelp(p); break;
    }
    return image;
}

QImage applicationIconImage()
{
    // 3 x 5 pixel digits, one string per row.
    static const char *const digits[3][5] = {
        {".#.", "##.", ".#.", ".#.", "###"},
        {"##.", "..#", ".#.", "#..", "###"},
        {"##.", "..#", ".#.", "..#", "##."},
    };
    QImage image = blankImage(ApplicationIconSize);
    QPainter p(&image);
    for (int strip = 0; strip < 3; ++strip) {
        // The strips begin at columns 0, 5 and 10 and are 5 wide, so the icon's last column stays
        // transparent.
        const int left = strip * 5;
        p.fillRect(left, 0, 5, 16, PaperWhite);
        p.setPen(FrameBlue);
        p.drawRect(left, 0, 4, 15);
        // The crosses start at rows 2, 4 and 6 and are 3 high. The lowest ends at row 8, just
        // above the digits, which begin at row 9.
        const int crossTop = 2 + strip * 2;
        p.setPen(CrossRed);
        p.drawLine(left + 1, crossTop, left + 3, crossTop + 2);
        p.drawLine(left + 3, crossTop, left + 1, crossTop + 2);
        p.setPen(Outline);
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 3; ++column) {
                if (digits[strip][row][column] == '#')
                    p.drawPoint(left + 1 + column, 9 + row);
            }
        }
    }
    return image;
}

QIcon applicationIcon()
{
    // QPixmap needs a running GUI application, so this must not be called before the application
    // object exists; the QImage functions have no such need.
    return QIcon(QPixmap::fromImage(applicationIconImage()));
}

}  // namespace strobilo
