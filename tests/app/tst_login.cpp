// The login against the simulated back end and web-site host over real HTTP(S):
// update check, input checks, refusals, review-state boxes, first login through
// the agreement, remembered password and where it is kept.
#include "AppDelegate.h"
#include "BackendLogin.h"
#include "BackendPeer.h"
#include "CredentialStore.h"
#include "DefaultMessage.h"
#include "Devices.h"
#include "FirstSheetViewController.h"
#include "Gestures.h"
#include "LoginController.h"
#include "PlaceholderViewController.h"
#include "PopupViewController.h"
#include "Settings.h"
#include "SignNavController.h"
#include "SimHost.h"
#include "TelephoneView.h"
#include "TestEnv.h"
#include "VersionCompare.h"
#include "WebPeers.h"
#include "Window.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include "Networking.h"

#include <QtTest>

// Each test starts from the fresh launch in init: the back end's fixtures are restored, scripts
// and recorded requests are cleared, and site and app both report version 2.0.0, so no row sees
// the state of another.
class TstLogin : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // A copy of the back end's fixtures, taken once at start and put back in init, so merchant
    // changes made by updateMerchant don't carry into the next test.
    QJsonObject fixtures;

    AppDelegate* app() { return AppDelegate::shared(); }
    sim::BackendPeer* backend() { return env->sim()->peerOf<sim::BackendPeer>(); }
    sim::WebSitePeer* site() { return env->sim()->peerOf<sim::WebSitePeer>(); }
    // After launch the login stack is the window's root. login() is its bottom controller, at
    // index 0, so it is still found while the agreement or forgotten-password screens are pushed
    // above it; value(0) gives null on an empty stack.
    NavigationController* loginNav() { return qobject_cast<NavigationController*>(app()->window()->rootViewController()); }
    LoginController* login() { return qobject_cast<LoginController*>(loginNav()->viewControllers().value(0)); }
    // Counts requests the back end recorded on the login path. init clears them, so the count
    // covers only the current test.
    int loginRequests() { return backend()->requestsTo(QStringLiteral("/small_agent/appLogin.htm")).size(); }

    // Fills both fields and clicks the button, the same path a user's press takes, including the
    // update check that runs first.
    void attempt(const QString& mobile, const QString& password)
    {
        login()->userIdField()->setText(mobile);
        login()->userPassField()->setText(password);
        login()->loginButton()->click();
    }
    // The box that the screen shows, once it is up.
    PopupViewController* box()
    {
        PopupViewController* b = nullptr;
        // Polls for up to 10 s, running events meanwhile, until the top presented controller is a
        // popup. qFatal ends the whole run, not just the current test, when no box ever comes up.
        if (!QTest::qWaitFor([&] { return (b = qobject_cast<PopupViewController*>(app()->window()->topPresentedViewController())); }, 10000))
            qFatal("no message box came up");
        return b;
    }
    FirstSheetViewController* home()
    {
        FirstSheetViewController* h = nullptr;
        // The home counts as up only once a home stack is registered, its top is a first sheet and
        // that sheet has appeared. After 10 s it gives null, so callers check it with QVERIFY.
        const bool up = QTest::qWaitFor([&] {
            return app()->zNaviController()
                && (h = qobject_cast<FirstSheetViewController*>(app()->zNaviController()->topViewController()))
                && h->isAppeared();
        }, 10000);
        return up ? h : nullptr;
    }
    void logout()
    {
        // As the settings grid's logout does after its question.
        app()->zNaviController()->dismissViewControllerAnimated(false);
        // Clears the logged-in merchant's shared data, as the real logout does; the login screen
        // then has to appear again.
        resetValueOfDefaultMessage();
        QTRY_VERIFY(login()->isAppeared());
    }
    QString stored(const QString& item)
    {
        QString value;
        bool done = false;
        // The store answers through a callback, possibly later, so the wait runs events until it
        // answers. The fallback text is something no test password equals, so a silent store fails
        // the comparison instead of reading as empty.
        pos::CredentialStore::shared().read(item, [&](QString v, bool) {
            value = v;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            return QStringLiteral("<the credential store did not answer>");
        return value;
    }
    void launch()
    {
        app()->tearDown();
        // Deletes the objects that teardown scheduled for deletion before the next launch, so
        // widgets of the old window can't be found by name or class.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app()->application();
        QTRY_VERIFY(login() && login()->isAppeared());
    }

private slots:
    void initTestCase()
    {
        // Request time-outs scaled to a few seconds: room for the TLS handshake on loopback.
        env = std::make_unique<TestEnv>(0.05);
        env->startSim();
        fixtures = backend()->fixtures();
    }

    void init()
    {
        auto& s = pos::Settings::shared();
        // isFirstInstall true keeps every launch off the guide, so the root is the login stack.
        s.setValue(QStringLiteral("isFirstInstall"), true);
        for (const char* key : {"mobile", "isRememberPassword", "password"})
            s.remove(QString::fromLatin1(key));
        bool removed = false;
        // Removal is asynchronous; waiting for its callback keeps a password from an earlier test
        // from refilling the field.
        pos::CredentialStore::shared().remove(LoginController::kPasswordItem, [&](bool) { removed = true; });
        QTRY_VERIFY(removed);
        backend()->setFixtures(fixtures);
        backend()->clearScripts();
        backend()->clearRequests();
        site()->clearScripts();
        // With site and app both at 2.0.0 the update check lets the login through unless a test
        // changes one of them.
        site()->setVersion(QStringLiteral("2.0.0"), QStringLiteral("https://localhost/appdownload/pos.ipa"));
        QCoreApplication::setApplicationVersion(QStringLiteral("2.0.0"));
        // Each test then sees only the addresses it caused to open.
        pos::SystemServices::clearOpenedUrls();
        resetValueOfDefaultMessage();
        launch();
    }
    void cleanup()
    {
        app()->tearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void dottedVersionsCompareNumberByNumber_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        // The compare splits on dots and orders part by part as numbers. 2.1.10 against 2.2.0
        // meets 1 against 2 in the second part and gives -1. Missing parts count as 0, leading
        // zeros vanish (01 is 1), only a part's leading digits count (1-rc is 1), and text with no
        // digits reads 0.
        QTest::newRow("patch newer") << "2.0.1" << "2.0.0" << 1;
        QTest::newRow("two-digit part older") << "2.1.10" << "2.2.0" << -1;
        // Same pair as the row above, under a name recording that joining the digits would compare
        // 2110 with 220 and wrongly call it newer.
        QTest::newRow("dot stripping would say newer") << "2.1.10" << "2.2.0" << -1;
        QTest::newRow("older major") << "1.9.9" << "2.0.0" << -1;
        QTest::newRow("equal") << "2.0.0" << "2.0.0" << 0;
        QTest::newRow("missing part is zero") << "2.0" << "2.0.0" << 0;
        QTest::newRow("extra part newer") << "2.0.0.1" << "2.0" << 1;
        QTest::newRow("ten after nine") << "10.0" << "9.9.9" << 1;
        QTest::newRow("leading zeros") << "2.01" << "2.1" << 0;
        QTest::newRow("no number reads 0") << "beta" << "0" << 0;
        QTest::newRow("leading digits of a part") << "2.0.1-rc" << "2.0.0" << 1;
        // Parts of twenty digits exceed a 64-bit integer's range, yet the last digit still has to
        // decide the order.
        QTest::newRow("huge part, no overflow") << "2.99999999999999999999" << "2.99999999999999999998" << 1;
    }
    void dottedVersionsCompareNumberByNumber()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(version::compareDotted(a, b), order);
        // Swapping the arguments must negate the result, so every row checks both directions, and
        // the 0 rows check symmetry.
        QCOMPARE(version::compareDotted(b, a), -order);
    }

    // A newer version on the web-site host blocks the login with the update box.
    void updateCheckGatesTheLogin_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("appVersion");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("newer patch") << "2.0.1" << "2.0.0" << true;
        QTest::newRow("newer minor") << "2.1.0" << "2.0.9" << true;
        QTest::newRow("2.1.10 is older than 2.2.0") << "2.1.10" << "2.2.0" << false;
        QTest::newRow("older") << "1.9.9" << "2.0.0" << false;
        QTest::newRow("equal") << "2.0.0" << "2.0.0" << false;
    }
    void updateCheckGatesTheLogin()
    {
        QFETCH(QString, server);
        QFETCH(QString, appVersion);
        QFETCH(bool, blocked);
        QCoreApplication::setApplicationVersion(appVersion);
        // The address carries the server version, so the URL opened can be tied to this row.
        const QString url = QStringLiteral("https://localhost/appdownload/pos-%1.ipa").arg(server);
        site()->setVersion(server, url);
        attempt(QStringLiteral("13800000000"), QStringLiteral("pass1234"));
        if (blocked) {
            PopupViewController* b = box();
            QCOMPARE(b->titleString(), QStringLiteral("提示"));
            QCOMPARE(b->message(), QStringLiteral("检测到新版本,请进行更新"));
            QCOMPARE(b->ok(), QStringLiteral("确定"));
            QVERIFY(b->cancel().isEmpty());
            // The update check comes before the login request: no request has gone out yet, and
            // none goes after OK either.
            QCOMPARE(loginRequests(), 0);
            b->okButton()->click();
            QTRY_VERIFY(pos::SystemServices::openedUrls().contains(url));
            QCOMPARE(loginRequests(), 0);
            QCOMPARE(loginNav()->presentedViewController(), nullptr);
            // The entered mobile is saved even though the login never reached the back end.
            QCOMPARE(pos::Settings::shared().string(QStringLiteral("mobile")), QStringLiteral("13800000000"));
        } else {
            QVERIFY(home());
            QCOMPARE(loginRequests(), 1);
        }
    }

    void versionFileWithoutVersionLetsTheLoginGoOn_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("<html>maintenance</html>");
        QTest::newRow("no verName") << QByteArray("{\"url\":\"https://localhost/x\"}");
        QTest::newRow("array") << QByteArray("[\"2.9.9\"]");
    }
    void versionFileWithoutVersionLetsTheLoginGoOn()
    {
        QFETCH(QByteArray, body);
        // A version body with no readable verName must not block the login; the home has to come
        // up as if no update existed.
        site()->script(sim::WebSitePeer::kVersionPath, sim::HttpScript{.reply = sim::HttpReply::json(body)});
        attempt(QStringLiteral("13800000000"), QStringLiteral("pass1234"));
        QVERIFY(home());
    }

    // No answer from the version file or from the login: the connection-failure box.
    void noReplyShowsConnectionFailure_data()
    {
        QTest::addColumn<bool>("versionFile");
        QTest::addColumn<int>("loginRequestsSent");
        QTest::newRow("version file") << true << 0;
        QTest::newRow("login") << false << 1;
    }
    void noReplyShowsConnectionFailure()
    {
        QFETCH(bool, versionFile);
        QFETCH(int, loginRequestsSent);
        // The peer handles the request and closes without answering: it gets
        // each request once, never a second copy sent by the network layer.
        const sim::HttpScript closed{.handleThenClose = true};
        site()->clearRequests();
        if (versionFile)
            site()->script(sim::WebSitePeer::kVersionPath, closed);
        else
            backend()->script(QStringLiteral("/small_agent/appLogin.htm"), closed);
        attempt(QStringLiteral("13800000000"), QStringLiteral("pass1234"));
        PopupViewController* b = box();
        QCOMPARE(b->titleString(), QStringLiteral("提示"));
        QCOMPARE(b->message(), QStringLiteral("服务器连接失败, 请稍后重试"));
        // Waits up to 20 s for every reply object under the shared manager to be gone, so a late
        // resend could not land after the counts below are taken.
        QTRY_VERIFY_WITH_TIMEOUT(Networking::manager()->findChildren<QNetworkReply*>().isEmpty(), 20000);
        QCoreApplication::processEvents();
        // There is exactly one version request whichever path failed. Login requests are 0 when
        // the version file failed, since the login never starts, and 1 otherwise.
        QCOMPARE(site()->requestsTo(sim::WebSitePeer::kVersionPath).size(), 1);
        QCOMPARE(loginRequests(), loginRequestsSent);
        // The shared flag stays empty, so no merchant state is kept after the failure.
        QCOMPARE(DefaultMessage::shareDefaultMessage()->flag(), QString());
        QCOMPARE(pos::Settings::shared().string(QStringLiteral("mobile")), QStringLiteral("13800000000"));
    }

    // What a login reply that is not a success shows; nothing of the merchant is stored.
    void refusedLoginShowsItsText_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("scripted");
        QTest::addColumn<QString>("message");
        // Only the wrong-password row shows the server's own text. A code with no text, a null
        // text, a body that is not a JSON object, an array, truncated JSON and a body one byte
        // past maxReplyBytes all show the same connection-failure text.
        QTest::newRow("wrong password: the server's text") << "wrong" << QByteArray() << sim::kLoginRefused;
        QTest::newRow("refusal without text") << "pass1234" << QByteArray("{\"rspCode\":\"0005\"}")
                                              << "服务器连接失败, 请稍后重试";
        QTest::newRow("refusal with a null text") << "pass1234" << QByteArray("{\"rspCode\":\"9999\",\"rspMsg\":null}")
                                                  << "服务器连接失败, 请稍后重试";
        QTest::newRow("body not a JSON object") << "pass1234" << QByteArray("<html>502 Bad Gateway</html>")
                                                << "服务器连接失败, 请稍后重试";
        QTest::newRow("a JSON array") << "pass1234" << QByteArray("[{\"rspCode\":\"0000\"}]")
                                      << "服务器连接失败, 请稍后重试";
        QTest::newRow("truncated JSON") << "pass1234" << QByteArray("{\"rspCode\":\"00") << "服务器连接失败, 请稍后重试";
        QTest::newRow("a body past the size limit") << "pass1234"
                                                    << QByteArray(int(Networking::maxReplyBytes()) + 1, ' ')
                                                    << "服务器连接失败, 请稍后重试";
    }
    void refusedLoginShowsItsText()
    {
        QFETCH(QString, password);
        QFETCH(QByteArray, scripted);
        QFETCH(QString, message);
        // An empty script leaves the back end's fixtures to answer, and they refuse the wrong
        // password.
        if (!scripted.isEmpty())
            backend()->script(QStringLiteral("/small_agent/appLogin.htm"), sim::HttpScript{.reply = sim::HttpReply::json(scripted)});
        attempt(QStringLiteral("13800000000"), password);
        PopupViewController* b = box();
        QCOMPARE(b->titleString(), QStringLiteral("提示"));
        QCOMPARE(b->message(), message);
        // After any refusal the merchant id, the stored password and the remember flag all stay
        // unset.
        QCOMPARE(DefaultMessage::shareDefaultMessage()->shopperid(), QString());
        QCOMPARE(stored(LoginController::kPasswordItem), QString());
        QVERIFY(!pos::Settings::shared().contains(QStringLiteral("isRememberPassword")));
    }

    // A refusal text of megabytes is cut before the box lays it out, so the
    // box comes up at once and fits the screen.
    void hugeRefusalTextShowsAShortBox()
    {
        const QString unit = QStringLiteral("密码错误，请重新输入");
        // The unit is ten characters of three UTF-8 bytes each, 30 bytes in all, so it repeats
        // 7000000 / 30 + 1 = 233334 times, giving 7000020 bytes.
        const QString text = unit.repeated(7 * 1000 * 1000 / unit.toUtf8().size() + 1); // 7 MB of UTF-8
        QJsonObject reply{{QStringLiteral("rspCode"), QStringLiteral("0005")}, {QStringLiteral("rspMsg"), text}};
        backend()->script(QStringLiteral("/small_agent/appLogin.htm"),
                          sim::HttpScript{.reply = sim::HttpReply::json(QJsonDocument(reply).toJson(QJsonDocument::Compact))});
        QElapsedTimer sinceReply;
        // SingleShotConnection starts the timer on the peer's first request only, the login one.
        connect(backend(), &sim::HttpPeer::requestReceived, this, [&] { sinceReply.start(); }, Qt::SingleShotConnection);
        attempt(QStringLiteral("13800000000"), QStringLiteral("pass1234"));
        PopupViewController* b = box();
        qInfo() << "box up" << sinceReply.elapsed() << "ms after the reply left the peer";
        // The message has 501 characters: the first 500 of the text plus the one-character
        // ellipsis that ends it.
        QCOMPARE(b->message().size(), 501);
        QVERIFY(b->message().startsWith(unit));
        QVERIFY(b->message().endsWith(QStringLiteral("…")));
        // The layout of the whole text took seconds; a cut one does not (a loose bound for a busy machine).
        QVERIFY2(sinceReply.elapsed() < 3000, qPrintable(QString::number(sinceReply.elapsed())));
        // The cut message's label must end inside the box's view.
        QVERIFY(b->messageLabel()->geometry().bottom() < b->view()->height());
    }

    // The update box opens the version file's address only when it is an https address.
    void updateLinkOpensOnlyOverHttps_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://localhost/appdownload/pos.ipa" << true;
        QTest::newRow("plain http") << "http://localhost/appdownload/pos.ipa" << false;
        QTest::newRow("a dialler") << "tel://4008888888" << false;
        QTest::newRow("a local file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("no address") << "" << false;
    }
    void updateLinkOpensOnlyOverHttps()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        site()->setVersion(QStringLiteral("9.0.0"), url);
        attempt(QStringLiteral("13800000000"), QStringLiteral("pass1234"));
        PopupViewController* b = box();
        QCOMPARE(b->message(), QStringLiteral("检测到新版本,请进行更新"));
        // QPointer reads null once the box is destroyed, which lets the wait below detect its
        // going.
        QPointer<PopupViewController> gone(b);
        b->okButton()->click();
        // The button's action is posted as the box goes: once the box is
        // destroyed, one more turn of the event loop has run it.
        QTRY_VERIFY(!gone);
        QCoreApplication::processEvents();
        // Only the https row opens anything; the http, tel, file, javascript and empty addresses
        // open nothing. In every row the login request is still never sent.
        QCOMPARE(pos::SystemServices::openedUrls(), opened ? QStringList{url} : QStringList());
        QCOMPARE(loginRequests(), 0);
    }

    // The screen's own checks: exactly eleven characters, any characters; a password.
    void inputChecks_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("sent");
        // The mobile check counts only length: 10 or 12 characters are refused on the screen,
        // while 11 letters pass, reach the back end and are refused there. The mobile setting is
        // written only when a request goes out.
        QTest::newRow("10 digits") << "1380000000" << "pass1234" << "请输入正确手机号码" << false;
        QTest::newRow("12 digits") << "138000000000" << "pass1234" << "请输入正确手机号码" << false;
        QTest::newRow("empty password") << "13800000000" << "" << "请输入密码" << false;
        QTest::newRow("11 letters reach the back end") << "abcdefghijk" << "pass1234" << sim::kLoginRefused << true;
    }
    void inputChecks()
    {
        QFETCH(QString, mobile);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(bool, sent);
        attempt(mobile, password);
        PopupViewController* b = box();
        QCOMPARE(b->titleString(), QStringLiteral("提示"));
        QCOMPARE(b->message(), message);
        QCOMPARE(loginRequests(), sent ? 1 : 0);
        QCOMPARE(pos::Settings::shared().contains(QStringLiteral("mobile")), sent);
    }

    // Separators, spaces and Chinese in the values can neither add nor change a parameter.
    void mobileAndPasswordReachTheBackEndUnchanged()
    {
        // Both values hold &, =, +, a space, % before hex digits, # and Chinese characters. The
        // merchant is changed to match, so the login succeeds only if both arrive exactly.
        const QString password = QStringLiteral("p&ss=1+2 %41#中文");
        const QString mobile = QStringLiteral("1380000&=99");
        backend()->updateMerchant(QStringLiteral("mobile"), QStringLiteral("13800000000"),
                                  {{QStringLiteral("mobile"), mobile}, {QStringLiteral("password"), password}});
        attempt(mobile, password);
        QVERIFY(home());
        const auto requests = backend()->requestsTo(QStringLiteral("/small_agent/appLogin.htm"));
        QCOMPARE(requests.size(), 1);
        const auto pairs = requests.first().formPairs();
        QStringList names;
        for (const auto& p : pairs)
            names << p.first;
        // Exactly these four names, in this order: a stray & or = in a value would split a pair or
        // add one.
        QCOMPARE(names, QStringList({"tel", "password", "version", "type"}));
        QCOMPARE(pairs[0].second, mobile);
        QCOMPARE(pairs[1].second, password);
        // The credential store keeps the same exact text.
        QCOMPARE(stored(LoginController::kPasswordItem), password);
    }

    // Each review state shows its box on the home, once, after a login over HTTP.
    void reviewStateStartUpBoxes_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // Each row's title and message are those of the merchant reached by its mobile; empty ones
        // mean no box at all.
        QTest::newRow("0 approved: none") << "13800000000" << QString() << QString();
        QTest::newRow("1 not registered") << "13800000001" << "提示" << "您还未完成商户注册\n请按步骤完成商户注册";
        QTest::newRow("2 rejected") << "13800000002" << "温馨提示" << "您的商户审核未通过\n刷卡将无法正常结算与提现";
        QTest::newRow("3 under review") << "13800000003" << "温馨提示" << "您的商户正在审核中";
    }
    void reviewStateStartUpBoxes()
    {
        QFETCH(QString, mobile);
        QFETCH(QString, title);
        QFETCH(QString, message);
        // Not a first login here: the agreement has its own test.
        backend()->updateMerchant(QStringLiteral("mobile"), mobile, {{QStringLiteral("firstLogin"), QStringLiteral("false")}});
        attempt(mobile, QStringLiteral("pass1234"));
        FirstSheetViewController* h = home();
        QVERIFY(h);
        if (title.isEmpty()) {
            // The home shows its box as it appears: none by now means none.
            QCOMPARE(app()->zNaviController()->presentedViewController(), nullptr);
            return;
        }
        PopupViewController* b = box();
        // The box sits on the home stack, not on the login.
        QCOMPARE(b->presentingViewController(), app()->zNaviController());
        QCOMPARE(b->titleString(), title);
        QCOMPARE(b->message(), message);
    }

    void firstLoginPassesThroughTheAgreement()
    {
        attempt(QStringLiteral("13800000001"), QStringLiteral("pass1234"));
        PlaceholderViewController* agreement = nullptr;
        // A first login pushes the agreement on the login stack before any home, with its back
        // button hidden so the user can't go back past it.
        QTRY_VERIFY((agreement = qobject_cast<PlaceholderViewController*>(loginNav()->topViewController())));
        QCOMPARE(agreement->standsFor(), QStringLiteral("InterviewTwoViewController"));
        QVERIFY(agreement->navigationItem().hidesBackButton);
        QCOMPARE(loginNav()->presentedViewController(), nullptr); // no home before the agreement
        QCOMPARE(DefaultMessage::shareDefaultMessage()->firstLogin(), QStringLiteral("true"));
        QTRY_VERIFY(agreement->isAppeared());
        auto* next = pos::findButton(agreement->view(), PlaceholderViewController::kContinueText);
        QVERIFY(next);
        next->click();
        QVERIFY(home());
        QCOMPARE(loginNav()->presentedViewController(), app()->zNaviController());
        // After continuing, the home is presented over the login and the agreement is popped,
        // leaving only the login on its stack.
        QTRY_COMPARE(loginNav()->viewControllers().size(), 1); // the agreement is gone beneath
        // The registration box comes first for a first login.
        QCOMPARE(box()->message(), QStringLiteral("您还未完成商户注册\n请按步骤完成商户注册"));
        box()->okButton()->click();
        // OK on the registration box is expected to bring a placeholder screen to the top.
        QTRY_COMPARE(QString::fromLatin1(app()->window()->topVisibleViewController()->metaObject()->className()),
                     QStringLiteral("PlaceholderViewController"));
        logout();
        QCOMPARE(app()->window()->topVisibleViewController(), login());
    }

    void rememberedPasswordRefillsAfterLogoutAndLivesOnlyInTheCredentialStore()
    {
        attempt(QStringLiteral("13800000000"), QStringLiteral("pass1234"));
        QVERIFY(home());
        // The password goes to the credential store and only the flag goes to settings; the
        // remember box is ticked by default after launch.
        QCOMPARE(stored(LoginController::kPasswordItem), QStringLiteral("pass1234"));
        QVERIFY(pos::Settings::shared().boolValue(QStringLiteral("isRememberPassword")));
        logout();
        QCOMPARE(login()->userIdField()->text(), QStringLiteral("13800000000"));
        QTRY_COMPARE(login()->userPassField()->text(), QStringLiteral("pass1234"));
        // Reads the settings file raw, so a copy of the password anywhere in it would fail the
        // check.
        QFile settingsFile(pos::Settings::shared().path());
        QVERIFY(settingsFile.open(QIODevice::ReadOnly));
        QVERIFY(!settingsFile.readAll().contains("pass1234"));

        // Unticked: the password is still kept (the password change compares with it), not refilled.
        login()->selectedBtn()->click();
        QCOMPARE(login()->isRememberPassword(), 0);
        login()->loginButton()->click();
        QVERIFY(home());
        QVERIFY(!pos::Settings::shared().boolValue(QStringLiteral("isRememberPassword")));
        QCOMPARE(stored(LoginController::kPasswordItem), QStringLiteral("pass1234"));
        logout();
        // A refill would come from a store read started as the screen
        // appeared; a read of ours answers after it.
        stored(LoginController::kPasswordItem);
        // By now any refill would have happened, and the field stays empty.
        QCOMPARE(login()->userPassField()->text(), QString());
        QCOMPARE(login()->isRememberPassword(), 0);

        // A new launch ticks the box again; the stored flag still says no refill.
        launch();
        // The new launch ticks the box, but the stored flag is still false, so the field stays
        // empty.
        QCOMPARE(login()->isRememberPassword(), 1);
        stored(LoginController::kPasswordItem);
        QCOMPARE(login()->userPassField()->text(), QString());
    }

    void legacyPasswordMovesIntoTheCredentialStore()
    {
        app()->tearDown();
        auto& s = pos::Settings::shared();
        // A password left in settings must move, at launch, into the credential store, be removed
        // from settings and refill the field.
        s.setValue(QStringLiteral("password"), QStringLiteral("legacy-secret"));
        s.setValue(QStringLiteral("isRememberPassword"), true);
        launch();
        QTRY_COMPARE(login()->userPassField()->text(), QStringLiteral("legacy-secret"));
        QVERIFY(!s.contains(QStringLiteral("password")));
        QCOMPARE(stored(LoginController::kPasswordItem), QStringLiteral("legacy-secret"));
    }

    void loggingInAgainRegistersANewHomeStack()
    {
        attempt(QStringLiteral("13800000000"), QStringLiteral("pass1234"));
        QVERIFY(home());
        // QPointer reads null if the old stack is deleted on logout, so the comparison below holds
        // either way.
        QPointer<NavigationController> first = app()->zNaviController();
        logout();
        QTRY_COMPARE(login()->userPassField()->text(), QStringLiteral("pass1234")); // refilled
        login()->loginButton()->click();
        QVERIFY(home());
        // The second login registers a different home stack, again a SignNavController.
        QVERIFY(app()->zNaviController() != first.data());
        QVERIFY(qobject_cast<SignNavController*>(app()->zNaviController()));
    }

    void hotlineAsksBeforeDialling()
    {
        pos::tap(login()->telephoneView());
        PopupViewController* b = box();
        QCOMPARE(b->titleString(), QStringLiteral("温馨提示"));
        QCOMPARE(b->message(), QStringLiteral("是否拨打客服电话") + pos::Settings::shared().hotlineDisplay());
        // ok() carries 取消 and cancel() carries 确定, so it is the cancel button that dials the
        // hotline digits.
        QCOMPARE(b->ok(), QStringLiteral("取消"));
        QCOMPARE(b->cancel(), QStringLiteral("确定"));
        b->cancelButton()->click();
        QTRY_COMPARE(pos::SystemServices::openedUrls(),
                     QStringList{QStringLiteral("tel://") + pos::Settings::shared().hotlineDigits()});
    }

    void forgottenPasswordOpensOnTheLoginStack()
    {
        // The button is found by its visible text; the test relies on the login view having it.
        pos::findButton(login()->view(), QStringLiteral("忘记密码？"))->click();
        auto* next = qobject_cast<PlaceholderViewController*>(loginNav()->topViewController());
        QVERIFY(next);
        QCOMPARE(next->standsFor(), QStringLiteral("ForgetPasswordVerificateViewController"));
        // The login stack keeps its bar hidden; the pushed screen shows it, and popping hides it
        // again.
        QVERIFY(!loginNav()->isNavigationBarHidden()); // its back button leads back
        loginNav()->popViewControllerAnimated(false);
        QVERIFY(loginNav()->isNavigationBarHidden());
    }
};

// QTEST_MAIN creates the application and runs the private slots in order, with init and cleanup
// around each one.
QTEST_MAIN(TstLogin)
#include "tst_login.moc"
