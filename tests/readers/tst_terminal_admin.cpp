// The terminal administration screens (menu, device screen, terminal list,
// manager menu) against the simulated back end: the binding reply's alerts,
// the terminal list with its review states, the sign-in choice.
#include <JNSwiperService.h>
#include <QDMSwiper.h>
#include <TerminalListViewController.h>
#include <TerminalViewController.h>
#include <ZDeviceManagerController.h>
#include <ZManagerController.h>

#include <BackendPeer.h>
#include <BackendTerminals.h>
#include <SimHost.h>
#include <TestEnv.h>

#include <LYTConfig.h>
#include <TransactionUi.h>
#include <EngineHooks.h>
#include <ReaderDriverWiring.h>

#include <AppDelegate.h>
#include <SignNavController.h>
#include <ZAlertView.h>
#include <ZBaseViewController.h>
#include <ZUIAction.h>

#include <Gestures.h>
#include <Settings.h>
#include <Window.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {
// Stored in settings as "mobile"; the binding and list requests are both expected to send it as
// the form field "tel".
const QString kMobile = QStringLiteral("13800000000");
// The binding and the list requests both go to this path, told apart by their "method" query.
const QString kBundlingPath = QStringLiteral("/small_agent/appBundlingController.htm");

// Returns the first visible ZAlertView among all application widgets, or null when none is shown.
ZAlertView* systemAlert()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* a = qobject_cast<ZAlertView*>(w); a && a->isVisibleAlert())
            return a;
    return nullptr;
}
} // namespace

class TstTerminalAdmin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void menu_rows_open_the_add_screen_and_the_list();
    void binding_reply_alerts_data();
    void binding_reply_alerts();
    void terminal_list_data();
    void terminal_list();
    void review_texts_data();
    void review_texts();
    void sign_in_without_reader_says_so();
    void sign_in_choice_sets_the_server_type_data();
    void sign_in_choice_sets_the_server_type();

private:
    // The simulated back end's peer, used to script replies and read the requests it received.
    sim::BackendPeer* backend() const { return m_env->sim()->peerOf<sim::BackendPeer>(); }
    void script(const QByteArray& body);

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<Window> m_window;
    // The root navigation controller, kept to push screens and to undo them in cleanup.
    SignNavController* m_nav = nullptr;
};

// The sim is started before the settings and wiring, and the window with its navigation controller
// is registered in AppDelegate last, so the screens under test can reach it.
void TstTerminalAdmin::initTestCase()
{
    // Seconds of real time for a reply over the sockets.
    m_env = std::make_unique<TestEnv>(0.2);
    m_env->startSim();
    pos::Settings::shared().setValue(QStringLiteral("mobile"), kMobile);
    pos::Settings::shared().setValue(QStringLiteral("device/bluetooth"), QStringLiteral("sim"));
    testsupport::wireEngine();
    QDMSwiper::registerReaderType();
    readers::wireReaderDriver();
    m_window = std::make_unique<Window>();
    m_nav = new SignNavController(new ZBaseViewController);
    m_window->setRootViewController(m_nav);
    m_window->makeKeyAndVisible();
    AppDelegate::shared()->setZNaviController(m_nav);
}

// Tears down in reverse of initTestCase: the controller is detached from AppDelegate, then the
// window goes, then the environment with its sim.
void TstTerminalAdmin::cleanupTestCase()
{
    AppDelegate::shared()->setZNaviController(nullptr);
    m_window.reset();
    m_env.reset();
}

// Clears scripts and recorded requests, so each test's requestsTo counts only its own requests.
void TstTerminalAdmin::init()
{
    backend()->clearScripts();
    backend()->clearRequests();
}

// Leaves the navigation at its root with no alert or presented screen, and waits until no HUD is
// showing, so the next test starts from the same state.
void TstTerminalAdmin::cleanup()
{
    if (auto* a = systemAlert())
        a->dismissWithClickedButtonIndex(0, false);
    if (m_nav->presentedViewController())
        m_nav->dismissViewControllerAnimated(false);
    m_nav->popToRootViewControllerAnimated(false);
    QTRY_COMPARE(ZUIAction::hudCount(), 0);
}

// Scripts a single JSON reply on the bundling path; times = 1 makes it answer one request.
void TstTerminalAdmin::script(const QByteArray& body)
{
    sim::HttpScript s;
    s.reply = sim::HttpReply::json(body);
    s.times = 1;
    backend()->script(kBundlingPath, s);
}

// The empty list reply is scripted first because opening the terminal list sends its own request.
void TstTerminalAdmin::menu_rows_open_the_add_screen_and_the_list()
{
    script(R"({"returnCode":"0000","count":0,"pages":1,"devicelist":[]})");
    auto* menu = new TerminalViewController;
    menu->setMerchantNo(QStringLiteral("898310000000001"));
    m_nav->pushViewController(menu, false);
    QCOMPARE(menu->title(), QStringLiteral("终端管理"));
    pos::tap(menu->addTerminalBackgroundView());
    QTRY_VERIFY(qobject_cast<ZDeviceManagerController*>(m_nav->topViewController()));
    auto* add = static_cast<ZDeviceManagerController*>(m_nav->topViewController());
    QCOMPARE(add->fromDirection(), QStringLiteral("add"));
    QCOMPARE(add->title(), QStringLiteral("增加终端"));
    QCOMPARE(add->headView()->name(), QStringLiteral("设备未连接"));
    QCOMPARE(add->connectDeviceView()->title(), QStringLiteral("搜索设备"));
    QCOMPARE(add->closeDeviceView()->title(), QStringLiteral("关闭设备"));
    m_nav->popViewControllerAnimated(false);

    pos::tap(menu->presentTerminalBackgroundView());
    QTRY_VERIFY(qobject_cast<TerminalListViewController*>(m_nav->topViewController()));
    QCOMPARE(m_nav->topViewController()->title(), QStringLiteral("终端号"));
    // Its list is loaded before the next test scripts the same path.
    QTRY_COMPARE_WITH_TIMEOUT(ZUIAction::hudCount(), 0, 10000);
}

// The code may be text or a number: "4444" and 4444 both give "code: 4444". A reply without a code
// gives "code: " with nothing after it, and an empty body gives the connection-failure alert.
void TstTerminalAdmin::binding_reply_alerts_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::newRow("bound") << QByteArray(R"({"returnCode":"0000"})") << "提示" << "绑定成功";
    QTest::newRow("no device number") << QByteArray(R"({"returnCode":"1111"})") << "失败" << "设备号为空";
    QTest::newRow("refused") << QByteArray(R"({"returnCode":"2222"})") << "提示" << "绑定失败";
    QTest::newRow("already bound") << QByteArray(R"({"returnCode":"3333"})") << "失败" << "设备号已存在";
    QTest::newRow("other code") << QByteArray(R"({"returnCode":"9999"})") << "失败" << "code: 9999";
    QTest::newRow("numeric code") << QByteArray(R"({"returnCode":4444})") << "失败" << "code: 4444";
    QTest::newRow("no code") << QByteArray(R"({"msg":"x"})") << "失败" << "code: ";
    QTest::newRow("empty reply") << QByteArray() << "出错" << "服务器连接失败, 请稍后重试";
}

void TstTerminalAdmin::binding_reply_alerts()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, title);
    QFETCH(QString, message);
    script(reply);
    auto* screen = new ZDeviceManagerController;
    screen->setFromDirection(QStringLiteral("add"));
    m_nav->pushViewController(screen, false);
    // The HUD appears during the call itself, so it is counted right away, and it must be gone by
    // the time the reply's alert shows.
    screen->addTerminalNetworking();
    QCOMPARE(ZUIAction::hudCount(), 1); // "正在添加"
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ZAlertController*>(m_nav->presentedViewController()), 10000);
    auto* alert = static_cast<ZAlertController*>(m_nav->presentedViewController());
    QCOMPARE(alert->title(), title);
    QCOMPARE(alert->message(), message);
    QCOMPARE(alert->actions().size(), 1);
    QCOMPARE(alert->actions().first().title, QStringLiteral("确定"));
    QCOMPARE(ZUIAction::hudCount(), 0);
    const auto sent = backend()->requestsTo(kBundlingPath);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().query, QStringLiteral("method=devicenumbunding"));
    QCOMPARE(sent.first().form().value(QStringLiteral("tel")), kMobile);
}

// Review states and the count may come as text or numbers. Missing review fields give the
// not-reviewed texts. A refused reply shows a fixed message, not the reply's rspMsg, and no count
// leaves only the suffix.
void TstTerminalAdmin::terminal_list_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("alert");
    QTest::newRow("two terminals")
        << QByteArray(R"({"returnCode":"0000","count":2,"pages":1,"devicelist":[)"
                      R"({"TERMNO":"5a54303030313233","FIRSTVERIFY":"1","LASTVERIFY":"0"},)"
                      R"({"TERMNO":"5a54303030313234","FIRSTVERIFY":1,"LASTVERIFY":0}]})")
        << QStringList{"5a54303030313233|初审通过|复审未审核", "5a54303030313234|初审通过|复审未审核"} << "2个" << "";
    // The label follows the "count" field, not the list: "1" gives "1个" although two rows are
    // shown.
    QTest::newRow("failed reviews, missing values")
        << QByteArray(R"({"returnCode":"0000","count":"1","devicelist":[{"TERMNO":"T1","FIRSTVERIFY":"2","LASTVERIFY":"2"},{"TERMNO":"T2"}]})")
        << QStringList{"T1|初审不通过|复审不通过", "T2|初审未审核|复审未审核"} << "1个" << "";
    QTest::newRow("refused") << QByteArray(R"({"returnCode":"9001","rspMsg":"商户不存在"})") << QStringList{} << "个"
                             << "提示|失败";
    QTest::newRow("empty reply") << QByteArray() << QStringList{} << "个" << "提示|服务器连接异常, 请稍后重试";
}

void TstTerminalAdmin::terminal_list()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, rows);
    QFETCH(QString, count);
    QFETCH(QString, alert);
    script(reply);
    auto* screen = new TerminalListViewController;
    m_nav->pushViewController(screen, false);
    QCOMPARE(ZUIAction::hudCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(ZUIAction::hudCount(), 0, 10000);
    QStringList shown;
    for (auto* cell : screen->cells())
        shown << cell->terminalLabel()->text() + QLatin1Char('|') + cell->firstStatueLabel()->text() + QLatin1Char('|')
                     + cell->lastStatueLabel()->text();
    QCOMPARE(shown, rows);
    QCOMPARE(screen->countLabel()->text(), count);
    auto* box = qobject_cast<ZAlertController*>(m_nav->presentedViewController());
    // Compares an empty string when no alert is presented, so the success rows also prove that no
    // alert appeared.
    QCOMPARE(box ? box->title() + QLatin1Char('|') + box->message() : QString(), alert);
    const auto sent = backend()->requestsTo(kBundlingPath);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().query, QStringLiteral("method=selectdevice"));
    QCOMPARE(sent.first().form().value(QStringLiteral("tel")), kMobile);
}

// 0, missing and non-numeric values share the not-reviewed texts, and 7 the unknown one.
// 4294967297 is 2^32 + 1; wrapped to 32 bits it would read 1, but it is expected as unknown.
void TstTerminalAdmin::review_texts_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("0") << "0" << "初审未审核" << "复审未审核";
    QTest::newRow("1") << "1" << "初审通过" << "复审通过";
    QTest::newRow("2") << "2" << "初审不通过" << "复审不通过";
    QTest::newRow("missing") << "" << "初审未审核" << "复审未审核";
    QTest::newRow("not a number") << "abc" << "初审未审核" << "复审未审核";
    QTest::newRow("unknown state") << "7" << "初审状态未知" << "复审状态未知";
    // The integer value of the text: leading blanks, a sign, the leading digits.
    QTest::newRow("1.0") << "1.0" << "初审通过" << "复审通过";
    QTest::newRow("leading blank and zero") << " 02" << "初审不通过" << "复审不通过";
    QTest::newRow("digits then letters") << "1st" << "初审通过" << "复审通过";
    QTest::newRow("beyond 32 bits") << "4294967297" << "初审状态未知" << "复审状态未知";
}

void TstTerminalAdmin::review_texts()
{
    QFETCH(QString, value);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QCOMPARE(DeviceTableViewCell::firstStatueText(value), first);
    QCOMPARE(DeviceTableViewCell::lastStatueText(value), last);
}

// Index 0 of the choice sets server type 1, index 1 sets type 2.
void TstTerminalAdmin::sign_in_choice_sets_the_server_type_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("serverType");
    QTest::newRow("T＋1签到") << 0 << 1;
    QTest::newRow("T+0签到") << 1 << 2;
}

void TstTerminalAdmin::sign_in_choice_sets_the_server_type()
{
    QFETCH(int, index);
    QFETCH(int, serverType);
    // Sets the other type first, so the check proves the choice set it: for expected type 1 it
    // starts at 2.
    LYTConfig::setServerType(serverType == 1 ? 2 : 1);
    auto* screen = new ZManagerController;
    m_nav->pushViewController(screen, false);
    QCOMPARE(screen->title(), QStringLiteral("管理"));
    QCOMPARE(screen->updatePasswdView()->title(), QStringLiteral("修改密码"));
    QCOMPARE(screen->versionView()->title(), QStringLiteral("版本"));
    // Acts as if the choice alert closed on that button; the screen must then hold a sign-in
    // process.
    screen->alertViewDidDismissWithButtonIndex(index);
    QCOMPARE(LYTConfig::getServerType(), serverType);
    QVERIFY(screen->signProcess());
}

// With no reader connected, sign-in shows a system alert about it and never offers the server-type
// choice.
void TstTerminalAdmin::sign_in_without_reader_says_so()
{
    auto* screen = new ZManagerController;
    m_nav->pushViewController(screen, false);
    screen->sign();
    QTRY_VERIFY(systemAlert());
    QCOMPARE(systemAlert()->title(), QStringLiteral("提示"));
    QCOMPARE(systemAlert()->message(), QStringLiteral("设备未连接"));
    QVERIFY(!screen->choiceAlert());
}

QTEST_MAIN(TstTerminalAdmin)
#include "tst_terminal_admin.moc"
