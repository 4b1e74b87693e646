#pragma once

#include "core/document/Document.h"
#include "core/strip/LabelText.h"
#include "core/strip/LayoutSettings.h"

#include <QImage>
#include <QWidget>

#include <optional>

class QPainter;

namespace strobilo {

// The schematic sketch of a strip image in the layout dialog: background,
// line pattern and three sample strips, each a coloured band with a sample
// picture and a time label. Every change of the settings redraws it on
// screen; each paint draws everything afresh and measures the label band.
// For an overlay with the film's view at hand it shows instead which pixels
// of the frame shown count as the object at the settings' threshold:
// those tinted magenta over the excerpt.
class LayoutPreview : public QWidget {
    Q_OBJECT

public:
    static constexpr int Size = 269;

    explicit LayoutPreview(QWidget *parent = nullptr);

    // Of the settings, orientation, sequence, stamp side, pattern,
    // background colour, line spacing, strip gap and time lapse are drawn.
    void setSettings(const LayoutSettings &settings);
    // What the overlay sees of the film; nothing for the sketch alone.
    void setOverlayView(std::optional<OverlayView> view);
    bool showsObjectPixels() const;

signals:
    // After every paint: the label band measured in the label font.
    void labelBandMeasured(const strobilo::LabelBand &band);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int BandSize = 70;       // a strip's band across it
    static constexpr int PictureOffset = 35;  // the unshifted picture stands at Size / 2 - 35
    static constexpr double FramesPerSecond = 15.0;  // of the label times

    void paintPattern(QPainter &canvas) const;
    void paintHorizontalStrip(QPainter &canvas, const LabelBand &label, int i) const;
    void paintVerticalStrip(QPainter &canvas, const LabelBand &label, int i) const;
    void paintOverlay(QPainter &canvas, const LabelBand &label) const;
    void paintLabel(QPainter &canvas, int x, int y, int angle, int i) const;
    void paintObjectPixels(QPainter &canvas);
    int stripStart(int i) const;

    LayoutSettings settings_{};
    std::optional<OverlayView> view_;
    // The tinted excerpt and the threshold it was made for.
    QImage tinted_;
    int tintedThreshold_ = -1;
};

}  // namespace strobilo
