// The manual tariff screen over a downloaded parameter set, signing in
// against the simulated acquiring host over real TCP with a stand-in reader
// that takes the working keys.
#include "DormantFixture.h"
#include "TariffViewController.h"

#include <AcquirerPeer.h>
#include <AppDelegate.h>
#include <AutoSettingFee.h>
#include <DefaultMessage.h>
#include <JNSwiper.h>
#include <JNSwiperService.h>
#include <JNSwiperUtil.h>
#include <LYTConfig.h>
#include <ObjectStore.h>
#include <Settings.h>
#include <SignNavController.h>
#include <SignProcess.h>
#include <SimHost.h>
#include <TestEnv.h>
#include <TmsPeer.h>
#include <TransactionUi.h>
#include <Window.h>
#include <ZAlertView.h>
#include <ZCalculatorController.h>

#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <SecretText.h>
#include <QtTest>

namespace {
// Drives the tariff confirmation screen through a navigation controller. Each test builds a
// downloaded parameter set on the shared certificate, may store a tariff row for a reader serial,
// opens the screen, and checks what it lists, marks and puts in force. Confirming a choice signs
// in against the simulated acquiring host, whose response code the tests set. The reader class
// below takes the working keys by counting the call and reporting success through the main thread.
// Alerts and popups from the transaction UI are recorded as strings, and the reader's connection
// and serial come from fields the tests set. init clears stored tariff rows, certificate,
// configuration and saved serial, so each test starts with nothing in force.
class KeyTakingReader : public JNSwiper {
public:
    // Built once in initTestCase. The factory registered there for swiper type 1 hands out this
    // same object each time it is asked.
    KeyTakingReader() : JNSwiper(0, QStringLiteral("KeyTakingReader")) {}
    // Ignores the three key parts and only counts the call. The success completion is queued
    // through pos::dispatchMain rather than run inline, so the sign-in gets the result from the
    // main event loop after this call has returned.
    void loadWorkKey(const pos::SecretText&, const pos::SecretText&, const pos::SecretText&, JNSwiperCompletion complete) override
    {
        ++loads;
        pos::dispatchMain([complete] { complete(JNSwiperResult::successResult(QVariant())); });
    }
    // Reports connected unconditionally. The screen's reader check in these tests goes through
    // TransactionUi::isReaderConnected, which init ties to readerConnected.
    bool isConnected() override { return true; }
    // Counts loadWorkKey calls over the whole run; nothing here resets it between tests.
    int loads = 0;
};
// Lives for the whole run; nothing here deletes it.
KeyTakingReader* g_reader = nullptr;
// Serial the transaction UI reports for the connected reader. A stored tariff is marked only when
// the "csn" setting holds this value: the tests that write "OTHER" or "EARLIER" there open the
// screen with no row selected.
const QString kReaderCsn = QStringLiteral("QDM0000000042");
} // namespace

// QtTest runs each private slot as a test, calling init before it and cleanup after it. A slot
// ending in _data supplies rows for the slot of the same name, which then runs once per row.
class TstTariffScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Recreated in init and destroyed in cleanup, so each test starts from a fresh screen stack.
    std::unique_ptr<Window> window;
    SignNavController* nav = nullptr;
    QStringList boxes; // "alert|title|message" / "popup|title|message" of the engine
    // Returned by the isReaderConnected hook set in init. init puts it back to true, so only a
    // test that sets it false sees an unplugged reader.
    bool readerConnected = true;

    // The simulated acquiring host that answers sign-ins; init clears its request log and resets
    // its response code.
    sim::AcquirerPeer* host() { return env->sim()->peerOf<sim::AcquirerPeer>(); }
    // Encodes records in the layout that the certificate's total data and
    // TariffViewController::gainData read.
    sim::TmsPeer* tms() { return env->sim()->peerOf<sim::TmsPeer>(); }
    // The application's object store. initTestCase hands the same context to AutoSettingFee, so
    // the screen and the automatic setting read and write the same tariff rows.
    pos::ObjectContext* store() { return AppDelegate::shared()->managedObjectContext(); }

    // Both the T1 and T0 addresses point at the acquiring host on loopback, so a sign-in by either
    // route reaches it. src defaults to "00"; the record given "03" is the one the screen refuses
    // as a parameter error.
    sim::TmsRecord record(const QString& terminal, const QString& fee, const QString& src = QStringLiteral("00"))
    {
        sim::TmsRecord r;
        r.merchantID = QStringLiteral("898310000000001");
        r.terminalID = terminal;
        r.merchantName = QStringLiteral("维塔便利店");
        r.t1IP = QStringLiteral("127.0.0.1");
        r.t1Port = QString::number(host()->serverPort());
        r.t0IP = QStringLiteral("127.0.0.1");
        r.t0Port = QString::number(host()->serverPort());
        r.fee = fee;
        r.src = src;
        return r;
    }
    // The download: the records back to back and a partial 12-byte tail.
    void download(const QList<sim::TmsRecord>& records)
    {
        QByteArray total;
        for (const auto& r : records)
            total += tms()->encodeRecord(r);
        // The tail makes two records 2 × 394 + 12 = 800 bytes in total. The screen lists only
        // whole records, so the tail adds no row.
        total += QByteArray(12, ' ');
        auto* cert = LYTCertificate::shareLYTCertificate();
        cert->setTotalData(total);
        // As after the automatic set-up: record 0 is in force.
        LYTConfig::resetShared();
        // The first 394 bytes are exactly record 0, so it becomes the certificate's kept tariff.
        cert->setTariff(TariffViewController::gainData(total.left(394)));
        QVERIFY(LYTConfig::getInstance());
    }
    // The listed form of one record, as the screen reads it.
    TariffPtr listed(const sim::TmsRecord& r) { return TariffViewController::gainData(tms()->encodeRecord(r)); }
    // The stored tariff row, as a successful setting leaves it.
    void storeRow(const Tariff& t)
    {
        // Writes all nine fields, the same set the successful sign-in test reads back, so the
        // screen finds the row as its own setting would leave it.
        store()->insert(AppDelegate::kTariffEntity,
                        {{QStringLiteral("merchantID"), t.merchantID()}, {QStringLiteral("terminalID"), t.terminalID()},
                         {QStringLiteral("merchantName"), t.merchantName()}, {QStringLiteral("t1IP"), t.t1IP()},
                         {QStringLiteral("t1Port"), t.t1Port()}, {QStringLiteral("t0IP"), t.t0IP()},
                         {QStringLiteral("t0Port"), t.t0Port()}, {QStringLiteral("fee"), t.fee()},
                         {QStringLiteral("src"), t.src()}});
        // Saved at once, so the row is on file before the screen opens.
        QVERIFY(store()->save());
    }
    // Two records downloaded (10000001 in force, as after the automatic
    // setting) and the one at `stored` stored for the connected reader.
    void downloadTwoAndStore(int stored)
    {
        // Record 0 is 10000001 at 0.78% with a 20 yuan cap; record 1 is 10000002 at 0.38% with no
        // cap.
        const QList<sim::TmsRecord> records{record(QStringLiteral("10000001"), QStringLiteral("0.0078_20")),
                                            record(QStringLiteral("10000002"), QStringLiteral("0.0038_0"))};
        download(records);
        // stored picks the record whose listed form is written. For example, 1 stores 10000002
        // while download leaves 10000001 in force.
        storeRow(*listed(records.at(stored)));
        // Ties the stored row to the serial init reports for the reader, so the screen marks it on
        // opening.
        pos::Settings::shared().setValue(QStringLiteral("csn"), kReaderCsn);
    }
    TariffViewController* open()
    {
        auto* screen = new TariffViewController;
        nav->pushViewController(screen, false);
        // qFatal rather than QVERIFY: QVERIFY returns with no value and cannot be used in a
        // function that returns a pointer. Carrying on with a screen that never appeared would
        // only fail later.
        if (!QTest::qWaitFor([&] { return screen->isAppeared(); }, 5000))
            qFatal("screen did not appear");
        return screen;
    }
    ZAlertController* alert()
    {
        ZAlertController* a = nullptr;
        (void)QTest::qWaitFor([&] { return (a = qobject_cast<ZAlertController*>(window->topPresentedViewController())); }, 5000);
        return a;
    }
    QString rowLabel(TariffViewController* s, int row)
    {
        // A row that was never built yields no cell. The fallback text makes QCOMPARE print a
        // readable mismatch instead of dereferencing null.
        auto* cell = s->tableView()->cellForRowAt(row);
        auto* label = cell ? cell->findChild<QLabel*>(QStringLiteral("textLabel")) : nullptr;
        return label ? label->text() : QStringLiteral("<no row>");
    }
    // Runs one statement on the file of the screens' store through a
    // connection of its own (tests run as root: file modes refuse nothing).
    bool onStoreFile(const QString& statement)
    {
        bool ok = false;
        {
            // Uses a named connection of its own, so the store's own connection is left untouched.
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("storeFile"));
            db.setDatabaseName(store()->filePath());
            // Short-circuits: when open fails, the statement is not run and false is returned.
            ok = db.open() && QSqlQuery(db).exec(statement);
            db.close();
        }
        // Called only after the block has destroyed db. QtSql warns that a connection is still in
        // use when a QSqlDatabase for it is alive at removal.
        QSqlDatabase::removeDatabase(QStringLiteral("storeFile"));
        return ok;
    }
    // What sales go out with: the configuration's terminal and fee, the kept
    // tariff's terminal and the host.
    static QString inForce()
    {
        // Either singleton can be absent; each absent part is written as "-".
        const LYTConfig* c = LYTConfig::getInstance();
        const TariffPtr kept = LYTCertificate::shareLYTCertificate()->tariff();
        const QString none = QStringLiteral("-");
        // For example, after signing in with record 1 it reads "10000002 0.0038_0 10000002 host
        // 1": the configuration's terminal and fee, the kept tariff's terminal, then the server
        // type.
        return QStringLiteral("%1 %2 %3 host %4")
            .arg(c ? c->terminalID() : none, c ? c->fee() : none, kept ? kept->terminalID() : none)
            .arg(LYTConfig::getServerType());
    }
    // The tariff line the amount keypad shows as it opens.
    QString keypadFeeLine()
    {
        auto* keypad = new ZCalculatorController;
        // Pushed and popped again within this helper, leaving the stack as it was for the checks
        // that follow.
        nav->pushViewController(keypad, false);
        if (!QTest::qWaitFor([keypad] { return keypad->isAppeared(); }, 5000))
            return QStringLiteral("<keypad did not appear>");
        const QString line = keypad->feeLabel()->text();
        nav->popViewControllerAnimated(false);
        return line;
    }
    // Confirms and waits for the sign-in to report.
    bool confirm(TariffViewController* s)
    {
        s->settingButton()->click();
        // signProcess is set only while the sign-in runs, so its clearing marks the report.
        // Returns false after 20 s without one.
        return QTest::qWaitFor([s] { return !s->signProcess(); }, 20000);
    }

private slots:
    void initTestCase()
    {
        // 0.1 is the time scale the environment runs at, the same value the withdrawal tests use.
        env = std::make_unique<TestEnv>(0.1);
        QVERIFY(env->startSim());
        g_reader = new KeyTakingReader;
        // Every request for swiper type 1 yields g_reader. Loading type 1 next means the sign-in
        // hands its working keys to that object.
        JNSwiperService::registerSwiperType(1, [] { return static_cast<JNSwiper*>(g_reader); });
        JNSwiperService::sharedInstance()->reloadSwiper(1);
        // A handler that does nothing, so reader toasts show nothing during the run.
        JNSwiperUtil::setToastHandler([](const QString&, const QString&, double) {});
        // As app/main.cpp wires it: the tariff rows live in the app's store.
        AutoSettingFee::setTariffContext([this] { return store(); });
    }
    void cleanupTestCase()
    {
        // Clears the process-wide handlers and the UI hooks set in initTestCase and init.
        JNSwiperUtil::setToastHandler(nullptr);
        JNSwiperService::resetForTests();
        TransactionUi::shared().reset();
    }
    void init()
    {
        auto& ui = TransactionUi::shared();
        // Cleared first, so no hook from the previous test writes into this test's boxes.
        ui.reset();
        boxes.clear();
        readerConnected = true;
        // Both report kinds are recorded instead of shown, as "kind|title|message". Tests can then
        // compare whole lists, such as {"alert|提示|刷卡器未连接"}.
        ui.showAlert = [this](const QString& t, const QString& m, const QString&) { boxes << QStringLiteral("alert|%1|%2").arg(t, m); };
        ui.popup = [this](const QString& t, const QString& m, const QString&) { boxes << QStringLiteral("popup|%1|%2").arg(t, m); };
        ui.isReaderConnected = [this] { return readerConnected; };
        ui.currentReaderCsn = [] { return kReaderCsn; };
        // Each test starts with an empty request log and the approving code "00"; the failing
        // cases switch to "05".
        host()->clearRequests();
        host()->setSignInResponseCode(QStringLiteral("00"));
        auto& s = pos::Settings::shared();
        // No saved serial and server type 0. The failed sign-in test expects 0 to survive, and the
        // successful one expects 1.
        s.remove(QStringLiteral("csn"));
        s.setValue(LYTConfig::kServerKey, 0);
        // Every tariff row is removed and the removal saved, so the screen opens with nothing
        // stored unless the test stores a row.
        for (const auto& row : store()->fetch(AppDelegate::kTariffEntity))
            store()->remove(row);
        QVERIFY(store()->save());
        // Certificate and configuration are dropped as well, so only the test's own download is in
        // force.
        LYTCertificate::shareLYTCertificate()->reset();
        LYTConfig::resetShared();
        window = std::make_unique<Window>();
        // A plain ViewController at the root gives pushed screens somewhere to return.
        nav = new SignNavController(new ViewController);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    void cleanup()
    {
        window.reset();
        // Runs pending deleteLater calls now, so objects from this test are gone before init
        // builds the next window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void rowText_data()
    {
        // A fee string is the rate, then an underscore, then the cap. The rate shows as a percent
        // (0.0078 → 0.78%), and a cap shows only when it is at least 1 yuan. A third part is
        // ignored, and an empty string reads as no rate.
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("text");
        QTest::newRow("rate and cap") << "0.0078_20" << "费率:0.78%    封顶:20元";
        QTest::newRow("cap 0") << "0.0078_0" << "费率:0.78%    无封顶";
        QTest::newRow("no cap part") << "0.0078" << "费率:0.78%    无封顶";
        // 0.5 is below 1, so it reads as 0: no cap.
        QTest::newRow("cap below 1 reads as 0") << "0.0078_0.5" << "费率:0.78%    无封顶";
        // 0.006 → 0.6% with cap 25; the trailing 9 changes nothing.
        QTest::newRow("three parts") << "0.006_25_9" << "费率:0.6%    封顶:25元";
        QTest::newRow("empty") << "" << "无费率";
    }
    void rowText()
    {
        QFETCH(QString, fee);
        QFETCH(QString, text);
        Tariff t;
        t.setValueString(fee);
        QCOMPARE(TariffViewController::rowText(t), text);
    }

    void lists_the_whole_records_of_the_download()
    {
        download({record(QStringLiteral("10000001"), QStringLiteral("0.0078_20")), record(QStringLiteral("10000002"), QString())});
        // Two records of 394 bytes plus the 12-byte tail.
        QCOMPARE(LYTCertificate::shareLYTCertificate()->totalData().size(), 800);
        auto* s = open();
        QCOMPARE(s->title(), QStringLiteral("费率确认"));
        // Only the two whole records are listed; the tail is not.
        QCOMPARE(s->listArray().size(), 2);
        QCOMPARE(s->listArray().at(0)->terminalID(), QStringLiteral("10000001"));
        QCOMPARE(s->listArray().at(0)->merchantName(), QStringLiteral("维塔便利店"));
        QCOMPARE(rowLabel(s, 0), QStringLiteral("费率:0.78%    封顶:20元"));
        QCOMPARE(rowLabel(s, 1), QStringLiteral("无费率"));
        s->didSelectRow(0);
        // Gives the selection time to repaint before the snapshot.
        QTest::qWait(100);
        // Uses POS_BUILD_DIR when it is set, and the temporary directory otherwise.
        const QString dirPath = qEnvironmentVariable("POS_BUILD_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
        QDir().mkpath(dirPath);
        window->snapshot().save(dirPath + QStringLiteral("/TariffViewController.png"));
        // Row 1 has no fee, so selecting it leaves row 0 selected.
        s->didSelectRow(1);
        QCOMPARE(s->selectedRow(), 0);
        // The row without a fee takes no touches.
        QVERIFY(!s->tableView()->cellForRowAt(1)->isEnabled());
    }

    // Inside a tab bar controller the list takes the whole height.
    void hides_the_tab_bar()
    {
        download({record(QStringLiteral("10000001"), QStringLiteral("0.0078_20")),
                  record(QStringLiteral("10000002"), QStringLiteral("0.0038_0"))});
        DormantStack tabbed;
        // Shows a stack inside a tab bar controller, whose bar is visible before the push.
        tabbed.openInTabs();
        QVERIFY(!tabbed.tabs->isTabBarHidden());
        auto* s = tabbed.push(new TariffViewController);
        QVERIFY(tabbed.tabs->isTabBarHidden());
        QVERIFY(!tabbed.tabs->tabBar()->isVisible());
        // The view takes the full window height, leaving no room for the hidden bar.
        QCOMPARE(s->view()->height(), tabbed.window->height());
        s->didSelectRow(1);
        tabbed.saveSnapshot(QStringLiteral("TariffViewController-tabs"));
        tabbed.close();
        // DormantStack has its own window; this makes the test's window key again for what
        // follows.
        window->makeKeyAndVisible();
    }

    void a_record_not_in_use_is_a_parameter_error()
    {
        download({record(QStringLiteral("10000001"), QStringLiteral("0.0078_20")),
                  record(QStringLiteral("10000002"), QStringLiteral("0.006"), QStringLiteral("03"))});
        auto* s = open();
        s->didSelectRow(0);
        s->didSelectRow(1);
        auto* a = alert();
        QVERIFY(a);
        QCOMPARE(a->title(), QStringLiteral("提示"));
        QCOMPARE(a->message(), QStringLiteral("参数错误"));
        // The refused choice does not replace the earlier selection of row 0.
        QCOMPARE(s->selectedRow(), 0);
        a->buttonAtIndex(0)->click();
    }

    void confirming_checks_reader_then_choice()
    {
        download({record(QStringLiteral("10000001"), QStringLiteral("0.0078_20"))});
        auto* s = open();
        // Reader unplugged while a row is chosen: the reader check comes before the choice check.
        readerConnected = false;
        s->didSelectRow(0);
        s->settingButtonAction();
        // The reader alert goes through TransactionUi, so it lands in boxes, and no sign-in
        // starts.
        QCOMPARE(boxes, QStringList{QStringLiteral("alert|提示|刷卡器未连接")});
        QVERIFY(!s->signProcess());

        readerConnected = true;
        boxes.clear();
        // A fresh screen has nothing selected, because no tariff is stored.
        auto* fresh = open();
        fresh->settingButtonAction();
        auto* a = alert();
        QVERIFY(a);
        // This is the screen's own alert, not a TransactionUi report, so boxes stays empty and
        // nothing reaches the host.
        QCOMPARE(a->message(), QStringLiteral("请进行费率选择"));
        QVERIFY(boxes.isEmpty());
        QVERIFY(host()->requests().isEmpty());
        a->buttonAtIndex(0)->click();
    }

    void a_successful_sign_in_stores_the_chosen_record()
    {
        download({record(QStringLiteral("10000001"), QStringLiteral("0.0078_20")),
                  record(QStringLiteral("10000002"), QStringLiteral("0.0038_0"))});
        auto* s = open();
        s->didSelectRow(1);
        // Tapping alone changes nothing in force.
        QCOMPARE(LYTConfig::getInstance()->terminalID(), QStringLiteral("10000001"));
        QVERIFY(confirm(s));
        QCOMPARE(host()->requests().size(), 1);
        // Field 41 of the sign-in message carries the chosen record's terminal, 10000002.
        QCOMPARE(host()->requests().first().message.text.value(41), QStringLiteral("10000002"));
        const auto rows = store()->fetch(AppDelegate::kTariffEntity);
        // Exactly one row, holding the chosen record's fields.
        QCOMPARE(rows.size(), 1);
        const Tariff& chosen = *s->listArray().at(1);
        QCOMPARE(rows.first().value(QStringLiteral("terminalID")), chosen.terminalID());
        QCOMPARE(rows.first().value(QStringLiteral("merchantID")), chosen.merchantID());
        QCOMPARE(rows.first().value(QStringLiteral("merchantName")), chosen.merchantName());
        QCOMPARE(rows.first().value(QStringLiteral("t1IP")), chosen.t1IP());
        QCOMPARE(rows.first().value(QStringLiteral("t1Port")), chosen.t1Port());
        QCOMPARE(rows.first().value(QStringLiteral("t0Port")), chosen.t0Port());
        QCOMPARE(rows.first().value(QStringLiteral("fee")), QStringLiteral("0.0038_0"));
        QCOMPARE(rows.first().value(QStringLiteral("src")), QStringLiteral("00"));
        // The connected reader's serial is saved along with the row, and the server type becomes
        // 1.
        QCOMPARE(pos::Settings::shared().string(QStringLiteral("csn")), kReaderCsn);
        QCOMPARE(LYTConfig::getServerType(), 1);
        QCOMPARE(LYTConfig::getInstance()->terminalID(), QStringLiteral("10000002"));

        // Opening again with the same reader marks the stored record.
        auto* again = open();
        // With the same serial, row 1 is marked on opening.
        QCOMPARE(again->selectedRow(), 1);
        // Another reader's serial under "csn": nothing is marked.
        pos::Settings::shared().setValue(QStringLiteral("csn"), QStringLiteral("OTHER"));
        auto* other = open();
        QCOMPARE(other->selectedRow(), -1);
    }

    // After an automatic setting that left record 0 in the configuration, the
    // screen opens on the stored tariff and puts it back in force.
    void opening_puts_the_stored_tariff_in_force()
    {
        // Record 1 is stored while the download left record 0 in force.
        downloadTwoAndStore(1);
        QCOMPARE(LYTConfig::getInstance()->terminalID(), QStringLiteral("10000001"));
        auto* s = open();
        QCOMPARE(s->selectedRow(), 1);
        // Opening switches the configuration and the kept tariff to the stored record, and reports
        // the previous setting as successful.
        QCOMPARE(LYTConfig::getInstance()->terminalID(), QStringLiteral("10000002"));
        QCOMPARE(LYTConfig::getInstance()->fee(), QStringLiteral("0.0038_0"));
        QCOMPARE(LYTCertificate::shareLYTCertificate()->tariff()->terminalID(), QStringLiteral("10000002"));
        QCOMPARE(LYTCertificate::shareLYTCertificate()->isSuccessOfPrevious(), QStringLiteral("yes"));
    }

    // The reader took a terminal's working keys but the store the screens read
    // refuses the new row: the older stored row stays in the file. Neither a
    // reopened screen nor a failed sign-in after it, nor the settings read
    // again as after a restart, may put that row's terminal back in force
    // (its numbers would go out with the other terminal's keys), and the amount
    // keypad does not show its fee.
    void a_signed_in_tariff_that_cannot_be_stored_stays_in_force_data()
    {
        // automatic means the sign-in comes from AutoSettingFee instead of the screen; signedIn is
        // the index of the record the host receives.
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<int>("signedIn"); // the record the reader was signed in with
        QTest::newRow("chosen on the screen") << false << 1;
        QTest::newRow("automatic setting") << true << 0;
    }
    void a_signed_in_tariff_that_cannot_be_stored_stays_in_force()
    {
        QFETCH(bool, automatic);
        QFETCH(int, signedIn);
        // The stored row belongs to the other record. For example, signedIn 1 means record 0
        // (10000001) was stored beforehand.
        const int stale = 1 - signedIn;
        const QList<sim::TmsRecord> records{record(QStringLiteral("10000001"), QStringLiteral("0.0078_20")),
                                            record(QStringLiteral("10000002"), QStringLiteral("0.0038_0"))};
        downloadTwoAndStore(stale);
        const TariffPtr expected = listed(records.at(signedIn));
        // For the screen row this is "10000002 0.0038_0 10000002 host 1".
        const QString signedInForce = QStringLiteral("%1 %2 %1 host 1").arg(expected->terminalID(), expected->fee());
        DefaultMessage::shareDefaultMessage()->setFlag(DefaultMessage::Approved);

        // From here the screens' own store refuses every new tariff row.
        QVERIFY(onStoreFile(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON DezevTariff "
                                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
        // Drops the trigger on every exit from the test, failed checks included, so later tests
        // get a writable store.
        auto dropTrigger = qScopeGuard([this] { onStoreFile(QStringLiteral("DROP TRIGGER IF EXISTS refuse")); });

        if (automatic) {
            AutoSettingFee fee;
            QList<bool> done;
            fee.autoSettingFeeWithCompleteBlock([&done](bool ok) { done << ok; });
            QVERIFY(QTest::qWaitFor([&done] { return !done.isEmpty(); }, 20000));
            // The automatic setting reports false, yet the host still received one sign-in, as
            // checked below.
            QCOMPARE(done, QList<bool>{false});
        } else {
            auto* s = open();
            // The stale row is marked, because its serial matches.
            QCOMPARE(s->selectedRow(), stale);
            s->didSelectRow(signedIn);
            QVERIFY(confirm(s));
            // The chosen row stays marked after the sign-in, although its row was refused.
            QCOMPARE(s->selectedRow(), signedIn);
        }
        QCOMPARE(host()->requests().size(), 1);
        QCOMPARE(host()->requests().first().message.text.value(41), expected->terminalID());
        // No alert or popup reports the refused write.
        QVERIFY(boxes.isEmpty());
        const auto rows = store()->fetch(AppDelegate::kTariffEntity);
        QCOMPARE(rows.size(), 1);
        // Only the older row is on file.
        QCOMPARE(rows.first().value(QStringLiteral("terminalID")), records.at(stale).terminalID);
        // The refused insert leaves nothing pending in the context.
        QVERIFY(!store()->hasChanges());
        QCOMPARE(inForce(), signedInForce);

        auto* again = open();
        // Reopening must not mark the stale row, even though its serial matches.
        QVERIFY(again->selectedRow() != stale);
        QCOMPARE(inForce(), signedInForce);

        // Now a sign-in with the stale record fails with "05".
        host()->setSignInResponseCode(QStringLiteral("05"));
        again->didSelectRow(stale);
        QVERIFY(confirm(again));
        QCOMPARE(boxes, QStringList{QStringLiteral("popup|温馨提示|签到失败")});
        QVERIFY(again->selectedRow() != stale);
        QCOMPARE(inForce(), signedInForce);
        QCOMPARE(keypadFeeLine(), QString());

        // As after a restart: the settings read again from their file.
        pos::Settings::useFile(pos::Settings::shared().path());
        QCOMPARE(keypadFeeLine(), QString());
        QVERIFY(open()->selectedRow() != stale);
        QCOMPARE(inForce(), signedInForce);
    }

    void a_failed_sign_in_leaves_the_previous_configuration()
    {
        download({record(QStringLiteral("10000001"), QStringLiteral("0.0078_20")),
                  record(QStringLiteral("10000002"), QStringLiteral("0.0038_0"))});
        // Only the terminal ID is stored, under the serial of a different reader.
        store()->insert(AppDelegate::kTariffEntity, {{QStringLiteral("terminalID"), QStringLiteral("10000001")}});
        QVERIFY(store()->save());
        pos::Settings::shared().setValue(QStringLiteral("csn"), QStringLiteral("EARLIER"));
        host()->setSignInResponseCode(QStringLiteral("05"));
        auto* s = open();
        s->didSelectRow(1);
        QVERIFY(confirm(s));
        QCOMPARE(boxes, QStringList{QStringLiteral("popup|温馨提示|签到失败")});
        // The failure leaves configuration, kept tariff, server type 0, stored row and saved
        // serial as they were.
        QCOMPARE(LYTConfig::getInstance()->terminalID(), QStringLiteral("10000001"));
        QCOMPARE(LYTCertificate::shareLYTCertificate()->tariff()->terminalID(), QStringLiteral("10000001"));
        QCOMPARE(LYTConfig::getServerType(), 0);
        const auto rows = store()->fetch(AppDelegate::kTariffEntity);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(QStringLiteral("terminalID")), QStringLiteral("10000001"));
        QCOMPARE(pos::Settings::shared().string(QStringLiteral("csn")), QStringLiteral("EARLIER"));
        // The list is read again: no choice marked.
        QCOMPARE(s->listArray().size(), 2);
        QCOMPARE(s->selectedRow(), -1);
    }
};

// Builds main for the test class, which runs every private slot in declaration order.
QTEST_MAIN(TstTariffScreen)
#include "tst_tariff_screen.moc"
