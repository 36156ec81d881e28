// The terminal configuration: counters in the settings store, the choice of
// payment host, the shared configuration and what makes a record usable.
#include "UiRecorder.h"

#include <LYTConfig.h>

#include <Settings.h>
#include <TestEnv.h>

#include <QtTest>

namespace {
// A record that passes isUsable: a 15-digit merchant, an 8-digit terminal, two numeric hosts and
// ports, and status 00. Each usable_record row changes one field of it.
Tariff usableTariff()
{
    Tariff t;
    t.setMerchantID(QStringLiteral("898310000000001"));
    t.setTerminalID(QStringLiteral("10000001"));
    t.setMerchantName(QStringLiteral("维塔便利店"));
    t.setT0IP(QStringLiteral("10.0.0.1"));
    t.setT0Port(QStringLiteral("7000"));
    t.setT1IP(QStringLiteral("10.0.0.2"));
    t.setT1Port(QStringLiteral("7001"));
    t.setFee(QStringLiteral("0.60"));
    t.setSrc(QStringLiteral("00"));
    return t;
}
} // namespace

class TstLytConfig : public QObject {
    Q_OBJECT
private slots:
    void init();
    void batch_number_moves_only_on_update();
    void trace_numbers_count_from_100000();
    void counters_stay_six_digits_data();
    void counters_stay_six_digits();
    void server_type_picks_the_payment_host_data();
    void server_type_picks_the_payment_host();
    void shared_configuration_waits_for_a_download();
    void not_bound_record_still_configures_but_is_not_usable_and_alerts();
    void usable_record_data();
    void usable_record();
    void reader_check_alerts_when_not_connected();

private:
    std::unique_ptr<TestEnv> m_env;
    UiRecorder m_ui;
};

void TstLytConfig::init()
{
    QTest::qWait(30); // delayed alerts of the previous case land before the recorder is renewed
    // A new environment for each case, so each case starts from the counters' initial values, as
    // the first comparisons below expect.
    m_env = std::make_unique<TestEnv>(0.01);
    LYTCertificate::shareLYTCertificate()->reset();
    LYTConfig::resetShared();
    // The temporary's destructor resets the shared TransactionUi, so install() must come after
    // this assignment to bind the hooks to m_ui again.
    m_ui = UiRecorder();
    m_ui.install();
}

void TstLytConfig::batch_number_moves_only_on_update()
{
    // Reading the batch number does not advance it; the number shown is 100000 plus the stored
    // count.
    QCOMPARE(LYTConfig::getPici(), QStringLiteral("100000"));
    QCOMPARE(LYTConfig::getPici(), QStringLiteral("100000"));
    LYTConfig::updatePici();
    QCOMPARE(LYTConfig::getPici(), QStringLiteral("100001"));
    QCOMPARE(pos::Settings::shared().string(QStringLiteral("LYTPici")), QStringLiteral("1"));
}

void TstLytConfig::trace_numbers_count_from_100000()
{
    // Each read of the trace number uses it up, so three reads store 3.
    QCOMPARE(LYTConfig::getTraceNum(), QStringLiteral("100000"));
    QCOMPARE(LYTConfig::getTraceNum(), QStringLiteral("100001"));
    QCOMPARE(LYTConfig::getTraceNum(), QStringLiteral("100002"));
    QCOMPARE(pos::Settings::shared().string(QStringLiteral("LYTTraceNum")), QStringLiteral("3"));
    // Written through: a fresh reader of the file sees it.
    QSettings file(m_env->settingsFile(), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("LYTTraceNum")).toString(), QStringLiteral("3"));
}

void TstLytConfig::counters_stay_six_digits_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("storedAfter");
    // The number is 100000 plus the stored value modulo 900000. 899999 gives 999999 and stores 0.
    // 1800005 leaves 5, giving 100005 and storing 6. -1 becomes 899999, giving 999999.
    QTest::newRow("last six-digit number") << "899999" << "999999" << "0";
    QTest::newRow("past the end wraps") << "900000" << "100000" << "1";
    QTest::newRow("far past the end") << "1800005" << "100005" << "6";
    QTest::newRow("not a number reads as 0") << "abc" << "100000" << "1";
    QTest::newRow("negative stays in range") << "-1" << "999999" << "0";
}

void TstLytConfig::counters_stay_six_digits()
{
    QFETCH(QString, stored);
    QFETCH(QString, number);
    QFETCH(QString, storedAfter);
    auto& s = pos::Settings::shared();
    s.setValue(QStringLiteral("LYTTraceNum"), stored);
    QCOMPARE(LYTConfig::getTraceNum(), number);
    QCOMPARE(s.string(QStringLiteral("LYTTraceNum")), storedAfter);
    s.setValue(QStringLiteral("LYTPici"), stored);
    QCOMPARE(LYTConfig::getPici(), number);
    LYTConfig::updatePici();
    QCOMPARE(s.string(QStringLiteral("LYTPici")), storedAfter);
    QCOMPARE(LYTConfig::getPici().size(), 6);
}

void TstLytConfig::server_type_picks_the_payment_host_data()
{
    QTest::addColumn<int>("type"); // -1: absent
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("port");
    // Only type 1 selects the T1 host; absent and 2 both use T0.
    QTest::newRow("absent: same-day host") << -1 << "10.0.0.1" << "7000";
    QTest::newRow("1: next-day host") << 1 << "10.0.0.2" << "7001";
    QTest::newRow("2: same-day host") << 2 << "10.0.0.1" << "7000";
}

void TstLytConfig::server_type_picks_the_payment_host()
{
    QFETCH(int, type);
    QFETCH(QString, ip);
    QFETCH(QString, port);
    if (type >= 0)
        LYTConfig::setServerType(type);
    QCOMPARE(LYTConfig::getServerType(), type < 0 ? 0 : type);
    LYTCertificate::shareLYTCertificate()->setTariff(std::make_shared<Tariff>(usableTariff()));
    LYTConfig* c = LYTConfig::getInstance();
    QVERIFY(c);
    QCOMPARE(c->hostIp(), ip);
    QCOMPARE(c->hostPort(), port);
}

void TstLytConfig::shared_configuration_waits_for_a_download()
{
    // No instance exists before a tariff is downloaded, and asking twice does not create one.
    QVERIFY(!LYTConfig::getInstance());
    QVERIFY(!LYTConfig::getInstance());
    LYTCertificate::shareLYTCertificate()->setTariff(std::make_shared<Tariff>(usableTariff()));
    LYTConfig* c = LYTConfig::getInstance();
    QVERIFY(c);
    QCOMPARE(LYTConfig::getInstance(), c);
    QCOMPARE(c->terminalID(), QStringLiteral("10000001"));
    QCOMPARE(LYTCertificate::shareLYTCertificate()->isSuccessOfPrevious(), QStringLiteral("yes"));
    QCOMPARE(c->description(), QStringLiteral("t0 = 10.0.0.1, t1 = 10.0.0.2, t0P = 7000, t1P = 7001"));

    // A later record refreshes the same configuration.
    Tariff next = usableTariff();
    next.setTerminalID(QStringLiteral("10000002"));
    // setTariff on the existing instance updates it in place and raises no alert.
    c->setTariff(next);
    QCOMPARE(LYTConfig::getInstance()->terminalID(), QStringLiteral("10000002"));
    QVERIFY(m_ui.boxes.isEmpty());
}

void TstLytConfig::not_bound_record_still_configures_but_is_not_usable_and_alerts()
{
    Tariff t = usableTariff();
    t.setSrc(QStringLiteral("03"));
    LYTCertificate::shareLYTCertificate()->setTariff(std::make_shared<Tariff>(t));
    QVERIFY(LYTConfig::getInstance());
    QCOMPARE(LYTCertificate::shareLYTCertificate()->isSuccessOfPrevious(), QStringLiteral("no"));
    QVERIFY(m_ui.boxes.isEmpty()); // a second later, not at once
    QTRY_COMPARE(m_ui.boxes, QStringList{QStringLiteral("alert|提示|此终端已被其他用户绑定|确定")});
    // The alert also hides the swipe screen, once.
    QCOMPARE(m_ui.swipeHidden, 1);

    // Another status: not approved.
    m_ui.boxes.clear();
    t.setSrc(QStringLiteral("01"));
    LYTConfig::initWithTariff(t);
    QTRY_COMPARE(m_ui.boxes, QStringList{QStringLiteral("alert|提示|参数未审核 !|确定")});
}

void TstLytConfig::usable_record_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("usable");
    QTest::newRow("as downloaded") << "" << "" << true;
    // A host name is accepted, so hosts need not be numeric addresses.
    QTest::newRow("host name") << "t1IP" << "acq.example.com" << true;
    QTest::newRow("status 03") << "src" << "03" << false;
    QTest::newRow("terminal number of 7") << "terminalID" << "1000001" << false;
    QTest::newRow("merchant number of 16") << "merchantID" << "8983100000000012" << false;
    QTest::newRow("merchant number not ascii") << "merchantID" << "商户1000000000001" << false;
    QTest::newRow("no t0 host") << "t0IP" << "" << false;
    QTest::newRow("host with blank") << "t1IP" << "10.0.0 .2" << false;
    // Ports must be numbers from 1 to 65535: 0, 70000 and 70a all fail.
    QTest::newRow("port 0") << "t0Port" << "0" << false;
    QTest::newRow("port past 65535") << "t1Port" << "70000" << false;
    QTest::newRow("port not a number") << "t1Port" << "70a" << false;
}

void TstLytConfig::usable_record()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, usable);
    Tariff t = usableTariff();
    if (field == QLatin1String("t1IP")) t.setT1IP(value);
    if (field == QLatin1String("t0IP")) t.setT0IP(value);
    if (field == QLatin1String("src")) t.setSrc(value);
    if (field == QLatin1String("terminalID")) t.setTerminalID(value);
    if (field == QLatin1String("merchantID")) t.setMerchantID(value);
    if (field == QLatin1String("t0Port")) t.setT0Port(value);
    if (field == QLatin1String("t1Port")) t.setT1Port(value);
    QCOMPARE(t.isUsable(), usable);
    // initWithTariff returns a configuration either way; only a usable one becomes the shared
    // instance.
    auto c = LYTConfig::initWithTariff(t);
    QCOMPARE(LYTCertificate::shareLYTCertificate()->isSuccessOfPrevious(),
             usable ? QStringLiteral("yes") : QStringLiteral("no"));
    QCOMPARE(LYTConfig::getInstance() == c.get(), usable);
    // A record of another user's terminal alerts a second later: waited for
    // here, so that it cannot land in the next case on a slow machine.
    if (field == QLatin1String("src"))
        QTRY_COMPARE(m_ui.boxes, QStringList{QStringLiteral("alert|提示|此终端已被其他用户绑定|确定")});
}

void TstLytConfig::reader_check_alerts_when_not_connected()
{
    m_ui.readerConnected = true;
    QVERIFY(LYTConfig::checkConnectSwiper());
    QVERIFY(m_ui.boxes.isEmpty());
    m_ui.readerConnected = false;
    // The automatic check reports false without an alert; only checkConnectSwiper shows one.
    QVERIFY(!LYTConfig::automateCheckConnectSwiper());
    QVERIFY(m_ui.boxes.isEmpty());
    QVERIFY(!LYTConfig::checkConnectSwiper());
    QCOMPARE(m_ui.boxes, QStringList{QStringLiteral("alert|提示|刷卡器未连接|确定")});
}

QTEST_GUILESS_MAIN(TstLytConfig)
#include "tst_lytconfig.moc"
