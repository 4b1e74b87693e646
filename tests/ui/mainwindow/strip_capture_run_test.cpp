// The "&Streifen" command through the main window: the strip image it
// saves is byte for byte the one strobilo-batch strip makes of the same
// film and settings, whatever happens around the run; the orientation
// question; errors; the image series; drops and quitting during a run.

#include "core/BmpFile.h"
#include "core/StripImage.h"
#include "ui/result/ResultWindow.h"
#include "ui/common/MessageBoxes.h"
#include "core/LabelText.h"
#include "ui/layout/layout.h"
#include "ui/mainwindow/FrozenPicture.h"
#include "ui/mainwindow/TrackBar.h"
#include "ui/mainwindow/VideoPanel.h"
#include "ui/mainwindow/MainWindow.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace strobilo;

Q_DECLARE_METATYPE(strobilo::IntRect)
Q_DECLARE_METATYPE(strobilo::TLayoutSettings)

namespace {

const QString BinaryDir = QStringLiteral(STROBILO_BINARY_DIR);

QString fixture(const QString &name)
{
    return BinaryDir + QStringLiteral("/fixtures/") + name;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TLayoutSettings layout(int orientation, int sequence, int stampSide, int pattern, int pixelFormat, int backColor,
                       int lineSpacing, int gap, int timeLapse)
{
    const LabelBand band = measureLabelBand();
    return TLayoutSettings{orientation, sequence,  stampSide, pattern,    pixelFormat, backColor,
                           lineSpacing, gap,       timeLapse, band.width, band.height};
}

// The batch command line for the same film and settings. The label size is
// left to the batch's default, which must be the preview's measurement.
QStringList batchArguments(const QString &film, const QString &out, const TLayoutSettings &s, int first, int last,
                           const IntRect &excerpt)
{
    const auto bgr = static_cast<quint32>(s.BackColor);
    const quint32 rgb = (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
    return {QStringLiteral("strip"), film, QStringLiteral("-o"), out,
            QStringLiteral("--scene"), QStringLiteral("%1:%2").arg(first).arg(last),
            QStringLiteral("--excerpt"),
            QStringLiteral("%1,%2,%3,%4").arg(excerpt.left).arg(excerpt.top).arg(excerpt.right).arg(excerpt.bottom),
            QStringLiteral("--orientation"), QString::number(s.Orientation),
            QStringLiteral("--sequence"), QString::number(s.Sequence),
            QStringLiteral("--stamp-side"), QString::number(s.StampSide),
            QStringLiteral("--pattern"), QString::number(s.Pattern),
            QStringLiteral("--pixel-format"), QString::number(s.PixelFormat),
            QStringLiteral("--back-color"), QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')),
            QStringLiteral("--line-spacing"), QString::number(s.LineSpacing),
            QStringLiteral("--gap"), QString::number(s.StripGap),
            QStringLiteral("--time-lapse"), QString::number(s.TimeLapse)};
}

int runBatch(const QStringList &arguments, QString *errors = nullptr)
{
    QProcess batch;
    batch.start(BinaryDir + QStringLiteral("/bin/strobilo-batch"), arguments);
    if (!batch.waitForFinished(120000))
        return -1;
    if (errors)
        *errors = QString::fromLocal8Bit(batch.readAllStandardError());
    return batch.exitStatus() == QProcess::NormalExit ? batch.exitCode() : -1;
}

// Opens the save dialog in folder and takes its proposal ("serie" with
// the default extension) as soon as it is open; the run lets events
// through before, so the answer waits for the dialog itself.
QString saveProposalIn(ResultWindow &result, const QString &folder)
{
    auto *saveDialog = result.findChild<QFileDialog *>(QStringLiteral("SaveDialog1"));
    saveDialog->setDirectory(folder);
    auto *poll = new QTimer(&result);
    QObject::connect(poll, &QTimer::timeout, poll, [saveDialog, poll] {
        if (QApplication::activeModalWidget() != saveDialog)
            return;
        poll->stop();
        poll->deleteLater();
        static_cast<QDialog *>(saveDialog)->accept();
    });
    poll->start(5);
    return QDir(folder).filePath(QStringLiteral("serie.BMP"));
}

}  // namespace

class StripCaptureRunTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> form;
    std::unique_ptr<TOKBottomDlg> layoutDialog;
    std::unique_ptr<ResultWindow> result;
    QList<ShownBox> shown;
    // Answers by box text; a box not named here gets "OK".
    QMap<QString, QString> answers;
    std::unique_ptr<ScopedBoxAnswerer> answerer;
    std::unique_ptr<QTemporaryDir> folder;

    void load(const QString &film)
    {
        form->OpenVideo(fixture(film));
        QVERIFY(form->MediaPlayer1.isOpen());
        form->VideoStop1Click();
        QVERIFY(form->Dateischreiben1->isEnabled());
    }

    void prepare(const TLayoutSettings &settings, int first, int last, const IntRect &excerpt)
    {
        form->LayoutSettings = settings;
        form->SetSceneLimits(first, last);
        form->Selection = excerpt;
    }

    // Every command that a run switches off is on, and Busy is clear.
    void verifyCommandsOn()
    {
        QVERIFY(!form->Busy);
        for (QAction *command : {form->Videoladen1, form->VideoStart1, form->Dateischreiben1, form->Layout1,
                                 form->SelStart1, form->SelEnd1, form->VideoStop1})
            QVERIFY2(command->isEnabled(), qPrintable(command->text()));
        QVERIFY(form->TrackBar1->isEnabled());
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const ShownBox &box : shown)
            texts << box.text;
        return texts;
    }

private slots:
    void initTestCase()
    {
        // The file dialogs remember their folders; keep that out of the user's settings.
        QStandardPaths::setTestModeEnabled(true);
    }

    void init()
    {
        form = std::make_unique<MainWindow>();
        layoutDialog = std::make_unique<TOKBottomDlg>(form->LayoutSettings);
        result = std::make_unique<ResultWindow>();
        form->setLayoutDialog(layoutDialog.get());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        folder = std::make_unique<QTemporaryDir>();
        shown.clear();
        answers.clear();
        answerer = std::make_unique<ScopedBoxAnswerer>([this](const ShownBox &box) {
            shown << box;
            return answers.value(box.text, QStringLiteral("OK"));
        });
    }

    void cleanup()
    {
        answerer.reset();
        result.reset();
        layoutDialog.reset();
        form.reset();
    }

    void windowRunAndBatchStripGiveTheSameFile_data()
    {
        QTest::addColumn<QString>("film");
        QTest::addColumn<TLayoutSettings>("settings");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<IntRect>("excerpt");
        QTest::addColumn<bool>("disturbed");

        QTest::newRow("horizontal, 8 bits, whole film to the end position")
            << "mjpeg.avi" << layout(0, 0, 0, 3, 0, 0x0000FFFF, 10, 3, 4) << 0 << 50 << IntRect{0, 108, 320, 132}
            << false;
        QTest::newRow("vertical upwards, labels below, 24 bits, no pattern")
            << "h264.mp4" << layout(1, 1, 1, 0, 1, 0x00FF8000, 10, 5, 3) << 10 << 40 << IntRect{100, 0, 140, 240}
            << false;
        QTest::newRow("reversed corners mirror, horizontal lines only, label band right")
            << "mpeg1.mpg" << layout(0, 1, 1, 1, 1, 0x00FFFFFF, 7, 2, 2) << 5 << 25 << IntRect{300, 150, 20, 100}
            << false;
        QTest::newRow("window covered, display hidden and frozen picture shown during the run")
            << "mpeg4_bframes.avi" << layout(1, 0, 0, 2, 0, 0x00C0C0C0, 12, 4, 9) << 3 << 99
            << IntRect{0, 0, 60, 240} << true;
    }

    void windowRunAndBatchStripGiveTheSameFile()
    {
        QFETCH(QString, film);
        QFETCH(TLayoutSettings, settings);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(IntRect, excerpt);
        QFETCH(bool, disturbed);

        load(film);
        prepare(settings, first, last, excerpt);
        answers[QStringLiteral("Soll diese Grafik gespeichert werden?")] = QStringLiteral("&Ja");
        const QString windowFile = saveProposalIn(*result, folder->path());
        if (disturbed) {
            // Everything a user may do in front of or to the window while
            // the run lets events through once per strip.
            QTimer::singleShot(0, this, [this] {
                layoutDialog->showOrRaise();
                form->Panel4->hide();
                QImage black(form->Image1->size(), QImage::Format_RGB32);
                black.fill(Qt::black);
                form->Image1->setPicture(black);
                form->Image1->show();
            });
        }
        form->Dateischreiben1->trigger();

        QCOMPARE(boxTexts(), QStringList{QStringLiteral("Soll diese Grafik gespeichert werden?")});
        QVERIFY(!result->isVisible());
        verifyCommandsOn();

        const QString batchFile = folder->filePath(QStringLiteral("batch.bmp"));
        QString errors;
        QCOMPARE(runBatch(batchArguments(fixture(film), batchFile, settings, first, last, excerpt), &errors), 0);
        const QByteArray windowBytes = fileBytes(windowFile);
        QVERIFY(!windowBytes.isEmpty());
        QVERIFY(windowBytes == fileBytes(batchFile));
        const StripImage image = loadBmpFile(windowFile);
        QCOMPARE(image.bitsPerPixel(), settings.PixelFormat == 0 ? 8 : 24);
    }

    void orientationQuestion_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Ja ends without an image") << "&Ja";
        QTest::newRow("Nein builds the image anyway") << "&Nein";
    }

    void orientationQuestion()
    {
        QFETCH(QString, answer);
        load("raw.avi");
        prepare(layout(0, 0, 0, 3, 1, 0x00FFFFFF, 10, 3, 1), 0, 5, IntRect{10, 10, 30, 100});
        const QString question = QStringLiteral("Streifen passt nicht zu Orientierung. Abbrechen?");
        answers[question] = answer;
        answers[QStringLiteral("Soll diese Grafik gespeichert werden?")] = QStringLiteral("&Nein");

        form->Dateischreiben1->trigger();

        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown[0].text, question);
        QCOMPARE(shown[0].caption, QStringLiteral("Bestätigung"));
        QCOMPARE(shown[0].icon, BoxIcon::Question);
        QCOMPARE(shown[0].buttons, (QStringList{"&Ja", "&Nein"}));
        QCOMPARE(shown[0].defaultButton, QStringLiteral("&Ja"));
        QCOMPARE(shown[0].escapeButton, QStringLiteral("&Nein"));
        if (answer == "&Ja")
            QCOMPARE(shown.size(), 1);
        else
            QCOMPARE(boxTexts(), (QStringList{question, QStringLiteral("Soll diese Grafik gespeichert werden?")}));
        QVERIFY(form->Image1->isHidden());
        QVERIFY(form->Panel4->isVisible());
        verifyCommandsOn();
    }

    void anImageTooLargeIsRefusedWithTheCommandsOnAgain()
    {
        load("raw.avi");
        TLayoutSettings settings = layout(0, 0, 0, 3, 1, 0x00FFFFFF, 10, 3, 1);
        settings.LabelWidth = 2000000;
        prepare(settings, 0, 10, IntRect{0, 48, 160, 72});

        form->Dateischreiben1->trigger();

        QCOMPARE(shown.size(), 1);
        const QString message = QStringLiteral("Das Bild mit 2000160 × 294 Pixeln ist zu groß und kann nicht erstellt werden");
        QVERIFY2(shown.last().text.startsWith(message), qPrintable(shown.last().text));
        QCOMPARE(shown.last().icon, BoxIcon::Error);
        QVERIFY(!result->isVisible());
        verifyCommandsOn();
    }

    void imageSeriesGoesIntoTheCurrentFolderWithoutAQuestion()
    {
        load("raw.avi");
        prepare(layout(2, 0, 0, 3, 0, 0x00FFFFFF, 10, 3, 4), 9, 20, IntRect{0, 0, 12, 12});
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder->path()));
        form->Dateischreiben1->trigger();
        QDir::setCurrent(previous);

        QVERIFY(shown.isEmpty());
        verifyCommandsOn();
        const QStringList files = QDir(folder->path()).entryList({"raw-*.bmp"}, QDir::Files, QDir::Name);
        QCOMPARE(files, (QStringList{"raw-001.bmp", "raw-002.bmp", "raw-003.bmp"}));
        // Each file is the whole frame as the display shows it.
        const QList<int> frames{9, 13, 17};
        for (int i = 0; i < files.size(); ++i) {
            const StripImage file = loadBmpFile(folder->filePath(files[i]));
            form->MediaPlayer1.seek(frames[i]);
            QVERIFY(file.pixels() == StripImage::fromRgb(form->MediaPlayer1.currentFrame(), 0).pixels());
        }
    }

    void dropsAreRefusedWhileARunHoldsTheCommands()
    {
        load("raw.avi");
        prepare(layout(0, 0, 0, 3, 1, 0x00FFFFFF, 10, 3, 1), 0, 10, IntRect{0, 48, 160, 72});
        answers[QStringLiteral("Soll diese Grafik gespeichert werden?")] = QStringLiteral("&Nein");
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(fixture("mjpeg.avi"))});
        const auto dragAccepted = [&] {
            QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
            enter.setAccepted(false);
            QCoreApplication::sendEvent(form.get(), &enter);
            return enter.isAccepted();
        };
        bool acceptedDuringRun = true;
        QTimer::singleShot(0, this, [&] { acceptedDuringRun = dragAccepted(); });

        form->Dateischreiben1->trigger();

        QVERIFY(!acceptedDuringRun);
        QVERIFY(dragAccepted());
        QVERIFY(form->filmFileName().endsWith("raw.avi"));
    }

    void quittingDuringARunEndsItWithoutTheSaveQuestion()
    {
        load("mjpeg.avi");
        prepare(layout(0, 0, 0, 3, 1, 0x00FFFFFF, 10, 3, 1), 0, 50, IntRect{0, 108, 320, 132});
        QTimer::singleShot(0, this, [this] { form->Beenden1->trigger(); });

        form->Dateischreiben1->trigger();

        QCOMPARE(boxTexts(), QStringList{QStringLiteral("Soll das Progamm beendet werden?")});
        QVERIFY(!form->isVisible());
        QVERIFY(!result->isVisible());
        QVERIFY(!form->Busy);
        QVERIFY(form->MediaPlayer1.position() < 50);
    }
};

QTEST_MAIN(StripCaptureRunTest)
#include "strip_capture_run_test.moc"
