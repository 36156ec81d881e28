// The sign-in with working keys and the automatic tariff setting, against the
// simulated acquiring host over real TCP. The reader here is a small stand-in
// that checks each key's check value under the master key as a reader does.
#include "UiRecorder.h"

#include <AutoSettingFee.h>
#include <LYTConfig.h>
#include <SignProcess.h>

#include <JNSwiper.h>
#include <JNSwiperService.h>
#include <JNSwiperUtil.h>

#include <AcquirerPeer.h>
#include <SimCrypto.h>
#include <SimHost.h>
#include <TestEnv.h>

#include <ObjectStore.h>
#include <Settings.h>

#include <QTcpServer>
#include <SecretText.h>
#include <QtTest>

namespace {
// Takes three wrapped keys when every check value matches its key.
class KeyReader : public JNSwiper {
public:
    // The reader's work-key loading is replaced by a check. The three keys are recorded in the
    // order the parameters receive them, each is unwrapped under the simulator's master key, and
    // the load succeeds only if every key unwraps.
    KeyReader() : JNSwiper(0, QStringLiteral("KeyReader")) {}
    void loadWorkKey(const pos::SecretText& dataKey, const pos::SecretText& pinKey, const pos::SecretText& macKey,
                     JNSwiperCompletion complete) override
    {
        order = {dataKey.copyToString(), pinKey.copyToString(), macKey.copyToString()};
        ++loads;
        const sim::Secret master = sim::crypto::masterKey();
        // refuse makes the load fail before any key is tried. The && also stops the unwrapping
        // after the first key that fails.
        bool ok = refuse ? false : true;
        for (const QString& k : order)
            ok = ok && sim::crypto::unwrapWorkingKey(master.bytes(), QByteArray::fromHex(k.toLatin1())).has_value();
        // The result goes through dispatchMain, so the sign-in gets it on a later turn of the main
        // loop and not inside its own call.
        pos::dispatchMain([complete, ok] { complete(ok ? JNSwiperResult::successResult(QVariant()) : JNSwiperResult::failResult(QVariant())); });
    }
    bool isConnected() override { return true; }
    QStringList order;
    int loads = 0;
    bool refuse = false;
};

// A global, because the factory passed to registerSwiperType captures nothing and has to return
// this one object.
KeyReader* g_reader = nullptr;

// Both host endpoints point at the same port, so either host type reaches the simulator unless a
// test changes one of them.
TariffPtr record(const QString& terminal, quint16 port, const QString& fee)
{
    auto t = std::make_shared<Tariff>();
    t->setMerchantID(QStringLiteral("898310000000001"));
    t->setTerminalID(terminal);
    t->setMerchantName(QStringLiteral("维塔便利店"));
    t->setT1IP(QStringLiteral("127.0.0.1"));
    t->setT1Port(QString::number(port));
    t->setT0IP(QStringLiteral("127.0.0.1"));
    t->setT0Port(QString::number(port));
    t->setFee(fee);
    t->setSrc(QStringLiteral("00"));
    return t;
}
} // namespace

// init puts the host back to approving with its own keys, clears the reader's flags, resets the
// configuration and removes the settings keys the tests assert on. Each test and each data row
// therefore starts from the same state.
class TstSignProcess : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void request_carries_the_four_fields();
    void outcomes_data();
    void outcomes();
    void keys_reach_the_reader_as_data_pin_mac();
    void trade_continuation_starts_a_sale_instead_of_reporting();
    void host_type_picks_the_host_and_leaves_the_stored_type_data();
    void host_type_picks_the_host_and_leaves_the_stored_type();
    void two_settings_leave_one_row_of_the_second_record();
    void failed_sign_in_keeps_the_stored_row();
    void no_downloaded_record_fails_at_once();

private:
    void useRecord(const TariffPtr& t);
    // Returns the single report text. It returns "no report" after 20 s of silence, and a
    // comma-joined list if more than one report arrived.
    QString signIn(SignProcess& p);
    // Returns true only if the completion ran exactly once within 20 s; the result itself is
    // written through ok.
    bool autoSet(bool* ok);

    std::unique_ptr<TestEnv> m_env;
    sim::AcquirerPeer* m_host = nullptr;
    UiRecorder m_ui;
    QStringList m_toasts;
    // The tariff rows' store, as the app's object store holds them.
    std::unique_ptr<pos::ObjectContext> m_store;
};

void TstSignProcess::initTestCase()
{
    m_env = std::make_unique<TestEnv>(0.1); // 45 s link time-outs take 4.5 s: room for a loaded machine
    m_env->startSim();
    m_host = m_env->sim()->peerOf<sim::AcquirerPeer>();
    QVERIFY(m_host);
    g_reader = new KeyReader;
    // The factory for type 1 is registered before reloadSwiper(1), and the following check
    // confirms the service now uses g_reader.
    JNSwiperService::registerSwiperType(1, [] { return static_cast<JNSwiper*>(g_reader); });
    JNSwiperService::sharedInstance()->reloadSwiper(1);
    QCOMPARE(JNSwiperService::sharedInstance()->currentSwiper(), g_reader);
    // Each toast is recorded as "title|message". Success rows expect exactly one toast, failure
    // rows none.
    JNSwiperUtil::setToastHandler([this](const QString& t, const QString& m, double) { m_toasts << t + QLatin1Char('|') + m; });
    m_store = std::make_unique<pos::ObjectContext>(
        pos::Settings::shared().documentsDir() + QStringLiteral("/tariff.sqlite"),
        QList<pos::EntityModel>{{AutoSettingFee::kTariffEntity,
                                 {QStringLiteral("merchantID"), QStringLiteral("terminalID"), QStringLiteral("merchantName"),
                                  QStringLiteral("t1IP"), QStringLiteral("t1Port"), QStringLiteral("t0IP"),
                                  QStringLiteral("t0Port"), QStringLiteral("fee"), QStringLiteral("src")}}});
    // AutoSettingFee reaches the tariff rows only through this hook, so the tests can read m_store
    // directly afterwards.
    AutoSettingFee::setTariffContext([this] { return m_store.get(); });
}

void TstSignProcess::cleanupTestCase()
{
    JNSwiperUtil::setToastHandler(nullptr);
    JNSwiperService::resetForTests();
    // The hook is cleared before m_store is destroyed, so it cannot hand out a pointer to a
    // deleted store.
    AutoSettingFee::setTariffContext(nullptr);
    m_store.reset();
}

void TstSignProcess::init()
{
    m_ui.install();
    m_ui.boxes.clear();
    m_toasts.clear();
    m_host->clearRequests();
    m_host->clearCannedAnswer();
    m_host->clearSignInKeys();
    m_host->setSignInResponseCode(QStringLiteral("00"));
    g_reader->refuse = false;
    g_reader->loads = 0;
    LYTConfig::resetShared();
    LYTCertificate::shareLYTCertificate()->reset();
    // The default record: terminal 10000001 at the simulator's port, fee 0.60.
    useRecord(record(QStringLiteral("10000001"), m_host->serverPort(), QStringLiteral("0.60")));
    auto& s = pos::Settings::shared();
    for (const char* k : {"LYTPici", "isSign", "isSettingTariff", "tariff", "csn", "LYTServer"})
        s.remove(QString::fromLatin1(k));
}

void TstSignProcess::useRecord(const TariffPtr& t)
{
    // The shared configuration is reset before the new tariff is set, so getInstance is rebuilt
    // from it. A QVERIFY failing inside this helper returns only from the helper, and the calling
    // test goes on.
    LYTConfig::resetShared();
    LYTCertificate::shareLYTCertificate()->setTariff(t);
    QVERIFY(LYTConfig::getInstance());
}

QString TstSignProcess::signIn(SignProcess& p)
{
    QStringList got;
    p.sendValue([&got](const QString& v) { got << v; });
    p.start();
    if (!QTest::qWaitFor([&] { return !got.isEmpty(); }, 20000))
        return QStringLiteral("no report");
    // After the first report the helper waits 20 ms, so a duplicate report arrives in time to show
    // up in the joined text and fail the comparison.
    QTest::qWait(20); // a second report would land now
    return got.size() == 1 ? got.first() : got.join(QLatin1Char(','));
}

bool TstSignProcess::autoSet(bool* ok)
{
    int calls = 0;
    AutoSettingFee fee;
    fee.autoSettingFeeWithCompleteBlock([&](bool r) { ++calls; *ok = r; });
    if (!QTest::qWaitFor([&] { return calls > 0; }, 20000))
        return false;
    return calls == 1;
}

void TstSignProcess::request_carries_the_four_fields()
{
    SignProcess p;
    QCOMPARE(signIn(p), SignProcess::kSuccess);
    QCOMPARE(m_host->requests().size(), 1);
    const auto req = m_host->requests().first();
    // 5 + 2 + 8 header bytes and 3 + 8 + 15 + 6 of fields.
    QCOMPARE(req.frame.left(2).toHex(), QByteArray("002f"));
    QCOMPARE(req.frame.mid(2, 7).toHex(), QByteArray("60000700000800"));
    // The bitmap marks exactly fields 3, 41, 42 and 60, the four fields whose values are checked
    // below.
    QCOMPARE(req.message.bitmap.toHex().toUpper(), QByteArray("20000000 00C00010").replace(' ', ""));
    QCOMPARE(req.message.text.value(3), QStringLiteral("900000"));
    QCOMPARE(req.message.text.value(41), QStringLiteral("10000001"));
    QCOMPARE(req.message.text.value(42), QStringLiteral("898310000000001"));
    QCOMPARE(req.message.text.value(60), QStringLiteral("3101"));
    // The raw field 60 has the two-byte length 0004 before its four characters "3101".
    QCOMPARE(req.message.raw.value(60).toHex(), QByteArray("000433313031"));
}

void TstSignProcess::outcomes_data()
{
    QTest::addColumn<QString>("responseCode");
    QTest::addColumn<QString>("field48");   // empty: the host's keys
    QTest::addColumn<bool>("hostDown");
    QTest::addColumn<bool>("readerRefuses");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("box");      // empty: none
    QTest::addColumn<int>("batchMoves");

    const QString good = QString(); // the host's own keys
    QTest::newRow("approved, keys loaded") << "00" << good << false << false << "success" << "" << 1;
    QTest::newRow("declined") << "05" << good << false << false << "failure" << "签到失败" << 0;
    QTest::newRow("host down") << "00" << good << true << false << "failure" << "费率设置超时" << 0;
    QTest::newRow("bad check value") << "00"
        << (QStringLiteral("BDBE59C77CF56415BAB6EAD19B49AD8C00000000") + QStringLiteral("31A7364CAC91CA39C0489F69BEC54FA2FB097599")
            + QStringLiteral("4230EF1CB268495597F4494DD23D8A72EB7A8DF9"))
        << false << false << "failure" << "密钥安装失败" << 0;
    QTest::newRow("field 48 short") << "00" << QStringLiteral("BDBE59C77CF56415") << false << false << "failure" << "密钥安装失败" << 0;
    QTest::newRow("reader refuses") << "00" << good << false << true << "failure" << "密钥安装失败" << 0;
}

void TstSignProcess::outcomes()
{
    QFETCH(QString, responseCode);
    QFETCH(QString, field48);
    QFETCH(bool, hostDown);
    QFETCH(bool, readerRefuses);
    QFETCH(QString, report);
    QFETCH(QString, box);
    QFETCH(int, batchMoves);

    m_host->setSignInResponseCode(responseCode);
    if (!field48.isEmpty())
        m_host->setSignInKeys(field48);
    g_reader->refuse = readerRefuses;
    if (hostDown) {
        // A port nobody listens on.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        useRecord(record(QStringLiteral("10000001"), port, QStringLiteral("0.60")));
    }
    const QString batchBefore = LYTConfig::getPici();
    SignProcess p;
    QCOMPARE(signIn(p), report);
    // A box is recorded as "popup|title|text|button", and at most one appears per row.
    const QStringList boxes = box.isEmpty() ? QStringList() : QStringList{QStringLiteral("popup|温馨提示|%1|知道了").arg(box)};
    QCOMPARE(m_ui.boxes, boxes);
    // The batch number moves only on a successful sign-in.
    QCOMPARE(LYTConfig::getPici().toInt() - batchBefore.toInt(), batchMoves);
    auto& s = pos::Settings::shared();
    if (report == SignProcess::kSuccess) {
        QCOMPARE(m_toasts, QStringList{QStringLiteral("温馨提示|费率设置成功")});
        QCOMPARE(s.string(QStringLiteral("isSettingTariff")), QStringLiteral("yes"));
        QVERIFY(s.boolValue(QStringLiteral("isSign")));
    } else {
        QVERIFY(m_toasts.isEmpty());
        // init removed isSign, so a failed sign-in must leave it unwritten, not merely false.
        QVERIFY(!s.contains(QStringLiteral("isSign")));
    }
    // "tariff" = "no" marks keys that were not loaded, and only those.
    QCOMPARE(s.string(QStringLiteral("tariff")) == QLatin1String("no"), box == QStringLiteral("密钥安装失败"));
}

void TstSignProcess::keys_reach_the_reader_as_data_pin_mac()
{
    SignProcess p;
    QCOMPARE(signIn(p), SignProcess::kSuccess);
    const QString f48 = m_host->signInKeys();
    QCOMPARE(f48.size(), 120);
    // Field 48 is 120 characters, read as three 40-character parts. The reader receives the data
    // key from 80–120, the PIN key from 0–40 and the MAC key from 40–80.
    QCOMPARE(g_reader->order, (QStringList{f48.mid(80, 40), f48.mid(0, 40), f48.mid(40, 40)}));
    // The documented PIN key wrapped under the documented master key.
    QCOMPARE(g_reader->order.at(1), QStringLiteral("BDBE59C77CF56415BAB6EAD19B49AD8C819DB114"));
}

void TstSignProcess::trade_continuation_starts_a_sale_instead_of_reporting()
{
    QStringList started;
    // The starter records the amount. Any non-null object it returns is enough for
    // purcaseProcess() to be set.
    SignProcess::setPurchaseStarter([&started](const QString& amount) {
        started << amount;
        return std::make_shared<int>(1);
    });
    SignProcess p;
    p.setFromDirection(QStringLiteral("tradeSelect"));
    p.setAmount(QStringLiteral("000000001000"));
    int reports = 0;
    p.sendValue([&reports](const QString&) { ++reports; });
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(started, QStringList{QStringLiteral("000000001000")}, 20000);
    QVERIFY(p.purcaseProcess());
    // Continuing into a sale replaces the report and the success toast; neither appears.
    QCOMPARE(reports, 0);
    QVERIFY(m_toasts.isEmpty());
    // The starter is cleared so later sign-ins report again instead of starting sales.
    SignProcess::setPurchaseStarter(nullptr);
}

void TstSignProcess::host_type_picks_the_host_and_leaves_the_stored_type_data()
{
    QTest::addColumn<int>("hostType");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("T+1 host answers") << 1 << SignProcess::kSuccess;
    QTest::newRow("T+0 host is not there") << 2 << SignProcess::kFailure;
}

void TstSignProcess::host_type_picks_the_host_and_leaves_the_stored_type()
{
    QFETCH(int, hostType);
    QFETCH(QString, outcome);
    // A port nobody listens on for the T+0 host; the stored type points there.
    quint16 closed = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        // The probe is destroyed at the end of this block, which frees the port again.
        closed = probe.serverPort();
    }
    auto t = record(QStringLiteral("10000001"), m_host->serverPort(), QStringLiteral("0.60"));
    t->setT0Port(QString::number(closed));
    useRecord(t);
    // The stored type is set to the opposite of the host chosen for this sign-in, so the outcome
    // cannot come from the stored type. The stored type must also be the same afterwards.
    LYTConfig::setServerType(hostType == 1 ? 2 : 1);
    const int stored = LYTConfig::getServerType();

    SignProcess p;
    p.setHostType(hostType);
    int signedIn = 0;
    p.setSignedIn([&signedIn] { ++signedIn; });
    QCOMPARE(signIn(p), outcome);
    // setSignedIn runs only on success. On failure no request reaches the simulator, because T+0
    // goes to the closed port.
    QCOMPARE(signedIn, outcome == SignProcess::kSuccess ? 1 : 0);
    QCOMPARE(m_host->requests().size(), outcome == SignProcess::kSuccess ? 1 : 0);
    QCOMPARE(LYTConfig::getServerType(), stored);
    m_ui.boxes.clear();
}

void TstSignProcess::two_settings_leave_one_row_of_the_second_record()
{
    bool ok = false;
    m_ui.csn = QStringLiteral("aa01");
    QVERIFY(autoSet(&ok));
    QVERIFY(ok);
    useRecord(record(QStringLiteral("10000002"), m_host->serverPort(), QStringLiteral("0.38")));
    m_ui.csn = QStringLiteral("bb02");
    QVERIFY(autoSet(&ok));
    QVERIFY(ok);
    const auto rows = m_store->fetch(AutoSettingFee::kTariffEntity);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(QStringLiteral("terminalID")), QStringLiteral("10000002"));
    QCOMPARE(rows.first().value(QStringLiteral("fee")), QStringLiteral("0.38"));
    QCOMPARE(rows.first().value(QStringLiteral("merchantName")), QStringLiteral("维塔便利店"));
    QCOMPARE(pos::Settings::shared().string(QStringLiteral("csn")), QStringLiteral("bb02"));
    QCOMPARE(LYTConfig::getServerType(), 1);
    QVERIFY(!m_store->hasChanges());
}

void TstSignProcess::failed_sign_in_keeps_the_stored_row()
{
    bool ok = false;
    m_ui.csn = QStringLiteral("aa01");
    QVERIFY(autoSet(&ok));
    QVERIFY(ok);
    useRecord(record(QStringLiteral("10000003"), m_host->serverPort(), QStringLiteral("0.50")));
    // Code 96 makes the second sign-in fail, so its record and its CSN are never stored, and the
    // first ones remain.
    m_host->setSignInResponseCode(QStringLiteral("96"));
    m_ui.csn = QStringLiteral("cc03");
    QVERIFY(autoSet(&ok));
    QVERIFY(!ok);
    const auto rows = m_store->fetch(AutoSettingFee::kTariffEntity);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(QStringLiteral("terminalID")), QStringLiteral("10000001"));
    QCOMPARE(pos::Settings::shared().string(QStringLiteral("csn")), QStringLiteral("aa01"));
}

void TstSignProcess::no_downloaded_record_fails_at_once()
{
    // With no tariff loaded, autoSet completes with false and never contacts the host.
    LYTConfig::resetShared();
    LYTCertificate::shareLYTCertificate()->reset();
    bool ok = true;
    QVERIFY(autoSet(&ok));
    QVERIFY(!ok);
    QVERIFY(m_host->requests().isEmpty());
}

QTEST_MAIN(TstSignProcess)
#include "tst_signprocess.moc"
