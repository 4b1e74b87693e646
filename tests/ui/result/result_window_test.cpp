#include "core/BmpFile.h"
#include "core/StripImage.h"
#include "ui/common/ErrorTexts.h"
#include "ui/common/MessageBoxes.h"
#include "ui/result/StripPictureView.h"
#include "ui/result/ResultWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace strobilo;

namespace {

const QRgb Blue = qRgb(0, 0, 255);

QFileDialog *saveDialogOf(const ResultWindow &form)
{
    return form.findChild<QFileDialog *>(QStringLiteral("SaveDialog1"));
}

StripPictureView &pictureOf(const ResultWindow &form)
{
    return *form.findChild<StripPictureView *>(QStringLiteral("Image1"));
}

// A picture with no blue at all, different at every pixel, so a frame or a
// leftover of an earlier image shows up wherever it is.
StripImage testImage(int width, int height, int pixelFormat = 1, int seed = 0)
{
    QImage rgb(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgb.setPixel(x, y, qRgb((x * 5 + seed) % 256, (y * 3 + seed) % 256, 0));
    return StripImage::fromRgb(rgb, pixelFormat);
}

QPoint expectedTopLeft(const QWidget &window)
{
    const QRect screen = window.screen()->geometry();
    return QPoint(screen.left() + qMax(0, (screen.width() - window.width()) / 2),
                  screen.top() + qMax(0, (screen.height() - window.height()) / 2));
}

// Checks that the window's picture is image with a 3-pixel blue band
// along all four edges, and nothing else.
void verifyFramedPicture(const QImage &picture, const StripImage &image)
{
    QCOMPARE(picture.size(), QSize(image.width(), image.height()));
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const bool inFrame = x < 3 || y < 3 || x >= picture.width() - 3 || y >= picture.height() - 3;
            const QRgb expected = inFrame ? Blue : image.pixel(x, y);
            if (picture.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(picture.pixel(x, y), 8, 16)
                                     .arg(expected, 8, 16)));
        }
}

// Runs action as soon as the next modal dialog is open.
void whenModalOpens(std::function<void(QWidget *)> action)
{
    QTimer::singleShot(0, [action = std::move(action)]() mutable {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        action(QApplication::activeModalWidget());
    });
}

// Answers the save dialog with path once it opens; when the file exists,
// the dialog's overwrite prompt gets replaceAnswer.
void saveAs(ResultWindow &form, const QString &path, QString *proposed,
            QMessageBox::StandardButton replaceAnswer = QMessageBox::NoButton)
{
    whenModalOpens([&form, path, proposed, replaceAnswer](QWidget *modal) {
        QCOMPARE(modal, saveDialogOf(form));
        *proposed = QFileInfo(saveDialogOf(form)->selectedFiles().value(0)).fileName();
        if (replaceAnswer != QMessageBox::NoButton)
            QTimer::singleShot(0, [replaceAnswer] {
                QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
                auto *prompt = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                prompt->button(replaceAnswer)->click();
            });
        saveDialogOf(form)->selectFile(path);
        static_cast<QDialog *>(saveDialogOf(form))->accept();
        if (saveDialogOf(form)->isVisible())
            saveDialogOf(form)->reject();
    });
}

// Answers every question box with one answer and keeps what it was shown.
struct QuestionLog {
    QString answer;
    QList<ShownBox> shown;
    bool windowVisibleBehind = true;
};

ScopedBoxAnswerer answerQuestions(QuestionLog &log, const ResultWindow &form)
{
    return ScopedBoxAnswerer([&log, &form](const ShownBox &box) {
        log.shown << box;
        log.windowVisibleBehind = log.windowVisibleBehind && form.isVisible();
        return log.answer;
    });
}

void verifyOnlySaveQuestions(const QuestionLog &log, int count)
{
    QCOMPARE(log.shown.size(), count);
    for (const ShownBox &box : log.shown) {
        QCOMPARE(box.text, QStringLiteral("Soll diese Grafik gespeichert werden?"));
        QCOMPARE(box.caption, QStringLiteral("Bestätigung"));
        QCOMPARE(box.icon, BoxIcon::Question);
        QCOMPARE(box.buttons, (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
        QCOMPARE(box.defaultButton, QStringLiteral("&Ja"));
        QCOMPARE(box.escapeButton, QStringLiteral("&Nein"));
    }
    QVERIFY(log.windowVisibleBehind);
}

}  // namespace

class ResultWindowTest : public QObject {
    Q_OBJECT

private slots:
    void showsImageFramedAndCentred();
    void largerThenSmallerImage();
    void imageLargerThanTheScreenStaysAtTheEdge();
    void noOrClosedBoxOrCancelledDialogWritesNothing();
    void yesSavesTheImageAndRemembersTheName();
    void savingTwiceAsksBeforeReplacing();
    void failedSaveRaisesItsMessageAndHides();

private:
    QTemporaryDir dir_;
};

void ResultWindowTest::showsImageFramedAndCentred()
{
    ResultWindow form;
    QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
    const StripImage image = testImage(131, 77, 0);
    const QImage before = image.pixels().copy();
    form.showImage(image);

    QVERIFY(form.isVisible());
    QCOMPARE(form.size(), QSize(131, 77));
    QCOMPARE(pictureOf(form).geometry(), QRect(0, 0, 131, 77));
    QCOMPARE(form.pos(), expectedTopLeft(form));
    verifyFramedPicture(pictureOf(form).picture(), image);
    QCOMPARE(form.grab().toImage().convertToFormat(QImage::Format_RGB32),
             pictureOf(form).picture().convertToFormat(QImage::Format_RGB32));
    QCOMPARE(image.pixels(), before);
}

void ResultWindowTest::largerThenSmallerImage()
{
    ResultWindow form;
    const StripImage large = testImage(300, 220, 1, 1);
    const StripImage small = testImage(40, 25, 1, 2);

    form.showImage(small);
    form.showImage(large);
    QCOMPARE(form.size(), QSize(300, 220));
    QCOMPARE(form.pos(), expectedTopLeft(form));
    verifyFramedPicture(pictureOf(form).picture(), large);

    form.hide();
    form.showImage(small);
    QCOMPARE(form.size(), QSize(40, 25));
    QCOMPARE(form.pos(), expectedTopLeft(form));
    verifyFramedPicture(pictureOf(form).picture(), small);
    QCOMPARE(form.grab().toImage().convertToFormat(QImage::Format_RGB32), pictureOf(form).picture());
}

void ResultWindowTest::imageLargerThanTheScreenStaysAtTheEdge()
{
    ResultWindow form;
    const QRect screen = form.screen()->geometry();
    form.showImage(testImage(screen.width() + 50, 30));
    QCOMPARE(form.x(), screen.left());
    QCOMPARE(form.y(), screen.top() + (screen.height() - 30) / 2);
    QCOMPARE(form.width(), screen.width() + 50);

    form.showImage(testImage(20, screen.height() + 7));
    QCOMPARE(form.y(), screen.top());
    QCOMPARE(form.x(), screen.left() + (screen.width() - 20) / 2);

    // Taller than any window can be: the window stops at the largest size
    // a window system makes; the rest lies beyond the screen anyway.
    const StripImage tall = testImage(12, 40000);
    form.showImage(tall);
    QCOMPARE(form.size(), QSize(12, ResultWindow::MaxWindowSide));
    QCOMPARE(form.pos(), QPoint(screen.left() + (screen.width() - 12) / 2, screen.top()));
    const QImage &picture = pictureOf(form).picture();
    QCOMPARE(picture.size(), form.size());
    QCOMPARE(picture.pixel(6, 100), tall.pixel(6, 100));
    QCOMPARE(picture.pixel(6, ResultWindow::MaxWindowSide - 1), Blue);
}

void ResultWindowTest::noOrClosedBoxOrCancelledDialogWritesNothing()
{
    QDir::setCurrent(dir_.path());
    ResultWindow form;
    for (const QString &answer : {QStringLiteral("&Nein"), QString(), QStringLiteral("&Ja")}) {
        QuestionLog log{answer, {}, true};
        const ScopedBoxAnswerer answerer = answerQuestions(log, form);
        bool dialogOpened = false;
        if (answer == QStringLiteral("&Ja"))
            whenModalOpens([&](QWidget *modal) {
                dialogOpened = modal == saveDialogOf(form);
                saveDialogOf(form)->reject();
            });
        form.presentAndOfferSave(testImage(50, 30));
        verifyOnlySaveQuestions(log, 1);
        QCOMPARE(dialogOpened, answer == QStringLiteral("&Ja"));
        QVERIFY(!form.isVisible());
        QVERIFY(pictureOf(form).picture().isNull());
    }
    QVERIFY(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
    QCOMPARE(form.proposedFileName(), QStringLiteral("serie"));
}

void ResultWindowTest::yesSavesTheImageAndRemembersTheName()
{
    QDir::setCurrent(dir_.path());
    ResultWindow form;
    const QString path = dir_.filePath(QStringLiteral("lauf"));
    QuestionLog log{QStringLiteral("&Ja"), {}, true};
    const ScopedBoxAnswerer answerer = answerQuestions(log, form);

    // The second round saves under the name of the first: the dialog
    // proposes it and asks before replacing the file.
    for (int pixelFormat : {0, 1}) {
        const StripImage image = testImage(33, 21, pixelFormat, pixelFormat);
        QString proposed;
        saveAs(form, path, &proposed, pixelFormat == 0 ? QMessageBox::NoButton : QMessageBox::Yes);
        form.presentAndOfferSave(image);

        QCOMPARE(proposed, pixelFormat == 0 ? QStringLiteral("serie.BMP") : QStringLiteral("lauf.BMP"));
        const StripImage saved = loadBmpFile(path + QStringLiteral(".BMP"));
        QCOMPARE(saved.bitsPerPixel(), pixelFormat == 0 ? 8 : 24);
        QCOMPARE(saved.pixels().size(), QSize(33, 21));
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 33; ++x)
                QCOMPARE(saved.pixel(x, y), image.pixel(x, y));
        QVERIFY(!form.isVisible());
        QCOMPARE(form.proposedFileName(), path + QStringLiteral(".BMP"));
    }
    verifyOnlySaveQuestions(log, 2);
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("lauf.BMP")});
}

void ResultWindowTest::savingTwiceAsksBeforeReplacing()
{
    ResultWindow form;
    const QString path = dir_.filePath(QStringLiteral("behalten.BMP"));
    saveBmpFile(testImage(5, 5), path);
    const StripImage kept = loadBmpFile(path);
    QuestionLog log{QStringLiteral("&Ja"), {}, true};
    const ScopedBoxAnswerer answerer = answerQuestions(log, form);
    QString proposed;
    saveAs(form, path, &proposed, QMessageBox::No);
    form.presentAndOfferSave(testImage(60, 40));

    QCOMPARE(loadBmpFile(path).pixels(), kept.pixels());
    QVERIFY(!form.isVisible());
}

void ResultWindowTest::failedSaveRaisesItsMessageAndHides()
{
    ResultWindow form;
    const QString path = dir_.filePath(QStringLiteral("fehlt/serie.BMP"));
    QuestionLog log{QStringLiteral("&Ja"), {}, true};
    const ScopedBoxAnswerer answerer = answerQuestions(log, form);
    QString proposed;
    saveAs(form, path, &proposed);
    try {
        form.presentAndOfferSave(testImage(20, 20));
        QFAIL("the failed save raised nothing");
    } catch (const EFCreateError &e) {
        QCOMPARE(errorText(e), QStringLiteral("Datei %1 kann nicht erstellt werden").arg(path));
    }
    QVERIFY(!form.isVisible());
}

QTEST_MAIN(ResultWindowTest)
#include "result_window_test.moc"
