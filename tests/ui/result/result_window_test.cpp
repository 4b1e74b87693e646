/*
 * Drives a ResultWindow with generated images and checks what it shows, what its save dialog
 * proposes and what ends up on disk. A modal dialog blocks the call that opens it, so a test first
 * arms a zero timer through whenModalOpens or saveAs and then calls saveShownImage or gives the
 * click or key; the timer answers the dialog from inside its event loop. Message boxes go to a
 * ScopedBoxAnswerer, which logs them in a BoxLog. Afterwards the verify helpers compare the view
 * and the files with the source image, pixel by pixel.
 */
#include "../../core/FileSizeLimit.h"
#include "core/image/BmpFile.h"
#include "core/image/StripImage.h"
#include "ui/common/ErrorTexts.h"
#include "ui/common/MessageBoxes.h"
#include "ui/result/StripPictureView.h"
#include "ui/result/ResultWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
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
    // Dereferenced without a check, so the form must have a child of this type and object name;
    // findChild gives null otherwise.
    return *form.findChild<StripPictureView *>(QStringLiteral("Image1"));
}

// A picture with no blue at all, different at every pixel, so a frame or a
// leftover of an earlier image shows up wherever it is.
StripImage testImage(int width, int height, int pixelFormat = 1, int seed = 0)
{
    QImage rgb(width, height, QImage::Format_RGB32);
    // 5 and 3 are odd, so red repeats only after 256 columns and green after 256 rows: x = 0 and x
    // = 256 both give red = seed. Another seed shifts both channels, which tells two images of the
    // same size apart.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgb.setPixel(x, y, qRgb((x * 5 + seed) % 256, (y * 3 + seed) % 256, 0));
    // The checks compare with the StripImage made here and not with the formula above, so they
    // also hold for a pixel format that cannot keep every colour.
    return StripImage::fromRgb(rgb, pixelFormat);
}

QScrollArea *scrollAreaOf(const ResultWindow &form)
{
    return form.findChild<QScrollArea *>(QStringLiteral("ScrollBox1"));
}

QWidget *saveQuestionOf(const ResultWindow &form)
{
    return form.findChild<QWidget *>(QStringLiteral("SaveQuestion"));
}

QRect inWindow(const QWidget *widget)
{
    // Window coordinates let widgets with different parents be compared, such as the picture
    // inside the scroll area and the question below it.
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

QPoint centredIn(const QRect &area, const QSize &size)
{
    // The division drops a half pixel: 137 pixels centred in 1920 leave 1783, so 891 go to the
    // left and 892 to the right. The tests compare positions exactly, so the window has to round
    // the same way.
    return QPoint(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
}

// The view as the user sees it at 100 %: the image with a 3-pixel blue
// band around it, every image pixel untouched.
void verifyFramedPicture(StripPictureView &view, const StripImage &image)
{
    // A failed check in this helper returns from the helper only. The test then counts as failed,
    // but its function goes on with the next line.
    QCOMPARE(view.zoom(), 1.0);
    // grab() renders the whole widget, including what the scroll area would clip.
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(image.width() + 6, image.height() + 6));
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            // For an image 131 x 77 the view is 137 x 83: columns 0 to 2 and 134 to 136 are frame,
            // and column 3 shows image column 0.
            const bool inFrame = x < 3 || y < 3 || x >= shown.width() - 3 || y >= shown.height() - 3;
            const QRgb expected = inFrame ? Blue : image.pixel(x - 3, y - 3);
            // Compared by hand so that the message can name the first wrong pixel and both
            // colours.
            if (shown.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(shown.pixel(x, y), 8, 16)
                                     .arg(expected, 8, 16)));
        }
}

// The window lies within the screen's available area, and the question
// lies below the image, never over it.
void verifyWithinScreenAndQuestionClear(const ResultWindow &form)
{
    const QRect area = form.screen()->availableGeometry();
    QVERIFY(area.contains(form.geometry()));
    // The question is tested against the scroll area and not the picture view, because at 100 %
    // the view can be far larger than the part that is visible.
    const QRect question = inWindow(saveQuestionOf(form));
    QVERIFY(saveQuestionOf(form)->isVisible());
    QVERIFY(!question.intersects(inWindow(scrollAreaOf(form))));
    QVERIFY(form.rect().contains(question));
}

// Runs action as soon as the next modal dialog is open.
void whenModalOpens(std::function<void(QWidget *)> action)
{
    // Must be called before the dialog is opened. The timer waits for the next event loop, which
    // is the dialog's own when the following call opens it. The function is moved into the timer,
    // so what it captured by reference must still exist then.
    QTimer::singleShot(0, [action = std::move(action)]() mutable {
        // When no modal dialog appears in time, this fails and returns, and action is not run.
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        action(QApplication::activeModalWidget());
    });
}

// Types name into the dialog's file name box, as the user does: selecting
// a file does not change the box while it has the focus, as it has when
// the dialog opens a second time.
void typeFileName(QFileDialog *dialog, const QString &name)
{
    // This is the object name of the name box in Qt's own file dialog; a native system dialog has
    // no such child, so the form must use Qt's.
    auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(box);
    box->setText(name);
}

// Answers the save dialog with path once it opens; when the file exists,
// the dialog's overwrite prompt gets replaceAnswer.
// A filter, when given, is chosen as the user would before the name is
// typed; folder receives the folder the dialog opened in.
void saveAs(ResultWindow &form, const QString &path, QString *proposed,
            QMessageBox::StandardButton replaceAnswer = QMessageBox::NoButton, const QString &filter = {},
            QString *folder = nullptr)
{
    // This only arms the answer and returns; the caller opens the dialog next. path and filter are
    // copied, but form, proposed and folder are used later and must outlive the dialog.
    whenModalOpens([&form, path, proposed, replaceAnswer, filter, folder](QWidget *modal) {
        QCOMPARE(modal, saveDialogOf(form));
        if (folder)
            *folder = saveDialogOf(form)->directory().absolutePath();
        // selectNameFilter does not emit filterSelected, which Qt sends for a choice made by the
        // user. Without the emit, code connected to that signal would not learn of the new filter.
        if (!filter.isEmpty()) {
            saveDialogOf(form)->selectNameFilter(filter);
            emit saveDialogOf(form)->filterSelected(filter);
        }
        *proposed = QFileInfo(saveDialogOf(form)->selectedFiles().value(0)).fileName();
        // The overwrite prompt runs its own event loop inside accept(), so its answer has to be
        // armed before accept() is called.
        if (replaceAnswer != QMessageBox::NoButton)
            QTimer::singleShot(0, [replaceAnswer] {
                // The file dialog is itself modal, so waiting for just any modal widget would stop
                // too early; it has to be a message box.
                QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
                auto *prompt = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                prompt->button(replaceAnswer)->click();
            });
        typeFileName(saveDialogOf(form), path);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
        // QFileDialog's version still runs, with its overwrite prompt.
        static_cast<QDialog *>(saveDialogOf(form))->accept();
        // After a No to the prompt the file dialog stays open. Rejecting it lets the blocked
        // saveShownImage return.
        if (saveDialogOf(form)->isVisible())
            saveDialogOf(form)->reject();
    });
}

// Answers every box with one answer and keeps what it was shown.
struct BoxLog {
    // Read anew for each box, so a test may change it between two boxes.
    QString answer = QStringLiteral("OK");
    QList<ShownBox> shown;
};

ScopedBoxAnswerer answerBoxes(BoxLog &log)
{
    // The function keeps a reference to log. The log must therefore be declared before the
    // answerer, so that it is destroyed after it.
    return ScopedBoxAnswerer([&log](const ShownBox &box) {
        log.shown << box;
        return log.answer;
    });
}

// The window is still open and still shows image, framed, whole.
void verifyStillShowing(ResultWindow &form, const StripImage &image)
{
    QVERIFY(form.isVisible());
    // This compares the picture the view holds, whatever its zoom; verifyFramedPicture is the one
    // that looks at the painted pixels.
    QCOMPARE(pictureOf(form).picture(), image.pixels());
}

// Every pixel of the file as the image has it.
void verifyFileHoldsImage(const QString &path, const StripImage &image, const QByteArray &format)
{
    QImageReader reader(path);
    QCOMPARE(reader.format(), format);
    const QImage read = reader.read();
    QCOMPARE(read.size(), image.pixels().size());
    // An 8-bit image has to come back with a palette and any other image without one; the palette
    // must also keep its order, not just give the same colours.
    QCOMPARE(read.format() == QImage::Format_Indexed8, image.bitsPerPixel() == 8);
    if (image.bitsPerPixel() == 8)
        QCOMPARE(read.colorTable(), image.pixels().colorTable());
    QVERIFY(!read.hasAlphaChannel());
    // pixel() looks up the palette on both sides, so one comparison serves indexed and true colour
    // files.
    for (int y = 0; y < read.height(); ++y)
        for (int x = 0; x < read.width(); ++x)
            if (read.pixel(x, y) != image.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("%1: pixel %2,%3 differs").arg(path).arg(x).arg(y)));
}

}  // namespace

// Each private slot is a test run in the order declared. A slot ending in _data fills the table
// for the test of the same name, which then runs once per row.
class ResultWindowTest : public QObject {
    Q_OBJECT

private slots:
    void showsImageFramedAndCentred();
    void largerThenSmallerImage();
    void imageLargerThanTheScreenOpensFittedWithScrollBarsAt100_data();
    void imageLargerThanTheScreenOpensFittedWithScrollBarsAt100();
    void buttonsAndKeysSaveOrCloseAndOnlyClosingEndsTheImage();
    void savedTwiceInBothFormatsTheWindowKeepsItsImage();
    void filterOrExtensionChoosesTheFormat_data();
    void filterOrExtensionChoosesTheFormat();
    void proposedNameAndStartFolder();
    void replacingAFileIsAskedFirst();
    void neverWritesOverTheFilm();
    void failedSaveShowsItsMessageAndKeepsTheImage();
    void aWriteTheSystemRefusesKeepsTheOldFileAndSaysWhyInGerman();

private:
    // Used by replacingAFileIsAskedFirst; the other tests that save make a folder of their own, so
    // their listings and prompts do not depend on it.
    QTemporaryDir dir_;
};

void ResultWindowTest::showsImageFramedAndCentred()
{
    ResultWindow form;
    QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
    const StripImage image = testImage(131, 77, 0);
    // copy() makes a deep copy. A plain assignment would share the pixels with image, and a change
    // made through them could go unnoticed in the last check.
    const QImage before = image.pixels().copy();
    form.showImage(image);

    QVERIFY(form.isVisible());
    const QSize question = saveQuestionOf(form)->size();
    // 131 + 6 = 137 and 77 + 6 = 83. The question can be wider than a small picture, so the width
    // is the larger of the two, while the heights add up.
    QCOMPARE(form.size(), QSize(qMax(137, question.width()), 83 + question.height()));
    QCOMPARE(form.pos(), centredIn(form.screen()->availableGeometry(), form.size()));
    // The picture fills the window's top, the question fills the rest.
    QTRY_COMPARE(inWindow(&pictureOf(form)).top(), 0);
    QCOMPARE(inWindow(saveQuestionOf(form)).top(), 83);
    QVERIFY(!form.findChild<QLabel *>(QStringLiteral("ZoomHint"))->isVisible());
    QVERIFY(!scrollAreaOf(form)->horizontalScrollBar()->isVisible());
    QVERIFY(!scrollAreaOf(form)->verticalScrollBar()->isVisible());
    verifyFramedPicture(pictureOf(form), image);
    verifyWithinScreenAndQuestionClear(form);
    QCOMPARE(image.pixels(), before);
}

void ResultWindowTest::largerThenSmallerImage()
{
    ResultWindow form;
    const StripImage large = testImage(300, 220, 1, 1);
    const StripImage small = testImage(40, 25, 1, 2);

    form.showImage(small);
    // The window is still visible here, whereas the small image below arrives after hide(); the
    // size and position have to be worked out anew in both cases.
    form.showImage(large);
    // 220 + 6 = 226. Only the height is compared, because the question may decide the width.
    QCOMPARE(form.height(), 226 + saveQuestionOf(form)->height());
    QCOMPARE(form.pos(), centredIn(form.screen()->availableGeometry(), form.size()));
    verifyFramedPicture(pictureOf(form), large);

    form.hide();
    form.showImage(small);
    QCOMPARE(form.height(), 31 + saveQuestionOf(form)->height());
    QCOMPARE(form.pos(), centredIn(form.screen()->availableGeometry(), form.size()));
    verifyFramedPicture(pictureOf(form), small);
}

void ResultWindowTest::imageLargerThanTheScreenOpensFittedWithScrollBarsAt100_data()
{
    // Sizes relative to the screen's available area, whatever screen the
    // tests run on; the frame adds 6 pixels to each side length.
    QTest::addColumn<QSize>("extra");
    // An invalid QSize means that the row gives its size through extra.
    QTest::addColumn<QSize>("fixed");
    QTest::addColumn<bool>("horizontalAt100");
    QTest::addColumn<bool>("verticalAt100");
    // With the frame's 6 pixels added, this fills the space above the question exactly, the
    // largest image that still opens at 100 %.
    QTest::newRow("just fits") << QSize(-6, -6) << QSize() << false << false;
    QTest::newRow("as large as the screen") << QSize(0, 0) << QSize() << true << true;
    // The image is 400 pixels lower than the space, so the horizontal scroll bar takes no room the
    // image needs and brings up no vertical one.
    QTest::newRow("wider") << QSize(50, -400) << QSize() << true << false;
    QTest::newRow("taller") << QSize(-400, 7) << QSize() << false << true;
    QTest::newRow("strip taller than any window") << QSize() << QSize(644, 49830) << false << true;
}

void ResultWindowTest::imageLargerThanTheScreenOpensFittedWithScrollBarsAt100()
{
    QFETCH(QSize, extra);
    QFETCH(QSize, fixed);
    QFETCH(bool, horizontalAt100);
    QFETCH(bool, verticalAt100);
    ResultWindow form;
    const QRect area = form.screen()->availableGeometry();
    // The question's height when the image fits, without the zoom keys' hint.
    form.showImage(testImage(10, 10));
    // Taken from a tiny image that surely fits, so extra counts from the height left when no hint
    // is shown.
    const int questionHeight = saveQuestionOf(form)->sizeHint().height();
    // On an available area of 1920 x 1080 with a question 60 high, "wider" gives 1970 x 620.
    const QSize size = fixed.isValid() ? fixed : QSize(area.width(), area.height() - questionHeight) + extra;
    const StripImage image = testImage(size.width(), size.height());
    form.showImage(image);

    verifyWithinScreenAndQuestionClear(form);
    QCOMPARE(form.pos(), centredIn(area, form.size()));
    StripPictureView &view = pictureOf(form);
    QScrollArea *scroll = scrollAreaOf(form);
    const bool fits = !horizontalAt100 && !verticalAt100;
    // Checks both directions: an image that fits must not be shrunk, and one that does not fit
    // must be.
    QCOMPARE(view.zoom() < 1.0, !fits);
    // Opened whole: the framed picture lies inside the visible part.
    QTRY_VERIFY(scroll->viewport()->rect().contains(view.geometry()));
    QTRY_VERIFY(!scroll->horizontalScrollBar()->isVisible());
    QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());
    if (fits) {
        verifyFramedPicture(view, image);
        return;
    }
    // Being fully visible alone would also allow a tiny picture. The zoom must come within 2 % of
    // the largest that fits: for the strip 49830 high in a viewport 1006 high, 1000 / 49830 is
    // about 0.020.
    QVERIFY(view.zoom() >= 0.98 * qMin(double(scroll->viewport()->width() - 6) / size.width(),
                                       double(scroll->viewport()->height() - 6) / size.height()));

    // Back to 100 %: the image in full size, scrollable along its long sides.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(view.zoom(), 1.0);
    QCOMPARE(view.size(), size + QSize(6, 6));
    QTRY_COMPARE(scroll->horizontalScrollBar()->isVisible(), horizontalAt100);
    QTRY_COMPARE(scroll->verticalScrollBar()->isVisible(), verticalAt100);
    QCOMPARE(scroll->verticalScrollBar()->maximum() > 0, verticalAt100);
    // Only a corner is grabbed, as the whole view can be almost 50000 pixels high. View pixel
    // (2,2) is the last of the frame, (3,3) is image pixel (0,0) and (19,19) is image pixel
    // (16,16).
    const QImage corner = view.grab(QRect(0, 0, 20, 20)).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(corner.pixel(2, 2), Blue);
    QCOMPARE(corner.pixel(3, 3), image.pixel(0, 0));
    QCOMPARE(corner.pixel(19, 19), image.pixel(16, 16));
    verifyWithinScreenAndQuestionClear(form);

    // Ctrl + mouse wheel zooms out again, Ctrl+F shows the whole image.
    QWheelEvent wheel(QPointF(5, 5), view.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    // An angle of -120 is one notch of an ordinary wheel turned towards the user. The event goes
    // straight to the view, so the real mouse pointer does not matter.
    QApplication::sendEvent(&view, &wheel);
    QVERIFY(view.zoom() < 1.0);
    QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());
    QTRY_VERIFY(!scroll->horizontalScrollBar()->isVisible());
    QVERIFY(scroll->viewport()->rect().contains(view.geometry()));
}

void ResultWindowTest::buttonsAndKeysSaveOrCloseAndOnlyClosingEndsTheImage()
{
    QTemporaryDir folder;
    ResultWindow form;
    form.setLastSaveFolder(folder.path());
    const StripImage image = testImage(70, 50);
    // The row below the image says that the window stays, and names its
    // two buttons plainly.
    QCOMPARE(form.findChild<QPushButton *>(QStringLiteral("SaveButton"))->text(), QStringLiteral("&Speichern …"));
    QCOMPARE(form.findChild<QPushButton *>(QStringLiteral("CloseButton"))->text(), QStringLiteral("S&chließen"));
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("StaysOpenHint"))->text(),
             QStringLiteral("Die Grafik bleibt hier, bis Sie das Fenster schließen."));

    struct Action {
        const char *how;
        std::function<void()> give;
        bool opensSaveDialog;
    };
    const auto click = [&form](const char *name) {
        // name is kept as a pointer, which is fine for the string literals passed in below.
        return [&form, name] {
            QTest::mouseClick(form.findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
        };
    };
    const auto key = [&form](Qt::Key k) { return [&form, k] { QTest::keyClick(&form, k); }; };
    // Enter has to act like the save button and Escape like the close button; closing the window
    // itself must end the image as well.
    const Action actions[] = {{"Speichern clicked", click("SaveButton"), true},
                              {"Enter", key(Qt::Key_Return), true},
                              {"Schließen clicked", click("CloseButton"), false},
                              {"Escape", key(Qt::Key_Escape), false},
                              {"window closed", [&form] { form.close(); }, false}};
    for (const Action &action : actions) {
        // Shown again in each round, because the closing actions before it have hidden the window
        // and dropped the picture.
        form.showImage(image);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        bool dialogOpened = false;
        // Armed only where a dialog is expected. dialogOpened becomes true only if the modal
        // widget is the form's own save dialog and not some other box.
        if (action.opensSaveDialog)
            whenModalOpens([&](QWidget *modal) {
                dialogOpened = modal == saveDialogOf(form);
                saveDialogOf(form)->reject();
            });
        action.give();
        QVERIFY2(dialogOpened == action.opensSaveDialog, action.how);
        if (action.opensSaveDialog) {
            // A cancelled dialog leaves the window as it was.
            verifyStillShowing(form, image);
        } else {
            QVERIFY2(!form.isVisible(), action.how);
            // Closing must release the picture as well as hide the window.
            QVERIFY(pictureOf(form).picture().isNull());
        }
    }
    // Checked once after all five actions: neither a cancelled dialog nor closing may leave a file
    // behind.
    QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

void ResultWindowTest::savedTwiceInBothFormatsTheWindowKeepsItsImage()
{
    QTemporaryDir folder;
    ResultWindow form;
    form.setInputFilm(folder.filePath(QStringLiteral("freier_fall.avi")), ResultKind::Strip);
    QSignalSpy saved(&form, &ResultWindow::savedAs);
    BoxLog boxes;
    const ScopedBoxAnswerer answerer = answerBoxes(boxes);
    // The second round starts with png as the last format saved, so its first save also shows that
    // choosing the bitmap filter turns the proposal back to bmp.
    for (int pixelFormat : {0, 1}) {
        const StripImage image = testImage(33, 21, pixelFormat, pixelFormat);
        form.showImage(image);
        // Typed without extension: the filter gives the format.
        QString proposed;
        saveAs(form, folder.filePath(QStringLiteral("lauf")), &proposed, QMessageBox::NoButton, imageFileFilters()[0]);
        QVERIFY(form.saveShownImage());
        QCOMPARE(proposed, QStringLiteral("freier_fall-streifen.bmp"));
        verifyStillShowing(form, image);
        // The name typed ends in png while the proposal still follows the bitmap save just made;
        // the extension then decides what is written.
        saveAs(form, folder.filePath(QStringLiteral("lauf.png")), &proposed);
        QVERIFY(form.saveShownImage());
        QCOMPARE(proposed, QStringLiteral("freier_fall-streifen.bmp"));
        verifyStillShowing(form, image);

        verifyFileHoldsImage(folder.filePath(QStringLiteral("lauf.bmp")), image, "bmp");
        verifyFileHoldsImage(folder.filePath(QStringLiteral("lauf.png")), image, "png");
        QCOMPARE(form.proposedFileName(), QStringLiteral("freier_fall-streifen.png"));
        // Removed so that the next round meets no existing files. It arms no answer for an
        // overwrite prompt, which would then stay open.
        QFile::remove(folder.filePath(QStringLiteral("lauf.bmp")));
        QFile::remove(folder.filePath(QStringLiteral("lauf.png")));
    }
    QCOMPARE(saved.size(), 4);
    // Two rounds of two saves give bmp, png, bmp, png; indices 2 and 3 are the second round.
    QCOMPARE(saved.at(2).at(0).value<ImageFileFormat>(), ImageFileFormat::Bmp);
    QCOMPARE(saved.at(3).at(0).value<ImageFileFormat>(), ImageFileFormat::Png);
    QVERIFY(boxes.shown.isEmpty());
}

void ResultWindowTest::filterOrExtensionChoosesTheFormat_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("png");
    QTest::newRow("bitmap filter, no extension") << 0 << "a" << "a.bmp" << false;
    QTest::newRow("png filter, no extension") << 1 << "b" << "b.png" << true;
    // A typed extension outweighs the filter whatever its case, and the file keeps the spelling
    // typed.
    QTest::newRow("png typed under bitmap filter") << 0 << "c.PNG" << "c.PNG" << true;
    QTest::newRow("bitmap typed under png filter") << 1 << "d.Bmp" << "d.Bmp" << false;
    // An empty typed name leaves the name box alone, so the proposal itself is accepted.
    QTest::newRow("png filter turns the proposal into png") << 1 << QString() << "streifen.png" << true;
}

void ResultWindowTest::filterOrExtensionChoosesTheFormat()
{
    QFETCH(int, filter);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, png);
    QTemporaryDir folder;
    ResultWindow form;
    form.setLastSaveFolder(folder.path());
    QSignalSpy saved(&form, &ResultWindow::savedAs);
    const ImageFileFormat format = png ? ImageFileFormat::Png : ImageFileFormat::Bmp;

    for (int pixelFormat : {0, 1}) {
        const StripImage image = testImage(33, 21, pixelFormat, pixelFormat);
        form.showImage(image);
        QString proposed;
        const QString name = typed.isEmpty() ? QString() : folder.filePath(typed);
        whenModalOpens([&](QWidget *) {
            auto *dialog = saveDialogOf(form);
            // The second round keeps the proposal's format and filter.
            if (pixelFormat == 0) {
                dialog->selectNameFilter(imageFileFilters().value(filter));
                emit dialog->filterSelected(imageFileFilters().value(filter));
            }
            proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            if (!name.isEmpty())
                typeFileName(dialog, name);
            static_cast<QDialog *>(dialog)->accept();
        });
        // The first round's file goes before the dialog opens, as nothing here answers an
        // overwrite prompt.
        if (pixelFormat == 1)
            QFile::remove(folder.filePath(written));
        QVERIFY(form.saveShownImage());

        // First the filter chosen decides, then the format saved.
        const ImageFileFormat filterFormat = filter == 1 ? ImageFileFormat::Png : ImageFileFormat::Bmp;
        // For c.PNG under the bitmap filter the first round proposes streifen.bmp but saves png,
        // so the second round has to propose streifen.png.
        const ImageFileFormat proposedFormat = pixelFormat == 0 ? filterFormat : format;
        QCOMPARE(proposed, QStringLiteral("streifen.") + imageFileSuffix(proposedFormat));
        // Hidden files are listed too, so a temporary file left by the save would show up here.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{written});
        verifyFileHoldsImage(folder.filePath(written), image, png ? "png" : "bmp");
        QCOMPARE(form.lastSavedFormat(), format);
        QCOMPARE(saved.size(), pixelFormat + 1);
        QCOMPARE(saved.last().at(0).value<ImageFileFormat>(), format);
    }
}

void ResultWindowTest::proposedNameAndStartFolder()
{
    QTemporaryDir films;
    QTemporaryDir saves;
    const QString film = films.filePath(QStringLiteral("freier_fall.avi"));
    const QString home = QDir::homePath();
    // Only the path is made, not the folder, so this stands for a kept folder that has since
    // disappeared.
    const QString gone = saves.filePath(QStringLiteral("weg"));
    struct Case {
        const char *what;
        QString film;
        ResultKind kind;
        QString keptFolder;  // as the settings gave it; empty: none
        bool savePngFirst;   // a save into saves before the dialog looked at
        QString name;
        QString folder;
    };
    // The rows fix the order of choice: the folder of the last save or the one kept, if it exists,
    // then the film's folder, then the home folder.
    const Case cases[] = {
        {"strip, nothing saved yet", film, ResultKind::Strip, {}, false, "freier_fall-streifen.bmp", films.path()},
        {"overlay, nothing saved yet", film, ResultKind::Overlay, {}, false, "freier_fall-ueberlagerung.bmp",
         films.path()},
        {"kept from the last run", film, ResultKind::Strip, saves.path(), false, "freier_fall-streifen.bmp",
         saves.path()},
        {"kept folder gone", film, ResultKind::Strip, gone, false, "freier_fall-streifen.bmp", films.path()},
        {"after a save, its folder and format", film, ResultKind::Overlay, {}, true,
         "freier_fall-ueberlagerung.png", saves.path()},
        {"no film, nothing saved", QString(), ResultKind::Strip, {}, false, "streifen.bmp", home},
    };
    for (const Case &c : cases) {
        // A new form for each case, so that neither the folder nor the format of an earlier save
        // carries over.
        ResultWindow form;
        form.setLastSaveFolder(c.keptFolder);
        form.setInputFilm(c.film, c.kind);
        form.showImage(testImage(8, 8));
        if (c.savePngFirst) {
            QString proposed;
            saveAs(form, saves.filePath(QStringLiteral("erstes.png")), &proposed);
            QVERIFY(form.saveShownImage());
        }
        QString proposed;
        QString openedIn;
        whenModalOpens([&](QWidget *) {
            openedIn = saveDialogOf(form)->directory().absolutePath();
            proposed = QFileInfo(saveDialogOf(form)->selectedFiles().value(0)).fileName();
            saveDialogOf(form)->reject();
        });
        // The rejected dialog makes saveShownImage answer false; the interest lies in what the
        // dialog showed before that.
        QVERIFY(!form.saveShownImage());
        QVERIFY2(proposed == c.name, qPrintable(QStringLiteral("%1: %2").arg(c.what, proposed)));
        QVERIFY2(openedIn == QDir(c.folder).absolutePath(), qPrintable(QStringLiteral("%1: %2").arg(c.what, openedIn)));
        QVERIFY(openedIn != QDir(QCoreApplication::applicationDirPath()).absolutePath());
        QCOMPARE(form.proposedFileName(), c.name);
        QFile::remove(saves.filePath(QStringLiteral("erstes.png")));
    }
}

void ResultWindowTest::neverWritesOverTheFilm()
{
    QTemporaryDir folder;
    const QString film = folder.filePath(QStringLiteral("fall.bmp"));
    {
        // The inner block closes the file, so its bytes are on disk before the form sees the path.
        QFile file(film);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("RIFF film");
    }
    ResultWindow form;
    form.setInputFilm(film, ResultKind::Strip);
    BoxLog boxes;
    const ScopedBoxAnswerer answerer = answerBoxes(boxes);
    const StripImage image = testImage(8, 8);
    form.showImage(image);
    QString proposed;
    // The prompt is answered Yes, so the refusal has to come from the form itself and not from the
    // user.
    saveAs(form, film, &proposed, QMessageBox::Yes);
    QVERIFY(!form.saveShownImage());
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].icon, BoxIcon::Error);
    QVERIFY(boxes.shown[0].text.contains(film));
    QFile file(film);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("RIFF film"));
    verifyStillShowing(form, image);
}

void ResultWindowTest::replacingAFileIsAskedFirst()
{
    ResultWindow form;
    const QString path = dir_.filePath(QStringLiteral("behalten.BMP"));
    saveBmpFile(testImage(5, 5), path);
    // Read back from the file, so the comparison after the No is between two loads of the same
    // file.
    const StripImage kept = loadBmpFile(path);
    const StripImage image = testImage(60, 40);
    form.showImage(image);
    QString proposed;
    // No leaves the file dialog open and saveAs then rejects it, so the save ends as cancelled.
    saveAs(form, path, &proposed, QMessageBox::No);
    QVERIFY(!form.saveShownImage());
    QCOMPARE(loadBmpFile(path).pixels(), kept.pixels());
    verifyStillShowing(form, image);

    saveAs(form, path, &proposed, QMessageBox::Yes);
    QVERIFY(form.saveShownImage());
    QCOMPARE(loadBmpFile(path).pixels(), image.pixels());
}

void ResultWindowTest::failedSaveShowsItsMessageAndKeepsTheImage()
{
    QTemporaryDir folder;
    ResultWindow form;
    form.setLastSaveFolder(folder.path());
    // The subfolder is not created, so the file cannot be made there.
    const QString path = folder.filePath(QStringLiteral("fehlt/serie.bmp"));
    BoxLog boxes;
    const ScopedBoxAnswerer answerer = answerBoxes(boxes);
    const StripImage image = testImage(20, 20);
    form.showImage(image);
    QString proposed;
    // Typed as the user would, into the folder the dialog shows.
    saveAs(form, QStringLiteral("fehlt/serie.bmp"), &proposed);
    QVERIFY(!form.saveShownImage());
    // Exactly one box: the dialog was answered without a prompt, and the failure is reported once.
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].icon, BoxIcon::Error);
    QCOMPARE(boxes.shown[0].text,
             QStringLiteral("Datei %1 kann nicht erstellt werden: Der Ordner existiert nicht.").arg(path));
    verifyStillShowing(form, image);

    // The mistake mended, the same image is saved; the dialog opened where
    // the last save went, not in the missing folder.
    QString openedIn;
    // openedIn is filled while the dialog is open, so it can be read only after saveShownImage has
    // returned.
    saveAs(form, folder.filePath(QStringLiteral("da.bmp")), &proposed, QMessageBox::NoButton, {}, &openedIn);
    QVERIFY(form.saveShownImage());
    QCOMPARE(openedIn, QDir(folder.path()).absolutePath());
    QCOMPARE(form.lastSaveFolder(), QDir(folder.path()).absolutePath());
    verifyFileHoldsImage(folder.filePath(QStringLiteral("da.bmp")), image, "bmp");
    verifyStillShowing(form, image);
}

// A full disk behaves as the file size limit makes a write behave here:
// the old file stays byte for byte and no new one is left.
void ResultWindowTest::aWriteTheSystemRefusesKeepsTheOldFileAndSaysWhyInGerman()
{
    QTemporaryDir folder;
    ResultWindow form;
    form.setLastSaveFolder(folder.path());
    const QString path = folder.filePath(QStringLiteral("serie.bmp"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the old file");
    }
    BoxLog boxes;
    const ScopedBoxAnswerer answerer = answerBoxes(boxes);
    const StripImage image = testImage(60, 40);
    form.showImage(image);
    // The first name replaces an existing file and needs a Yes to the prompt; the second would be
    // new. The failure must leave the folder as it was in both cases.
    for (const QString &name : {QStringLiteral("serie.bmp"), QStringLiteral("neu.png")}) {
        QString proposed;
        saveAs(form, folder.filePath(name), &proposed, name == QStringLiteral("serie.bmp") ? QMessageBox::Yes
                                                                                          : QMessageBox::NoButton);
        // Cleared in each round so that the count and index 0 below refer to this round's box.
        boxes.shown.clear();
        {
            // The limit lives in this block only, around the save. The image has 2400 pixels, so
            // its file is far larger than the limit in either format.
            const strobilo::testing::FileSizeLimit limit(64);
            QVERIFY(!form.saveShownImage());
        }
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text,
                 QStringLiteral("Datei %1 kann nicht erstellt werden: Die Datei wäre größer, als das System erlaubt.")
                     .arg(folder.filePath(name)));
        verifyStillShowing(form, image);
    }
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the old file"));
    // Everything in the folder is listed, hidden entries included: neither neu.png nor a partly
    // written temporary file may remain.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("serie.bmp")});
}

QTEST_MAIN(ResultWindowTest)
#include "result_window_test.moc"
