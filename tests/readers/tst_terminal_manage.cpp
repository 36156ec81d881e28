// The reader selection screen against the simulated back end, TMS, acquiring
// host and two simulated card readers in range: bound terminals merged with
// the readers found, automatic and tapped connections with the whole terminal
// set-up, switching readers, the disconnect switch, the Bluetooth box and the
// hotline.
#include "ReaderWorld.h"

#include <JNSwiperService.h>
#include <QDMSwiper.h>
#include <TerminalInfoCell.h>
#include <TerminalManageViewController.h>
#include <ZDeviceManagerController.h>

#include <AcquirerPeer.h>
#include <BackendPeer.h>
#include <BackendTerminals.h>
#include <ReaderPeripheral.h>
#include <ReaderPort.h>
#include <SimHost.h>
#include <TmsPeer.h>

#include <XiajiProcess.h>

#include <AppDelegate.h>
#include <PopupAction.h>
#include <PopupViewController.h>
#include <SignNavController.h>
#include <ZAlertView.h>
#include <ZUIAction.h>

#include <BleCentral.h>
#include <Devices.h>
#include <Gestures.h>
#include <Settings.h>
#include <SimBleCentral.h>
#include <Window.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {
// id is what routes a line to one reader, name is what the reader advertises, and serial is the
// csn the set-up reads from it.
struct ReaderIdentity {
    const char* id;
    const char* name;
    const char* serial;
};
// Each name ends in the last six digits of its serial number, as the product's readers do.
const ReaderIdentity kA{"SIM-READER-0001", "ZT-M60-313233", "5a54303030313233"};
// Differs from kA only in its last digit, so its name ends in 313234.
const ReaderIdentity kB{"SIM-READER-0002", "ZT-M60-313234", "5a54303030313234"};
// Used only to bind reader B to a different merchant, which makes this merchant's binding fail.
const QString kOtherMerchant = QStringLiteral("13800000002");

QString str(const char* s) { return QString::fromLatin1(s); }

// The object given to a simulated reader's "config" control, carrying ReaderWorld::scale() as its
// time scale.
QJsonObject identity(const ReaderIdentity& r)
{
    return {{QStringLiteral("id"), str(r.id)},
            {QStringLiteral("name"), str(r.name)},
            {QStringLiteral("serial"), str(r.serial)},
            {QStringLiteral("timeScale"), ReaderWorld::scale()}};
}

// The open box of the main stack, when there is one.
PopupViewController* box()
{
    auto* b = qobject_cast<PopupViewController*>(PopupAction::defaultPopupAction()->alert());
    // An alert that is no longer presented counts as no box.
    return b && b->presentingViewController() ? b : nullptr;
}

// The system alert on screen, when there is one.
ZAlertView* systemAlert()
{
    // Returns the first visible alert in allWidgets order, so with several alerts on screen which
    // one is returned is not fixed.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* a = qobject_cast<ZAlertView*>(w); a && a->isVisibleAlert())
            return a;
    return nullptr;
}

// The messages of the system alerts on screen, sorted.
QStringList alertMessages()
{
    QStringList out;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* a = qobject_cast<ZAlertView*>(w); a && a->isVisibleAlert())
            out << a->message();
    // Sorting makes the comparison independent of widget order.
    out.sort();
    return out;
}

void dismissAlerts()
{
    // Each dismissal must leave the alert no longer visible, or this loop would not end.
    while (ZAlertView* a = systemAlert())
        a->dismissWithClickedButtonIndex(0, false);
}

QStringList rowTexts(TerminalManageViewController* screen)
{
    QStringList out;
    for (QWidget* w : screen->cells()) {
        auto* cell = qobject_cast<TerminalInfoCell*>(w);
        // A widget that is not a cell still gives an entry ("?"), so indices in this list stay the
        // indices of screen->cells() that the cases tap.
        out << (cell ? cell->descriptionLabel()->text() + QLatin1Char('|') + cell->statusLabel()->text() : QStringLiteral("?"));
    }
    return out;
}

bool connected()
{
    JNSwiper* r = JNSwiperService::sharedInstance()->currentSwiper();
    // A current swiper that is connected but has no csn yet does not count: the set-up must have
    // read the serial number.
    return r && r->isConnected() && !r->csn().isEmpty();
}
} // namespace

class TstTerminalManage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void terminal_matching_data();
    void terminal_matching();
    void rows_show_the_four_statuses_and_a_tap_connects();
    void single_bound_reader_connects_at_once_and_the_switch_stops_it();
    void switching_readers_frees_the_first();
    void nothing_found_asks_about_bluetooth_after_30_seconds();
    void failed_set_up_names_the_reader_data();
    void failed_set_up_names_the_reader();
    void failed_download_ends_once_until_the_merchant_taps_data();
    void failed_download_ends_once_until_the_merchant_taps();
    void hotline_dials_after_asking();
    void device_screen_keeps_or_drops_the_connected_reader();

private:
    TerminalManageViewController* open();
    bool waitListed(TerminalManageViewController* screen, int readers);
    void bind(const QString& serial, const QString& name, const QString& mobile = ReaderWorld::kMobile);
    sim::BackendPeer* backend() const { return m_world->env().sim()->peerOf<sim::BackendPeer>(); }
    sim::ReaderPeripheral* readerA() const { return m_world->env().sim()->peerOf<sim::ReaderPort>()->reader(); }

    std::unique_ptr<ReaderWorld> m_world;
    sim::ReaderPeripheral* m_readerB = nullptr; // lives as long as the process's centrals
    QJsonObject m_fixtures;
    // Counts the screen's finish-connect calls; init sets it back to zero.
    int m_finished = 0;
};

void TstTerminalManage::initTestCase()
{
    m_world = std::make_unique<ReaderWorld>();
    QVERIFY2(m_world->ok(), qPrintable(m_world->error()));
    m_fixtures = backend()->fixtures();
    // Two readers in range: the central speaks to both, each line to the reader it names.
    m_readerB = new sim::ReaderPeripheral(qApp);
    // Guarded pointers let the factory skip a reader that has been destroyed.
    QPointer<sim::ReaderPeripheral> a(readerA()), b(m_readerB);
    pos::ble::Central::setFactory([a, b](QObject* parent) -> pos::ble::Central* {
        return pos::ble::SimBleCentral::inProcess(
            [a, b](pos::ble::SimBleCentral::Sink toCentral) -> pos::ble::SimBleCentral::Sink {
                // attach gives the sink toward that reader; a reader that is gone gives an empty
                // sink, and lines are then not sent to it.
                auto toA = a ? a->attach(toCentral) : pos::ble::SimBleCentral::Sink();
                auto toB = b ? b->attach(toCentral) : pos::ble::SimBleCentral::Sink();
                return [a, b, toA, toB](const QByteArray& line) {
                    const QList<QByteArray> f = line.split(' ');
                    const QByteArray verb = f.value(0);
                    // Broadcast verbs reach both readers. Any other line goes by its second word:
                    // "SIM-READER-0002" reaches only B, and every other value, an empty one
                    // included, reaches only A.
                    const bool both = verb == "HELLO" || verb == "SCAN" || verb == "STOPSCAN" || verb == "BYE";
                    const bool toReaderB = f.value(1) == kB.id;
                    if (a && toA && (both || !toReaderB))
                        toA(line);
                    if (b && toB && (both || toReaderB))
                        toB(line);
                };
            },
            parent);
    });
}

void TstTerminalManage::cleanupTestCase()
{
    m_world.reset();
}

void TstTerminalManage::init()
{
    m_finished = 0;
    // Both readers are reset and given their identities again, because some cases rename them or
    // script their replies.
    readerA()->control(QStringLiteral("reset"), {});
    readerA()->control(QStringLiteral("config"), identity(kA));
    m_readerB->control(QStringLiteral("reset"), {});
    m_readerB->control(QStringLiteral("config"), identity(kB));
    backend()->setFixtures(m_fixtures);
    backend()->clearRequests();
    auto* tms = m_world->env().sim()->peerOf<sim::TmsPeer>();
    sim::TmsRecord demo;
    demo.merchantID = QStringLiteral("898310000000001");
    demo.terminalID = QStringLiteral("10000001");
    demo.merchantName = QStringLiteral("维塔便利店");
    demo.fee = QStringLiteral("0.60");
    tms->clearRecords();
    // The only TMS record, stored under "*" for both keys.
    tms->setRecords(QStringLiteral("*"), QStringLiteral("*"), {demo});
    // Undoes the endless stream a download case may have left.
    tms->setDefaultScript(sim::ReplyScript());
    tms->clearRequests();
    // Removes the reply limit and deadline a download case set, so every other case runs with the
    // defaults.
    pos::Settings::shared().remove(XiajiProcess::kMaxReplyBytesKey);
    pos::Settings::shared().remove(XiajiProcess::kReplyDeadlineKey);
    auto* acquirer = m_world->env().sim()->peerOf<sim::AcquirerPeer>();
    acquirer->clearSignInKeys();
    // "00" approves the sign-in; the sign-in failure row replaces it with "96".
    acquirer->setSignInResponseCode(QStringLiteral("00"));
    pos::SystemServices::clearOpenedUrls();
    // The screen's cache is what lets a reopened screen skip a new list, so it is reset for each
    // case.
    TerminalManageViewController::resetCacheForTests();
    QDMSwiper::sharedInstance()->resetForTests();
}

void TstTerminalManage::cleanup()
{
    // The box is dismissed first; the presented controller is then dismissed only when it is
    // something other than the box.
    if (auto* b = box())
        PopupAction::defaultPopupAction()->dismissPopupView();
    dismissAlerts();
    auto* nav = AppDelegate::shared()->zNaviController();
    if (nav) {
        if (nav->presentedViewController() && !box())
            nav->dismissViewControllerAnimated(false);
        // Popping to the root releases the screens this case pushed.
        nav->popToRootViewControllerAnimated(false);
    }
    QDMSwiper::sharedInstance()->setDeviceUpdatedBlock(nullptr);
    // A connection this case's screen started (a retry, a set-up still running)
    // would otherwise meet the next case's reader.
    QTRY_VERIFY_WITH_TIMEOUT(!QDMSwiper::sharedInstance()->hasOperation(), 15000);
    // The case's search would go on scanning, and listing, into the next case.
    QDMSwiper::sharedInstance()->resetForTests();
    // With no operation left, the reader is dropped, and the wait for the HUDs to clear lets the
    // next case count HUDs from zero.
    m_world->disconnectReader();
    QTRY_COMPARE_WITH_TIMEOUT(ZUIAction::hudCount(), 0, 10000);
}

TerminalManageViewController* TstTerminalManage::open()
{
    // A new screen for each call; pushing hands it to the navigation stack, and popping it later
    // destroys it.
    auto* screen = new TerminalManageViewController;
    screen->initWithTitle(QStringLiteral("设备连接"));
    screen->setDidFinishConnectHandler([this] { ++m_finished; });
    AppDelegate::shared()->zNaviController()->pushViewController(screen, false);
    return screen;
}

bool TstTerminalManage::waitListed(TerminalManageViewController* screen, int readers)
{
    // Waits up to 15 s until the screen has found at least this many readers and returns false on
    // timeout; with both readers in range, 2 means every reader has been seen.
    return QTest::qWaitFor([&] { return screen->searchedTerminalArr().size() >= readers; }, 15000);
}

void TstTerminalManage::bind(const QString& serial, const QString& name, const QString& mobile)
{
    // bindTerminal adds the record; the name is then written into the last entry of this
    // merchant's list, which assumes the new binding is appended at the end.
    sim::bindTerminal(*backend(), mobile, serial);
    // The binding's name is the back end's; the rows show the one given here.
    QJsonObject fixtures = backend()->fixtures();
    QJsonObject all = fixtures.value(QStringLiteral("terminals")).toObject();
    QJsonArray list = all.value(mobile).toArray();
    QJsonObject last = list.last().toObject();
    // An empty name is written too; the row for "12345" then shows the device number instead.
    last.insert(QStringLiteral("NAME"), name);
    list.replace(list.size() - 1, last);
    all.insert(mobile, list);
    fixtures.insert(QStringLiteral("terminals"), all);
    backend()->setFixtures(fixtures);
}

void TstTerminalManage::terminal_matching_data()
{
    QTest::addColumn<QString>("termNo");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("index");
    // A reader matches when the last six characters of its name equal the last six of the terminal
    // number.
    QTest::newRow("last six equal") << "5a54303030313233" << QStringList{"ZT-OTHER", "ZT-M60-313233"} << 1;
    // "00313233" ends in 313233 and both names end in 313233; the first one, index 0, wins.
    QTest::newRow("first of two matches") << "00313233" << QStringList{"ZTa313233", "ZTb313233"} << 0;
    // Five characters are never enough, even when a name is exactly the terminal number.
    QTest::newRow("five characters match nothing") << "13233" << QStringList{"ZT13233", "13233"} << -1;
    QTest::newRow("name shorter than six") << "5a54303030313233" << QStringList{"13233"} << -1;
    // The last six of "ABCDEF0A" are "CDEF0A", which does not equal "cdef0a".
    QTest::newRow("letter case counts") << "ABCDEF0A" << QStringList{"ZT-cdef0a"} << -1;
    // No readers at all gives -1.
    QTest::newRow("no reader") << "5a54303030313233" << QStringList{} << -1;
}

void TstTerminalManage::terminal_matching()
{
    QFETCH(QString, termNo);
    QFETCH(QStringList, names);
    QFETCH(int, index);
    DeviceModel terminal;
    terminal.setTERMNO(termNo);
    QList<pos::ble::Peripheral> searched;
    for (const QString& n : names)
        searched << pos::ble::Peripheral{QStringLiteral("id-") + n, n, -50};
    QCOMPARE(TerminalManageViewController::searchDevice(terminal, searched), index);
}

void TstTerminalManage::rows_show_the_four_statuses_and_a_tap_connects()
{
    // Three bindings: reader A, which is in range, a serial that no reader has, and a short serial
    // with no name. Reader B is in range but not bound.
    bind(str(kA.serial), QStringLiteral("一号机"));
    bind(QStringLiteral("5a5430303039ffff"), QStringLiteral("柜台机"));
    bind(QStringLiteral("12345"), QString());
    QPointer<TerminalManageViewController> screen = open();
    // Rows are read only once both readers are listed, so the merged list is complete.
    QVERIFY(waitListed(screen, 2));
    QStringList rows = rowTexts(screen);
    // Sorted, because only which rows exist is checked, not their order.
    rows.sort();
    QCOMPARE(rows, (QStringList{QStringLiteral("(设备号)12345|已绑定"), QStringLiteral("ZMPOS: ZT-M60-313233|可连接"),
                                QStringLiteral("ZMPOS: ZT-M60-313234|可绑定"), QStringLiteral("ZMPOS: 柜台机|已绑定")}));
    // Three bound terminals: nothing connects by itself.
    QVERIFY(!screen->connecting());
    QCOMPARE(ZUIAction::hudCount(), 0);
    // A screenshot is saved only when POS_BUILD_DIR is set.
    if (const QString dir = qEnvironmentVariable("POS_BUILD_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir + QStringLiteral("/shots"));
        Window::current()->snapshot().save(dir + QStringLiteral("/shots/TerminalManageViewController-two-readers.png"));
    }

    const int a = rowTexts(screen).indexOf(QStringLiteral("ZMPOS: ZT-M60-313233|可连接"));
    pos::tap(screen->cells().at(a));
    // 30 s covers the whole set-up after the tap, up to the finish handler.
    QTRY_COMPARE_WITH_TIMEOUT(m_finished, 1, 30000);
    QVERIFY(connected());
    QCOMPARE(JNSwiperService::sharedInstance()->currentSwiper()->csn(), str(kA.serial));
    rows = rowTexts(screen);
    // Once connected, the list begins with a disconnect row with no status, and the switch is
    // shown off.
    QCOMPARE(rows.first(), QStringLiteral("设备断开|"));
    QVERIFY(screen->switchBtn() && screen->switchBtn()->isVisible() && !screen->switchBtn()->isChecked());
    QVERIFY(rows.contains(QStringLiteral("ZMPOS: ZT-M60-313233|已连接")));
    const auto* cell = qobject_cast<TerminalInfoCell*>(screen->cells().at(rows.indexOf(QStringLiteral("ZMPOS: ZT-M60-313233|已连接"))));
    QVERIFY(cell->statusLabel()->styleSheet().contains(QStringLiteral("rgb(0,161,65)")));
    QTRY_COMPARE(ZUIAction::hudCount(), 0);

    // The disconnect row does nothing; tapping the bindable reader asks first, and "取消" leaves it.
    pos::tap(screen->cells().first());
    QVERIFY(!box());
    pos::tap(screen->cells().at(rows.indexOf(QStringLiteral("ZMPOS: ZT-M60-313234|可绑定"))));
    QTRY_VERIFY(box());
    QCOMPARE(box()->message(), QStringLiteral("是否要绑定ZMPOS蓝牙设备ZT-M60-313234?"));
    QCOMPARE(box()->ok(), QStringLiteral("绑定"));
    QCOMPARE(box()->cancel(), QStringLiteral("取消"));
    // Cancelling starts no binding or connection and keeps reader A.
    pos::tap(box()->cancelButton());
    QTRY_VERIFY(!box());
    QVERIFY(!screen->connecting());
    QCOMPARE(JNSwiperService::sharedInstance()->currentSwiper()->csn(), str(kA.serial));
}

void TstTerminalManage::single_bound_reader_connects_at_once_and_the_switch_stops_it()
{
    bind(str(kA.serial), QStringLiteral("一号机"));
    QPointer<TerminalManageViewController> screen = open();
    // With a single bound reader in range, the screen connects it without a tap.
    QTRY_COMPARE_WITH_TIMEOUT(m_finished, 1, 30000);
    QVERIFY(connected());
    QVERIFY(!box());
    QVERIFY(rowTexts(screen).contains(QStringLiteral("ZMPOS: ZT-M60-313233|已连接")));
    QTRY_COMPARE(ZUIAction::hudCount(), 0);

    // Opened again with the reader connected: the same rows, no new list or search.
    const int listRequests = backend()->requestsTo(sim::kTerminalListRoute.section(QLatin1Char('?'), 0, 0)).size();
    AppDelegate::shared()->zNaviController()->popViewControllerAnimated(false);
    // Popping destroys the screen, which clears the guarded pointer.
    QTRY_VERIFY(!screen);
    screen = open();
    QCOMPARE(rowTexts(screen).first(), QStringLiteral("设备断开|"));
    QVERIFY(rowTexts(screen).contains(QStringLiteral("ZMPOS: ZT-M60-313233|已连接")));
    QCOMPARE(backend()->requestsTo(sim::kTerminalListRoute.section(QLatin1Char('?'), 0, 0)).size(), listRequests);

    // The switch asks; "取消" puts it back to off and keeps the reader.
    screen->switchBtn()->setChecked(true);
    QTRY_VERIFY(box());
    QCOMPARE(box()->message(), QStringLiteral("是否确定断开连接?"));
    pos::tap(box()->cancelButton());
    QTRY_VERIFY(!screen->switchBtn()->isChecked());
    QVERIFY(!box());
    QVERIFY(connected());

    // "确定": the reader goes, a new search lists it as connectable and nothing connects.
    screen->switchBtn()->setChecked(true);
    QTRY_VERIFY(box());
    pos::tap(box()->okButton());
    QTRY_VERIFY_WITH_TIMEOUT(!connected(), 10000);
    QVERIFY(screen->bIsOffedManual());
    QTRY_VERIFY_WITH_TIMEOUT(rowTexts(screen).contains(QStringLiteral("ZMPOS: ZT-M60-313233|可连接")), 15000);
    QVERIFY(!screen->connecting());
    QVERIFY(!QDMSwiper::sharedInstance()->hasOperation());
    QCOMPARE(m_finished, 1);
    // Only the two readers in range remain, with no disconnect row.
    QCOMPARE(rowTexts(screen).size(), 2); // no disconnect row any more
}

void TstTerminalManage::switching_readers_frees_the_first()
{
    bind(str(kA.serial), QStringLiteral("一号机"));
    bind(str(kB.serial), QStringLiteral("二号机"));
    QPointer<TerminalManageViewController> screen = open();
    QVERIFY(waitListed(screen, 2));
    // Each reader must be listed exactly once, as connectable, in the merged list.
    QTRY_VERIFY(rowTexts(screen).count(QStringLiteral("ZMPOS: ZT-M60-313233|可连接")) == 1
                && rowTexts(screen).count(QStringLiteral("ZMPOS: ZT-M60-313234|可连接")) == 1);
    QVERIFY(!screen->connecting());

    pos::tap(screen->cells().at(rowTexts(screen).indexOf(QStringLiteral("ZMPOS: ZT-M60-313233|可连接"))));
    QTRY_COMPARE_WITH_TIMEOUT(m_finished, 1, 30000);
    QTRY_COMPARE(ZUIAction::hudCount(), 0);

    pos::tap(screen->cells().at(rowTexts(screen).indexOf(QStringLiteral("ZMPOS: ZT-M60-313234|可连接"))));
    // Tapping B while A is connected runs a second full set-up and a second finish.
    QTRY_COMPARE_WITH_TIMEOUT(m_finished, 2, 30000);
    QVERIFY(connected());
    QCOMPARE(JNSwiperService::sharedInstance()->currentSwiper()->csn(), str(kB.serial));
    const QStringList rows = rowTexts(screen);
    QCOMPARE(rows.first(), QStringLiteral("设备断开|"));
    QVERIFY(rows.contains(QStringLiteral("ZMPOS: ZT-M60-313233|可连接")));
    QVERIFY(rows.contains(QStringLiteral("ZMPOS: ZT-M60-313234|已连接")));
    QCOMPARE(TerminalManageViewController::lastConnectedRow()->devName(), str(kB.name));
    // Reader A's own log reports that it is no longer connected, so the first link was released.
    QVERIFY(!readerA()->control(QStringLiteral("log"), {}).value(QStringLiteral("connected")).toBool());
    QTRY_COMPARE(ZUIAction::hudCount(), 0);
}

void TstTerminalManage::nothing_found_asks_about_bluetooth_after_30_seconds()
{
    // Other devices nearby, none of them a card reader (new identities: the
    // central remembers a peripheral under the name it was first seen with).
    readerA()->control(QStringLiteral("config"), {{QStringLiteral("id"), QStringLiteral("SIM-PHONE")}, {QStringLiteral("name"), QStringLiteral("PHONE-1")}});
    m_readerB->control(QStringLiteral("config"), {{QStringLiteral("id"), QStringLiteral("SIM-HEADSET")}, {QStringLiteral("name"), QStringLiteral("HEADSET")}});
    QPointer<TerminalManageViewController> screen = open();
    // One HUD while the search runs.
    QTRY_COMPARE(ZUIAction::hudCount(), 1); // "正在搜索设备"
    QTRY_VERIFY_WITH_TIMEOUT(box(), 15000);
    QCOMPARE(box()->titleString(), QStringLiteral("温馨提示"));
    QCOMPARE(box()->message(), QStringLiteral("未找到蓝牙设备，蓝牙是否已打开?"));
    QCOMPARE(box()->ok(), QStringLiteral("看看蓝牙设置"));
    QCOMPARE(box()->cancel(), QStringLiteral("知道了"));
    // Nothing counts as found, and there are no rows.
    QVERIFY(!screen->bSearcDeviceSuccess());
    QVERIFY(screen->cells().isEmpty());
    pos::tap(box()->okButton());
    QTRY_VERIFY(!box());
    // "看看蓝牙设置" opens the system's Bluetooth settings.
    QTRY_VERIFY(pos::SystemServices::openedUrls().contains(QStringLiteral("prefs:root=Bluetooth")));
    QTRY_COMPARE(ZUIAction::hudCount(), 0);
}

void TstTerminalManage::failed_set_up_names_the_reader_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("binding refused") << "binding";
    QTest::newRow("sign-in declined") << "signin";
    // (A set-up step that fails shows its own box first, over which the screen's cannot show.)
    QTest::newRow("automatic connection, link lost at the serial number") << "automatic";
}

void TstTerminalManage::failed_set_up_names_the_reader()
{
    QFETCH(QString, failure);
    if (failure == QLatin1String("binding"))
        bind(str(kB.serial), QStringLiteral("别家的"), kOtherMerchant); // "3333": bound to someone else
    else if (failure == QLatin1String("signin"))
        m_world->env().sim()->peerOf<sim::AcquirerPeer>()->setSignInResponseCode(QStringLiteral("96"));
    // With only B bound, the screen connects it by itself; B drops the link when it receives the
    // line that matches this pattern.
    if (failure == QLatin1String("automatic")) {
        bind(str(kB.serial), QStringLiteral("二号机"));
        m_readerB->control(QStringLiteral("reply"), {{QStringLiteral("match"), QStringLiteral("fe01010600")},
                                                     {QStringLiteral("disconnect"), true}});
    }
    else if (failure == QLatin1String("signin")) {
        // Two bound readers, so nothing connects by itself and B's row can be tapped.
        bind(str(kA.serial), QStringLiteral("一号机"));
        bind(str(kB.serial), QStringLiteral("二号机"));
    }
    QPointer<TerminalManageViewController> screen = open();
    QString bRow;
    if (failure != QLatin1String("automatic")) {
        QVERIFY(waitListed(screen, 2));
        // B's row text as first listed, kept to check that the row shows it again after the
        // failure.
        bRow = rowTexts(screen).filter(QStringLiteral("ZMPOS: ZT-M60-313234|")).value(0);
        pos::tap(screen->cells().at(rowTexts(screen).indexOf(bRow)));
        if (failure == QLatin1String("binding")) {
            QTRY_VERIFY(box());
            pos::tap(box()->okButton()); // "绑定"
            // The binding layer tells why first.
            QTRY_VERIFY_WITH_TIMEOUT(box() && box()->message() == QStringLiteral("设备号已存在"), 30000);
            PopupAction::defaultPopupAction()->dismissPopupView();
        }
        // A tapped connection reports its failure as a system alert, while the automatic one shows
        // a box.
        QTRY_VERIFY_WITH_TIMEOUT(systemAlert(), 30000);
        QCOMPARE(systemAlert()->title(), QStringLiteral("提示"));
        QCOMPARE(systemAlert()->message(), QStringLiteral("连接ZT-M60-313234失败"));
        QCOMPARE(systemAlert()->buttonTitleAtIndex(0), QStringLiteral("确定"));
    } else {
        QTRY_VERIFY2_WITH_TIMEOUT(box() && box()->message() == QStringLiteral("连接ZT-M60-313234失败"),
                                  qPrintable(box() ? box()->message() : QStringLiteral("no box")), 30000);
        QCOMPARE(box()->titleString(), QStringLiteral("温馨提示"));
        QCOMPARE(box()->ok(), QStringLiteral("确定"));
        // The reader connects as soon as it is listed, before the other may be:
        // its row is read once the search lists it again.
        QTRY_VERIFY_WITH_TIMEOUT(
            !(bRow = rowTexts(screen).filter(QStringLiteral("ZMPOS: ZT-M60-313234|")).value(0)).isEmpty(), 15000);
    }
    // The finish handler runs neither while the connection is still going nor after it has ended.
    QCOMPARE(m_finished, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->connecting(), 30000);
    QCOMPARE(m_finished, 0);
    // The row keeps its status (a reader dropped is listed again by the running search).
    QTRY_VERIFY_WITH_TIMEOUT(rowTexts(screen).contains(bRow), 15000);
    QTRY_COMPARE(ZUIAction::hudCount(), 0);
}

void TstTerminalManage::failed_download_ends_once_until_the_merchant_taps_data()
{
    QTest::addColumn<int>("paceMs");      // the TMS streams records without end, this often (0: as fast as read)
    QTest::addColumn<qint64>("maxBytes"); // the reply limit
    QTest::addColumn<double>("deadline"); // app seconds from the request
    // A fast stream against a 64 KiB limit ends the download by its size.
    QTest::newRow("reply too large") << 0 << qint64(64 * 1024) << 600.0;
    // The size limit is set out of reach, so only the 20 s deadline can end the slow stream.
    QTest::newRow("reply past its deadline") << 5 << (qint64(1) << 30) << 20.0;
}

void TstTerminalManage::failed_download_ends_once_until_the_merchant_taps()
{
    QFETCH(int, paceMs);
    QFETCH(qint64, maxBytes);
    QFETCH(double, deadline);
    auto& settings = pos::Settings::shared();
    // Both settings are removed again in init.
    settings.setValue(XiajiProcess::kMaxReplyBytesKey, maxBytes);
    settings.setValue(XiajiProcess::kReplyDeadlineKey, deadline);
    auto* tms = m_world->env().sim()->peerOf<sim::TmsPeer>();
    tms->setDefaultScript(sim::ReplyScript::endless(paceMs));
    bind(str(kA.serial), QStringLiteral("一号机")); // one bound reader: the screen connects it by itself
    auto* q = QDMSwiper::sharedInstance();

    QPointer<TerminalManageViewController> screen = open();
    QTRY_VERIFY_WITH_TIMEOUT(screen->connectFailed(), 30000);
    // Exactly one download, from the set-up that started by itself.
    QCOMPARE(tms->requests().size(), 1);
    // One box, with its text: the download's alert; no box of the screen hidden behind it.
    QTRY_COMPARE(alertMessages().join(QLatin1Char('|')), QStringLiteral("初始化应用失败"));
    QVERIFY(!box());
    if (const QString dir = qEnvironmentVariable("POS_BUILD_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir + QStringLiteral("/shots"));
        Window::current()->snapshot().save(dir + QStringLiteral("/shots/TerminalManageViewController-failed-download.png"));
    }
    // A set-up that fails between two ticks of the search leaves it running:
    // the drop lists the reader anew, list after list. No set-up starts by itself.
    const auto searchOn = [&] {
        // A search that meets the link still up stops at its first tick.
        if (!QTest::qWaitFor([&] { return !q->isConnected(); }, 15000))
            return false;
        // Starts a connection through the service and ignores its result; the checks wait on the
        // swiper itself.
        JNSwiperService::sharedInstance()->connectSwiper([](JNSwiperResultPtr) {});
        // Two ticks after the reader is listed again, the screen has had the list.
        if (!QTest::qWaitFor([&] { return !q->showDevices().isEmpty(); }, 15000))
            return false;
        const int listedAt = q->timesOfCheck();
        // Any wait that times out makes the helper return false.
        return QTest::qWaitFor([&] { return q->timesOfCheck() >= listedAt + 2; }, 15000);
    };
    QVERIFY(searchOn());
    QVERIFY(rowTexts(screen).contains(QStringLiteral("ZMPOS: ZT-M60-313233|可连接")));
    QCOMPARE(tms->requests().size(), 1);
    QVERIFY(!screen->connecting());
    QCOMPARE(m_finished, 0);
    QVERIFY(!box());
    // The alert is dismissed before the tap, so the second failure's alert is counted alone.
    dismissAlerts();

    // The merchant taps the reader: one more set-up, one more download, and it ends the same way.
    pos::tap(screen->cells().at(rowTexts(screen).indexOf(QStringLiteral("ZMPOS: ZT-M60-313233|可连接"))));
    // The tap, and only the tap, starts the second download.
    QTRY_COMPARE_WITH_TIMEOUT(tms->requests().size(), 2, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->connecting(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(alertMessages().join(QLatin1Char('|')), QStringLiteral("初始化应用失败"), 15000);
    QVERIFY(searchOn());
    // After the second failure there is still just one alert on screen.
    QCOMPARE(alertMessages().size(), 1);
    QVERIFY(!box());
    QCOMPARE(tms->requests().size(), 2);
    QVERIFY(!screen->connecting());
    QCOMPARE(m_finished, 0);
    QTRY_COMPARE(ZUIAction::hudCount(), 0);
}

void TstTerminalManage::hotline_dials_after_asking()
{
    QPointer<TerminalManageViewController> screen = open();
    QVERIFY(waitListed(screen, 2)); // the search has settled before the next test
    QCOMPARE(screen->hintLabel()->text(), QStringLiteral("使用中如有问题，请拨打客服热线"));
    // The button shows the hotline as the settings display it.
    QCOMPARE(screen->contactButton()->text(), pos::Settings::shared().hotlineDisplay());
    pos::tap(screen->contactButton());
    auto* nav = AppDelegate::shared()->zNaviController();
    ZAlertController* alert = nullptr;
    QTRY_VERIFY((alert = qobject_cast<ZAlertController*>(nav->presentedViewController())));
    QCOMPARE(alert->title(), QStringLiteral("提示"));
    QCOMPARE(alert->message(), QStringLiteral("拨打客服电话吗？"));
    // The action at index 1 is the one that dials.
    QCOMPARE(alert->actions().value(1).title, QStringLiteral("拨打"));
    pos::tap(alert->buttonAtIndex(1));
    // Dialing opens a "tel:" URL with the settings' hotline digits.
    QTRY_VERIFY(pos::SystemServices::openedUrls().contains(QStringLiteral("tel:") + pos::Settings::shared().hotlineDigits()));
}

void TstTerminalManage::device_screen_keeps_or_drops_the_connected_reader()
{
    bind(str(kA.serial), QStringLiteral("一号机"));
    bind(str(kB.serial), QStringLiteral("二号机"));
    QPointer<TerminalManageViewController> screen = open();
    QVERIFY(waitListed(screen, 2));
    QTRY_VERIFY(rowTexts(screen).contains(QStringLiteral("ZMPOS: ZT-M60-313233|可连接")));
    pos::tap(screen->cells().at(rowTexts(screen).indexOf(QStringLiteral("ZMPOS: ZT-M60-313233|可连接"))));
    QTRY_COMPARE_WITH_TIMEOUT(m_finished, 1, 30000);
    QTRY_COMPARE(ZUIAction::hudCount(), 0);
    auto* nav = AppDelegate::shared()->zNaviController();

    // Device management keeps the reader; a search while it is there only says so.
    auto* home = new ZDeviceManagerController;
    // Opened from home, the device screen keeps the connected reader and names it.
    home->setFromDirection(QStringLiteral("home"));
    nav->pushViewController(home, false);
    QCOMPARE(home->title(), QStringLiteral("设备管理"));
    QCOMPARE(home->headView()->name(), QStringLiteral("设备名称: ZT-M60-313233"));
    // The set-up may have left a notice of its own; it is dismissed so that the next alert found
    // is the one the tap raises.
    if (auto* notice = systemAlert()) // the set-up's own notice
        notice->dismissWithClickedButtonIndex(0, false);
    // A search with a reader connected only raises the notice and leaves the link up.
    home->connectDeviceView()->click();
    QTRY_VERIFY(systemAlert());
    QCOMPARE(systemAlert()->message(), QStringLiteral("蓝牙已处于连接状态, 请断开后再操作"));
    systemAlert()->dismissWithClickedButtonIndex(0, false);
    QVERIFY(connected());

    // Adding a terminal starts without a reader.
    auto* add = new ZDeviceManagerController;
    // Opened for adding a terminal, the screen shows no reader, and the connected one is dropped
    // within 10 s.
    add->setFromDirection(QStringLiteral("add"));
    nav->pushViewController(add, false);
    QCOMPARE(add->headView()->name(), QStringLiteral("设备未连接"));
    QTRY_VERIFY_WITH_TIMEOUT(!connected(), 10000);
}

QTEST_MAIN(TstTerminalManage)
#include "tst_terminal_manage.moc"
