#include "ui/result/ResultWindow.h"

#include "core/BmpFile.h"
#include "core/ImageLimits.h"
#include "core/StripImage.h"
#include "ui/result/StripPictureView.h"
#include "ui/common/MessageBoxes.h"

#include <QFileDialog>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <stdexcept>

namespace strobilo {

namespace {

const QColor FrameColor(0, 0, 255);
// A 5-pixel pen centred on the outermost pixels shows three of its pixels.
constexpr int VisibleFrameWidth = 3;

void drawFrame(QImage &picture)
{
    QPainter painter(&picture);
    const int w = picture.width();
    const int h = picture.height();
    const int band = VisibleFrameWidth;
    painter.fillRect(0, 0, w, std::min(band, h), FrameColor);
    painter.fillRect(0, std::max(0, h - band), w, std::min(band, h), FrameColor);
    painter.fillRect(0, 0, std::min(band, w), h, FrameColor);
    painter.fillRect(std::max(0, w - band), 0, std::min(band, w), h, FrameColor);
}

}  // namespace

ResultWindow::ResultWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , pictureView_(new StripPictureView(this))
    , saveDialog_(new QFileDialog(this))
    , lastFileName_(QStringLiteral("serie"))
{
    setObjectName(QStringLiteral("Form2"));
    pictureView_->setObjectName(QStringLiteral("Image1"));
    saveDialog_->setObjectName(QStringLiteral("SaveDialog1"));
    saveDialog_->setWindowTitle(QStringLiteral("Speichern unter"));
    saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
    saveDialog_->setFileMode(QFileDialog::AnyFile);
    saveDialog_->setDefaultSuffix(QStringLiteral("BMP"));
    setFixedSize(182, 161);
    pictureView_->setGeometry(rect());
}

void ResultWindow::showImage(const StripImage &image)
{
    if (image.isNull())
        throw std::invalid_argument("no strip image to show");
    const QSize windowSize(std::min(image.width(), MaxWindowSide), std::min(image.height(), MaxWindowSide));
    setFixedSize(windowSize);
    pictureView_->setGeometry(rect());

    // Only the window's copy gets the frame; the image itself stays as the
    // run made it.
    QImage picture = requireAllocated(
        image.pixels().copy(QRect(QPoint(0, 0), windowSize)).convertToFormat(QImage::Format_RGB32), windowSize);
    drawFrame(picture);
    pictureView_->setPicture(std::move(picture));

    centreOnScreen();
    show();
}

void ResultWindow::centreOnScreen()
{
    const QScreen *shownOn = screen();
    if (!shownOn)
        return;
    const QRect area = shownOn->geometry();
    move(area.left() + std::max(0, (area.width() - width()) / 2),
         area.top() + std::max(0, (area.height() - height()) / 2));
}

void ResultWindow::presentAndOfferSave(const StripImage &image)
{
    showImage(image);
    struct HideAtEnd {
        ResultWindow &window;
        ~HideAtEnd()
        {
            window.hide();
            window.releasePicture();
        }
    } hideAtEnd{*this};

    if (MessageDlg(QStringLiteral("Soll diese Grafik gespeichert werden?"), DialogKind::Confirmation,
                   ButtonYes | ButtonNo)
        != ResultYes)
        return;
    const QString fileName = chooseFileName();
    if (!fileName.isEmpty())
        saveBmpFile(image, fileName);
}

QString ResultWindow::chooseFileName()
{
    saveDialog_->selectFile(lastFileName_);
    if (saveDialog_->exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = saveDialog_->selectedFiles();
    if (chosen.isEmpty())
        return QString();
    lastFileName_ = chosen.first();
    return lastFileName_;
}

void ResultWindow::releasePicture()
{
    pictureView_->setPicture(QImage());
}

}  // namespace strobilo
