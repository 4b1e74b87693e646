// The layout dialog beside a strip run: the run builds with the committed
// settings only, whether the dialog holds unconfirmed changes or commits
// new ones while the run lets events through.

#include "ProgramWindows.h"

#include "ui/layout/NumberField.h"
#include "ui/layout/RadioGroup.h"
#include "ui/result/StripPictureView.h"

#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace strobilo;
using namespace strobilo::test;

namespace {

template <typename Control>
Control &dialogControl(LayoutDialog &dialog, const char *name)
{
    auto *control = dialog.findChild<Control *>(QString::fromLatin1(name));
    if (!control)
        qFatal("layout dialog has no control named %s", name);
    return *control;
}

}  // namespace

class LayoutDuringRunTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramWindows> windows;
    std::unique_ptr<BoxLog> boxes;
    LayoutDialog &dialog() { return windows->layoutDialog; }
    const LayoutSettings &committed() { return windows->document.layoutSettings(); }

    // A wide excerpt of five frames: horizontal strips with the defaults.
    void loadAndPrepare()
    {
        QVERIFY(windows->loadAndStop(QStringLiteral("mjpeg.avi")));
        windows->trackBar().setPosition(4);
        windows->action("SelEnd1").trigger();
        QCOMPARE(windows->document.scene(), (SceneWindow{0, 4}));
        windows->document.setExcerpt(IntRect{0, 100, 320, 124});
    }

    // Opens the dialog and changes orientation and time lapse without OK.
    void editWithoutConfirming()
    {
        windows->action("Layout1").trigger();
        QVERIFY(dialog().isVisible());
        dialogControl<RadioGroup>(dialog(), "RadioGroup1").setSelectedIndex(1);
        dialogControl<NumberField>(dialog(), "SpinEdit1").setValue(3);
        QCOMPARE(dialog().workingCopy().orientation, 1);
        QCOMPARE(dialog().workingCopy().timeLapse, 3);
        QCOMPARE(committed().orientation, 0);
        QCOMPARE(committed().timeLapse, 1);
    }

    // The picture the result window shows after the run.
    QImage runStrip()
    {
        windows->resultWindow.close();
        windows->window.makeStrip();
        return windows->resultWindow.findChild<StripPictureView *>(QStringLiteral("Image1"))->picture();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
    }

    void init()
    {
        windows = std::make_unique<ProgramWindows>();
        QVERIFY(windows->showAndWait());
        boxes = std::make_unique<BoxLog>();
        boxes->defaultAnswer = QStringLiteral("&Nein");
    }

    void cleanup()
    {
        boxes.reset();
        windows.reset();
    }

    void unconfirmedChangesDoNotReachTheRun()
    {
        loadAndPrepare();
        const LayoutSettings before = committed();
        const QImage withoutDialog = runStrip();
        // Never confirmed: no label band; five horizontal strips of 320 x 24.
        QCOMPARE(withoutDialog.size(), QSize(320, 4 * (3 + 24) + 24));

        editWithoutConfirming();
        QCOMPARE(runStrip(), withoutDialog);
        QCOMPARE(committed(), before);
    }

    void anOkDuringTheRunCommitsForTheNextRunOnly()
    {
        loadAndPrepare();
        const QImage planned = runStrip();
        QVERIFY(!planned.isNull());

        editWithoutConfirming();
        // The run lets events through after its first strip; OK lands there.
        bool committedMidRun = false;
        QTimer::singleShot(0, &dialog(), [&] {
            QCOMPARE(windows->document.state(), RunState::StripRun);
            dialogControl<QPushButton>(dialog(), "OKBtn").click();
            committedMidRun = true;
        });
        QCOMPARE(runStrip(), planned);
        QVERIFY(committedMidRun);
        QCOMPARE(committed().orientation, 1);
        QCOMPARE(committed().timeLapse, 3);
        QVERIFY(!dialog().isVisible());

        // The next run builds with what was committed: vertical, every third frame.
        windows->document.setExcerpt(IntRect{100, 0, 124, 240});
        const QImage next = runStrip();
        const LayoutSettings &now = committed();
        QCOMPARE(next.size(), QSize(24 + (now.stripGap + 24), now.labelWidth + 240));
    }
};

QTEST_MAIN(LayoutDuringRunTest)
#include "layout_during_run_test.moc"
