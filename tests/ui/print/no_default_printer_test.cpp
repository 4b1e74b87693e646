// Runs against a CUPS server without queues, and against none at all.

#include "PrintedPages.h"

#include <QLabel>
#include <QPrinterInfo>
#include <QtTest>

using namespace strobilo;
using namespace strobilo::test;

class NoDefaultPrinterTest : public QObject {
    Q_OBJECT

private slots:
    void printReportsTheMissingDefaultPrinter()
    {
        // Without CUPS_SERVER the CUPS client would ask the machine's usual server, which may well
        // have a default printer.
        QVERIFY2(qEnvironmentVariableIsSet("CUPS_SERVER"), "run through ctest: it points CUPS_SERVER at the test server");
        QVERIFY(QPrinterInfo::defaultPrinter().isNull());
        QLabel window(QStringLiteral("kein Film geladen"));
        window.resize(640, 526);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // printOutcome answers "printed" when no error is raised, so this fails both on a print
        // that succeeds and on a different error text.
        QCOMPARE(printOutcome(&window), QString::fromUtf8(NoDefaultPrinterText));
    }
};

QTEST_MAIN(NoDefaultPrinterTest)
#include "no_default_printer_test.moc"
