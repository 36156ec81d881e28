// The terminal parameter download: the request layout, the record reader, and
// whole downloads against the simulated TMS over real TCP.
#include "UiRecorder.h"

#include <LYTConfig.h>
#include <ParseDataXiajiProcess.h>
#include <XiajiProcess.h>

#include <SimHost.h>
#include <TestEnv.h>
#include <TcpSender.h>
#include <TmsPeer.h>

#include <Settings.h>

#include <QElapsedTimer>
#include <QTextCodec>
#include <QtTest>

namespace {
// A record area by area, as a TMS would lay it out.
QByteArray recordBytes(const QMap<int, QByteArray>& areas)
{
    // A record is 394 bytes of blanks, with each area written at its offset; parseData rejects 393
    // bytes.
    QByteArray rec(394, ' ');
    for (auto it = areas.cbegin(); it != areas.cend(); ++it)
        rec.replace(it.key(), it.value().size(), it.value());
    return rec;
}

// Merchant names in a record are GB18030 bytes, which the reader decodes back to text.
QByteArray gb18030(const QString& s)
{
    return QTextCodec::codecForName("GB18030")->fromUnicode(s);
}

// Merchant, terminal, name and fee are set, and the rest keeps the simulator's defaults;
// downloading this record gives the Usable outcome.
sim::TmsRecord usableRecord()
{
    sim::TmsRecord r;
    r.merchantID = QStringLiteral("898310000000001");
    r.terminalID = QStringLiteral("10000001");
    r.merchantName = QStringLiteral("维塔便利店");
    r.fee = QStringLiteral("0.60");
    return r;
}
} // namespace

// The tests share the simulated TMS, the LYTCertificate and LYTConfig singletons, and the
// settings; init resets each of them.
class TstXiaji : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void request_has_the_fixed_layout();
    void long_identities_are_cut_and_absent_ones_blank();
    void blank_trimming_data();
    void blank_trimming();
    void record_fields_decode_and_trim_data();
    void record_fields_decode_and_trim();
    void two_records_and_a_partial_one_give_two_tariffs();
    void download_outcomes_reach_the_completion_data();
    void download_outcomes_reach_the_completion();
    void records_are_chosen_by_merchant_and_reader();
    void completion_may_release_its_process();
    void endless_reply_fails_within_its_bounds_data();
    void endless_reply_fails_within_its_bounds();

private:
    // Counts completion calls and keeps the last usable flag.
    struct Run {
        int calls = 0;
        bool usable = false;
    };
    void download(XiajiProcess& p, Run& run);

    std::unique_ptr<TestEnv> m_env;
    sim::TmsPeer* m_tms = nullptr;
    // Collects each box shown, as one '|'-joined string, and counts HUD hides and disconnects. It
    // also supplies the merchant id and csn the process puts into its request.
    UiRecorder m_ui;
};

void TstXiaji::initTestCase()
{
    m_env = std::make_unique<TestEnv>(0.01);
    m_env->startSim();
    m_tms = m_env->sim()->peerOf<sim::TmsPeer>();
    QVERIFY(m_tms);
}

void TstXiaji::init()
{
    // Events left from the previous test get a chance to run before the shared state is reset.
    QTest::qWait(30);
    pos::Settings::shared().setValue(QStringLiteral("device/network"), QStringLiteral("wifi"));
    // A tariff, reply data or config left by an earlier download would otherwise count in this
    // test.
    LYTCertificate::shareLYTCertificate()->reset();
    LYTConfig::resetShared();
    m_tms->clearRecords();
    m_tms->setRecords(QStringLiteral("*"), QStringLiteral("*"), {usableRecord()});
    m_tms->setTrailingBytes({});
    m_tms->setDefaultScript({});
    m_tms->clearRequests();
    // With both keys removed the process uses its default byte limit and deadline; only the
    // endless-reply tests set them.
    pos::Settings::shared().remove(XiajiProcess::kMaxReplyBytesKey);
    pos::Settings::shared().remove(XiajiProcess::kReplyDeadlineKey);
    // A fresh recorder per test makes every count start at zero.
    m_ui = UiRecorder();
    m_ui.install();
}

void TstXiaji::download(XiajiProcess& p, Run& run)
{
    p.start([&run](bool usable) {
        ++run.calls;
        run.usable = usable;
    });
}

void TstXiaji::request_has_the_fixed_layout()
{
    // The third argument fills offsets 3-22, the merchant fills 23-42 padded with blanks, and the
    // csn fills 43-80 padded with blanks. Offsets 81-82, 83-126, 127-130, 131-150 and 151-152 hold
    // fixed content.
    const QByteArray q = XiajiProcess::requestData(QStringLiteral("abc"), QStringLiteral("SN0001"),
                                                   QStringLiteral("12345678901234567890"));
    QCOMPARE(q.size(), 153);
    QCOMPARE(q.left(3), QByteArray("\x02\x00\x80", 3));
    QCOMPARE(q.mid(3, 20), QByteArray("12345678901234567890"));
    QCOMPARE(q.mid(23, 20), QByteArray("abc") + QByteArray(17, ' '));
    QCOMPARE(q.mid(43, 38), QByteArray("SN0001") + QByteArray(32, ' '));
    QCOMPARE(q.mid(81, 2), QByteArray("02"));
    QCOMPARE(q.mid(83, 44), QByteArray(44, ' '));
    QCOMPARE(q.mid(127, 4), QByteArray("1002"));
    QCOMPARE(q.mid(131, 20), QByteArray(20, '\0'));
    QCOMPARE(q.mid(151), QByteArray("1\x03"));
    // The simulator's own reading agrees.
    const sim::TmsRequest r = sim::TmsPeer::parseRequest(q);
    QVERIFY2(r.wellFormed, qPrintable(r.error));
    QCOMPARE(r.merchantId, QStringLiteral("abc"));
    QCOMPARE(r.csn, QStringLiteral("SN0001"));
}

void TstXiaji::long_identities_are_cut_and_absent_ones_blank()
{
    // A 25-character merchant is cut to its first 20 characters, a null csn becomes 38 blanks, and
    // the third argument "1" is left-aligned and padded with '0' to 20 characters.
    const QByteArray q = XiajiProcess::requestData(QString(25, QLatin1Char('m')), QString(),
                                                   QStringLiteral("1"));
    QCOMPARE(q.size(), 153);
    QCOMPARE(q.mid(3, 20), QByteArray("10000000000000000000"));
    QCOMPARE(q.mid(23, 20), QByteArray(20, 'm'));
    QCOMPARE(q.mid(43, 38), QByteArray(38, ' '));
    QCOMPARE(q.mid(81, 2), QByteArray("02"));
}

void TstXiaji::blank_trimming_data()
{
    QTest::addColumn<QString>("text");
    // An all-blank text keeps one blank instead of becoming empty, and blanks inside the text
    // stay.
    QTest::addColumn<QString>("trimmed"); // "<null>" for a null text
    QTest::newRow("null") << QString() << "<null>";
    QTest::newRow("one character") << "7" << "<null>";
    QTest::newRow("blanks only") << "    " << " ";
    QTest::newRow("both ends") << "  ab  " << "ab";
    QTest::newRow("inner blank stays") << " a b " << "a b";
    QTest::newRow("one char and blanks") << "7   " << "7";
}

void TstXiaji::blank_trimming()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    // QCOMPARE treats a null QString and an empty one as equal, so a null expectation is checked
    // separately with isNull.
    const QString got = ParseDataXiajiProcess::deleteBlankSpace(text);
    if (trimmed == QLatin1String("<null>"))
        QVERIFY(got.isNull());
    else
        QCOMPARE(got, trimmed);
}

void TstXiaji::record_fields_decode_and_trim_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value"); // "<null>" for a null text
    // The name area starts at offset 62; its GB18030 bytes are decoded and then trimmed.
    QTest::newRow("GB18030 name without its blanks")
        << recordBytes({{62, gb18030(QStringLiteral("维塔便利店"))}}) << "merchantName" << "维塔便利店";
    QTest::newRow("blanks inside the name stay")
        << recordBytes({{62, gb18030(QStringLiteral("维塔 便利店"))}}) << "merchantName" << "维塔 便利店";
    // Bytes that are not valid GB18030 make the whole name null, not a partly decoded one.
    QTest::newRow("name that does not decode") << recordBytes({{62, QByteArray("\x81\x20", 2)}}) << "merchantName"
                                               << "<null>";
    // The port area starts at 338 and the next area at 348, so four digits leave six trailing
    // blanks to trim.
    QTest::newRow("port of four digits and six blanks") << recordBytes({{338, "8883"}}) << "t1Port" << "8883";
    // For the fee every blank goes, inner ones too, unlike the name.
    QTest::newRow("every blank of the fee goes") << recordBytes({{378, " 0. 6 0  "}}) << "fee" << "0.60";
    QTest::newRow("fee copied to the display text") << recordBytes({{378, "0.55"}}) << "valueString" << "0.55";
    // An all-blank merchant area gives a single blank, following the trimming rule above.
    QTest::newRow("merchant area of blanks") << recordBytes({}) << "merchantID" << " ";
    // The terminal area at 42 must be valid UTF-8; otherwise the terminal number is null.
    QTest::newRow("terminal not UTF-8") << recordBytes({{42, QByteArray("1000\xFF\xFE", 6)}}) << "terminalID"
                                        << "<null>";
    // A lead byte at the very end of the name, with no byte after it, makes the name null.
    QTest::newRow("name cut inside a character") << recordBytes({{62, QByteArray(255, ' ') + QByteArray("\xCE", 1)}})
                                                 << "merchantName" << "<null>";
    // The status area at 390 is kept as it is, blank included.
    QTest::newRow("status as is") << recordBytes({{390, "0 "}}) << "src" << "0 ";
    QTest::newRow("t0 host") << recordBytes({{348, "10.1.2.3"}}) << "t0IP" << "10.1.2.3";
}

void TstXiaji::record_fields_decode_and_trim()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, field);
    QFETCH(QString, value);
    const TariffPtr t = ParseDataXiajiProcess::parseData(record);
    QVERIFY(t);
    const QMap<QString, QString> got = {
        {"merchantID", t->merchantID()}, {"terminalID", t->terminalID()}, {"merchantName", t->merchantName()},
        {"t1IP", t->t1IP()},             {"t1Port", t->t1Port()},         {"t0IP", t->t0IP()},
        {"t0Port", t->t0Port()},         {"fee", t->fee()},               {"src", t->src()},
        {"valueString", t->valueString()}};
    if (value == QLatin1String("<null>"))
        QVERIFY(got.value(field).isNull());
    else
        QCOMPARE(got.value(field), value);
    // One byte short of a whole record gives no tariff at all.
    QVERIFY(!ParseDataXiajiProcess::parseData(record.left(393)));
}

void TstXiaji::two_records_and_a_partial_one_give_two_tariffs()
{
    sim::TmsRecord second = usableRecord();
    second.terminalID = QStringLiteral("10000002");
    m_tms->setRecords(QStringLiteral("*"), QStringLiteral("*"), {usableRecord(), second});
    // Ten bytes after two whole records form a partial record at the tail.
    m_tms->setTrailingBytes(QByteArray(10, 'P'));
    XiajiProcess p;
    Run run;
    download(p, run);
    QTRY_COMPARE(run.calls, 1);
    QVERIFY(run.usable);
    auto* cert = LYTCertificate::shareLYTCertificate();
    // The stored reply keeps all 2 x 394 + 10 = 798 bytes, tail included.
    QCOMPARE(cert->totalData().size(), 394 * 2 + 10);
    QCOMPARE(cert->totalData().right(10), QByteArray(10, 'P'));
    // parseReply reads only whole records, so the 10-byte tail adds no tariff.
    const auto tariffs = ParseDataXiajiProcess::parseReply(cert->totalData());
    QCOMPARE(tariffs.size(), 2);
    QCOMPARE(tariffs[1]->terminalID(), QStringLiteral("10000002"));
    // The stored tariff is the first record's, terminal 10000001, not the second's.
    QVERIFY(cert->tariff());
    QCOMPARE(cert->tariff()->terminalID(), QStringLiteral("10000001"));
    QCOMPARE(cert->tariff()->merchantName(), QStringLiteral("维塔便利店"));
    // The record's t0 port is the simulated acquirer's listening port.
    QCOMPARE(cert->tariff()->t0Port(), QString::number(m_env->sim()->peer(QStringLiteral("hosts/acquirer"))->serverPort()));
    // A usable download hides the HUD once and shows no box.
    QCOMPARE(m_ui.hudHidden, 1);
    QVERIFY(m_ui.boxes.isEmpty());
    QCOMPARE(p.outcome(), XiajiProcess::Outcome::Usable);
}

void TstXiaji::download_outcomes_reach_the_completion_data()
{
    // setup picks how the TMS or network misbehaves; the other columns give the outcome, the boxes
    // shown, the disconnect count and whether a tariff was stored.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("disconnects");
    QTest::addColumn<bool>("tariffStored");
    const QStringList none;
    // Status 03 gives NotBound, one box and one disconnect, and the tariff is still stored.
    QTest::newRow("not bound to this merchant") << "src03" << int(XiajiProcess::Outcome::NotBound)
                                                << QStringList{"popup|温馨提示|此终端未被您绑定|确定"} << 1 << true;
    QTest::newRow("not approved") << "src05" << int(XiajiProcess::Outcome::NotApproved)
                                  << QStringList{"popup|温馨提示|参数未审核!|确定"} << 0 << true;
    // A usable status with a seven-digit terminal number is Malformed, yet it shows the same box
    // as the not-approved row.
    QTest::newRow("usable status, terminal number of 7") << "short-terminal" << int(XiajiProcess::Outcome::Malformed)
                                                         << QStringList{"popup|温馨提示|参数未审核!|确定"} << 0 << true;
    // Every link failure shows the same alert and stores no tariff.
    QTest::newRow("reset mid-reply") << "reset" << int(XiajiProcess::Outcome::LinkFailed)
                                     << QStringList{"alert|提示|初始化应用失败|确定"} << 0 << false;
    QTest::newRow("silent TMS") << "silent" << int(XiajiProcess::Outcome::LinkFailed)
                                << QStringList{"alert|提示|初始化应用失败|确定"} << 0 << false;
    QTest::newRow("no network") << "no-network" << int(XiajiProcess::Outcome::LinkFailed)
                                << QStringList{"alert|提示|初始化应用失败|确定"} << 0 << false;
    // An empty reply and a reply with no whole record end without any box.
    QTest::newRow("empty reply") << "empty" << int(XiajiProcess::Outcome::EmptyReply) << none << 0 << false;
    QTest::newRow("100 bytes, no whole record") << "short" << int(XiajiProcess::Outcome::NoRecord) << none << 0
                                                << false;
}

void TstXiaji::download_outcomes_reach_the_completion()
{
    QFETCH(QString, setup);
    QFETCH(int, outcome);
    QFETCH(QStringList, boxes);
    QFETCH(int, disconnects);
    QFETCH(bool, tariffStored);
    sim::TmsRecord r = usableRecord();
    if (setup == QLatin1String("src03"))
        r.src = QStringLiteral("03");
    if (setup == QLatin1String("src05"))
        r.src = QStringLiteral("05");
    if (setup == QLatin1String("short-terminal"))
        r.terminalID = QStringLiteral("1000001");
    // Two copies of the record, so a reset partway through the reply cuts into a reply that is
    // longer than one record.
    m_tms->setRecords(QStringLiteral("*"), QStringLiteral("*"), {r, r});
    if (setup == QLatin1String("reset"))
        m_tms->pushScript(sim::ReplyScript::resetMidReply(394 + 50));
    if (setup == QLatin1String("silent"))
        m_tms->pushScript(sim::ReplyScript::silent());
    if (setup == QLatin1String("empty"))
        m_tms->pushScript(sim::ReplyScript::closeEmpty());
    if (setup == QLatin1String("no-network"))
        pos::Settings::shared().setValue(QStringLiteral("device/network"), QStringLiteral("none"));
    if (setup == QLatin1String("short")) {
        m_tms->setRecords(QStringLiteral("*"), QStringLiteral("*"), {});
        m_tms->setTrailingBytes(QByteArray(100, 'x'));
    }
    // A terminal that was usable before: every failed download takes that away.
    LYTCertificate::shareLYTCertificate()->setIsSuccessOfPrevious(QStringLiteral("yes"));

    XiajiProcess p;
    Run run;
    download(p, run);
    // 5000 ms covers the silent row, which ends only after the read time-out.
    QTRY_COMPARE_WITH_TIMEOUT(run.calls, 1, 5000);
    QVERIFY(!run.usable);
    QCOMPARE(int(p.outcome()), outcome);
    QCOMPARE(m_ui.boxes, boxes);
    QCOMPARE(m_ui.disconnects, disconnects);
    QCOMPARE(m_ui.hudHidden, 1);
    // Only rows that got a parsable record store a tariff, even when the outcome is not usable.
    QCOMPARE(bool(LYTCertificate::shareLYTCertificate()->tariff()), tariffStored);
    // Every failed outcome turns the earlier "yes" into "no".
    QCOMPARE(LYTCertificate::shareLYTCertificate()->isSuccessOfPrevious(), QStringLiteral("no"));
    // For the short reply, the 100 bytes are kept even though no record could be read from them.
    if (setup == QLatin1String("short"))
        QCOMPARE(LYTCertificate::shareLYTCertificate()->totalData().size(), 100);
    // Waiting 50 ms shows that no path calls the completion a second time.
    QTest::qWait(50);
    QCOMPARE(run.calls, 1);
}

void TstXiaji::records_are_chosen_by_merchant_and_reader()
{
    sim::TmsRecord mine = usableRecord();
    mine.terminalID = QStringLiteral("20000002");
    // This record applies only to merchant M0001 with reader SN0001; the catch-all record set in
    // init still applies to everything else.
    m_tms->setRecords(QStringLiteral("M0001"), QStringLiteral("SN0001"), {mine});
    m_ui.merchantId = QStringLiteral("M0001");
    m_ui.csn = QStringLiteral("SN0001");
    {
        XiajiProcess p;
        Run run;
        download(p, run);
        QTRY_COMPARE(run.calls, 1);
        QVERIFY(run.usable);
        QCOMPARE(LYTCertificate::shareLYTCertificate()->tariff()->terminalID(), QStringLiteral("20000002"));
    }
    // The request carried the merchant id and csn taken from m_ui.
    QCOMPARE(m_tms->requests().size(), 1);
    QCOMPARE(m_tms->requests().first().merchantId, QStringLiteral("M0001"));
    QCOMPARE(m_tms->requests().first().csn, QStringLiteral("SN0001"));

    // Another reader of the same merchant falls back to the catch-all record.
    m_ui.csn = QStringLiteral("SN0002");
    XiajiProcess p;
    Run run;
    download(p, run);
    QTRY_COMPARE(run.calls, 1);
    QCOMPARE(LYTCertificate::shareLYTCertificate()->tariff()->terminalID(), QStringLiteral("10000001"));
}

void TstXiaji::completion_may_release_its_process()
{
    // The delayed path (status 03) and the link-failure path.
    for (const bool notBound : {true, false}) {
        // The status 03 path and the reset path each finish the process, and on each the
        // completion deletes it from inside its own call.
        sim::TmsRecord r = usableRecord();
        if (notBound)
            r.src = QStringLiteral("03");
        m_tms->setRecords(QStringLiteral("*"), QStringLiteral("*"), {r});
        if (!notBound)
            m_tms->pushScript(sim::ReplyScript::resetMidReply(100));
        int calls = 0;
        auto* p = new XiajiProcess;
        // After the completion returns, nothing still pending may reach the deleted process; the
        // 50 ms wait gives any such event its chance.
        p->start([&calls, p](bool) {
            ++calls;
            delete p;
        });
        QTRY_COMPARE(calls, 1);
        QTest::qWait(50);
        QCOMPARE(calls, 1);
    }
}

void TstXiaji::endless_reply_fails_within_its_bounds_data()
{
    // The deadline is in app seconds, scaled by 0.01: 600 is 6 real seconds and 40 is 400 ms.
    QTest::addColumn<int>("paceMs");        // 0: as fast as the terminal reads
    QTest::addColumn<qint64>("maxBytes");   // the reply limit set
    QTest::addColumn<double>("deadline");   // app seconds (0.01 real seconds each)
    // A TMS that streams records without end and never closes.
    QTest::newRow("past the byte limit") << 0 << qint64(256 * 1024) << 600.0;
    // One record every 5 ms keeps every 45-second read time-out from expiring.
    QTest::newRow("past the deadline") << 5 << qint64(1 << 30) << 40.0;
    // -1 leaves the limit key unset, so TcpSender::kMaxGatherBytes applies.
    QTest::newRow("default byte limit") << 0 << qint64(-1) << 600.0;
}

void TstXiaji::endless_reply_fails_within_its_bounds()
{
    QFETCH(int, paceMs);
    QFETCH(qint64, maxBytes);
    QFETCH(double, deadline);
    auto& settings = pos::Settings::shared();
    // Only positive values are written; otherwise the key stays removed by init.
    if (maxBytes > 0)
        settings.setValue(XiajiProcess::kMaxReplyBytesKey, maxBytes);
    if (deadline > 0)
        settings.setValue(XiajiProcess::kReplyDeadlineKey, deadline);
    m_tms->pushScript(sim::ReplyScript::endless(paceMs));
    // Marks an earlier success so the test can see the failure clear it.
    LYTCertificate::shareLYTCertificate()->setIsSuccessOfPrevious(QStringLiteral("yes"));

    XiajiProcess p;
    Run run;
    QElapsedTimer t;
    t.start();
    download(p, run);
    // 20 s is a bound on the test, well above the 6 s and 400 ms deadlines the process is given.
    QTRY_COMPARE_WITH_TIMEOUT(run.calls, 1, 20000);
    const qint64 took = t.elapsed();
    QVERIFY(!run.usable);
    QCOMPARE(p.outcome(), XiajiProcess::Outcome::LinkFailed);
    QCOMPARE(m_ui.boxes, QStringList{QStringLiteral("alert|提示|初始化应用失败|确定")});
    QCOMPARE(m_ui.hudHidden, 1);
    // Nothing of the stream was taken for a reply, and no more than the limit
    // was ever held.
    QVERIFY(LYTCertificate::shareLYTCertificate()->totalData().isEmpty());
    QVERIFY(!LYTCertificate::shareLYTCertificate()->tariff());
    QCOMPARE(LYTCertificate::shareLYTCertificate()->isSuccessOfPrevious(), QStringLiteral("no"));
    // The sender is still reachable after the completion, so the test can see how much it
    // gathered.
    QVERIFY(p.sender());
    // The bound is the limit set in settings, or the sender's default when none was set.
    const qint64 limit = maxBytes > 0 ? maxBytes : TcpSender::kMaxGatherBytes;
    QVERIFY2(p.sender()->totalData().size() <= limit, qPrintable(QString::number(p.sender()->totalData().size())));
    if (paceMs > 0) {
        // The deadline (400 ms) ended it, not a read time-out before it.
        QVERIFY2(took >= 400, qPrintable(QString::number(took)));
        // Paced records did arrive before the deadline, so the stream was flowing when it was cut
        // off.
        QVERIFY(p.sender()->totalData().size() > 0);
    } else {
        // More than half the limit was gathered, so the byte limit stopped the stream, not some
        // earlier time-out.
        QVERIFY(p.sender()->totalData().size() > limit / 2);
    }
}

QTEST_GUILESS_MAIN(TstXiaji)
#include "tst_xiaji.moc"
