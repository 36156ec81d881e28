// Where the login password goes when no Secret Service runs: kept in memory for
// the session (the refill and the password change's check still have it),
// never written in clear to a file under the documents folder or the home.
#include "AppDelegate.h"
#include "CredentialStore.h"
#include "DefaultMessage.h"
#include "FirstSheetViewController.h"
#include "LoginController.h"
#include "NavigationController.h"
#include "Settings.h"
#include "SimHost.h"
#include "TestEnv.h"
#include "WebPeers.h"
#include "Window.h"

#include <QApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kPassword = QStringLiteral("pass1234");

// Every file under `dir` that holds the text, as UTF-8 or UTF-16.
QStringList filesHolding(const QString& dir, const QString& text)
{
    QStringList found;
    const QByteArray utf8 = text.toUtf8();
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = f.readAll();
            if (bytes.contains(utf8) || bytes.contains(utf16))
                found << f.fileName();
        }
    }
    return found;
}
} // namespace

class TstCredentials : public QObject {
    Q_OBJECT
    QTemporaryDir home;
    std::unique_ptr<TestEnv> env;

    AppDelegate* app() { return AppDelegate::shared(); }
    LoginController* login()
    {
        auto* nav = qobject_cast<NavigationController*>(app()->window()->rootViewController());
        return nav ? qobject_cast<LoginController*>(nav->viewControllers().value(0)) : nullptr;
    }
    QString stored()
    {
        QString value = QStringLiteral("<no answer>");
        bool done = false;
        pos::CredentialStore::shared().read(LoginController::kPasswordItem, [&](QString v, bool) {
            value = v;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            return QStringLiteral("<the credential store did not answer>");
        return value;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        qputenv("HOME", home.path().toLocal8Bit());
        env = std::make_unique<TestEnv>(TestEnv::kReplyScale);
        env->startSim();
        pos::Settings::shared().setValue(QStringLiteral("credentials/backend"), QStringLiteral("auto"));
        pos::Settings::shared().setValue(QStringLiteral("isFirstInstall"), true);
        QCoreApplication::setApplicationVersion(QStringLiteral("2.0.0"));
    }

    void passwordStaysInMemoryForTheSession()
    {
        app()->application();
        QTRY_VERIFY(login() && login()->isAppeared());
        login()->userIdField()->setText(QStringLiteral("13800000000"));
        login()->userPassField()->setText(kPassword);
        login()->loginButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(app()->zNaviController()
                                     && qobject_cast<FirstSheetViewController*>(app()->zNaviController()->topViewController()),
                                 20000);
        // The session still has it: the password change compares with it, the login refills it.
        QCOMPARE(stored(), kPassword);
        QCOMPARE(pos::CredentialStore::shared().lastBackend(), QStringLiteral("memory"));
        app()->zNaviController()->dismissViewControllerAnimated(false);
        resetValueOfDefaultMessage();
        QTRY_COMPARE(login()->userPassField()->text(), kPassword);

        pos::Settings::shared().synchronize();
        QCOMPARE(filesHolding(pos::Settings::shared().documentsDir(), kPassword), QStringList());
        QCOMPARE(filesHolding(home.path(), kPassword), QStringList());
        QCOMPARE(filesHolding(env->dir(), kPassword), QStringList());
    }
};

int main(int argc, char** argv)
{
    // No Secret Service: no session bus to reach one, no display to start one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pos-test-bus");
    qunsetenv("DISPLAY");
    QApplication qa(argc, argv);
    TstCredentials tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_credentials.moc"
