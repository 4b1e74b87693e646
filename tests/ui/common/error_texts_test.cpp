// The windows word the core's errors in German from the errors' details.

#include "core/image/ImageErrors.h"
#include "ui/common/ErrorTexts.h"

#include <QTest>

#include <cerrno>
#include <functional>
#include <stdexcept>

using namespace strobilo;

// The data table stores its cells by meta type, so the function type has to be declared before
// addColumn and QFETCH use it.
Q_DECLARE_METATYPE(std::function<void()>)

class ErrorTextsTest : public QObject {
    Q_OBJECT

private slots:
    // Each row holds a function that throws, not an error object, so that errors of different
    // classes fit into one column.
    void wordsEachErrorAsTheWindowShowsIt_data()
    {
        QTest::addColumn<std::function<void()>>("raise");
        QTest::addColumn<QString>("text");
        using Image = ImageTooLarge::Reason;
        using File = FileWriteError::Reason;
        // The explicit std::function is needed because the row's << deduces its type; a bare
        // lambda would not match the column.
        QTest::newRow("no area") << std::function<void()>([] { throw ImageTooLarge(Image::NoArea, 0, 50); })
                                 << QStringLiteral("Das Bild mit 0 × 50 Pixeln hat keine Fläche und kann nicht erstellt werden.");
        // 40000 × 3356 is 134240000, which is 22272 over the limit in the text; one row fewer
        // would be under it.
        QTest::newRow("over the limit")
            << std::function<void()>([] { throw ImageTooLarge(Image::OverLimit, 40000, 3356); })
            << QStringLiteral("Das Bild mit 40000 × 3356 Pixeln ist zu groß und kann nicht erstellt werden "
                              "(höchstens 134217728 Pixel). Bitte eine kürzere Szene, einen größeren Zeitraffer "
                              "oder einen kleineren Ausschnitt wählen.");
        // 81000000 pixels are below the limit, so here the reason picks the wording and not the
        // size.
        QTest::newRow("no memory") << std::function<void()>([] { throw ImageTooLarge(Image::OutOfMemory, 9000, 9000); })
                                   << QStringLiteral("Für das Bild mit 9000 × 9000 Pixeln ist nicht genug Speicher frei.");
        QTest::newRow("a full disk")
            << std::function<void()>([] { throw FileWriteError::fromSystemError("/x/a.bmp", ENOSPC); })
            << QStringLiteral("Datei /x/a.bmp kann nicht erstellt werden: Auf dem Datenträger ist kein Platz mehr frei");
        // A code without German words keeps its English wording after the colon.
        QTest::newRow("a reason without German words")
            << std::function<void()>([] { throw FileWriteError::fromSystemError("/x/a.bmp", ETXTBSY); })
            << QStringLiteral("Datei /x/a.bmp kann nicht erstellt werden: Text file busy");
        // Without a reason the colon goes too, and the sentence ends after the verb.
        QTest::newRow("refused without a reason")
            << std::function<void()>([] { throw FileWriteError("/x/a.bmp"); })
            << QStringLiteral("Datei /x/a.bmp kann nicht erstellt werden");
        // The series error wraps the file's error: first that error's whole text, then a full stop
        // and the count of pictures saved before it.
        QTest::newRow("a series stopped")
            << std::function<void()>(
                   [] { throw SeriesFileError(FileWriteError::fromSystemError("/x/a-003.png", EDQUOT), 2); })
            << QStringLiteral("Datei /x/a-003.png kann nicht erstellt werden: Das Speicherkontingent ist erschöpft. "
                              "2 Bilder der Serie wurden gespeichert");
        // A count of 1 takes the singular, "1 Bild" and "wurde". The reason NotARegularFile adds
        // no words of its own.
        QTest::newRow("a series stopped at its second file")
            << std::function<void()>([] { throw SeriesFileError(FileWriteError("/x/a-002.png", File::NotARegularFile), 1); })
            << QStringLiteral("Datei /x/a-002.png kann nicht erstellt werden. 1 Bild der Serie wurde gespeichert");
        QTest::newRow("a device") << std::function<void()>([] { throw FileWriteError("/dev/null", File::NotARegularFile); })
                                  << QStringLiteral("Datei /dev/null kann nicht erstellt werden");
        QTest::newRow("the film itself") << std::function<void()>([] { throw FileWriteError("a.avi", File::IsTheInput); })
                                         << QStringLiteral("Datei a.avi kann nicht erstellt werden");
        // Errors of other classes show their own message unchanged.
        QTest::newRow("any other error") << std::function<void()>([] { throw std::runtime_error("Datei kaputt"); })
                                         << QStringLiteral("Datei kaputt");
    }

    void wordsEachErrorAsTheWindowShowsIt()
    {
        QFETCH(std::function<void()>, raise);
        QFETCH(QString, text);
        try {
            raise();
            // Reached only if raise() returns normally; without it such a row would pass
            // unchecked.
            QFAIL("nothing raised");
        } catch (const std::exception &error) {
            // Caught by reference, the error keeps its real class, which errorText needs to choose
            // the wording.
            QCOMPARE(errorText(error), text);
        }
    }
};

QTEST_MAIN(ErrorTextsTest)
#include "error_texts_test.moc"
