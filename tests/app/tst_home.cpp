// The home dashboard: layout, header, bell, the start-up box of each review
// state, and where each tile and bar item leads.
#include "AppDelegate.h"
#include "DefaultMessage.h"
#include "FirstSheetViewController.h"
#include "Gestures.h"
#include "NavigationBar.h"
#include "PlaceholderViewController.h"
#include "PopupViewController.h"
#include "ScreenRegistry.h"
#include "Settings.h"
#include "SignNavController.h"
#include "TestEnv.h"
#include "Window.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {
// A review screen of the onboarding library, as it would register itself.
class FakeReviewScreen : public ViewController, public ReviewResultScreen {
public:
    // Records the layer the home passes when it opens this screen, so a test can check it is 1.
    void setLayer_back(int layer) override { layerBack = layer; }
    int layerBack = 0;
};
} // namespace

class TstHome : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<Window> window;
    SignNavController* nav = nullptr;
    FirstSheetViewController* home = nullptr;
    DefaultMessage* dm() { return DefaultMessage::shareDefaultMessage(); }

    // The merchant's data as a login would leave it, then the home as the login presents it.
    void showHome(const QString& flag, const QString& firstLogin = QStringLiteral("false"),
                  const QString& informationCount = QStringLiteral("0"))
    {
        // The merchant's values are set before the home exists, so it reads them when it first
        // appears.
        dm()->setFlag(flag);
        dm()->setFirstLogin(firstLogin);
        dm()->setInformationCount(informationCount);
        window = std::make_unique<Window>();
        // The home is presented over a separate login stack. Logging out can therefore be seen as
        // the login root having nothing presented.
        window->setRootViewController(new SignNavController(new ViewController)); // the login stack
        window->makeKeyAndVisible();
        home = new FirstSheetViewController;
        nav = new SignNavController(home);
        // The AppDelegate is pointed at the home's stack here and cleared in cleanup.
        AppDelegate::shared()->setZNaviController(nav);
        window->rootViewController()->presentViewController(nav, false);
        // The start-up box depends on the home having appeared, so every test waits for that
        // first.
        QTRY_VERIFY(home->isAppeared());
    }
    PopupViewController* box()
    {
        return qobject_cast<PopupViewController*>(nav->presentedViewController());
    }
    ViewController* top() { return nav->topViewController(); }
    QString topStandsFor()
    {
        // Returns a null string when the top is not a placeholder, for example when the home
        // itself is on top.
        auto* p = qobject_cast<PlaceholderViewController*>(top());
        return p ? p->standsFor() : QString();
    }

private slots:
    void initTestCase() { env = std::make_unique<TestEnv>(); }
    void init()
    {
        // DefaultMessage and the stored mobile are shared between tests, so each test starts from
        // reset values.
        resetValueOfDefaultMessage();
        pos::Settings::shared().remove(QStringLiteral("mobile"));
    }
    void cleanup()
    {
        AppDelegate::shared()->setZNaviController(nullptr);
        window.reset();
        // Deferred deletes are flushed so the previous window's widgets are gone before the next
        // test builds its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void gridOfNineTilesUnderTheHeader()
    {
        showHome(QStringLiteral("0"));
        const QStringList titles = {"我要收款", "D0理财提现", "审核结果", "商户信息", "交易查询",
                                    "提现查询", "结算查询", "使用帮助", "设置"};
        QCOMPARE(home->tiles().size(), 9);
        // The row height is the 125-point tile width scaled by 90/120, giving 93.75. Rows 0, 1 and
        // 2 therefore start at y 0, qRound(93.75) = 94 and qRound(187.5) = 188.
        const double T = 125 * 90.0 / 120; // 93.75
        for (int i = 0; i < 9; ++i) {
            QPushButton* tile = home->tiles()[i];
            QCOMPARE(tile->accessibleName(), titles[i]);
            QCOMPARE(tile->geometry().topLeft(), QPoint((i % 3) * 125, qRound((i / 3) * T)));
            QCOMPARE(tile->width(), 125);
            auto* label = tile->findChild<QLabel*>(QStringLiteral("tileTitle"));
            QCOMPARE(label->text(), titles[i]);
        }
        // Header 667/15 + 667/10 high; the grid holds four rows, the last one empty.
        QCOMPARE(home->gridView()->geometry(), QRect(0, 44 + 66, 375, 375));
        auto* hot = home->tiles()[1]->findChild<QLabel*>(QStringLiteral("hot"));
        QVERIFY(hot);
        // The badge sits in tile 1's top-right corner, at x 125 − 42 = 83.
        QCOMPARE(hot->geometry(), QRect(125 - 42, 0, 42, 42));
        QCOMPARE(home->title(), QStringLiteral("首页"));
        QCOMPARE(nav->navigationBar()->titleLabel()->text(), QStringLiteral("首页"));
        QVERIFY(!nav->isNavigationBarHidden());
        QCOMPARE(home->navigationItem().barTintColor, QColor(0, 92, 162));
    }

    void headerShowsNameAndStoredMobile_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("name");
        // The header shows "商户名称: " followed by the company. A null company or the text "(null)"
        // falls back to the default name. An empty company shows only the prefix. The phone number
        // comes from the stored "mobile", and it is null when none is stored.
        QTest::newRow("registered") << "维塔便利店" << "13800000000" << "商户名称: 维塔便利店";
        QTest::newRow("no value") << QString() << "13800000001" << "商户名称: 维塔商户";
        QTest::newRow("absent in the reply") << "(null)" << "13800000001" << "商户名称: 维塔商户";
        QTest::newRow("empty text goes through the format") << "" << QString() << "商户名称: ";
    }
    void headerShowsNameAndStoredMobile()
    {
        QFETCH(QString, company);
        QFETCH(QString, mobile);
        QFETCH(QString, name);
        // Keeps a null company null and an empty one empty, so both header rules are exercised.
        dm()->setScompany(company.isNull() ? QString() : (company.isEmpty() ? QStringLiteral("") : company));
        if (!mobile.isNull())
            pos::Settings::shared().setValue(QStringLiteral("mobile"), mobile);
        showHome(QStringLiteral("0"));
        QCOMPARE(home->userName()->text(), name);
        QCOMPARE(home->telephone()->text(), mobile.isNull() ? QString() : mobile);
    }

    // A name too long for its label is elided with "…" within the label's
    // width, never cut in the middle of a character; a huge one costs no time.
    void longNameIsElided_data()
    {
        QTest::addColumn<QString>("company");
        QTest::newRow("long chinese name") << QStringLiteral("上海浦东新区维塔便利连锁超市有限公司张江高科技园区第一分店");
        // Each character is a surrogate pair. isValidUtf16 below fails if the elision splits one.
        QTest::newRow("characters outside the basic plane") << QString(QStringLiteral("𠀀𠀁𠀂𠀃").repeated(20));
        // 300,000 repeats give 2.1 million characters.
        QTest::newRow("megabytes of text") << QStringLiteral("很长的商户名称").repeated(300000);
    }
    void longNameIsElided()
    {
        QFETCH(QString, company);
        dm()->setScompany(company);
        showHome(QStringLiteral("0"));
        QLabel* label = home->userName();
        const QString shown = label->text();
        QVERIFY(shown.endsWith(QStringLiteral("…")));
        QVERIFY(shown.isValidUtf16());
        // The ellipsis is dropped, and what remains must be an exact prefix of the full header
        // text.
        QVERIFY((QStringLiteral("商户名称: ") + company).startsWith(shown.chopped(1)));
        QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width(), qPrintable(shown));
    }

    void headerRefreshesWhenTheHomeComesBack()
    {
        dm()->setScompany(QStringLiteral("旧名称"));
        showHome(QStringLiteral("0"));
        // Pushing the help screen covers the home. Popping it makes the home appear again and
        // re-read the name.
        home->helpBtnAction();
        dm()->setScompany(QStringLiteral("新名称"));
        nav->popViewControllerAnimated(false);
        QCOMPARE(home->userName()->text(), QStringLiteral("商户名称: 新名称"));
    }

    void bellShowsUnreadMessagesUntilTheCentreIsOpened_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("image");
        // A count above zero selects "消息提示". Zero, non-numeric text and "(null)" all select the
        // default image. Opening the message centre resets the bell to the default.
        QTest::newRow("three unread") << "3" << "消息提示";
        QTest::newRow("none") << "0" << "消息提示_默认";
        QTest::newRow("not a number") << "abc" << "消息提示_默认";
        QTest::newRow("absent") << "(null)" << "消息提示_默认";
    }
    void bellShowsUnreadMessagesUntilTheCentreIsOpened()
    {
        QFETCH(QString, count);
        QFETCH(QString, image);
        showHome(QStringLiteral("0"), QStringLiteral("false"), count);
        QCOMPARE(home->bellImage(), image);
        QPushButton* bell = home->rightItemBtn();
        QVERIFY(bell && bell->isVisible());
        QCOMPARE(bell->size(), QSize(30, 30));
        bell->click();
        QCOMPARE(topStandsFor(), QStringLiteral("NewsViewController"));
        nav->popViewControllerAnimated(false);
        QCOMPARE(home->bellImage(), QStringLiteral("消息提示_默认"));
    }

    void contactItemOpensTheContactPage()
    {
        showHome(QStringLiteral("0"));
        nav->navigationBar()->leftButton()->click();
        QCOMPARE(topStandsFor(), QStringLiteral("ContactOurController"));
    }

    // The first rule that applies: first login, then the review state.
    void startUpBoxByReviewState_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("firstLogin");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("ok");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("opens"); // by the button that leads on
        const QString reg = QStringLiteral("您还未完成商户注册\n请按步骤完成商户注册");
        // The first-login rule is checked before the review state, so flag 3 still gets the
        // registration box. Flag 1 gets the same one-button box. For flags 2 and 3 the ok button
        // is labelled "取消" and the cancel button leads on.
        QTest::newRow("first login wins over 3") << "3" << "true" << "提示" << reg << "立即前往" << QString()
                                                 << "RegisterPhaseTwoViewController";
        QTest::newRow("1 not registered") << "1" << "false" << "提示" << reg << "立即前往" << QString()
                                          << "RegisterPhaseTwoViewController";
        QTest::newRow("2 rejected") << "2" << "false" << "温馨提示" << "您的商户审核未通过\n刷卡将无法正常结算与提现"
                                    << "取消" << "查看结果" << "NotPassCheckingViewController";
        QTest::newRow("3 under review") << "3" << "false" << "温馨提示" << "您的商户正在审核中" << "取消" << "查看结果"
                                        << "NowCheckingController";
        QTest::newRow("0 approved") << "0" << "false" << QString() << QString() << QString() << QString() << QString();
        QTest::newRow("no state after a reset") << "" << "" << QString() << QString() << QString() << QString() << QString();
    }
    void startUpBoxByReviewState()
    {
        QFETCH(QString, flag);
        QFETCH(QString, firstLogin);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, ok);
        QFETCH(QString, cancel);
        QFETCH(QString, opens);
        showHome(flag, firstLogin);
        // Rows with no title expect no box at all, which is checked once the home has appeared.
        if (title.isEmpty()) {
            // The home shows its box as it appears: none by now means none.
            QCOMPARE(box(), nullptr);
            return;
        }
        QTRY_VERIFY(box());
        QCOMPARE(box()->titleString(), title);
        QCOMPARE(box()->message(), message);
        QCOMPARE(box()->ok(), ok);
        QCOMPARE(box()->cancel(), cancel);
        if (!cancel.isEmpty()) {
            // "取消" only closes the box.
            box()->okButton()->click();
            QTRY_VERIFY(!box());
            QCOMPARE(top(), home);
            // Shown once per login: coming back to the home shows no box again.
            home->helpBtnAction();
            nav->popViewControllerAnimated(false);
            QTRY_VERIFY(home->isAppeared());
            QVERIFY(!box());
            return;
        }
        box()->okButton()->click();
        QTRY_COMPARE(topStandsFor(), opens);
        // The registration and review screens open with their back button hidden.
        QVERIFY(top()->navigationItem().hidesBackButton);
    }

    void lookingAtTheResultOpensTheReviewScreenBackToHome()
    {
        showHome(QStringLiteral("2"));
        QTRY_VERIFY(box());
        // For flag 2 the cancel button, labelled "查看结果", opens the rejected-review screen with
        // layer 1.
        box()->cancelButton()->click();
        QTRY_COMPARE(topStandsFor(), QStringLiteral("NotPassCheckingViewController"));
        QCOMPARE(static_cast<PlaceholderViewController*>(top())->layer_back(), 1);
    }

    void reviewResultTileFollowsTheState_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("opens");
        // Tile 2 opens the screen for the current review state. Flag 1 and an unknown flag open
        // nothing.
        QTest::newRow("0") << "0" << "PassCheckController";
        QTest::newRow("1: nothing") << "1" << QString();
        QTest::newRow("2") << "2" << "NotPassCheckingViewController";
        QTest::newRow("3") << "3" << "NowCheckingController";
        QTest::newRow("unknown: nothing") << "7" << QString();
    }
    void reviewResultTileFollowsTheState()
    {
        QFETCH(QString, flag);
        QFETCH(QString, opens);
        showHome(flag);
        // Any start-up box is closed first, so the tile press reaches the home.
        if (box()) {
            box()->okButton()->click();
            QTRY_VERIFY(!box());
        }
        home->tiles()[2]->click();
        if (opens.isEmpty()) {
            QCOMPARE(top(), home);
            return;
        }
        QCOMPARE(topStandsFor(), opens);
        QCOMPARE(static_cast<PlaceholderViewController*>(top())->layer_back(), 1);
    }

    // Tiles open their screens without a check of the home's own.
    void tilesOpenTheirScreens_data()
    {
        QTest::addColumn<int>("tile");
        QTest::addColumn<QString>("opens");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("dependency");
        QTest::newRow("sale") << 0 << "ZCalculatorController" << "我要收款" << 0;
        QTest::newRow("withdrawal") << 1 << "Withdraw_ST_ViewController" << "D0理财提现" << 0;
        QTest::newRow("account") << 3 << "MyAccountViewController" << "商户信息" << 0;
        QTest::newRow("trades") << 4 << "InquiryViewController" << "交易查询" << 1;
        QTest::newRow("withdrawals") << 5 << "InquiryViewController" << "提现查询" << 2;
        QTest::newRow("settlements") << 6 << "InquiryViewController" << "结算查询" << 3;
        QTest::newRow("help") << 7 << "HelpViewController" << "使用帮助" << 0;
        QTest::newRow("settings") << 8 << "OptionViewController" << "设置" << 0;
    }
    void tilesOpenTheirScreens()
    {
        QFETCH(int, tile);
        QFETCH(QString, opens);
        QFETCH(QString, title);
        QFETCH(int, dependency);
        // Flag 1 shows the registration box. Its button is clicked and the stack popped back to
        // the home before the tile is pressed.
        showHome(QStringLiteral("1")); // not approved: the home opens them all the same
        box()->okButton()->click();
        QTRY_VERIFY(!box());
        nav->popToRootViewControllerAnimated(false);
        // A real tap at the tile's centre, through the window.
        QPushButton* b = home->tiles()[tile];
        pos::tap(window.get(), b->mapTo(window.get(), b->rect().center()));
        QCOMPARE(topStandsFor(), opens);
        QCOMPARE(top()->title(), title);
        // The dependency tells the three InquiryViewController tiles apart: 1 for trades, 2 for
        // withdrawals and 3 for settlements. Every other tile gives 0.
        QCOMPARE(static_cast<PlaceholderViewController*>(top())->dependency(), dependency);
        nav->popViewControllerAnimated(false);
        QCOMPARE(top(), home);
    }

    void emptyFourthRowDoesNothing()
    {
        showHome(QStringLiteral("0"));
        QWidget* grid = home->gridView();
        // The point is the middle of the empty fourth row, at x 187 and y qRound(328.125) = 328.
        // Nothing may be pushed.
        pos::tap(window.get(), grid->mapTo(window.get(), QPoint(187, qRound(3.5 * 93.75))));
        QCOMPARE(nav->viewControllers().size(), 1);
    }

    void outLoginDismissesTheHomeAndClearsTheMerchant()
    {
        dm()->setShopperid(QStringLiteral("100000000000001"));
        showHome(QStringLiteral("0"));
        int disconnected = 0;
        // The hook is static, so it is cleared at the end of the test to keep it from calling into
        // this test's local counter later.
        FirstSheetViewController::setDisconnectSwiper([&] { ++disconnected; });
        home->outLogin();
        QTRY_VERIFY(box());
        QCOMPARE(box()->message(), QStringLiteral("是否退出登录?"));
        QCOMPARE(box()->ok(), QStringLiteral("确定"));
        QCOMPARE(box()->cancel(), QStringLiteral("取消"));
        box()->okButton()->click();
        // Confirming dismisses the home from the login root, calls the disconnect hook once and
        // clears the shopper id.
        QTRY_COMPARE(window->rootViewController()->presentedViewController(), nullptr);
        QCOMPARE(disconnected, 1);
        QCOMPARE(dm()->shopperid(), QString());
        FirstSheetViewController::setDisconnectSwiper({});
    }

    // Registered screens of later libraries are used, with their operations called (runs last: registers for good).
    void registeredScreenIsUsedInPlaceOfTheStandIn()
    {
        FakeReviewScreen* made = nullptr;
        ScreenRegistry::registerScreen(QStringLiteral("PassCheckController"), [&made] { return made = new FakeReviewScreen; });
        showHome(QStringLiteral("0"));
        // With flag 0 the review result is PassCheckController, and the home makes it through the
        // registered factory. The factory records the screen it made.
        home->userRegisterResult();
        QVERIFY(made);
        QCOMPARE(top(), made);
        QCOMPARE(made->layerBack, 1);
    }
};

QTEST_MAIN(TstHome)
#include "tst_home.moc"
