#include "ui/common/Application.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QCoreApplication>

// Qt's file dialogs restore and save their last folder through QSettings.
// A stored folder that blocks when read (/proc holds such files) froze the
// window at start; the program keeps no configuration, so nothing may be
// read from or written to the user's settings.
class ApplicationSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void fileDialogsNeitherReadNorWriteUserSettings()
    {
        const QString userConfig = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
        QVERIFY2(!settings.fileName().startsWith(userConfig), qPrintable(settings.fileName()));
        QVERIFY2(settings.allKeys().isEmpty(), "a fresh start finds no stored dialog state");

        // A dialog that comes and goes leaves nothing in the user's folder.
        const QString userFile = QDir(userConfig).filePath(QStringLiteral("QtProject.conf"));
        const QDateTime before = QFileInfo(userFile).lastModified();
        delete new QFileDialog;
        QCOMPARE(QFileInfo(userFile).lastModified(), before);
    }

    // The program is German; Qt's own dialogs must not answer in English.
    void qtsOwnDialogsSpeakGerman()
    {
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Suchen in:"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
        QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Drucken"));
    }
};

int main(int argc, char *argv[])
{
    strobilo::Application application(argc, argv);
    ApplicationSettingsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "application_settings_test.moc"
