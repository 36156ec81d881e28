// Terminal list, bound test, binding and card-BIN lookup against the simulated
// back end and card-BIN service, with the boxes the wrapper shows.
#include "ReaderWorld.h"

#include <terminals/TerminalMgr.h>

#include <BackendPeer.h>
#include <BackendTerminals.h>
#include <HttpPeer.h>
#include <SimHost.h>
#include <WebPeers.h>

#include <SwipeInfo.h>

#include <QtTest>

class TstTerminalBinding : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void bound_test_data();
    void bound_test();
    void binding_replies_data();
    void binding_replies();
    void card_bin_lookup_data();
    void card_bin_lookup();

private:
    // Both accessors look the peer up through the world's simulator on every call, so they are
    // usable only once initTestCase has built m_world.
    sim::BackendPeer* backend() const { return m_world->env().sim()->peerOf<sim::BackendPeer>(); }
    sim::CardBinPeer* cardBin() const { return m_world->env().sim()->peerOf<sim::CardBinPeer>(); }
    std::unique_ptr<ReaderWorld> m_world;
    // The back end's fixtures as first loaded; init puts them back before every row, so bindings
    // made by one row never reach the next.
    QJsonObject m_fixtures;
};

void TstTerminalBinding::initTestCase()
{
    m_world = std::make_unique<ReaderWorld>();
    QVERIFY2(m_world->ok(), qPrintable(m_world->error()));
    // Taken once, before any case has bound a terminal.
    m_fixtures = backend()->fixtures();
}

void TstTerminalBinding::init()
{
    backend()->setFixtures(m_fixtures);
    backend()->clearScripts();
    backend()->clearRequests();
    cardBin()->clearScripts();
    cardBin()->clearRequests();
    // Clears the shared card record, so the card-BIN rows that expect no stored record see only
    // what their own lookup stored.
    SwipDataCache::sharedSwipData()->setCardInfo(nullptr);
    // Reading the box also discards it, so each case's takeBox later returns only a box that case
    // raised.
    m_world->takeBox();
}

void TstTerminalBinding::bound_test_data()
{
    QTest::addColumn<QStringList>("listed");   // serials bound to the merchant
    QTest::addColumn<QString>("tel");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<QString>("box");
    QTest::newRow("empty list") << QStringList() << ReaderWorld::kMobile << false << "";
    QTest::newRow("listed") << QStringList{QStringLiteral("AA01"), ReaderWorld::kSerial} << ReaderWorld::kMobile << true << "";
    // Only the upper-cased serial is bound, and the expected answer is false: the match is
    // case-sensitive.
    QTest::newRow("other case only") << QStringList{ReaderWorld::kSerial.toUpper()} << ReaderWorld::kMobile << false << "";
    // A mobile number with nothing bound under it; the row expects false together with the
    // wrapper's parse-error box.
    QTest::newRow("list refused") << QStringList() << QStringLiteral("13999999999") << false
                                  << "温馨提示|数据解析错误，请您稍后再试|确定";
}

void TstTerminalBinding::bound_test()
{
    QFETCH(QStringList, listed);
    QFETCH(QString, tel);
    QFETCH(bool, bound);
    QFETCH(QString, box);
    // Serials are always bound under kMobile, whatever tel the row queries, so the refused row
    // asks about a number with no list.
    for (const QString& s : listed)
        sim::bindTerminal(*backend(), ReaderWorld::kMobile, s);
    TerminalMgr mgr;
    QList<bool> answers;
    mgr.isTerminal(ReaderWorld::kSerial, tel, [&answers](bool b) { answers << b; });
    // Waits up to 10 s, running the event loop, for the asynchronous answer.
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, 10000);
    QCOMPARE(answers.first(), bound);
    // The box reads "title|message|button", as the data rows spell it, and is empty when none was
    // shown.
    QCOMPARE(m_world->takeBox(), box);
    // Whatever the answer, the last request must carry the number that was asked about.
    const auto req = backend()->requests().last();
    QCOMPARE(req.form().value(QStringLiteral("tel")), tel);
}

void TstTerminalBinding::binding_replies_data()
{
    QTest::addColumn<QByteArray>("reply"); // empty: the peer's own answer
    QTest::addColumn<bool>("noReply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("box");
    QTest::newRow("bound") << QByteArray() << false << 0 << "";
    // Each known returnCode maps to its own message, all with status -3.
    QTest::newRow("1111") << QByteArray(R"({"returnCode":"1111"})") << false << -3 << "温馨提示|设备号为空|确定";
    QTest::newRow("2222") << QByteArray(R"({"returnCode":"2222"})") << false << -3 << "温馨提示|绑定失败|确定";
    QTest::newRow("3333") << QByteArray(R"({"returnCode":"3333"})") << false << -3 << "温馨提示|设备号已存在|确定";
    // A code outside the table is shown with the code itself appended.
    QTest::newRow("code outside the table") << QByteArray(R"({"returnCode":"4567"})") << false << -3
                                            << "温馨提示|添加设备失败,code= 4567|确定";
    QTest::newRow("not JSON") << QByteArray("<html>") << false << -3 << "温馨提示|服务器连接失败, 请稍后重试|确定";
    // The connection is reset with no reply at all, which gives status -1 and the network box
    // rather than -3.
    QTest::newRow("no reply") << QByteArray() << true << -1 << "温馨提示|网络好像很差哦|确定";
}

void TstTerminalBinding::binding_replies()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, noReply);
    QFETCH(int, status);
    QFETCH(QString, box);
    sim::HttpScript script;
    if (!reply.isEmpty())
        script.reply = sim::HttpReply::json(reply);
    script.reset = noReply;
    // The route is scripted only when there is something to override; the "bound" row leaves the
    // peer to answer on its own.
    if (!reply.isEmpty() || noReply)
        backend()->script(QStringLiteral("/small_agent/appBundlingController.htm"), script);
    TerminalMgr mgr;
    QList<int> got;
    mgr.addTerminal(ReaderWorld::kSerial, ReaderWorld::kMobile, [&got](int s) { got << s; });
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 1, 10000);
    QCOMPARE(got.first(), status);
    QCOMPARE(m_world->takeBox(), box);
    const auto req = backend()->requests().last();
    // Compared byte for byte, so the field order and the form encoding are part of what is
    // checked.
    QCOMPARE(req.body, QByteArray("tel=13800000000&deviceNum=5a54303030313233"));
}

void TstTerminalBinding::card_bin_lookup_data()
{
    QTest::addColumn<QString>("cardNo");
    QTest::addColumn<QByteArray>("reply"); // empty: the peer's own answer
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("issuer");   // of the stored record; empty: none stored
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("sent");
    QTest::newRow("debit") << "6222021234567890123" << QByteArray() << 0 << "中国工商银行" << "" << true;
    QTest::newRow("credit") << "6259551234567890" << QByteArray() << 0 << "招商银行" << "" << true;
    // The peer knows no record for this BIN, so the request is sent but fails with -3 and the
    // unknown-error box.
    QTest::newRow("unknown BIN") << "9999991234567890" << QByteArray() << -3 << "" << "温馨提示|未知错误|确定" << true;
    // retCode "Y" with empty data still gives status 0, yet no record is stored or passed to the
    // callback.
    QTest::newRow("Y without data") << "6222021234567890123" << QByteArray(R"({"retCode":"Y","data":{}})") << 0 << "" << "" << true;
    // The '&' and '=' would add a parameter to the query; the row expects no request to reach the
    // service at all.
    QTest::newRow("not a card number") << "622202&x=1" << QByteArray() << -3 << "" << "温馨提示|未知错误|确定" << false;
}

void TstTerminalBinding::card_bin_lookup()
{
    QFETCH(QString, cardNo);
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QString, issuer);
    QFETCH(QString, box);
    QFETCH(bool, sent);
    if (!reply.isEmpty()) {
        sim::HttpScript script;
        script.reply = sim::HttpReply::json(reply);
        cardBin()->script(sim::kCardBinPath, script);
    }
    TerminalMgr mgr;
    QList<int> got;
    std::shared_ptr<CardInfo> info;
    // The callback keeps its own copy of the shared record; info stays null when none is passed.
    mgr.queryCardInfo(cardNo, [&](int s, std::shared_ptr<CardInfo> i) {
        got << s;
        info = i;
    });
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 1, 10000);
    QCOMPARE(got.first(), status);
    QCOMPARE(m_world->takeBox(), box);
    const auto stored = SwipDataCache::sharedSwipData()->cardInfo();
    // An empty issuer accepts either no record or a record without an issuer name, both in the
    // shared cache and in the callback.
    QCOMPARE(stored ? stored->issName() : QString(), issuer);
    QCOMPARE(info ? info->issName() : QString(), issuer);
    QCOMPARE(cardBin()->requests().size(), sent ? 1 : 0);
    if (sent) {
        QCOMPARE(cardBin()->requests().first().method, QByteArray("GET"));
        // The number goes into the query as given; every row that sends uses digits only.
        QCOMPARE(cardBin()->requests().first().query, QStringLiteral("cardNo=") + cardNo);
    }
}

QTEST_MAIN(TstTerminalBinding)
#include "tst_terminal_binding.moc"
