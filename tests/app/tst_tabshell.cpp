// The alternative start-up against the simulated back end and web-site host:
// the second login (input checks, update check, registration states, login
// into the four-tab shell) and the account tab's signed balance request. Every
// library is registered as the app's own build registers it, so what the login
// and the account tab open are the real screens.
#include "AppDelegate.h"
#include "BackendPeer.h"
#include "BackendWithdrawal.h"
#include "BaseViewController.h"
#include "CollectionQueryViewController.h"
#include "CredentialStore.h"
#include "DefaultMessage.h"
#include "Devices.h"
#include "Gestures.h"
#include "InterviewViewController.h"
#include "Libraries.h"
#include "LoginViewController.h"
#include "MyViewController.h"
#include "NavigationController.h"
#include "PlaceholderViewController.h"
#include "PopupViewController.h"
#include "ScreenContracts.h"
#include "ScreenRegistry.h"
#include "Settings.h"
#include "ScreenFixture.h"
#include "SignNavController.h"
#include "SimHost.h"
#include "TabBarViewController.h"
#include "TestEnv.h"
#include "TitleAndContentView.h"
#include "WebPeers.h"
#include "Window.h"
#include "ZAlertView.h"
#include "ZAppInitializer.h"
#include "ZUIAction.h"
#include "Clock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// These are the paths the simulated back end records requests under; loginRequests and the balance
// checks count requests by them.
const QString kLoginPath = QStringLiteral("/small_agent/appLogin.htm");
const QString kBalancePath = QStringLiteral("/small_agent/recordAppController/balance.htm");
// These are the demo merchant's id and key as the simulated back end's fixtures hold them. The
// balance mac must be made with this key, or the back end refuses the request.
const QString kDemoMerchant = QStringLiteral("100000000000001");
const QString kDemoKey = QStringLiteral("DEMOKEY0000000000000000000000001");

// Builds the MD5 of the UTF-8 bytes as 32 upper-case hex characters, used to recompute the
// expected balance mac independently of the app's own code.
QString md5Upper(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}
} // namespace

// Each case gets a fresh window started through ZAppInitializer, with the second login at the root
// of its stack. The back end's fixtures are captured once and restored before every case, so a
// case that edits them leaves nothing for the next.
class TstTabShell : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Snapshot of the back end's fixtures, taken right after the simulator starts and before any
    // case changes them.
    QJsonObject fixtures;
    std::unique_ptr<Window> window;

    // The peers are looked up on the running simulator each time, so these helpers are only usable
    // after startSim.
    sim::BackendPeer* backend() { return env->sim()->peerOf<sim::BackendPeer>(); }
    sim::WebSitePeer* site() { return env->sim()->peerOf<sim::WebSitePeer>(); }
    NavigationController* rootNav() { return qobject_cast<NavigationController*>(window->rootViewController()); }
    // value(0) yields null on an empty stack instead of failing, which lets init poll until the
    // login is in place.
    LoginViewController* login() { return qobject_cast<LoginViewController*>(rootNav()->viewControllers().value(0)); }
    int loginRequests() { return backend()->requestsTo(kLoginPath).size(); }

    // Typing into the fields and clicking the button, as a user would, makes the login's own
    // trimming and input checks run on exactly this text.
    void attempt(const QString& mobile, const QString& password)
    {
        login()->mobileTextField()->setText(mobile);
        login()->passwordTextField()->setText(password);
        login()->loginButton()->click();
    }
    // The hosted alert on the login screen, once it is up.
    QString hostedAlertText()
    {
        // Polls for up to ten seconds until a ZAlertController is the topmost presented
        // controller. On time-out it returns "<no alert>", so the comparison fails with a readable
        // value instead of dereferencing null.
        ZAlertController* a = nullptr;
        if (!QTest::qWaitFor([&] { return (a = qobject_cast<ZAlertController*>(window->topPresentedViewController())); }, 10000))
            return QStringLiteral("<no alert>");
        return a->message();
    }
    // The system alert view, once one is up.
    QString alertViewText()
    {
        // ZAlertView boxes are searched among the window's children rather than among presented
        // controllers. Each poll keeps the last visible one it finds.
        ZAlertView* found = nullptr;
        if (!QTest::qWaitFor([&] {
                for (auto* a : window->findChildren<ZAlertView*>())
                    if (a->isVisible())
                        found = a;
                return found != nullptr;
            }, 10000))
            return QStringLiteral("<no alert>");
        return found ? found->message() : QStringLiteral("<no alert>");
    }
    QString stored(const QString& item)
    {
        QString value;
        bool done = false;
        // The credential store answers through a callback. The flag lets the wait end as soon as
        // it does, and the callback's second argument is not used.
        pos::CredentialStore::shared().read(item, [&](QString v, bool) {
            value = v;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            return QStringLiteral("<the credential store did not answer>");
        return value;
    }
    // QJsonObject values come out as copies, so the changed amount must be inserted back at each
    // level. The edit runs from availableAmount into the merchant's entry, that entry into "d0",
    // and "d0" into the fixtures, which are then written back whole.
    void setAvailable(const QString& merchant, const QJsonValue& amount)
    {
        QJsonObject f = backend()->fixtures();
        QJsonObject d0 = f.value(QStringLiteral("d0")).toObject();
        QJsonObject acc = d0.value(merchant).toObject();
        acc.insert(QStringLiteral("availableAmount"), amount);
        d0.insert(merchant, acc);
        f.insert(QStringLiteral("d0"), d0);
        backend()->setFixtures(f);
    }
    // build/screenshots/<name>.png, to look at.
    void saveSnapshot(const QString& name)
    {
        // Pending layout and paint events are processed first so the snapshot shows the current
        // state. Screenshots go to POS_BUILD_DIR/screenshots, or to the temp directory when that
        // variable is unset; the directory is created if missing.
        QCoreApplication::processEvents();
        const QString dir = qEnvironmentVariable("POS_BUILD_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        window->snapshot().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // The account tab alone on a stack of its own, for the demo merchant.
    MyViewController* showAccountTab()
    {
        // The session identity is set before the tab is built because the tab's first balance
        // request, made when it appears, is signed with this id and key. The new stack replaces
        // the login as the window's root.
        DefaultMessage* m = DefaultMessage::shareDefaultMessage();
        m->setShopperid(kDemoMerchant);
        m->setMerchantKey(kDemoKey);
        m->setScompany(QStringLiteral("维塔便利店"));
        auto* account = new MyViewController;
        window->setRootViewController(new NavigationController(account));
        return account;
    }

private slots:
    void initTestCase()
    {
        // The simulator's fixtures are captured before any case edits them. Every library is then
        // registered, so the screens the login and the account tab open are the real ones.
        env = std::make_unique<TestEnv>(0.05);
        env->startSim();
        fixtures = backend()->fixtures();
        app::registerEveryLibrary();
    }

    void init()
    {
        // The saved mobile and password are cleared, waiting for the asynchronous removal to
        // finish. Restoring the fixtures and clearing scripts and recorded requests makes every
        // request count start at zero. Site and app versions are set equal so the update check
        // passes by default, the session is reset, and the window is started last.
        auto& s = pos::Settings::shared();
        s.remove(QStringLiteral("mobile"));
        bool removed = false;
        pos::CredentialStore::shared().remove(LoginViewController::kPasswordItem, [&](bool) { removed = true; });
        QTRY_VERIFY(removed);
        backend()->setFixtures(fixtures);
        backend()->clearScripts();
        backend()->clearRequests();
        site()->clearScripts();
        site()->clearRequests();
        site()->setVersion(QStringLiteral("2.0.0"), QStringLiteral("https://localhost/appdownload/pos.ipa"));
        QCoreApplication::setApplicationVersion(QStringLiteral("2.0.0"));
        pos::SystemServices::clearOpenedUrls();
        resetValueOfDefaultMessage();
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        // The initializer places the second login at the root of the window's stack; the case
        // begins only once that login has appeared.
        ZAppInitializer::shareInstance()->appInitialize(window.get());
        QTRY_VERIFY(login() && login()->isAppeared());
    }
    void cleanup()
    {
        // A screen opening that missed during the case fails it here. Busy indicators are counted
        // globally and several cases expect zero, so every one left is dismissed.
        ScreenFixture::checkNoScreenMissed();
        while (ZUIAction::hudCount() > 0)
            ZUIAction::dismissHUD();
        // Clearing the delegate's tab-bar reference before the window goes keeps it from outliving
        // the shell, and it lets the refusal cases check that no shell was set.
        AppDelegate::shared()->setZTabBarController(nullptr);
        window.reset();
        // Objects queued with deleteLater are destroyed now, before the next case builds its
        // window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void startUpPutsTheSecondLoginAtTheRootOfAPlainStack()
    {
        QVERIFY(rootNav());
        QVERIFY(!qobject_cast<SignNavController*>(rootNav()));
        QCOMPARE(login()->title(), QStringLiteral("商户登录"));
        // The initializer is expected to be a single shared instance.
        QVERIFY(ZAppInitializer::shareInstance() == ZAppInitializer::shareInstance());
        QVERIFY(!AppDelegate::shared()->zNaviController()); // the live stack is not made
    }

    void inputChecks_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("alert");
        // Numbers of ten and twelve characters fail the length check, while the eleven-digit
        // numbers pass. A one-character password is refused just like an empty one.
        QTest::newRow("ten characters") << "1390000000" << "pass1234" << "请输入正确手机号码";
        QTest::newRow("twelve characters") << "139000000000" << "pass1234" << "请输入正确手机号码";
        QTest::newRow("one-character password") << "13900000000" << "p" << "请输入密码";
        QTest::newRow("no password") << "13900000000" << "" << "请输入密码";
    }
    void inputChecks()
    {
        QFETCH(QString, mobile);
        QFETCH(QString, password);
        QFETCH(QString, alert);
        attempt(mobile, password);
        QCOMPARE(hostedAlertText(), alert);
        // The input checks stop the attempt before any network use: neither the version file nor
        // the login is requested.
        QCOMPARE(site()->requests().size(), 0);
        QCOMPARE(loginRequests(), 0);
    }

    // The update check compares the versions number by number.
    void updateCheckGatesTheLogin_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("local");
        QTest::addColumn<bool>("update");
        // Versions are compared component by component as numbers. For "2.0.10" against "2.0.9",
        // 10 > 9 means an update, though a text comparison would rank it older. For "2.1.10"
        // against "2.2.0", 1 < 2 decides at the second component.
        QTest::newRow("2.1.0 against 2.0.9") << "2.1.0" << "2.0.9" << true;
        QTest::newRow("2.1.10 against 2.2.0 is older") << "2.1.10" << "2.2.0" << false;
        QTest::newRow("equal") << "2.0.0" << "2.0.0" << false;
        QTest::newRow("2.0.10 against 2.0.9") << "2.0.10" << "2.0.9" << true;
    }
    void updateCheckGatesTheLogin()
    {
        QFETCH(QString, server);
        QFETCH(QString, local);
        QFETCH(bool, update);
        site()->setVersion(server, QStringLiteral("https://localhost/appdownload/pos.ipa"));
        QCoreApplication::setApplicationVersion(local);
        // The simulated back end answers this number with the submitted registration state. A
        // passing version check therefore shows that alert after exactly one login request, and
        // either path must leave no busy indicator.
        attempt(QStringLiteral("13900000002"), QStringLiteral("pass1234"));
        if (update) {
            QCOMPARE(hostedAlertText(), QStringLiteral("检测到新版本,请进行更新"));
            QCOMPARE(loginRequests(), 0);
        } else {
            QCOMPARE(alertViewText(), QStringLiteral("注册已提交"));
            QCOMPARE(loginRequests(), 1);
        }
        QCOMPARE(ZUIAction::hudCount(), 0);
    }

    void noVersionFileMeansNoLogin()
    {
        // A reset connection on the version file counts as a failed check: the login shows its
        // version-failure text and never sends the login.
        sim::HttpScript reset;
        reset.reset = true;
        site()->script(sim::WebSitePeer::kVersionPath, reset);
        attempt(QStringLiteral("13900000000"), QStringLiteral("pass1234"));
        QCOMPARE(hostedAlertText(), LoginViewController::kVersionFailed);
        QCOMPARE(loginRequests(), 0);
    }

    // "0000": the number has no account; the status tells where its registration stands.
    void registrationStates_data()
    {
        // The simulated back end answers each number with the state its row names; the "revoked"
        // reply carries the state as a JSON number, not text.
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("alert");
        QTest::newRow("2 submitted") << "13900000002" << "注册已提交";
        QTest::newRow("3 revoked (a number in the reply)") << "13900000003" << "邀请已被撤销,请联系代理商";
        QTest::newRow("4 not allowed") << "13900000004" << "本账户无权限进行注册, 请联系代理商";
        QTest::newRow("unknown state shown as received") << "13900000005" << "审核状态未知";
    }
    void registrationStates()
    {
        QFETCH(QString, mobile);
        QFETCH(QString, alert);
        attempt(mobile, QStringLiteral("pass1234"));
        QCOMPARE(alertViewText(), alert);
        // On these branches the login stays on top, nothing is presented and no identity is
        // stored, but the number is still saved to settings.
        QCOMPARE(rootNav()->topViewController(), login());
        QVERIFY(!rootNav()->presentedViewController());
        // No session identity on this branch.
        QVERIFY(DefaultMessage::shareDefaultMessage()->shopperid().isEmpty());
        QVERIFY(DefaultMessage::shareDefaultMessage()->merchantKey().isEmpty());
        QCOMPARE(pos::Settings::shared().string(QStringLiteral("mobile")), mobile);
    }

    void status1OpensTheWizardWithTheTrimmedNumber()
    {
        // The blanks around the number are trimmed before it reaches the wizard's register model
        // and the saved setting.
        attempt(QStringLiteral("  13900000001  "), QStringLiteral("pass1234"));
        InterviewViewController* wizard = nullptr;
        QTRY_VERIFY((wizard = qobject_cast<InterviewViewController*>(rootNav()->topViewController())));
        QVERIFY(wizard->registerModel());
        QCOMPARE(wizard->registerModel()->tel(), QStringLiteral("13900000001"));
        QCOMPARE(wizard->title(), QStringLiteral("面签进件"));
        QTRY_VERIFY(wizard->isAppeared());
        saveSnapshot(QStringLiteral("tabshell_wizard_from_login"));
        QCOMPARE(pos::Settings::shared().string(QStringLiteral("mobile")), QStringLiteral("13900000001"));
        // The profile and limits of the reply are kept, in text form.
        DefaultMessage* m = DefaultMessage::shareDefaultMessage();
        QCOMPARE(m->shopper_credit(), QStringLiteral("50000"));
        QCOMPARE(m->shopperinform()->t0Type(), QStringLiteral("1"));
        QCOMPARE(m->shopperinform()->openT0(), QStringLiteral("1"));
        QCOMPARE(m->shopperinform()->feelist().size(), 1);
        QVERIFY(m->shopperid().isEmpty());
        // Each attempt starts a record of its own.
        const auto first = wizard->registerModel();
        rootNav()->popToRootViewControllerAnimated(false);
        attempt(QStringLiteral("13900000001"), QStringLiteral("pass1234"));
        QTRY_VERIFY((wizard = qobject_cast<InterviewViewController*>(rootNav()->topViewController())));
        QVERIFY(wizard->registerModel() && wizard->registerModel() != first);
        QCOMPARE(wizard->registerModel()->tel(), QStringLiteral("13900000001"));

        // Without the wizard registered, the login says so in the log and opens
        // a page that names it.
        ScreenRegistry::registerScreen(QStringLiteral("InterviewViewController"), [] { return nullptr; });
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("InterviewViewController")));
        rootNav()->popToRootViewControllerAnimated(false);
        attempt(QStringLiteral("13900000001"), QStringLiteral("pass1234"));
        PlaceholderViewController* standIn = nullptr;
        QTRY_VERIFY((standIn = qobject_cast<PlaceholderViewController*>(rootNav()->topViewController())));
        QCOMPARE(standIn->standsFor(), QStringLiteral("InterviewViewController"));
        // The miss is kept for the case to answer for; this one is meant.
        const QStringList misses = ScreenRegistry::takeMisses();
        QCOMPARE(misses.size(), 1);
        QVERIFY2(misses[0].contains(QStringLiteral("InterviewViewController")), qPrintable(misses[0]));
        ScreenRegistry::registerScreen(QStringLiteral("InterviewViewController"), [] { return new InterviewViewController; });
    }

    void loginPresentsTheFourTabShell()
    {
        // Blanks around both fields are trimmed, so the form sends "13900000000" and "pass1234".
        // The shell is presented over the login, which stays beneath it as top of the root stack.
        attempt(QStringLiteral(" 13900000000 "), QStringLiteral(" pass1234 "));
        TabBarViewController* tabs = nullptr;
        QTRY_VERIFY((tabs = qobject_cast<TabBarViewController*>(rootNav()->presentedViewController())));
        QCOMPARE(AppDelegate::shared()->zTabBarController(), tabs);
        QVERIFY(!AppDelegate::shared()->zNaviController()); // the live home stack is not touched
        QCOMPARE(rootNav()->topViewController(), login()); // the login stays underneath
        DefaultMessage* m = DefaultMessage::shareDefaultMessage();
        QCOMPARE(m->shopperid(), kDemoMerchant);
        QCOMPARE(m->merchantKey(), kDemoKey);
        QCOMPARE(m->scompany(), QStringLiteral("维塔便利店"));
        // The password that was sent (without the blanks the field held) is the one kept.
        const auto form = backend()->requestsTo(kLoginPath).last().formPairs();
        QCOMPARE(form.value(0), qMakePair(QStringLiteral("tel"), QStringLiteral("13900000000")));
        QCOMPARE(form.value(1), qMakePair(QStringLiteral("password"), QStringLiteral("pass1234")));
        QTRY_COMPARE(stored(LoginViewController::kPasswordItem), QStringLiteral("pass1234"));

        // Four tabs: the amount screen in the live stack's class, the others in plain stacks.
        const auto vcs = tabs->viewControllers();
        QCOMPARE(vcs.size(), 4);
        QVERIFY(qobject_cast<SignNavController*>(vcs[0]));
        for (int i = 1; i < 4; ++i) {
            QVERIFY(qobject_cast<NavigationController*>(vcs[i]));
            QVERIFY(!qobject_cast<SignNavController*>(vcs[i]));
        }
        QVERIFY(qobject_cast<MyViewController*>(qobject_cast<NavigationController*>(vcs[2])->topViewController()));
        QStringList titles;
        for (int i = 0; i < 4; ++i) {
            titles << tabs->tabBarItem(i).title;
            QVERIFY(!tabs->tabBarItem(i).image.isNull());
            QVERIFY(!tabs->tabBarItem(i).selectedImage.isNull());
        }
        QCOMPARE(titles, TabBarViewController::kTitles);
        QCOMPARE(tabs->selectedIndex(), 0);
        // Halving the indicator image's size must give one tab's cell: 375 / 4, which is 93 in
        // integer division, by kTabBarHeight.
        QCOMPARE(tabs->tabBar()->selectionIndicatorImage().size() / 2, QSize(375 / 4, TabBarController::kTabBarHeight));

        // The first tab is the amount screen; with no review state from this
        // login it says first that takings cannot be settled: closed here.
        auto* calculator = qobject_cast<BaseViewController*>(qobject_cast<NavigationController*>(vcs[0])->topViewController());
        QVERIFY(calculator);
        QCOMPARE(calculator->metaObject()->className(), "ZCalculatorController");
        QCOMPARE(calculator->titleString(), QStringLiteral("我要收款"));
        PopupViewController* box = nullptr;
        QTRY_VERIFY((box = qobject_cast<PopupViewController*>(window->topVisibleViewController())));
        pos::tap(box->okButton());
        QTRY_COMPARE(window->topVisibleViewController(), calculator);

        // The account tab asks for the balance when it comes into view.
        QCOMPARE(backend()->requestsTo(kBalancePath).size(), 0);
        pos::tap(tabs->tabBar()->button(2));
        QCOMPARE(tabs->selectedIndex(), 2);
        QCOMPARE(window->topVisibleViewController()->metaObject()->className(), "MyViewController");
        QTRY_COMPARE(backend()->requestsTo(kBalancePath).size(), 1);
    }

    void passwordReachesTheBackEndUnchanged()
    {
        // "&", "=", "+" and "%" in a password are sent percent-encoded: one parameter, as typed.
        const QString password = QStringLiteral("a&b=c+d%e");
        // The first fixture account gets this password so the back end accepts it. If "&" or "="
        // reached the body unencoded, the body would split into extra pairs, which the count of
        // four rules out.
        QJsonObject f = backend()->fixtures();
        QJsonObject shell = f.value(QStringLiteral("tabShell")).toObject();
        QJsonArray accounts = shell.value(QStringLiteral("accounts")).toArray();
        QJsonObject first = accounts[0].toObject();
        first.insert(QStringLiteral("password"), password);
        accounts[0] = first;
        shell.insert(QStringLiteral("accounts"), accounts);
        f.insert(QStringLiteral("tabShell"), shell);
        backend()->setFixtures(f);
        attempt(QStringLiteral("13900000000"), password);
        QTRY_VERIFY(qobject_cast<TabBarViewController*>(rootNav()->presentedViewController()));
        const auto form = backend()->requestsTo(kLoginPath).last().formPairs();
        QCOMPARE(form.size(), 4); // tel, password, version, type
        QCOMPARE(form.value(1).second, password);
        QTRY_COMPARE(stored(LoginViewController::kPasswordItem), password);
    }

    void refusalsShowTheirTextOrAPlainFailure_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("alert");
        // The wrong password shows the back end's own text. Number ...06 is refused with no
        // message, and a scripted HTML body or a reply lacking returnCode shows the generic
        // failure text.
        QTest::newRow("wrong password") << "13900000000" << "nope1234" << QByteArray() << "用户名或密码错误";
        QTest::newRow("refusal without msg") << "13900000006" << "pass1234" << QByteArray() << "登录失败, 请稍后重试";
        QTest::newRow("not a JSON object") << "13900000000" << "pass1234" << QByteArray("<html>busy</html>")
                                           << "登录失败, 请稍后重试";
        QTest::newRow("live-style reply without returnCode")
            << "13900000000" << "pass1234" << QByteArray(R"({"rspCode":"0000","rspMsg":"ok"})") << "登录失败, 请稍后重试";
    }
    void refusalsShowTheirTextOrAPlainFailure()
    {
        QFETCH(QString, mobile);
        QFETCH(QString, password);
        QFETCH(QByteArray, reply);
        QFETCH(QString, alert);
        // An empty reply column leaves the simulated back end to answer by itself; otherwise the
        // login path is scripted with the given body.
        if (!reply.isEmpty()) {
            sim::HttpScript s;
            s.reply = sim::HttpReply::json(reply);
            backend()->script(kLoginPath, s);
        }
        attempt(mobile, password);
        QCOMPARE(hostedAlertText(), alert);
        // Whatever the refusal, no tab shell is set, no identity is stored and no busy indicator
        // is left up.
        QVERIFY(!AppDelegate::shared()->zTabBarController());
        QVERIFY(DefaultMessage::shareDefaultMessage()->shopperid().isEmpty());
        QCOMPARE(ZUIAction::hudCount(), 0);
    }

    void updateLinkAndHotline()
    {
        // The update box's button opens the version file's https address.
        site()->setVersion(QStringLiteral("9.0.0"), QStringLiteral("https://localhost/appdownload/pos.ipa"));
        attempt(QStringLiteral("13900000000"), QStringLiteral("pass1234"));
        QCOMPARE(hostedAlertText(), QStringLiteral("检测到新版本,请进行更新"));
        auto* alert = qobject_cast<ZAlertController*>(window->topPresentedViewController());
        // Button 0 of the update box opens the version file's download address; the box must then
        // be gone before the hotline is tried.
        pos::tap(alert->buttonAtIndex(0));
        QTRY_VERIFY(pos::SystemServices::openedUrls().contains(QStringLiteral("https://localhost/appdownload/pos.ipa")));
        QTRY_VERIFY(!qobject_cast<ZAlertController*>(window->topPresentedViewController()));
        // The hotline asks first; "确定" dials.
        pos::tap(login()->serviceButton());
        QCOMPARE(hostedAlertText(), QStringLiteral("是否拨打客服电话") + pos::Settings::shared().hotlineDisplay());
        alert = qobject_cast<ZAlertController*>(window->topPresentedViewController());
        QCOMPARE(alert->actions().size(), 2);
        pos::tap(alert->buttonAtIndex(1));
        QTRY_VERIFY(pos::SystemServices::openedUrls().contains(QStringLiteral("tel://") + pos::Settings::shared().hotlineDigits()));
    }

    void noLoginReplyShowsConnectionFailure()
    {
        sim::HttpScript reset;
        reset.reset = true;
        // A reset connection on the login request shows the login's connection-failure text and
        // leaves no busy indicator.
        backend()->script(kLoginPath, reset);
        attempt(QStringLiteral("13900000000"), QStringLiteral("pass1234"));
        QCOMPARE(hostedAlertText(), LoginViewController::kLoginFailed);
        QCOMPARE(ZUIAction::hudCount(), 0);
    }

    void accountTabSendsASignedRequestAndShowsTheAmounts()
    {
        setAvailable(kDemoMerchant, QStringLiteral("12.50"));
        pos::Settings::shared().setValue(QStringLiteral("mobile"), QStringLiteral("13900000000"));
        // The clock is pinned so the trace number is predictable and unpinned after use. Both
        // amounts read "￥0.00" until the reply fills in 12.50 and the fixture's 30000.00. The name
        // label joins company and saved mobile with four spaces.
        pos::Clock::instance().pinNow(QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5)));
        MyViewController* account = showAccountTab();
        QTRY_VERIFY(account->isAppeared());
        QCOMPARE(account->availableView()->contentLabel()->text(), QStringLiteral("￥0.00"));
        QCOMPARE(account->waitingView()->contentLabel()->text(), QStringLiteral("￥0.00"));
        QTRY_COMPARE(account->availableView()->contentLabel()->text(), QStringLiteral("￥12.50"));
        QCOMPARE(account->waitingView()->contentLabel()->text(), QStringLiteral("￥30000.00"));
        QCOMPARE(account->nameLabel()->text(), QStringLiteral("维塔便利店    13900000000"));
        pos::Clock::instance().unpinNow();

        // The body: merchantId, mac, traceNo; the mac over merchantId and traceNo with the key.
        const auto requests = backend()->requestsTo(kBalancePath);
        QCOMPARE(requests.size(), 1);
        const auto form = requests[0].formPairs();
        QCOMPARE(form.size(), 5);
        QCOMPARE(form[0], qMakePair(QStringLiteral("merchantId"), kDemoMerchant));
        QCOMPARE(form[1].first, QStringLiteral("mac"));
        QCOMPARE(form[2], qMakePair(QStringLiteral("traceNo"), QStringLiteral("LS20261214093005")));
        QCOMPARE(form[1].second,
                 md5Upper(QStringLiteral("merchantId=%1&traceNo=LS20261214093005&merchantKey=%2").arg(kDemoMerchant, kDemoKey)));
        QVERIFY(!form[3].second.isEmpty()); // version suffix

        // A refusal changes nothing and shows nothing.
        sim::HttpScript refuse;
        refuse.reply = sim::HttpReply::json(R"({"rspCode":"0001","rspMsg":"no"})");
        backend()->script(kBalancePath, refuse);
        // A refused reply and a request signed with the wrong key both leave the shown amount as
        // it was. The third request, made with the correct key after the fixture changes to 99.00,
        // proves that its reply is shown and that no alert was presented.
        account->networking();
        QTRY_COMPARE(backend()->requestsTo(kBalancePath).size(), 2);
        // A wrong key is refused by the back end's own check, and shows nothing either.
        backend()->clearScripts();
        DefaultMessage::shareDefaultMessage()->setMerchantKey(QStringLiteral("WRONGKEY"));
        account->networking();
        QTRY_COMPARE(backend()->requestsTo(kBalancePath).size(), 3);
        setAvailable(kDemoMerchant, QStringLiteral("99.00"));
        DefaultMessage::shareDefaultMessage()->setMerchantKey(kDemoKey);
        account->networking(); // the last one: its reply arriving shows the earlier two were handled
        QTRY_COMPARE(account->availableView()->contentLabel()->text(), QStringLiteral("￥99.00"));
        QVERIFY(!window->topPresentedViewController()->inherits("ZAlertController"));
    }

    void aReplyToAnEarlierRequestIsIgnored()
    {
        setAvailable(kDemoMerchant, QStringLiteral("12.50"));
        // The first request's answer comes late and carries an old amount.
        sim::HttpScript late;
        // The first reply arrives 1500 ms late and is scripted once only. The second request gets
        // the fixture's 12.50 at once, and the late reply is counted as stale without changing
        // either label.
        late.delayMs = 1500;
        late.reply = sim::HttpReply::json(R"({"rspCode":"0000","availableAmount":"1.00","creditLine":"1.00"})");
        late.times = 1;
        backend()->script(kBalancePath, late);
        MyViewController* account = showAccountTab(); // request 1 (late)
        QTRY_COMPARE(backend()->requestsTo(kBalancePath).size(), 1);
        account->networking(); // request 2, answered at once
        QTRY_COMPARE(account->availableView()->contentLabel()->text(), QStringLiteral("￥12.50"));
        QTRY_COMPARE(account->staleRepliesIgnored(), 1);
        QCOMPARE(account->availableView()->contentLabel()->text(), QStringLiteral("￥12.50"));
        QCOMPARE(account->waitingView()->contentLabel()->text(), QStringLiteral("￥30000.00"));
    }

    void accountTabHidesNoBusyIndicatorItDidNotShow()
    {
        // Another request's indicator is up while the balance arrives: it stays.
        ZUIAction::showDarkHUD();
        MyViewController* account = showAccountTab();
        QTRY_COMPARE(account->availableView()->contentLabel()->text(), QStringLiteral("￥1500.00"));
        QCOMPARE(ZUIAction::hudCount(), 1);
        ZUIAction::dismissHUD();
    }

    void noBalanceReplyShowsASelfClosingAlert()
    {
        sim::HttpScript reset;
        reset.reset = true;
        // With the balance connection reset, the tab presents its connection-failure alert and
        // keeps "￥0.00". The scoped fast time scale lets the alert's self-close happen quickly,
        // and the QPointer tolerates the alert being deleted when it closes.
        backend()->script(kBalancePath, reset);
        MyViewController* account = showAccountTab();
        ZAlertController* alert = nullptr;
        QTRY_VERIFY((alert = qobject_cast<ZAlertController*>(window->topPresentedViewController())));
        QCOMPARE(alert->message(), MyViewController::kConnectionFailed);
        QCOMPARE(account->availableView()->contentLabel()->text(), QStringLiteral("￥0.00"));
        {
            ScopedTimeScale fast(TestEnv::kFastScale); // the ten seconds pass quickly
            QPointer<ZAlertController> gone(alert);
            QTRY_VERIFY(!gone || !gone->presentingViewController());
        }
    }

    void menuRowsOpenTheirScreens_data()
    {
        // Rows 0 to 3 map to a screen class and title. The two query rows share one class and
        // differ only in fromDirection; the other rows carry no direction.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("direction");
        QTest::newRow("today") << 0 << "TodayQueryViewController" << "当前收款查询" << "";
        QTest::newRow("history") << 1 << "CollectionQueryViewController" << "历史收款查询" << "collectionQuery";
        QTest::newRow("same day") << 2 << "CollectionQueryViewController" << "即日到账查询" << "immediatelyQuery";
        QTest::newRow("password") << 3 << "ChangePasswordViewController" << "修改密码" << "";
    }
    void menuRowsOpenTheirScreens()
    {
        QFETCH(int, row);
        QFETCH(QString, cls);
        QFETCH(QString, title);
        QFETCH(QString, direction);
        MyViewController* account = showAccountTab();
        QTRY_VERIFY(account->isAppeared());
        // Waiting for the first balance request before tapping makes the later count relative to
        // it. Popping back to the tab must send exactly one more request, with a new trace number.
        QTRY_COMPARE(backend()->requestsTo(kBalancePath).size(), 1);
        QCOMPARE(account->tableViewNumberOfRowsInSection(), 4);
        QCOMPARE(account->tableViewCellForRow(row)->text(), MyViewController::kRows[row]);
        pos::tap(account->tableViewCellForRow(row));
        ViewController* next = nullptr;
        QTRY_VERIFY((next = account->navigationController()->topViewController()) != account);
        QCOMPARE(QString::fromLatin1(next->metaObject()->className()), cls);
        QTRY_VERIFY(next->isAppeared());
        QCOMPARE(next->title(), title);
        if (auto* query = qobject_cast<CollectionQueryViewController*>(next))
            QCOMPARE(query->fromDirection(), direction);
        saveSnapshot(QStringLiteral("tabshell_account_row_%1").arg(row));
        // Back on the tab: a new request with a new trace number.
        const int before = backend()->requestsTo(kBalancePath).size();
        account->navigationController()->popViewControllerAnimated(false);
        QTRY_COMPARE(backend()->requestsTo(kBalancePath).size(), before + 1);
    }
};

QTEST_MAIN(TstTabShell)
#include "tst_tabshell.moc"
