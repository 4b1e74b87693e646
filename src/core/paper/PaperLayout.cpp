/*
 * Lays a picture out on sheets of paper, in millimetres from the paper's corner. A picture, whole
 * or made from a strip plan, is reduced to a list of places where it may be cut, and both page
 * orientations are tried against that one list. Each try settles a scale and fills its pages
 * greedily; the better one then becomes a header rectangle and a source and target rectangle per
 * page.
 */
#include "core/paper/PaperLayout.h"

#include <algorithm>

namespace strobilo {

namespace {

constexpr double MarginMm = 12.0;
// Two lines of text and a little air above the picture.
constexpr double HeaderBandMm = 12.0;
// Kept free at the bottom of the header band, which leaves the text 10 of its 12 mm.
constexpr double HeaderGapMm = 2.0;
// Sizes are compared with this much room for rounding.
constexpr double Tolerance = 1e-9;

int extentAlong(const PaperPicture &picture, Qt::Orientation along)
{
    return along == Qt::Vertical ? picture.pixels.height() : picture.pixels.width();
}

// The places where a page may end, from 0 to the picture's extent: in the
// middle of the space between two slots that do not overlap.
std::vector<int> cutPlaces(const PaperPicture &picture, Qt::Orientation along)
{
    const int extent = extentAlong(picture, along);
    std::vector<std::pair<int, int>> spans = picture.slotSpans;
    // The sweep looks only at the next start, so the spans must ascend; reached is the furthest
    // end so far, since a long slot can outlast later ones. Spans 0 to 100 and 103 to 203 give a
    // cut at 101, while a next start below reached gives none.
    std::sort(spans.begin(), spans.end());
    std::vector<int> cuts{0};
    int reached = 0;
    for (std::size_t k = 0; k + 1 < spans.size(); ++k) {
        reached = std::max(reached, spans[k].second);
        const int next = spans[k + 1].first;
        if (next >= reached)
            cuts.push_back(std::clamp((reached + next) / 2, cuts.back(), extent));
    }
    cuts.push_back(extent);
    // Repeated places would stand for parts without pixels.
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    return cuts;
}

struct Candidate {
    QPageLayout::Orientation orientation;
    double millimetresPerPixel = 0.0;
    std::vector<int> pageEnds;
};

// Gives the scale and page ends for one orientation, or none when the picture's breadth or its
// largest part does not fit.
std::optional<Candidate> tryOrientation(const PaperPicture &picture, const PaperRequest &request,
                                        QPageLayout::Orientation orientation, const std::vector<int> &cuts,
                                        Qt::Orientation along)
{
    QSizeF paper = request.pageSize.size(QPageSize::Millimeter);
    if (orientation == QPageLayout::Landscape)
        paper.transpose();
    // On A4 this leaves 186 x 261 mm upright and 273 x 174 mm turned.
    const QSizeF room(paper.width() - 2 * MarginMm, paper.height() - 2 * MarginMm - HeaderBandMm);
    const double alongRoom = along == Qt::Vertical ? room.height() : room.width();
    const double acrossRoom = along == Qt::Vertical ? room.width() : room.height();
    const int acrossPixels = along == Qt::Vertical ? picture.pixels.width() : picture.pixels.height();
    int largestPart = 0;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
        largestPart = std::max(largestPart, cuts[i + 1] - cuts[i]);

    // Without a resolution the picture fills the room across, unless its largest part would then
    // be too long for a page: 1860 pixels on upright A4 give 0.1 mm per pixel as long as no part
    // exceeds 2610 pixels. A resolution asked for must be above 0, since it is divided by.
    const double scale = request.dotsPerInch ? 25.4 / *request.dotsPerInch
                                             : std::min(acrossRoom / acrossPixels, alongRoom / largestPart);
    // A fitted scale multiplied back can land a rounding error above the room, hence the
    // tolerance.
    if (acrossPixels * scale > acrossRoom * (1 + Tolerance) || largestPart * scale > alongRoom * (1 + Tolerance))
        return std::nullopt;

    Candidate candidate{orientation, scale, {}};
    std::size_t from = 0;
    while (from + 1 < cuts.size()) {
        // The first part is taken without a check because the largest one is known to fit, so the
        // loop moves on with each page. With cuts at 0, 100, 200 and 300 and room for 250 pixels,
        // pages end at 200 and 300.
        std::size_t to = from + 1;
        while (to + 1 < cuts.size() && (cuts[to + 1] - cuts[from]) * scale <= alongRoom * (1 + Tolerance))
            ++to;
        candidate.pageEnds.push_back(cuts[to]);
        from = to;
    }
    return candidate;
}

}  // namespace

PaperPicture wholePicture(QSize pixels)
{
    return PaperPicture{pixels, std::nullopt, {}};
}

PaperPicture stripPicture(const StripPlan &plan, const LayoutSettings &settings)
{
    const Qt::Orientation along = settings.orientation == 1 ? Qt::Horizontal : Qt::Vertical;
    PaperPicture picture{QSize(plan.canvasWidth, plan.canvasHeight), along, {}};
    // Each label is centred beside its strip, LabelHeight long along it.
    const int labelExtent = settings.labelHeight;
    for (std::int32_t k = 0; k < plan.slotCount(); ++k) {
        const IntRect excerpt = plan.excerptRect(k);
        const IntPoint label = plan.labelPoint(k);
        const int excerptFirst = along == Qt::Vertical ? excerpt.top : excerpt.left;
        const int excerptLast = along == Qt::Vertical ? excerpt.bottom : excerpt.right;
        const int labelFirst = along == Qt::Vertical ? label.y : label.x;
        // A label longer than its strip widens the span, so no cut falls through the label.
        picture.slotSpans.emplace_back(std::min(excerptFirst, labelFirst),
                                   std::max(excerptLast, labelFirst + labelExtent));
    }
    return picture;
}

std::optional<QPageSize> paperSizeNamed(const QString &name)
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("a4"))
        return QPageSize(QPageSize::A4);
    if (lower == QLatin1String("a3"))
        return QPageSize(QPageSize::A3);
    if (lower == QLatin1String("letter"))
        return QPageSize(QPageSize::Letter);
    return std::nullopt;
}

PictureTooLargeForPaper::PictureTooLargeForPaper(double widthMm, double heightMm, double dotsPerInch)
    : std::runtime_error(QStringLiteral("at %1 pixels per inch the picture is %2 x %3 mm, larger than the page")
                             .arg(dotsPerInch)
                             .arg(widthMm, 0, 'f', 1)
                             .arg(heightMm, 0, 'f', 1)
                             .toStdString())
    , widthMm(widthMm)
    , heightMm(heightMm)
{
}

PaperLayout layOutOnPaper(const PaperPicture &picture, const PaperRequest &request)
{
    // Also keeps the divisions by the picture's size from meeting a zero.
    if (picture.pixels.isEmpty())
        throw std::invalid_argument("no picture to lay out");
    const Qt::Orientation along = picture.continuesAlong.value_or(Qt::Vertical);
    const std::vector<int> cuts =
        picture.continuesAlong ? cutPlaces(picture, along) : std::vector<int>{0, extentAlong(picture, along)};

    std::optional<Candidate> best;
    for (const QPageLayout::Orientation orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        std::optional<Candidate> candidate = tryOrientation(picture, request, orientation, cuts, along);
        if (!candidate)
            continue;
        // Portrait comes first and gives way only to something strictly better, so a tie stays
        // portrait. A whole picture of 400 x 300 pixels fitted to A4 gets 0.465 mm per pixel
        // upright and 0.58 turned, so it is turned.
        if (!best || candidate->pageEnds.size() < best->pageEnds.size()
            || (candidate->pageEnds.size() == best->pageEnds.size()
                && candidate->millimetresPerPixel > best->millimetresPerPixel * (1 + Tolerance)))
            best = std::move(candidate);
    }
    if (!best) {
        const double scale = 25.4 / request.dotsPerInch.value_or(1.0);
        throw PictureTooLargeForPaper(picture.pixels.width() * scale, picture.pixels.height() * scale,
                                      request.dotsPerInch.value_or(0.0));
    }

    PaperLayout layout;
    layout.page = QPageLayout(request.pageSize, best->orientation, QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm),
                              QPageLayout::Millimeter);
    layout.millimetresPerPixel = best->millimetresPerPixel;
    // The whole sheet, already turned and with its margins, which is why they are taken off by
    // hand below.
    const QSizeF paper = layout.page.fullRect(QPageLayout::Millimeter).size();
    layout.header = QRectF(MarginMm, MarginMm, paper.width() - 2 * MarginMm, HeaderBandMm - HeaderGapMm);
    int from = 0;
    // Page ends are exclusive: each page starts at the pixel where the one before ended, so none
    // is lost or repeated.
    for (const int to : best->pageEnds) {
        const QRect source = along == Qt::Vertical ? QRect(0, from, picture.pixels.width(), to - from)
                                                   : QRect(from, 0, to - from, picture.pixels.height());
        const QRectF target(MarginMm, MarginMm + HeaderBandMm, source.width() * layout.millimetresPerPixel,
                            source.height() * layout.millimetresPerPixel);
        layout.pages.push_back(PaperPage{source, target});
        from = to;
    }
    return layout;
}

}  // namespace strobilo
