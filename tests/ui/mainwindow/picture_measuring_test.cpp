// Measuring with the mouse on the frozen picture: the scale line, the
// origin and positions set by hand, in film pixels whatever the zoom, and
// drawn over the picture without touching it.

#include "ProgramWindows.h"

#include <QInputDialog>
#include <QWheelEvent>

#include <cmath>
#include <memory>

using namespace strobilo;
using namespace strobilo::test;

namespace {

// Where mjpeg.avi (320 x 240, 50 frames) stands in the video area.
const QPoint FilmOrigin(160, 120);
const QSize FilmSize(320, 240);

bool near(QPointF got, QPointF truth)
{
    return std::abs(got.x() - truth.x()) <= 0.5 && std::abs(got.y() - truth.y()) <= 0.5;
}

QByteArray describe(QPointF p)
{
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y()).toUtf8();
}

// Answers each length dialog with the next text; an empty one cancels it.
class LengthTypist {
public:
    explicit LengthTypist(QStringList answers)
        : answers_(std::move(answers))
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto *ask = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!ask || answers_.isEmpty())
                return;
            ++asked_;
            const QString answer = answers_.takeFirst();
            if (answer.isEmpty()) {
                ask->reject();
                return;
            }
            ask->setTextValue(answer);
            ask->accept();
        });
        poll_.start(5);
    }
    int asked() const { return asked_; }

private:
    QStringList answers_;
    QTimer poll_;
    int asked_ = 0;
};

}  // namespace

class PictureMeasuringTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramWindows> windows;
    std::unique_ptr<MouseDriver> mouse;

    MotionMeasurement &measurement() { return windows->measurement; }

    // Freezes mjpeg.avi at frame and zooms it three notches about film
    // point (100, 100), near twice as large; answers where it shows.
    QRect freezeZoomed(int frame = 0)
    {
        windows->document.seek(frame);
        mouse->click(Qt::LeftButton, FilmOrigin + QPoint(5, 5));
        auto &area = windows->find<QWidget>("FilmArea");
        const QPoint pointer = FilmOrigin + QPoint(100, 100);
        QWheelEvent wheel(pointer, area.mapToGlobal(pointer), QPoint(), QPoint(0, 360), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&area, &wheel);
        return windows->picture().geometry();
    }

    // The screen pixel (client coordinates) that holds film point film.
    static QPoint onScreen(const QRect &shown, QPointF film)
    {
        return shown.topLeft()
               + QPoint(int(std::floor(film.x() * shown.width() / FilmSize.width())),
                        int(std::floor(film.y() * shown.height() / FilmSize.height())));
    }

    // Whether something is drawn over the frozen picture at its pixel local.
    bool drawnAt(QPoint local)
    {
        const QImage seen = windows->picture().grab().toImage().convertToFormat(QImage::Format_RGB32);
        return seen.pixel(local) != windows->picture().picture().pixel(local);
    }

    bool nothingDrawn()
    {
        return windows->picture().grab().toImage().convertToFormat(QImage::Format_RGB32)
               == windows->picture().picture();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(fixture(QStringLiteral("films.txt"))), "test films missing: build the fixtures target");
    }

    void init()
    {
        windows = std::make_unique<ProgramWindows>();
        QVERIFY(windows->showAndWait());
        mouse = std::make_unique<MouseDriver>(windows->window);
        QVERIFY(windows->loadAndStop(QStringLiteral("mjpeg.avi")));
    }

    void cleanup()
    {
        mouse.reset();
        windows.reset();
    }

    // A line drawn on the zoomed picture gives the scale in film pixels; its
    // length is typed with either decimal separator, a length that is none
    // asked for again; a click is no line, Escape and Cancel set nothing.
    void aScaleLineOnTheZoomedPictureTakesItsLengthInMetres()
    {
        const QRect shown = freezeZoomed();
        QVERIFY(shown.width() > 600);
        const QImage frozen = windows->picture().picture();
        const IntRect excerpt = windows->document.excerpt();
        const QPointF from(40.3, 60.7);
        const QPointF to(250.6, 200.2);

        BoxLog boxes;
        auto typist = std::make_unique<LengthTypist>(QStringList{"0", "zwei", "-1", "2,0"});
        windows->action("SetScale").trigger();
        mouse->click(Qt::LeftButton, onScreen(shown, from));
        QCOMPARE(typist->asked(), 0);
        mouse->press(Qt::LeftButton, onScreen(shown, from));
        mouse->move(onScreen(shown, (from + to) / 2));
        // The line follows the mouse while it is drawn.
        QVERIFY(drawnAt(onScreen(shown, (from * 3 + to) / 4) - shown.topLeft()));
        mouse->release(Qt::LeftButton, onScreen(shown, to));

        QCOMPARE(typist->asked(), 4);
        QCOMPARE(boxes.shown.size(), 3);
        QVERIFY2(boxes.shown.first().text.contains(QStringLiteral("größer als 0")), qPrintable(boxes.texts().first()));
        QVERIFY(measurement().scale());
        const Scale scale = *measurement().scale();
        QVERIFY2(near(scale.from, from), describe(scale.from));
        QVERIFY2(near(scale.to, to), describe(scale.to));
        QCOMPARE(scale.metres, 2.0);
        QCOMPARE(windows->document.excerpt(), excerpt);
        // Drawn over the picture, which stays as it was.
        QCOMPARE(windows->picture().picture(), frozen);
        QVERIFY(drawnAt(onScreen(shown, (from + to) / 2) - shown.topLeft()));
        QVERIFY(!drawnAt(onScreen(shown, QPointF(250, 60)) - shown.topLeft()));

        // Escape during the drag ends it; the left button moves the excerpt again.
        windows->action("SetScale").trigger();
        mouse->press(Qt::LeftButton, onScreen(shown, QPointF(20, 20)));
        mouse->move(onScreen(shown, QPointF(60, 40)));
        QTest::keyClick(&windows->window, Qt::Key_Escape);
        mouse->release(Qt::LeftButton, onScreen(shown, QPointF(80, 50)));
        mouse->press(Qt::LeftButton, onScreen(shown, QPointF(20, 20)));
        mouse->move(onScreen(shown, QPointF(60, 40)));
        mouse->release(Qt::LeftButton, onScreen(shown, QPointF(80, 50)));
        QCOMPARE(windows->document.excerpt(), (IntRect{20, 20, 80, 50}));
        // A line whose length is cancelled leaves the scale as it was.
        typist = std::make_unique<LengthTypist>(QStringList{QString()});
        windows->action("SetScale").trigger();
        mouse->press(Qt::LeftButton, onScreen(shown, QPointF(100, 30)));
        mouse->move(onScreen(shown, QPointF(150, 30)));
        mouse->release(Qt::LeftButton, onScreen(shown, QPointF(200, 30)));
        QCOMPARE(typist->asked(), 1);
        QCOMPARE(measurement().scale(), scale);
        QCOMPARE(boxes.shown.size(), 3);

        // The picture thawed, what was awaited is over: the next frozen
        // picture's drag draws an excerpt.
        typist = std::make_unique<LengthTypist>(QStringList{QString()});
        windows->action("SetScale").trigger();
        windows->trackBar().setPosition(4);
        emit windows->trackBar().userMoved();
        QVERIFY(!windows->document.isFrozen());
        mouse->click(Qt::LeftButton, FilmOrigin + QPoint(5, 5));
        mouse->press(Qt::LeftButton, FilmOrigin + QPoint(100, 100));
        mouse->move(FilmOrigin + QPoint(130, 120));
        mouse->release(Qt::LeftButton, FilmOrigin + QPoint(160, 140));
        QCOMPARE(windows->document.excerpt(), (IntRect{100, 100, 160, 140}));
        QCOMPARE(typist->asked(), 0);
    }

    // The next click after "Ursprung setzen" sets the origin, and only that
    // one; the axes are drawn there.
    void aClickSetsTheOrigin()
    {
        const QRect shown = freezeZoomed();
        const IntRect excerpt = windows->document.excerpt();
        const QPointF origin(30.4, 210.8);
        QVERIFY(nothingDrawn());
        windows->action("SetOrigin").trigger();
        mouse->click(Qt::LeftButton, onScreen(shown, origin));
        QVERIFY(measurement().origin());
        QVERIFY2(near(*measurement().origin(), origin), describe(*measurement().origin()));
        mouse->click(Qt::LeftButton, onScreen(shown, QPointF(100, 100)));
        QVERIFY(near(*measurement().origin(), origin));
        QCOMPARE(windows->document.excerpt(), excerpt);
        // The x axis runs to the right of it.
        QVERIFY(drawnAt(onScreen(shown, origin) - shown.topLeft() + QPoint(12, 0)));
    }

    // While hand marking is on, a click sets the position of the frame shown
    // and shows the scene's next captured frame; at its last one it stays.
    void handSetPositionsStepThroughTheScene()
    {
        LayoutSettings settings = windows->document.layoutSettings();
        settings.timeLapse = 3;
        windows->document.setLayoutSettings(settings);
        windows->document.seek(2);
        windows->window.markSceneStart();
        windows->document.seek(10);
        windows->window.markSceneEnd();
        const QRect shown = freezeZoomed(2);
        const IntRect excerpt = windows->document.excerpt();
        QCOMPARE(windows->document.position(), 2);

        QAction &handMarking = windows->action("HandMarking");
        QVERIFY(handMarking.isCheckable());
        handMarking.setChecked(true);
        const QPointF at[] = {{50.2, 80.6}, {120.7, 90.1}, {190.3, 100.9}};
        const int frames[] = {2, 5, 8};
        const int shownAfter[] = {5, 8, 8};
        for (int i = 0; i < 3; ++i) {
            const QImage before = windows->picture().picture();
            mouse->click(Qt::LeftButton, onScreen(shown, at[i]));
            QVERIFY(measurement().marks().contains(frames[i]));
            QVERIFY2(near(measurement().marks().at(frames[i]), at[i]), describe(measurement().marks().at(frames[i])));
            QCOMPARE(windows->document.position(), shownAfter[i]);
            QVERIFY(windows->document.isFrozen());
            QCOMPARE(windows->picture().picture() != before, shownAfter[i] != frames[i]);
        }
        QCOMPARE(measurement().marks().size(), std::size_t(3));
        QCOMPARE(windows->document.excerpt(), excerpt);

        // The frame's mark is a circle around its position.
        const QPoint ring = onScreen(shown, at[2]) - shown.topLeft() + QPoint(7, 0);
        QVERIFY(drawnAt(ring));
        QAction &remove = windows->action("RemoveMark");
        QVERIFY(remove.isEnabled());
        remove.trigger();
        QVERIFY(!measurement().marks().contains(8));
        QVERIFY(!remove.isEnabled());
        QVERIFY(!drawnAt(ring));

        // Off again: a click is a plain click once more.
        handMarking.setChecked(false);
        mouse->click(Qt::LeftButton, onScreen(shown, at[2]));
        QCOMPARE(measurement().marks().size(), std::size_t(2));
        QCOMPARE(windows->document.excerpt(), excerpt);
    }

    // Another film forgets the scale and what was under way; nothing of
    // the old film is drawn on the new one.
    void anotherFilmForgetsTheScale()
    {
        const QRect shown = freezeZoomed();
        measurement().setScale(Scale{QPointF(10, 10), QPointF(200, 10), 1.5});
        QVERIFY(drawnAt(onScreen(shown, QPointF(100, 10)) - shown.topLeft()));
        windows->action("SetScale").trigger();
        LengthTypist typist({QStringLiteral("1")});

        QVERIFY(windows->loadAndStop(QStringLiteral("mjpeg.avi")));
        QVERIFY(!measurement().scale());
        mouse->click(Qt::LeftButton, FilmOrigin + QPoint(5, 5));
        QVERIFY(nothingDrawn());
        mouse->press(Qt::LeftButton, FilmOrigin + QPoint(20, 20));
        mouse->move(FilmOrigin + QPoint(60, 40));
        mouse->release(Qt::LeftButton, FilmOrigin + QPoint(80, 50));
        QCOMPARE(typist.asked(), 0);
        QCOMPARE(windows->document.excerpt(), (IntRect{20, 20, 80, 50}));
    }
};

QTEST_MAIN(PictureMeasuringTest)
#include "picture_measuring_test.moc"
