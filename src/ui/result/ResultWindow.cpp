/*
 * Takes a finished strip image from screen to file, PDF or printer. The film and paper description
 * are set first; showImage then stores the image in shown_, hands its pixels to the view, sizes
 * the window and works out the zoom at which everything fits. The save, print and PDF actions read
 * shown_ and do nothing while it is null. A save or PDF updates the last folder, which both
 * dialogs open in next time. Closing drops the picture, while film, paper description, folder and
 * format stay for the next image.
 */
#include "ui/result/ResultWindow.h"

#include "core/image/StripImage.h"
#include "ui/common/ErrorTexts.h"
#include "ui/common/MessageBoxes.h"
#include "ui/result/StripPictureView.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace strobilo {

namespace {

// Goes by the filter's position in imageFileFilters(): index 1 is PNG, and everything else, an
// unknown filter (-1) included, counts as BMP. chooseFileName uses the same order the other way
// round, so reordering the list means changing both places.
ImageFileFormat formatOfFilter(const QString &filter)
{
    return imageFileFilters().indexOf(filter) == 1 ? ImageFileFormat::Png : ImageFileFormat::Bmp;
}

}  // namespace

ResultWindow::ResultWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , scrollArea_(new QScrollArea(this))
    , pictureView_(new StripPictureView)
    , controls_(new QWidget(this))
    , saveButton_(new QPushButton(QStringLiteral("&Speichern …"), controls_))
    , closeButton_(new QPushButton(QStringLiteral("S&chließen"), controls_))
    , zoomHint_(new QLabel(QStringLiteral("Strg + Mausrad: Zoom   Strg+0: 100 %   Strg+F: ganzes Bild"), controls_))
    , printButton_(new QPushButton(QStringLiteral("&Drucken …"), controls_))
    , pdfButton_(new QPushButton(QStringLiteral("Als &PDF speichern …"), controls_))
    , dotsPerInch_(new QSpinBox(controls_))
    , paperSize_(new QComboBox(controls_))
    , saveDialog_(new QFileDialog(this))
    , pdfDialog_(new QFileDialog(this))
{
    setObjectName(QStringLiteral("Form2"));
    pictureView_->setObjectName(QStringLiteral("Image1"));
    scrollArea_->setObjectName(QStringLiteral("ScrollBox1"));
    controls_->setObjectName(QStringLiteral("SaveQuestion"));
    saveDialog_->setObjectName(QStringLiteral("SaveDialog1"));

    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setAlignment(Qt::AlignCenter);
    // The view was created without a parent; the scroll area takes ownership of it here.
    scrollArea_->setWidget(pictureView_);

    auto *staysOpen = new QLabel(QStringLiteral("Die Grafik bleibt hier, bis Sie das Fenster schließen."), controls_);
    staysOpen->setObjectName(QStringLiteral("StaysOpenHint"));
    saveButton_->setObjectName(QStringLiteral("SaveButton"));
    closeButton_->setObjectName(QStringLiteral("CloseButton"));
    saveButton_->setDefault(true);
    connect(saveButton_, &QPushButton::clicked, this, &ResultWindow::saveShownImage);
    connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
    auto *saveRow = new QHBoxLayout;
    saveRow->addWidget(staysOpen);
    saveRow->addStretch();
    saveRow->addWidget(saveButton_);
    saveRow->addWidget(closeButton_);
    auto *controlsLayout = new QVBoxLayout(controls_);
    controlsLayout->setContentsMargins(6, 4, 6, 4);
    controlsLayout->addLayout(saveRow);

    printButton_->setObjectName(QStringLiteral("PrintButton"));
    pdfButton_->setObjectName(QStringLiteral("PdfButton"));
    dotsPerInch_->setObjectName(QStringLiteral("DotsPerInch"));
    paperSize_->setObjectName(QStringLiteral("PaperSize"));
    // 0 stands for "as large as the page allows".
    dotsPerInch_->setRange(0, 2400);
    // Qt shows this text in place of the number at the minimum value only, so it depends on the
    // range starting at 0. paperRequest turns that 0 into "no resolution given".
    dotsPerInch_->setSpecialValueText(QStringLiteral("seitenfüllend"));
    dotsPerInch_->setSuffix(QStringLiteral(" Pixel pro Zoll"));
    // Each entry carries its QPageSize id as item data, which paperRequest casts back. Another
    // paper therefore needs only another entry here, and the visible text can change freely.
    paperSize_->addItem(QStringLiteral("A4"), int(QPageSize::A4));
    paperSize_->addItem(QStringLiteral("A3"), int(QPageSize::A3));
    paperSize_->addItem(QStringLiteral("Letter"), int(QPageSize::Letter));
    auto *paperRow = new QHBoxLayout;
    auto *sizeLabel = new QLabel(QStringLiteral("&Größe auf Papier:"), controls_);
    sizeLabel->setBuddy(dotsPerInch_);
    paperRow->addWidget(sizeLabel);
    paperRow->addWidget(dotsPerInch_);
    paperRow->addWidget(paperSize_);
    paperRow->addStretch();
    paperRow->addWidget(printButton_);
    paperRow->addWidget(pdfButton_);
    controlsLayout->addLayout(paperRow);
    connect(printButton_, &QPushButton::clicked, this, &ResultWindow::printOnPaper);
    connect(pdfButton_, &QPushButton::clicked, this, &ResultWindow::saveAsPdf);
    controlsLayout->addWidget(zoomHint_);
    zoomHint_->setObjectName(QStringLiteral("ZoomHint"));

    // The window is sized to the image plus the controls' full height: a
    // small image's area may be smaller than a scroll area would ask for,
    // and the rows below it never give up any of their height.
    scrollArea_->setMinimumSize(1, 1);
    controls_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *layout = new QVBoxLayout(this);
    // showImage computes the window's height as image area plus controls, with nothing between or
    // around them. A margin or spacing here would make the viewport smaller than that sum, and a
    // fitted picture would no longer fit.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scrollArea_, 1);
    layout->addWidget(controls_);

    saveDialog_->setWindowTitle(QStringLiteral("Speichern unter"));
    saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
    saveDialog_->setFileMode(QFileDialog::AnyFile);
    saveDialog_->setNameFilters(imageFileFilters());
    // Choosing a filter changes the format: a name typed without extension
    // takes the filter's, and a name with the other format's extension
    // changes to this one.
    connect(saveDialog_, &QFileDialog::filterSelected, this, [this](const QString &filter) {
        const QString suffix = imageFileSuffix(formatOfFilter(filter));
        saveDialog_->setDefaultSuffix(suffix);
        const QFileInfo typed(saveDialog_->selectedFiles().value(0));
        // Compared in lower case, so FILM.BMP counts as a BMP name too. Only the last suffix is
        // exchanged: with PNG chosen, film.a.bmp becomes film.a.png, while film.v2 is left as
        // typed because v2 belongs to neither format.
        const QString typedSuffix = typed.suffix().toLower();
        if (typedSuffix != suffix
            && (typedSuffix == imageFileSuffix(ImageFileFormat::Bmp)
                || typedSuffix == imageFileSuffix(ImageFileFormat::Png)))
            saveDialog_->selectFile(typed.completeBaseName() + QLatin1Char('.') + suffix);
    });

    pdfDialog_->setObjectName(QStringLiteral("PdfDialog1"));
    pdfDialog_->setWindowTitle(QStringLiteral("Als PDF speichern"));
    pdfDialog_->setAcceptMode(QFileDialog::AcceptSave);
    pdfDialog_->setFileMode(QFileDialog::AnyFile);
    pdfDialog_->setNameFilter(QStringLiteral("PDF (*.pdf)"));
    pdfDialog_->setDefaultSuffix(QStringLiteral("pdf"));

    // The shortcuts are children of the window and work while it is active, whichever of its
    // buttons or fields has the focus.
    const auto addShortcut = [this](const QKeySequence &keys, auto action) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
    };
    addShortcut(QKeySequence::ZoomIn, [this] { pictureView_->zoomIn(); });
    // On keyboards where plus is Shift and the equals key, this zooms in without Shift.
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { pictureView_->zoomIn(); });
    addShortcut(QKeySequence::ZoomOut, [this] { pictureView_->zoomOut(); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { showActualSize(); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { fitToWindow(); });
}

// Measures the image at 100 %, decides whether it fits, and derives window size and zoom from
// that. A null image is refused before anything changes, so the picture shown until then stays.
void ResultWindow::showImage(const StripImage &image)
{
    if (image.isNull())
        throw std::invalid_argument("no strip image to show");
    shown_ = image;
    // This also sets the view's zoom back to 1.0, so fitToWindow has to come after it.
    pictureView_->setPicture(image.pixels());

    const QScreen *shownOn = screen();
    // Without a screen the area is made so large that practically every image counts as fitting.
    const QRect area = shownOn ? shownOn->availableGeometry() : QRect(QPoint(0, 0), QSize(32767, 32767));
    const QSize framed = StripPictureView::framedSize(image.pixels().size(), 1.0);
    // The zoom keys are named below the buttons only when they are needed.
    zoomHint_->hide();
    // Measured with the hint hidden first, since the hint adds a row. If the image does not fit,
    // the hint is shown and the height measured again; that only takes room away, so the decision
    // need not be made a second time.
    QSize controls = controls_->sizeHint();
    const bool fits = framed.width() <= area.width() && framed.height() <= area.height() - controls.height();
    if (!fits) {
        zoomHint_->show();
        controls = controls_->sizeHint();
    }
    const QSize room(area.width(), area.height() - controls.height());

    // At 100 % a larger image needs scroll bars; the window keeps room for
    // them so that the way back to 100 % does not hide the image's edge.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Too high an image needs a vertical bar, which costs width, and too wide a one a horizontal
    // bar, which costs height. With room for 1920 x 940, a framed strip of 806 x 5006 and bars of
    // 16, the window is planned 822 wide and then cut to 940 high.
    QSize window = framed;
    if (!fits) {
        if (framed.height() > room.height())
            window.rwidth() += scrollBar;
        if (framed.width() > room.width())
            window.rheight() += scrollBar;
    }
    // The order matters: the image area is first limited to the room left over, then widened to
    // the controls so that a narrow strip does not cut off the buttons. The last limit applies
    // when the controls themselves are wider than the screen.
    window = window.boundedTo(room).expandedTo(QSize(controls.width(), 0));
    window.rheight() += controls.height();
    window = window.boundedTo(area.size());
    // The fixed size keeps fittingZoom_ right for as long as this image is shown, because it is
    // computed only here and not on a resize.
    setFixedSize(window);

    const QSize viewport(window.width(), window.height() - controls.height());
    // The frame is taken off first because it keeps its width at every zoom. An 800 x 5000 image
    // in a viewport of 822 x 940 gives 816 / 800 and 934 / 5000, so the zoom is 0.1868. The 1.0 in
    // the list keeps small images from being enlarged.
    fittingZoom_ = std::min({1.0,
                             double(viewport.width() - 2 * StripPictureView::FrameWidth) / image.width(),
                             double(viewport.height() - 2 * StripPictureView::FrameWidth) / image.height()});
    scrollArea_->setHorizontalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    scrollArea_->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    fitToWindow();

    // The available area need not start at 0, for instance beside a task bar or on a second
    // screen, so its corner is added.
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    show();
    // The keys for zoom and saving go to this window at once.
    activateWindow();
    saveButton_->setFocus();
}

void ResultWindow::showActualSize()
{
    pictureView_->setZoom(1.0);
}

void ResultWindow::fitToWindow()
{
    pictureView_->setZoom(fittingZoom_);
}

// Cancelling the dialog answers false without a message. Folder and format are remembered only
// once the file is written, so a failed save does not alter what the next dialog proposes.
bool ResultWindow::saveShownImage()
{
    if (shown_.isNull())
        return false;
    const QString fileName = chooseFileName();
    if (fileName.isEmpty())
        return false;
    try {
        saveImageFile(shown_, fileName, inputFilm_);
    } catch (const std::exception &error) {
        showErrorBox(errorText(error));
        return false;
    }
    // Taken from the file name and not from the dialog's filter, as a typed extension may differ
    // from the filter.
    lastSavedFormat_ = imageFileFormatFor(fileName);
    lastSaveFolder_ = QFileInfo(fileName).absolutePath();
    emit savedAs(lastSavedFormat_);
    return true;
}

QString ResultWindow::proposedFileName() const
{
    return resultFileName(inputFilm_, kind_, lastSavedFormat_);
}

// A remembered folder that no longer exists is passed over but not forgotten: once it is back, for
// instance on a drive plugged in again, it is used again.
QString ResultWindow::startFolder() const
{
    if (!lastSaveFolder_.isEmpty() && QFileInfo(lastSaveFolder_).isDir())
        return lastSaveFolder_;
    if (!inputFilm_.isEmpty())
        return QFileInfo(inputFilm_).absolutePath();
    return QDir::homePath();
}

void ResultWindow::setPaperSheet(const PaperPicture &picture, const PaperCaption &caption)
{
    paperPicture_ = picture;
    paperCaption_ = caption;
}

// Reads the controls anew on each call, so a change applies to the next print or PDF. A resolution
// of 0 leaves dotsPerInch empty, meaning as large as the page allows.
PaperRequest ResultWindow::paperRequest() const
{
    PaperRequest request{QPageSize(QPageSize::PageSizeId(paperSize_->currentData().toInt())), std::nullopt};
    if (dotsPerInch_->value() > 0)
        request.dotsPerInch = dotsPerInch_->value();
    return request;
}

// Only the pixel sizes are compared, so a description of another image of equal size would be
// accepted. setPaperSheet therefore has to be called for each image that has one.
PaperPicture ResultWindow::paperPicture() const
{
    // A description left from another image does not fit this one.
    if (paperPicture_.pixels != shown_.pixels().size())
        return wholePicture(shown_.pixels().size());
    return paperPicture_;
}

// Only the resolution is passed on. The paper is chosen in the print dialog, so the paper box in
// this window matters for the PDF alone.
void ResultWindow::printOnPaper()
{
    if (shown_.isNull())
        return;
    try {
        printer_.print(this, shown_, paperPicture(), paperCaption_, paperRequest().dotsPerInch);
    } catch (const std::exception &error) {
        showErrorBox(errorText(error));
    }
}

// The layout worked out before the dialog is the one written, so the file matches what was
// checked. The PDF shares the last folder with image saves but leaves lastSavedFormat_ alone and
// emits no savedAs.
void ResultWindow::saveAsPdf()
{
    if (shown_.isNull())
        return;
    try {
        // A picture too large for the page is reported before a name is asked.
        const PaperLayout layout = layOutOnPaper(paperPicture(), paperRequest());
        pdfDialog_->setDirectory(startFolder());
        pdfDialog_->selectFile(QFileInfo(proposedFileName()).completeBaseName() + QStringLiteral(".pdf"));
        if (pdfDialog_->exec() != QDialog::Accepted || pdfDialog_->selectedFiles().isEmpty())
            return;
        const QString fileName = pdfDialog_->selectedFiles().first();
        savePaperPdf(shown_, layout, paperCaption_, fileName, inputFilm_);
        lastSaveFolder_ = QFileInfo(fileName).absolutePath();
    } catch (const std::exception &error) {
        showErrorBox(errorText(error));
    }
}

void ResultWindow::setLastSaveFolder(const QString &folder)
{
    lastSaveFolder_ = folder;
}

void ResultWindow::setInputFilm(const QString &fileName, ResultKind kind)
{
    inputFilm_ = fileName;
    kind_ = kind;
}

// Going through click() keeps keys and buttons on one path, and a disabled button ignores its key
// as well. Other keys return early, so the base class decides whether they are accepted.
void ResultWindow::keyPressEvent(QKeyEvent *event)
{
    // Enter saves, Escape closes, as in a dialog.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: saveButton_->click(); break;
    case Qt::Key_Escape: closeButton_->click(); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void ResultWindow::closeEvent(QCloseEvent *event)
{
    // A closed window holds no picture: a long strip is large.
    releasePicture();
    QWidget::closeEvent(event);
}

// Answers an empty string when the dialog is cancelled. The dialog is reused, so filter, suffix,
// folder and name are all set again before each run.
QString ResultWindow::chooseFileName()
{
    const QString filter = imageFileFilters().value(lastSavedFormat_ == ImageFileFormat::Png ? 1 : 0);
    saveDialog_->selectNameFilter(filter);
    // The dialog may still hold the suffix of a filter picked in an earlier run that was
    // cancelled.
    saveDialog_->setDefaultSuffix(imageFileSuffix(lastSavedFormat_));
    // The folder comes before the name, because a name without a path is taken relative to the
    // dialog's current folder.
    saveDialog_->setDirectory(startFolder());
    saveDialog_->selectFile(proposedFileName());
    if (saveDialog_->exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = saveDialog_->selectedFiles();
    if (chosen.isEmpty())
        return QString();
    return chosen.first();
}

// QImage shares its pixels between copies, so both the view and shown_ must let go before the
// memory is freed. From then on save, print and PDF stop at their null check.
void ResultWindow::releasePicture()
{
    pictureView_->setPicture(QImage());
    shown_ = StripImage();
}

}  // namespace strobilo
