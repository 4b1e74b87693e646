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
    , Image1(new StripPictureView(this))
    , SaveDialog1(new QFileDialog(this))
    , lastFileName_(QStringLiteral("serie"))
{
    setObjectName(QStringLiteral("Form2"));
    Image1->setObjectName(QStringLiteral("Image1"));
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setWindowTitle(QStringLiteral("Speichern unter"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setDefaultSuffix(QStringLiteral("BMP"));
    setFixedSize(182, 161);
    Image1->setGeometry(rect());
}

void ResultWindow::ShowImage(const StripImage &image)
{
    if (image.isNull())
        throw std::invalid_argument("no strip image to show");
    const QSize windowSize(std::min(image.width(), MaxWindowSide), std::min(image.height(), MaxWindowSide));
    setFixedSize(windowSize);
    Image1->setGeometry(rect());

    // Only the window's copy gets the frame; the image itself stays as the
    // run made it.
    QImage picture = requireAllocated(
        image.pixels().copy(QRect(QPoint(0, 0), windowSize)).convertToFormat(QImage::Format_RGB32), windowSize);
    drawFrame(picture);
    Image1->setPicture(std::move(picture));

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
    ShowImage(image);
    struct HideAtEnd {
        ResultWindow &form;
        ~HideAtEnd()
        {
            form.hide();
            form.releasePicture();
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
    SaveDialog1->selectFile(lastFileName_);
    if (SaveDialog1->exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = SaveDialog1->selectedFiles();
    if (chosen.isEmpty())
        return QString();
    lastFileName_ = chosen.first();
    return lastFileName_;
}

void ResultWindow::releasePicture()
{
    Image1->setPicture(QImage());
}

}  // namespace strobilo
