// The host link against the simulated acquiring host (length-header mode) and
// the simulated TMS (read-until-close mode), over real loopback sockets.
#include <ISO8583.h>
#include <TcpSender.h>

#include <AcquirerPeer.h>
#include <SimHost.h>
#include <TestEnv.h>
#include <TmsPeer.h>

#include <Clock.h>
#include <Settings.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QThread>
#include <QtTest>

namespace {
// Records what the completion saw: how many times it ran, the last result, and whether it ran on
// the application's main thread.
struct Seen {
    int calls = 0;
    JNSwiperResultPtr result;
    bool onMainThread = true;
};

QByteArray bytes(int n, char fill) { return QByteArray(n, fill); }

// A parameter request the simulated TMS accepts (built here by hand).
QByteArray tmsRequest()
{
    // The 153-byte request has fixed areas at offsets 0-2, 3-22, 81-82, 127-130, 131-150 and
    // 151-152, and every other byte is blank. These are the same offsets
    // request_has_the_fixed_layout checks for XiajiProcess::requestData.
    QByteArray q(153, ' ');
    q[0] = '\x02';
    q[1] = '\x00';
    q[2] = '\x80';
    q.replace(3, 20, QByteArray(20, '0'));
    q.replace(81, 2, "02");
    q.replace(127, 4, "1002");
    q.replace(131, 20, QByteArray(20, '\0'));
    q[151] = '1';
    q[152] = '\x03';
    return q;
}

// The sign-in frame for terminal 10000001 and merchant 898310000000001.
QByteArray signInFrame()
{
    // The frame is built the same way on every call, so the test can compare what the host
    // received with a fresh signInFrame().
    FieldList fields;
    for (const auto& [i, v] : QList<QPair<int, QString>>{{3, QStringLiteral("900000")},
                                                          {41, QStringLiteral("10000001")},
                                                          {42, QStringLiteral("898310000000001")},
                                                          {60, QStringLiteral("3101")}})
        fields.push_back(*FieldVal::createWithIndex(i, v));
    return ISO8583::frameWithFields(QStringLiteral("0800"), fields);
}
} // namespace

// One simulator serves every test; init resets both peers and the network setting before each test
// so nothing carries over.
class TstTcpSender : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void sign_in_reaches_the_host_byte_for_byte_and_the_answer_comes_without_header();
    void answer_in_three_chunks_is_delivered_whole();
    void peer_closing_before_announced_length_fails_once();
    void zero_length_header_fails();
    void silent_host_times_out_with_failure();
    void refused_connection_fails();
    void no_network_fails_before_begin_returns();
    void unusable_port_fails_before_begin_returns_data();
    void unusable_port_fails_before_begin_returns();
    void until_close_joins_chunks_on_orderly_close();
    void until_close_empty_on_orderly_close_is_empty_success();
    void until_close_reset_mid_reply_fails();
    void until_close_silent_peer_fails_after_read_timeout();
    void completion_may_release_its_sender_data();
    void completion_may_release_its_sender();
    void request_is_wiped_once_written();

private:
    // Returns a sender whose completion writes into seen, which is captured by reference and must
    // outlive the sender. untilClose turns on both setNoLenth and setIsMoreThanOnce, giving the
    // read-until-close mode used with the TMS; otherwise the length-header mode is used.
    std::unique_ptr<TcpSender> sender(const QByteArray& data, Seen& seen, quint16 port, bool untilClose = false);
    std::unique_ptr<TestEnv> m_env;
    sim::AcquirerPeer* m_host = nullptr;
    sim::TmsPeer* m_tms = nullptr;
};

void TstTcpSender::initTestCase()
{
    m_env = std::make_unique<TestEnv>(0.01); // 45 s -> 450 ms
    // Both peers listen on loopback ports the tests read back through serverPort().
    m_env->startSim();
    m_host = m_env->sim()->peerOf<sim::AcquirerPeer>();
    m_tms = m_env->sim()->peerOf<sim::TmsPeer>();
    QVERIFY(m_host && m_tms);
}

void TstTcpSender::init()
{
    // Each test starts with a network; tests that need "none" set it themselves, and the next init
    // undoes it.
    pos::Settings::shared().setValue(QStringLiteral("device/network"), QStringLiteral("wifi"));
    // Canned answers, announced lengths, scripts and trailing bytes are all cleared, so one test's
    // host behaviour never leaks into the next.
    m_host->clearRequests();
    m_host->clearCannedAnswer();
    m_host->clearAnnouncedLength();
    m_host->setDefaultScript({});
    m_tms->clearRequests();
    m_tms->setDefaultScript({});
    m_tms->setTrailingBytes({});
}

std::unique_ptr<TcpSender> TstTcpSender::sender(const QByteArray& data, Seen& seen, quint16 port, bool untilClose)
{
    auto s = std::make_unique<TcpSender>(data, [&seen](JNSwiperResultPtr r) {
        ++seen.calls;
        seen.result = std::move(r);
        // The completion is posted to the main event loop; this flag shows it did not run on a
        // socket or worker thread.
        seen.onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    s->setIp(QStringLiteral("127.0.0.1"));
    s->setPort(QString::number(port));
    // false here means the reply is read by its two-byte length header; true means it is gathered
    // until the peer closes.
    s->setNoLenth(untilClose);
    s->setIsMoreThanOnce(untilClose);
    return s;
}

void TstTcpSender::sign_in_reaches_the_host_byte_for_byte_and_the_answer_comes_without_header()
{
    const QByteArray answer = bytes(47, 'A');
    m_host->setCannedAnswer(answer); // framed as 00 2F + 47 bytes
    Seen seen;
    auto s = sender(signInFrame(), seen, m_host->serverPort());
    // begin only starts the exchange; the completion has not run yet when begin returns, unlike
    // the no-network case below.
    s->begin();
    QCOMPARE(seen.calls, 0); // later, on the main queue
    QTRY_COMPARE(seen.calls, 1);
    QVERIFY(seen.onMainThread);
    QVERIFY(seen.result->isSuccess());
    // The length header is stripped: the result holds the 47 answer bytes and nothing else.
    QCOMPARE(seen.result->value().toByteArray(), answer);

    QCOMPARE(m_host->requests().size(), 1);
    const sim::AcquirerRequest req = m_host->requests().first();
    // The host received exactly the bytes given to the sender, and its parser reads them as a 0800
    // with the three identity fields.
    QCOMPARE(req.frame, signInFrame());
    QVERIFY2(req.message.ok, qPrintable(req.message.error));
    QCOMPARE(req.message.type, QStringLiteral("0800"));
    QCOMPARE(req.message.text.value(41), QStringLiteral("10000001"));
    QCOMPARE(req.message.text.value(42), QStringLiteral("898310000000001"));
    QCOMPARE(req.message.text.value(60), QStringLiteral("3101"));
}

void TstTcpSender::answer_in_three_chunks_is_delivered_whole()
{
    // The simulated host's own sign-in answer, sent in three pieces.
    m_host->pushScript(sim::ReplyScript::chunked(3, 30));
    Seen seen;
    auto s = sender(signInFrame(), seen, m_host->serverPort());
    s->begin();
    QTRY_COMPARE(seen.calls, 1);
    QVERIFY(seen.result->isSuccess());
    const IsoAnswer a = ISO8583::readAnswer(seen.result->value().toByteArray());
    QVERIFY2(a.ok, qPrintable(a.error));
    QCOMPARE(a.messageType, QStringLiteral("0810"));
    QCOMPARE(a.value(39), QStringLiteral("00"));
    // Field 48 matching the simulator's sign-in keys shows the reassembled answer is complete and
    // in order.
    QCOMPARE(a.value(48), m_host->signInKeys());
}

void TstTcpSender::peer_closing_before_announced_length_fails_once()
{
    m_host->setCannedAnswer(bytes(60, 'B'));
    // The header announces 100 bytes but only 60 follow before the peer closes; that must be a
    // failure with a null value.
    m_host->setAnnouncedLength(100);
    Seen seen;
    auto s = sender(signInFrame(), seen, m_host->serverPort());
    s->begin();
    QTRY_COMPARE(seen.calls, 1);
    QVERIFY(!seen.result->isSuccess());
    QCOMPARE(seen.result->code(), int(JNSwiperResultFail));
    QVERIFY(seen.result->value().isNull());
    // 600 ms is longer than the 450 ms scaled read time-out, so a late time-out would show up as a
    // second call.
    QTest::qWait(600); // past every time-out: still once
    QCOMPARE(seen.calls, 1);
}

void TstTcpSender::zero_length_header_fails()
{
    // A header announcing zero bytes is a failure, even though one byte follows it.
    m_host->setCannedAnswer(QByteArray("x"));
    m_host->setAnnouncedLength(0);
    Seen seen;
    auto s = sender(signInFrame(), seen, m_host->serverPort());
    s->begin();
    QTRY_COMPARE(seen.calls, 1);
    QVERIFY(!seen.result->isSuccess());
}

void TstTcpSender::silent_host_times_out_with_failure()
{
    m_host->pushScript(sim::ReplyScript::silent());
    Seen seen;
    auto s = sender(signInFrame(), seen, m_host->serverPort());
    QElapsedTimer t;
    t.start();
    s->begin();
    // 5000 ms leaves room well above the scaled read time-out.
    QTRY_COMPARE_WITH_TIMEOUT(seen.calls, 1, 5000);
    QVERIFY(!seen.result->isSuccess());
    // The failure must come from the read time-out: at least kReadTimeout converted to real
    // milliseconds has passed, less 10 ms of slack for timer rounding.
    QVERIFY(t.elapsed() >= pos::Clock::instance().toRealMs(TcpSender::kReadTimeout) - 10);
}

void TstTcpSender::refused_connection_fails()
{
    // Listening on port 0 gets a free port; closing it right away leaves a port where a connect is
    // refused.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    Seen seen;
    auto s = sender(signInFrame(), seen, closedPort);
    s->begin();
    QTRY_COMPARE(seen.calls, 1);
    QVERIFY(!seen.result->isSuccess());
}

void TstTcpSender::no_network_fails_before_begin_returns()
{
    // With the network setting "none", begin fails synchronously: the completion has already run
    // once when begin returns.
    pos::Settings::shared().setValue(QStringLiteral("device/network"), QStringLiteral("none"));
    Seen seen;
    auto s = sender(signInFrame(), seen, m_host->serverPort());
    s->begin();
    QCOMPARE(seen.calls, 1);
    QVERIFY(!seen.result->isSuccess());
    // No socket was created, and the wait below confirms nothing reached the host and no second
    // call came.
    QVERIFY(!s->tcpSocket());
    QTest::qWait(100);
    QCOMPARE(m_host->requests().size(), 0);
    QCOMPARE(seen.calls, 1);
}

void TstTcpSender::unusable_port_fails_before_begin_returns_data()
{
    QTest::addColumn<QString>("port");
    // Each row is port text that must be rejected before any socket is opened.
    QTest::newRow("zero") << "0";
    QTest::newRow("past 65535, would wrap to 4465") << "70001";
    QTest::newRow("65536") << "65536";
    QTest::newRow("negative") << "-1";
    QTest::newRow("not a number") << "abc";
    QTest::newRow("digits and junk") << "8883x";
    QTest::newRow("empty") << "";
}

void TstTcpSender::unusable_port_fails_before_begin_returns()
{
    QFETCH(QString, port);
    Seen seen;
    // The sender starts with port 1 and then gets the bad text, so the failure comes from parsing
    // that text.
    auto s = sender(signInFrame(), seen, 1);
    s->setPort(port);
    s->begin();
    QCOMPARE(seen.calls, 1);
    QVERIFY(!seen.result->isSuccess());
    // A plain decimal text converts to its quint16 value.
    QCOMPARE(TcpSender::portNumber(QStringLiteral("8883")), quint16(8883));
}

void TstTcpSender::until_close_joins_chunks_on_orderly_close()
{
    sim::TmsRecord r;
    r.merchantID = QStringLiteral("898310000000009");
    r.terminalID = QStringLiteral("10000009");
    // Two identical records offered for any merchant and any reader.
    m_tms->setRecords(QStringLiteral("*"), QStringLiteral("*"), {r, r});
    m_tms->pushScript(sim::ReplyScript::chunked(3, 30));
    Seen seen;
    auto s = sender(tmsRequest(), seen, m_tms->serverPort(), true);
    s->begin();
    QTRY_COMPARE(seen.calls, 1);
    QVERIFY(seen.result->isSuccess());
    // In until-close mode the result is every byte received before the close, with no header
    // removed: here the two encoded records one after the other.
    QCOMPARE(seen.result->value().toByteArray(), m_tms->encodeRecord(r) + m_tms->encodeRecord(r));
    // readNumber counts the reads; the three-chunk reply needs at least three.
    QVERIFY(s->readNumber() >= 3);
}

void TstTcpSender::until_close_empty_on_orderly_close_is_empty_success()
{
    // An orderly close with nothing sent is a success with empty bytes, unlike a zero length
    // header, which fails.
    m_tms->pushScript(sim::ReplyScript::closeEmpty());
    Seen seen;
    auto s = sender(tmsRequest(), seen, m_tms->serverPort(), true);
    s->begin();
    QTRY_COMPARE(seen.calls, 1);
    QVERIFY(seen.result->isSuccess());
    QVERIFY(seen.result->value().toByteArray().isEmpty());
}

void TstTcpSender::until_close_reset_mid_reply_fails()
{
    m_tms->setRecords(QStringLiteral("*"), QStringLiteral("*"), {sim::TmsRecord{}, sim::TmsRecord{}});
    // A reset partway through the reply fails, and the bytes already read are dropped, not
    // delivered.
    m_tms->pushScript(sim::ReplyScript::resetMidReply(394 + 100));
    Seen seen;
    auto s = sender(tmsRequest(), seen, m_tms->serverPort(), true);
    s->begin();
    QTRY_COMPARE(seen.calls, 1);
    // The request arrived well formed, so the failure comes only from the reset.
    QCOMPARE(m_tms->requests().size(), 1);
    QVERIFY(m_tms->requests().first().wellFormed);
    QVERIFY(!seen.result->isSuccess());
    QVERIFY(seen.result->value().isNull());
}

void TstTcpSender::until_close_silent_peer_fails_after_read_timeout()
{
    // A TMS that never answers or closes ends only through the read time-out.
    m_tms->pushScript(sim::ReplyScript::silent());
    Seen seen;
    auto s = sender(tmsRequest(), seen, m_tms->serverPort(), true);
    s->begin();
    QTRY_COMPARE_WITH_TIMEOUT(seen.calls, 1, 5000);
    QVERIFY(!seen.result->isSuccess());
}

void TstTcpSender::completion_may_release_its_sender_data()
{
    // Four ways the completion is reached: a full answer, the read time-out, a reset, and the
    // synchronous no-network failure.
    QTest::addColumn<QString>("how");
    QTest::newRow("after an answer") << "answer";
    QTest::newRow("from the read time-out") << "silent";
    QTest::newRow("from a reset") << "reset";
    QTest::newRow("before begin returns") << "no-network";
}

void TstTcpSender::completion_may_release_its_sender()
{
    QFETCH(QString, how);
    if (how == QLatin1String("silent"))
        m_host->pushScript(sim::ReplyScript::silent());
    if (how == QLatin1String("reset"))
        m_host->pushScript(sim::ReplyScript::resetMidReply(5));
    if (how == QLatin1String("no-network"))
        pos::Settings::shared().setValue(QStringLiteral("device/network"), QStringLiteral("none"));
    int calls = 0;
    bool success = false;
    // The sender is created with no completion and gets one through setComplete; the completion
    // then deletes the sender from inside its own call.
    auto* s = new TcpSender(signInFrame(), nullptr);
    s->setComplete([&calls, &success, s](JNSwiperResultPtr r) {
        ++calls;
        success = r->isSuccess();
        delete s; // the driver lets its sender go in the completion
    });
    s->setIp(QStringLiteral("127.0.0.1"));
    s->setPort(QString::number(m_host->serverPort()));
    s->begin();
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 5000);
    // Only the answer row succeeds; the other three are failures.
    QCOMPARE(success, how == QLatin1String("answer"));
    QTest::qWait(100); // pending socket and timer events find nothing dangling
    QCOMPARE(calls, 1);
}

QTEST_GUILESS_MAIN(TstTcpSender)
// The request (a sale's carries the PIN block and track 2) is the sender's own
// SecureBuffer: taken over without a copy, wiped as soon as the connection has
// it, while the host still gets every byte.
void TstTcpSender::request_is_wiped_once_written()
{
    const QByteArray frame = signInFrame();
    pos::SecureBuffer request = pos::SecureBuffer::fromBytes(frame);
    // The buffer's data pointer is taken before the move so the test can check later that the
    // sender uses, and then wipes, these same bytes.
    const std::uint8_t* bytes = request.data();
    Seen seen;
    // This constructor takes the request as a SecureBuffer by move rather than as a QByteArray.
    TcpSender s(std::move(request), [&seen](JNSwiperResultPtr r) {
        ++seen.calls;
        seen.result = std::move(r);
    });
    QCOMPARE(s.request().data(), bytes); // moved, not copied
    QCOMPARE(s.request().size(), std::size_t(frame.size()));
    s.setIp(QStringLiteral("127.0.0.1"));
    s.setPort(QString::number(m_host->serverPort()));
    s.begin();
    QTRY_COMPARE(seen.calls, 1);
    QVERIFY(seen.result->isSuccess());
    QCOMPARE(m_host->requests().size(), 1);
    QCOMPARE(m_host->requests().first().frame, frame);
    // Once written, the request buffer is empty, yet the host still got every byte of the frame.
    QVERIFY(s.request().empty());
    // The storage is kept by the emptied buffer: every byte of it is zero.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes), frame.size()), QByteArray(frame.size(), '\0'));
}

#include "tst_tcpsender.moc"
