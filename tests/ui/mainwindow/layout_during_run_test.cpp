// The layout dialog beside a strip run: the run builds with the committed
// settings only, whether the dialog holds unconfirmed changes or commits
// new ones while the run lets events through.

#include "ui/result/StripPictureView.h"
#include "ui/result/ResultWindow.h"
#include "ui/common/MessageBoxes.h"
#include "ui/layout/RadioGroup.h"
#include "ui/layout/SpinEdit.h"
#include "ui/layout/layout.h"
#include "ui/mainwindow/MainWindow.h"

#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace strobilo;

namespace {

const QString SaveQuestion = QStringLiteral("Soll diese Grafik gespeichert werden?");

QString fixture(const QString &name)
{
    return QStringLiteral(STROBILO_BINARY_DIR "/fixtures/") + name;
}

}  // namespace

class LayoutDuringRunTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> form;
    std::unique_ptr<TOKBottomDlg> dialog;
    std::unique_ptr<ResultWindow> result;
    std::unique_ptr<ScopedBoxAnswerer> answerer;
    // The picture the result window showed when the save question came.
    QImage shownStrip;

    // A wide excerpt of five frames: horizontal strips with the defaults.
    void loadAndPrepare()
    {
        form->OpenVideo(fixture(QStringLiteral("mjpeg.avi")));
        QVERIFY(form->MediaPlayer1.isOpen());
        form->VideoStop1Click();
        form->SetSceneLimits(0, 4);
        form->Selection = IntRect{0, 100, 320, 124};
    }

    // Opens the dialog and changes orientation and time lapse without OK.
    void editWithoutConfirming()
    {
        form->Layout1Click();
        QVERIFY(dialog->isVisible());
        dialog->RadioGroup1->setItemIndex(1);
        dialog->SpinEdit1->setValue(3);
        QCOMPARE(dialog->workingCopy().Orientation, 1);
        QCOMPARE(dialog->workingCopy().TimeLapse, 3);
        QCOMPARE(form->LayoutSettings.Orientation, 0);
        QCOMPARE(form->LayoutSettings.TimeLapse, 1);
    }

    QImage runStrip()
    {
        shownStrip = QImage();
        form->SpeedButton2Click();
        return shownStrip;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
    }

    void init()
    {
        form = std::make_unique<MainWindow>();
        dialog = std::make_unique<TOKBottomDlg>(form->LayoutSettings);
        result = std::make_unique<ResultWindow>();
        form->setLayoutDialog(dialog.get());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        answerer = std::make_unique<ScopedBoxAnswerer>([this](const ShownBox &box) {
            if (box.text == SaveQuestion)
                shownStrip = result->Image1->picture();
            return QStringLiteral("&Nein");
        });
    }

    void cleanup()
    {
        answerer.reset();
        result.reset();
        dialog.reset();
        form.reset();
    }

    void unconfirmedChangesDoNotReachTheRun()
    {
        loadAndPrepare();
        const TLayoutSettings committed = form->LayoutSettings;
        const QImage withoutDialog = runStrip();
        // Never confirmed: no label band; five horizontal strips of 320 x 24.
        QCOMPARE(withoutDialog.size(), QSize(320, 4 * (3 + 24) + 24));

        editWithoutConfirming();
        QCOMPARE(runStrip(), withoutDialog);
        QCOMPARE(form->LayoutSettings, committed);
    }

    void anOkDuringTheRunCommitsForTheNextRunOnly()
    {
        loadAndPrepare();
        const QImage planned = runStrip();
        QVERIFY(!planned.isNull());

        editWithoutConfirming();
        // The run lets events through after its first strip; OK lands there.
        bool committedMidRun = false;
        QTimer::singleShot(0, dialog.get(), [&] {
            QVERIFY(form->Busy);
            dialog->OKBtnClick();
            committedMidRun = true;
        });
        QCOMPARE(runStrip(), planned);
        QVERIFY(committedMidRun);
        QCOMPARE(form->LayoutSettings.Orientation, 1);
        QCOMPARE(form->LayoutSettings.TimeLapse, 3);
        QVERIFY(!dialog->isVisible());

        // The next run builds with what was committed: vertical, every third frame.
        form->Selection = IntRect{100, 0, 124, 240};
        const QImage next = runStrip();
        const TLayoutSettings &now = form->LayoutSettings;
        QCOMPARE(next.size(), QSize(24 + (now.StripGap + 24), now.LabelWidth + 240));
    }
};

QTEST_MAIN(LayoutDuringRunTest)
#include "layout_during_run_test.moc"
