#pragma once

#include "core/image/ImageFile.h"
#include "core/strip/StripCapture.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace strobilo {

// The whole picture as pictures shows it now, as an output image in that
// pixel format. The size is checked against the limit every output keeps
// (ImageTooLarge) before any picture is asked for.
StripImage captureWholeFrame(PictureSource &pictures, const IntRect &pictureRect, std::int32_t pixelFormat);

struct SeriesRequest {
    CaptureScene scene;
    std::int32_t timeLapse = 1;
    std::int32_t pixelFormat = 0;
    IntRect pictureRect;  // the whole picture, in client coordinates
    QString base;         // see seriesBase()
    QString folder;       // empty: the current working folder
    ImageFileFormat format = ImageFileFormat::Bmp;
    QString film;         // the film read, never written over; empty: not checked
};

// Writes frame first, first + TimeLapse, ... up to and including the scene's
// last frame, each whole, as base-001.bmp, base-002.bmp, ... (or .png in
// that format). Files of the same names are replaced (existingSeriesNumbers
// tells which there are). Whether the first file can be made is checked
// before the first frame is sought (FileWriteError). A file that cannot be
// written ends the export with SeriesFileError naming the file as built
// and counting the files written before it, which stay. Like a strip
// capture, it stops when a step does not move the player forward and never
// steps past the last frame.
class SeriesExport {
public:
    // Called once after every frame captured; answers false to end the
    // export there. Files are written on a second thread while the next
    // frames are captured; run answers once all it captured are written.
    using AfterFile = std::function<bool()>;

    SeriesExport(FrameStepper &player, PictureSource &pictures);

    // Answers the number of files written.
    int run(const SeriesRequest &request, const AfterFile &afterFile = {});

private:
    FrameStepper &player_;
    PictureSource &pictures_;
};

}  // namespace strobilo
