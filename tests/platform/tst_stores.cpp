// Settings write-through and the credential store: the password never reaches the settings file.
#include "CredentialStore.h"
#include "Settings.h"
#include "TestEnv.h"

#include <QFile>
#include <QtTest>

class TstStores : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private slots:
    void initTestCase() { env = std::make_unique<TestEnv>(); }

    void settingsAreWrittenThrough()
    {
        pos::Settings::shared().setValue(QStringLiteral("isFirstInstall"), true);
        QFile f(env->settingsFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("isFirstInstall=true"));
    }

    void credentialRoundTrip_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("user-only file") << QStringLiteral("file");
        QTest::newRow("secret service when one runs, else the file") << QStringLiteral("auto");
    }
    void credentialRoundTrip()
    {
        QFETCH(QString, backend);
        pos::Settings::shared().setValue(QStringLiteral("credentials/backend"), backend);
        const QString secret = QStringLiteral("p&ss=维塔+%") + backend;
        bool wrote = false, ok = false, read = false;
        QString value;
        pos::CredentialStore::shared().write(QStringLiteral("password"), secret, [&](bool r) { wrote = r; });
        QTRY_VERIFY_WITH_TIMEOUT(wrote, 10000);
        pos::CredentialStore::shared().read(QStringLiteral("password"), [&](QString v, bool r) { value = v; ok = r; read = true; });
        QTRY_VERIFY_WITH_TIMEOUT(read, 10000);
        QVERIFY(ok);
        QCOMPARE(value, secret);
        qInfo() << "credential backend in use:" << pos::CredentialStore::shared().lastBackend();
        QFile settings(env->settingsFile());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(!settings.readAll().contains(secret.toUtf8()));
        if (pos::CredentialStore::shared().lastBackend() == QLatin1String("file")) {
            QFile f(pos::Settings::shared().documentsDir() + QStringLiteral("/credentials.json"));
            QCOMPARE(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        }
        bool removed = false;
        pos::CredentialStore::shared().remove(QStringLiteral("password"), [&](bool r) { removed = r; });
        QTRY_VERIFY_WITH_TIMEOUT(removed, 10000);
    }
};

QTEST_MAIN(TstStores)
#include "tst_stores.moc"
