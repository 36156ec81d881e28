// Settings write-through and the credential store: the password never reaches the settings file.
#include "CredentialStore.h"
#include "Settings.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QProcess>
#include <QtTest>
#include <cstdio>

class TstStores : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private slots:
    void initTestCase() { env = std::make_unique<TestEnv>(); }

    void settingsAreWrittenThrough()
    {
        // The file is read straight back after setValue(), with no explicit synchronize, so the
        // write must already be on disk.
        pos::Settings::shared().setValue(QStringLiteral("isFirstInstall"), true);
        QFile f(env->settingsFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("isFirstInstall=true"));
    }

    // A settings file that cannot be read, is malformed or cannot be written
    // is named in the log and in problem(), with the cause.
    void badSettingsFileIsNamed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cause");
        // Each row names a kind of bad file and the phrase its message must contain after the
        // path.
        QTest::newRow("cannot be read (a folder)") << "unreadable" << "cannot be read";
        QTest::newRow("malformed") << "malformed" << "is malformed";
        QTest::newRow("cannot be written") << "unwritable" << "cannot be written";
    }
    void badSettingsFileIsNamed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cause);
        QString path = env->dir() + QStringLiteral("/bad-") + kind;
        if (kind == QLatin1String("unreadable")) {
            // A folder stands where the settings file is expected, so it cannot be read as one.
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("malformed")) {
            path += QStringLiteral(".ini");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The section header lacks its closing bracket.
            f.write("[hosts\napp=127.0.0.1:1\n");
        } else {
            // Its folder is a plain file: nothing can be created there, not even by root.
            QFile blocker(path);
            // A plain file is created at path, then the target becomes a file inside it, so the
            // settings land under a file instead of a folder.
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            path += QStringLiteral("/pos.ini");
        }
        // The path is escaped because it holds regex characters such as dots. ignoreMessage
        // expects exactly this warning, and the test fails if it is never logged.
        const QRegularExpression logged(QRegularExpression::escape(path) + QStringLiteral(".*") + cause);
        QTest::ignoreMessage(QtWarningMsg, logged);
        pos::Settings::useFile(path);
        // An unwritable file only shows its fault on a write, so one value is set.
        if (kind == QLatin1String("unwritable"))
            pos::Settings::shared().setValue(QStringLiteral("mobile"), QStringLiteral("13800000000"));
        // problem() is read before switching back, because useFile() on the good file clears it,
        // as the last check confirms.
        const QString problem = pos::Settings::shared().problem();
        pos::Settings::useFile(env->settingsFile());
        QVERIFY2(logged.match(problem).hasMatch(), qPrintable(problem));
        QCOMPARE(pos::Settings::shared().problem(), QString());
    }

    void credentialRoundTrip_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("user-only file, when asked for") << QStringLiteral("file");
        QTest::newRow("secret service when one runs, else memory") << QStringLiteral("auto");
        QTest::newRow("memory, for the session") << QStringLiteral("memory");
    }
    void credentialRoundTrip()
    {
        QFETCH(QString, backend);
        // The backend is chosen through settings before the first write of each row.
        pos::Settings::shared().setValue(QStringLiteral("credentials/backend"), backend);
        // The value mixes &, =, + and % with non-ASCII characters, and the backend name is
        // appended so each row writes a different secret.
        const QString secret = QStringLiteral("p&ss=维塔+%") + backend;
        bool wrote = false, ok = false, read = false;
        QString value;
        pos::CredentialStore::shared().write(QStringLiteral("password"), secret, [&](bool r) { wrote = r; });
        // The store answers through callbacks, so each step waits up to 10 s with the event loop
        // turning.
        QTRY_VERIFY_WITH_TIMEOUT(wrote, 10000);
        pos::CredentialStore::shared().read(QStringLiteral("password"), [&](QString v, bool r) { value = v; ok = r; read = true; });
        QTRY_VERIFY_WITH_TIMEOUT(read, 10000);
        QVERIFY(ok);
        QCOMPARE(value, secret);
        // The "auto" row can end on different backends, and lastBackend() decides which file check
        // below applies.
        qInfo() << "credential backend in use:" << pos::CredentialStore::shared().lastBackend();
        QFile settings(env->settingsFile());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        // Whatever the backend, the settings file never holds the secret.
        QVERIFY(!settings.readAll().contains(secret.toUtf8()));
        QFile f(pos::Settings::shared().documentsDir() + QStringLiteral("/credentials.json"));
        // The file backend's JSON must not be readable by group or others. Any other backend must
        // not have put the secret in that file.
        if (pos::CredentialStore::shared().lastBackend() == QLatin1String("file"))
            QCOMPARE(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        else
            QVERIFY(!f.exists() || (f.open(QIODevice::ReadOnly) && !f.readAll().contains(secret.toUtf8())));
        bool removed = false;
        pos::CredentialStore::shared().remove(QStringLiteral("password"), [&](bool r) { removed = r; });
        QTRY_VERIFY_WITH_TIMEOUT(removed, 10000);
    }

    // A password kept by the Secret Service is there for the next process.
    void keychainPasswordSurvivesARestart()
    {
        // The keychain backend is asked for explicitly, and a failed write skips the test instead
        // of failing it.
        pos::Settings::shared().setValue(QStringLiteral("credentials/backend"), QStringLiteral("keychain"));
        const QString secret = QStringLiteral("restart-维塔-") + QString::number(QCoreApplication::applicationPid());
        bool wrote = false, done = false;
        pos::CredentialStore::shared().write(QStringLiteral("password"), secret, [&](bool r) { wrote = r; done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        if (!wrote)
            QSKIP("no Secret Service runs here (scripts/test starts one)");
        // A second run of this same binary reads the password. POS_SETTINGS points it at this
        // run's settings file, so it uses the same backend choice.
        QProcess next;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("POS_SETTINGS"), pos::Settings::shared().path());
        next.setProcessEnvironment(env);
        next.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read-credential"), QStringLiteral("password")});
        QVERIFY(next.waitForFinished(20000));
        QCOMPARE(next.exitCode(), 0);
        // The child prints the value with no newline, so its output must equal the secret exactly.
        QCOMPARE(QString::fromUtf8(next.readAllStandardOutput()), secret);
        bool removed = false;
        pos::CredentialStore::shared().remove(QStringLiteral("password"), [&](bool r) { removed = r; });
        QTRY_VERIFY_WITH_TIMEOUT(removed, 10000);
    }
};

// "--read-credential ITEM": the next process, printing what the store gives it.
static int readCredential(int argc, char** argv)
{
    // The read answers through a callback, so an event loop must run. The exit code stays 1 unless
    // the callback reports success.
    QCoreApplication app(argc, argv);
    int code = 1;
    pos::CredentialStore::shared().read(QString::fromUtf8(argv[2]), [&](QString value, bool ok) {
        std::fputs(value.toUtf8().constData(), stdout);
        code = ok ? 0 : 1;
        app.quit();
    });
    app.exec();
    return code;
}

int main(int argc, char** argv)
{
    // Exactly three arguments with this flag switch to the child's read-and-print mode before any
    // test object is made.
    if (argc == 3 && qstrcmp(argv[1], "--read-credential") == 0)
        return readCredential(argc, argv);
    QCoreApplication app(argc, argv);
    TstStores tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_stores.moc"
