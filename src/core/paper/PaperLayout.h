#pragma once

#include "core/strip/StripPlan.h"

#include <QPageLayout>
#include <QPageSize>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace strobilo {

// What the page layout needs of a picture: its size and, for a strip, the
// parts that must stay together on one page.
struct PaperPicture {
    QSize pixels;
    // The direction in which the picture may continue on the next page:
    // Qt::Vertical for strips one below the other, Qt::Horizontal for strips
    // side by side; none for a picture that must stay whole.
    std::optional<Qt::Orientation> continuesAlong;
    // Each slot's extent along that direction, first and one past last
    // pixel: its excerpt with its label.
    std::vector<std::pair<int, int>> slotSpans;
};

// A whole picture, such as the stroboscopic one.
PaperPicture wholePicture(QSize pixels);
// A strip image made by plan with settings' label band.
PaperPicture stripPicture(const StripPlan &plan, const LayoutSettings &settings);

// How the picture is to be put on paper.
struct PaperRequest {
    QPageSize pageSize{QPageSize::A4};
    // Picture pixels per inch on paper; none: as large as the page allows
    // across the picture (the page's width for strips one below the other).
    std::optional<double> dotsPerInch;
};

// "a4", "a3" or "letter" (any case); none for anything else.
std::optional<QPageSize> paperSizeNamed(const QString &name);

// One page: which pixels of the picture it carries and where, in
// millimetres from the paper's top-left corner.
struct PaperPage {
    QRect source;
    QRectF target;
};

struct PaperLayout {
    // Size and orientation of the paper, the margins in millimetres.
    QPageLayout page;
    double millimetresPerPixel = 0.0;
    // The header band at the top of each page, in millimetres.
    QRectF header;
    std::vector<PaperPage> pages;

    double dotsPerInch() const { return 25.4 / millimetresPerPixel; }
};

// A picture, or a part that must stay whole, that is larger than the page at
// the resolution asked for.
class PictureTooLargeForPaper : public std::runtime_error {
public:
    PictureTooLargeForPaper(double widthMm, double heightMm, double dotsPerInch);
    double widthMm;
    double heightMm;
};

// Lays the picture out on pages of the requested size, in the orientation
// that needs fewer pages (then: shows it larger; then: portrait). A picture
// that may continue is cut only between its slots, each page taking as many
// whole slots as fit. Raises PictureTooLargeForPaper when a part that must
// stay whole does not fit at the requested resolution.
PaperLayout layOutOnPaper(const PaperPicture &picture, const PaperRequest &request);

}  // namespace strobilo
