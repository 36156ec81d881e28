// The HTTP client and the request conventions, against the simulated peers over loopback.
#include "BackendPeer.h"
#include "Clock.h"
#include "Encrypt.h"
#include "FormBody.h"
#include "HttpPeer.h"
#include "JsonText.h"
#include "Networking.h"
#include "Settings.h"
#include "SimHost.h"
#include "TestEnv.h"
#include "WebErrProcessor.h"
#include "WebPeers.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>
#include <optional>

using sim::HttpScript;
using sim::HttpReply;

namespace {
// Collects what a completion received: called turns true on the first call, calls counts every
// call so a case can prove there was exactly one, and body keeps the last payload, where a null
// QByteArray marks a failed request.
struct Outcome {
    bool called = false;
    int calls = 0;
    QByteArray body;
};

// Waits (processing events) until the completion ran.
void waitFor(const Outcome& o, int ms = 20000)
{
    // QTRY_VERIFY_WITH_TIMEOUT keeps processing events while it waits, which the replies need in
    // order to finish; on a timeout it records the failure and returns from this helper only, so
    // the caller's own checks still run.
    QTRY_VERIFY_WITH_TIMEOUT(o.called, ms);
}

// Every reply object is gone and what it posted has run: nothing can call a completion any more.
void waitUntilSettled()
{
    // Replies are children of the shared manager, so an empty child list means each one has been
    // deleted, and no late finish, error or timer of theirs can reach a completion.
    QTRY_VERIFY_WITH_TIMEOUT(Networking::manager()->findChildren<QNetworkReply*>().isEmpty(), 20000);
    // Delivers what the replies posted before they went, such as a completion queued for the main
    // thread, so a second call would be counted before the caller checks calls.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The completion captures o by reference, so o must outlive every request started with it; each
// case keeps o on its stack and waits on it before returning.
Networking::BackData record(Outcome& o)
{
    return [&o](const QByteArray& b) {
        o.called = true;
        ++o.calls;
        o.body = b;
        // A failing QVERIFY here returns from the lambda only; it records a failure whenever a
        // completion runs on any thread but the application's main thread.
        QVERIFY(QThread::currentThread() == qApp->thread());
    };
}
} // namespace

// Each private slot is a QtTest case, a slot with a _data twin runs once per row added there, and
// init runs before every case.
class TstNetworking : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Owned by the simulation that env starts; kept here only to add routes and scripts and to
    // read the requests it recorded.
    sim::BackendPeer* backend = nullptr;

    QString appUrl(const QString& path) const
    {
        return QStringLiteral("http://%1%2").arg(pos::Settings::shared().hostAndPort(pos::HostRole::App), path);
    }

private slots:
    void initTestCase()
    {
        // Cases expect answers over real sockets; the time-out cases switch to the fast scale.
        env = std::make_unique<TestEnv>(TestEnv::kReplyScale);
        // The simulation must be running before peerOf can find the back end.
        env->startSim();
        backend = env->sim()->peerOf<sim::BackendPeer>();
        // The default success answer on the echo path; cases lay scripts over it, and init removes
        // those scripts again.
        backend->addRoute(QStringLiteral("/small_agent/echo.htm"), [](const sim::HttpRequest& r) {
            return HttpReply::json(R"({"rspCode":"0000","rspMsg":"ok"})");
        });
    }
    void init()
    {
        // Clearing both before every case keeps a script from reaching the next case and makes
        // requests().size() count only this case's traffic.
        backend->clearScripts();
        backend->clearRequests();
    }

    // Each row pairs the caller's body with the exact bytes the back end must receive; the suffix
    // is appended as it stands, so an empty body leads with "&".
    void formPostAppendsVersionSuffix_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("empty body keeps its leading &") << QString() << QByteArray("&version=2.0.0&type=I");
        QTest::newRow("suffix after the caller's parameters")
            << QStringLiteral("tel=1&password=2") << QByteArray("tel=1&password=2&version=2.0.0&type=I");
    }
    // One form POST must arrive as one POST carrying the caller's text plus the version and type
    // suffix, and the completion must run once with a reply that succeeded.
    void formPostAppendsVersionSuffix()
    {
        QFETCH(QString, body);
        QFETCH(QByteArray, sent);
        Outcome o;
        Networking::networkingWithHTTPOfPostTo(appUrl(QStringLiteral("/small_agent/echo.htm")), body, record(o));
        waitFor(o);
        QCOMPARE(backend->requests().size(), 1);
        QCOMPARE(backend->requests().first().method, QByteArray("POST"));
        QCOMPARE(backend->requests().first().body, sent);
        QCOMPARE(json::parseReply(o.body).succeeded(), true);
        QCOMPARE(o.calls, 1);
    }

    // The short POST sends the caller's body with no suffix: "a=1" arrives as "a=1".
    void shortPostSendsBodyUnchanged()
    {
        Outcome o;
        Networking::sendAsynchronousRequestWithPost(appUrl(QStringLiteral("/small_agent/echo.htm")), QStringLiteral("a=1"), record(o));
        waitFor(o);
        QCOMPARE(backend->requests().size(), 1);
        QCOMPARE(backend->requests().first().body, QByteArray("a=1"));
    }

    // A 500 status is not treated as a failed request: its body still reaches the completion, and
    // parsing it gives a reply that is not empty yet did not succeed.
    void errorStatusBodyIsHandedOver()
    {
        HttpScript s;
        s.reply = HttpReply{500, "<html>oops</html>", "text/html"};
        backend->script(QStringLiteral("/small_agent/echo.htm"), s);
        Outcome o;
        Networking::networkingWithHTTPOfPostTo(appUrl(QStringLiteral("/small_agent/echo.htm")), {}, record(o));
        waitFor(o);
        QCOMPARE(o.body, QByteArray("<html>oops</html>"));
        const auto reply = json::parseReply(o.body);
        // Not empty, unlike the null body that every failure case in failuresGiveNullBody
        // receives.
        QVERIFY(!reply.empty);
        QVERIFY(!reply.succeeded());
    }

    // Every way a request can fail reaches the completion as a null body, once.
    void failuresGiveNullBody_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no reply within the form POST's 60 s") << "post-silent";
        QTest::newRow("no reply within the GET's 45 s") << "get-silent";
        QTest::newRow("no reply within the short POST's 15 s") << "short-silent";
        QTest::newRow("connection reset") << "reset";
        QTest::newRow("empty body") << "empty";
        QTest::newRow("refused connection") << "refused";
        QTest::newRow("not a URL") << "bad-url";
        QTest::newRow("a body past the size limit") << "huge";
        QTest::newRow("connection lost in the middle of the body") << "truncated";
    }
    void failuresGiveNullBody()
    {
        QFETCH(QString, kind);
        const QString url = appUrl(QStringLiteral("/small_agent/echo.htm"));
        HttpScript s;
        // All three silent rows end in "silent", so each of them gets a peer that never answers.
        if (kind.endsWith(QLatin1String("silent")))
            s.noReply = true;
        if (kind == QLatin1String("reset"))
            s.reset = true;
        if (kind == QLatin1String("empty"))
            s.reply = HttpReply::json({});
        if (kind == QLatin1String("truncated")) {
            s.reply = HttpReply::json(R"({"rspCode":"0000","rspMsg":"a reply cut short"})");
            // The peer stops after the first 16 bytes of the body, so the connection ends partway
            // through it.
            s.truncateAt = 16;
        }
        if (kind == QLatin1String("huge"))
            s.reply = HttpReply::json(QByteArray(int(Networking::maxReplyBytes()) + 1024, 'x'));
        // "*" applies the script to every path on the back end.
        backend->script(QStringLiteral("*"), s);
        // Only the silent rows switch to the fast scale, so their 60, 45 and 15 second limits pass
        // quickly; the optional ties the scale to this case's scope.
        std::optional<ScopedTimeScale> fast;
        if (kind.endsWith(QLatin1String("silent")))
            fast.emplace(TestEnv::kFastScale);
        Outcome o;
        if (kind == QLatin1String("get-silent"))
            Networking::networkingWithHttpOfGetTo(url, record(o));
        else if (kind == QLatin1String("short-silent"))
            Networking::sendAsynchronousRequestWithPost(url, {}, record(o));
        else if (kind == QLatin1String("refused")) {
            // Listening on port 0 lets the system pick a free port; closing the probe right away
            // leaves that port with no listener, so the connection is refused.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            const quint16 port = probe.serverPort();
            probe.close();
            Networking::networkingWithHTTPOfPostTo(QStringLiteral("http://127.0.0.1:%1/x").arg(port), {}, record(o));
        } else if (kind == QLatin1String("bad-url"))
            Networking::networkingWithHTTPOfPostTo(QStringLiteral("http://%@ not a url/x"), {}, record(o));
        else
            Networking::networkingWithHTTPOfPostTo(url, {}, record(o));
        waitFor(o);
        // isNull, not isEmpty: an empty but non-null body would not count as a failure here.
        QVERIFY(o.body.isNull());
        // Counting only after every reply is gone catches a second completion, e.g. one from a
        // timer and another from an error on the same request.
        waitUntilSettled();
        QCOMPARE(o.calls, 1);
    }

    // A peer that handles a request and closes the connection without an
    // answer gets it once, whichever operation sent it and however the
    // connection closes (Qt would resend a request it can rewind, a GET
    // always); the completion gets no body, once.
    void sentOnceWhenClosedUnanswered_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("abrupt");
        for (const char* op : {"form POST", "form POST once", "GET", "short POST", "JSON POST", "plain GET", "HTTPS GET"}) {
            QTest::addRow("%s, orderly close", op) << QString::fromLatin1(op) << false;
            QTest::addRow("%s, reset", op) << QString::fromLatin1(op) << true;
        }
    }
    void sentOnceWhenClosedUnanswered()
    {
        QFETCH(QString, op);
        QFETCH(bool, abrupt);
        // A fresh connection object for each case: Qt's resend budget lives in
        // it, and one spent by an earlier case would hide a resend here.
        Networking::manager()->clearConnectionCache();
        HttpScript s;
        // The peer records the request and then closes without answering; abrupt picks a reset
        // over an orderly close.
        s.handleThenClose = true;
        s.resetAfterHandling = abrupt;
        const bool https = op == QLatin1String("HTTPS GET");
        // Only the HTTPS row uses the web-site peer; the cast gives both peers one base type for
        // clearing, scripting and reading requests.
        sim::HttpPeer* peer = https ? static_cast<sim::HttpPeer*>(env->sim()->peerOf<sim::WebSitePeer>()) : backend;
        // init clears only the back end, so the peer in use is cleared here as well.
        peer->clearRequests();
        peer->script(QStringLiteral("*"), s);
        const QString url = https ? QStringLiteral("https://%1%2").arg(pos::Settings::shared().hostAndPort(pos::HostRole::WebSite),
                                                                       sim::WebSitePeer::kVersionPath)
                                  : appUrl(QStringLiteral("/small_agent/echo.htm"));
        Outcome o;
        if (op == QLatin1String("form POST"))
            Networking::networkingWithHTTPOfPostTo(url, QStringLiteral("a=1"), record(o));
        else if (op == QLatin1String("form POST once"))
            Networking::networkingWithHTTPOfPostOnceTo(url, QStringLiteral("a=1"), record(o));
        else if (op == QLatin1String("short POST"))
            Networking::sendAsynchronousRequestWithPost(url, QStringLiteral("a=1"), record(o));
        else if (op == QLatin1String("JSON POST"))
            Networking::networkingWithHTTPOfPostToParameters(url, {{QStringLiteral("a"), 1}}, record(o));
        else if (op == QLatin1String("plain GET"))
            Networking::sendAsynchronousRequestWithGET(url, record(o));
        else
            Networking::networkingWithHttpOfGetTo(url, record(o));
        waitFor(o);
        QVERIFY(o.body.isNull());
        waitUntilSettled();
        // Cleared before the checks, because a failing QCOMPARE returns from the case and would
        // otherwise leave the close-without-answer script on the web-site peer, which init never
        // clears.
        peer->clearScripts();
        // A second request would have come before the reply object went.
        QCOMPARE(peer->requests().size(), 1);
        QCOMPARE(o.calls, 1);
        // Matches the three rows "GET", "plain GET" and "HTTPS GET".
        const bool get = op.endsWith(QLatin1String("GET"));
        QCOMPARE(peer->requests().first().method, get ? QByteArray("GET") : QByteArray("POST"));
        // For POST rows, a non-empty recorded body shows the request reached the peer whole, not
        // just its headers.
        QVERIFY(get || !peer->requests().first().body.isEmpty());
    }

    // A body sent in chunks is handed over whole; one cut before its last
    // chunk is never taken for an answer (Qt may end it without an error, but
    // what arrived is not a whole JSON object).
    void chunkedBodies_data()
    {
        QTest::addColumn<int>("cutAt");
        QTest::newRow("whole") << -1;
        QTest::newRow("cut between two chunks") << 16;
        QTest::newRow("cut inside a chunk") << 13;
    }
    void chunkedBodies()
    {
        QFETCH(int, cutAt);
        const QByteArray body = R"({"rspCode":"0000","rspMsg":"sent in chunks"})";
        HttpScript s;
        s.reply = HttpReply::json(body);
        // The body goes out in chunks; truncateAt -1 in the "whole" row sends every chunk.
        s.chunked = true;
        s.truncateAt = cutAt;
        backend->script(QStringLiteral("*"), s);
        Outcome o;
        Networking::networkingWithHTTPOfPostTo(appUrl(QStringLiteral("/small_agent/echo.htm")), {}, record(o));
        waitFor(o);
        // A negative cut means the whole body was sent, so it must arrive byte for byte.
        if (cutAt < 0) {
            QCOMPARE(o.body, body);
        } else {
            // A cut body is shorter and does not parse as a JSON object, so ok stays false even
            // when Qt ends the reply without an error.
            QVERIFY(o.body.size() < body.size());
            QVERIFY(!json::parseReply(o.body).ok);
        }
        waitUntilSettled();
        // Counted after settling, so a late second completion from the cut connection would show.
        QCOMPARE(o.calls, 1);
    }

    // The scaled clock: the short POST gives up after 15 app-seconds, the GET after 45.
    void timeOutsFollowTheClock()
    {
        HttpScript s;
        s.noReply = true;
        backend->script(QStringLiteral("*"), s);
        const QString url = appUrl(QStringLiteral("/small_agent/echo.htm"));
        QElapsedTimer t;
        qint64 getMs = -1, shortMs = -1;
        // At scale 0.01 an app-second lasts 10 ms: the 15 s limit becomes 150 ms and 45 s becomes
        // 450 ms, for the rest of this case.
        ScopedTimeScale scale(0.01); // 15 s -> 150 ms, 45 s -> 450 ms
        t.start();
        // Both requests start from the same timer start, and each completion stores the elapsed
        // time at which it ran.
        Networking::networkingWithHttpOfGetTo(url, [&](const QByteArray& b) { QVERIFY(b.isNull()); getMs = t.elapsed(); });
        Networking::sendAsynchronousRequestWithPost(url, {}, [&](const QByteArray& b) { QVERIFY(b.isNull()); shortMs = t.elapsed(); });
        // 5000 ms leaves ample room over the 450 ms GET limit.
        QTRY_VERIFY_WITH_TIMEOUT(getMs >= 0 && shortMs >= 0, 5000);
        // The lower bound allows 5 ms of timer slack; staying under 400 ms shows the short POST
        // used its own 15 s limit and not the GET's 45 s.
        QVERIFY2(shortMs >= 145 && shortMs < 400, qPrintable(QString::number(shortMs)));
        // Only a lower bound for the GET: it must not give up before its 45 app-seconds, less the
        // same slack.
        QVERIFY2(getMs >= 445, qPrintable(QString::number(getMs)));
    }

    void httpsVersionFileWithTrustedTestCa()
    {
        Outcome o;
        // Succeeds only because the environment's CA file vouches for the web-site peer's
        // certificate.
        Networking::networkingWithHttpOfGetTo(
            QStringLiteral("https://%1%2").arg(pos::Settings::shared().hostAndPort(pos::HostRole::WebSite), sim::WebSitePeer::kVersionPath),
            record(o));
        waitFor(o);
        const auto r = json::parseReply(o.body);
        QVERIFY(r.ok);
        // The version file the web-site peer serves must parse with verName equal to "2.0.0".
        QCOMPARE(r.text(QStringLiteral("verName")), QStringLiteral("2.0.0"));
    }

    void untrustedCertificateIsRefused()
    {
        // Without the test CA the certificate cannot be verified: no body, and
        // the log names the host and the setting that would trust it.
        auto& settings = pos::Settings::shared();
        // Saved so the case can put it back right after waitFor and before the check, so a failing
        // check, which returns from the case, cannot leave later cases without a CA file.
        const QString before = settings.caFile();
        settings.setValue(QStringLiteral("tls/caFile"), QString());
        // ignoreMessage fails the case if this warning is never logged, and keeps it out of the
        // output when it is.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
            "^TLS: the certificate of localhost:\\d+ cannot be verified .*no CA file is configured \\(tls/caFile\\)")));
        Outcome o;
        Networking::networkingWithHttpOfGetTo(
            QStringLiteral("https://%1/").arg(pos::Settings::shared().hostAndPort(pos::HostRole::WebSite)), record(o));
        waitFor(o);
        settings.setValue(QStringLiteral("tls/caFile"), before);
        QVERIFY(o.body.isNull());
    }

    // A CA file that holds no certificate is named in the log; the host it should have vouched for is refused.
    void caFileWithoutCertificateIsNamed()
    {
        auto& settings = pos::Settings::shared();
        const QString before = settings.caFile();
        // Written into the environment's directory, with text that holds no PEM block.
        const QString caFile = env->dir() + QStringLiteral("/not-a-certificate.pem");
        QFile f(caFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a certificate\n");
        f.close();
        settings.setValue(QStringLiteral("tls/caFile"), caFile);
        // Two warnings are expected: one when the file is read and yields no certificate, one when
        // the host is refused; escape keeps characters in the path from acting as pattern syntax.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^tls/caFile: no PEM certificate can be read from ")
                                                              + QRegularExpression::escape(caFile)));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^TLS: the certificate of localhost:\\d+ cannot be verified .*")
                                                              + QRegularExpression::escape(caFile)));
        Outcome o;
        Networking::networkingWithHttpOfGetTo(
            QStringLiteral("https://%1/").arg(pos::Settings::shared().hostAndPort(pos::HostRole::WebSite)), record(o));
        waitFor(o);
        // Restored before the check, as in untrustedCertificateIsRefused.
        settings.setValue(QStringLiteral("tls/caFile"), before);
        QVERIFY(o.body.isNull());
    }

    // Hostile values reach the back end unchanged and cannot add or override a parameter.
    void bodyBuilderKeepsHostileValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("ampersand and parameter") << QStringLiteral("a&shopperid=999");
        QTest::newRow("equals") << QStringLiteral("x=y=z");
        QTest::newRow("plus") << QStringLiteral("1+1");
        QTest::newRow("percent") << QStringLiteral("100%25 %zz");
        QTest::newRow("hash and space") << QStringLiteral("# a b");
        QTest::newRow("chinese") << QStringLiteral("维塔便利店");
        QTest::newRow("version override") << QStringLiteral("&version=9.9.9&type=A");
    }
    void bodyBuilderKeepsHostileValues()
    {
        QFETCH(QString, value);
        // The password value "p&w" carries an ampersand too, so both fields hold one.
        FormBody body{{QStringLiteral("tel"), value}, {QStringLiteral("password"), QStringLiteral("p&w")}};
        Outcome o;
        Networking::networkingWithHTTPOfPostTo(appUrl(QStringLiteral("/small_agent/echo.htm")), body.encoded(), record(o));
        waitFor(o);
        QCOMPARE(backend->requests().size(), 1);
        const auto pairs = backend->requests().first().formPairs();
        // Exactly four pairs, the two fields followed by version and type; a value that split into
        // more pairs or replaced version or type would change the count or the values below.
        QCOMPARE(pairs.size(), 4);
        QCOMPARE(pairs[0], qMakePair(QStringLiteral("tel"), value));
        QCOMPARE(pairs[1], qMakePair(QStringLiteral("password"), QStringLiteral("p&w")));
        QCOMPARE(pairs[2], qMakePair(QStringLiteral("version"), QStringLiteral("2.0.0")));
        QCOMPARE(pairs[3], qMakePair(QStringLiteral("type"), QStringLiteral("I")));
    }

    void ordinaryValuesGoOutAsTheyAre()
    {
        FormBody body{{QStringLiteral("merchantId"), QStringLiteral("100000000000001")},
                      {QStringLiteral("date"), QStringLiteral("2026-12-14 10:00:00")},
                      {QStringLiteral("url"), QStringLiteral("http://h/p?q")}};
        // Of these values only the space is escaped, as %20; digits, ":", "/" and "?" stay as
        // written.
        QCOMPARE(body.encoded(), QStringLiteral("merchantId=100000000000001&date=2026-12-14%2010:00:00&url=http://h/p?q"));
    }

    // Image fields: Base64's "+", "/" and "=" escaped (upper-case), nothing
    // else touched, never escaped twice by the body; no image, no value.
    void imageFields_data()
    {
        QTest::addColumn<QByteArray>("jpeg");
        QTest::addColumn<QString>("field");
        QTest::newRow("plus, slash, two pads") << QByteArray("\xFB\xFF\xBF\x00", 4) << "%2B%2F%2B%2FAA%3D%3D";
        QTest::newRow("one pad") << QByteArray("\xFF\xD8\xFF\xE0\x00", 5) << "%2F9j%2F4AA%3D";
        QTest::newRow("no pad") << QByteArray("abc") << "YWJj";
        // No image bytes give an empty field.
        QTest::newRow("nothing") << QByteArray() << "";
    }
    void imageFields()
    {
        QFETCH(QByteArray, jpeg);
        QFETCH(QString, field);
        // The field alone must carry the escapes of the expected text.
        QCOMPARE(FormBody::imageFormField(jpeg), field);
        FormBody body{{QStringLiteral("a"), QStringLiteral("1+1")}};
        body.addJpeg(QStringLiteral("img"), jpeg).add(QStringLiteral("b"), QStringLiteral("x/y"));
        // Inside a body the field stays as imageFormField gave it, so "%2B" is not escaped again;
        // an ordinary field escapes "+" in "1+1" as %2B but keeps "/" in "x/y".
        QCOMPARE(body.encoded(), QStringLiteral("a=1%2B1&img=%1&b=x/y").arg(field));
    }
    void imageFieldOfAnImage()
    {
        QImage image(64, 48, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        FormBody body;
        // The null image still adds a field, with an empty value, as the endsWith check shows.
        body.addImage(QStringLiteral("photo"), image, 0.4).addImage(QStringLiteral("none"), QImage(), 0.4);
        const QString text = body.encoded();
        QVERIFY(text.endsWith(QStringLiteral("&none=")));
        const QString field = body.value(QStringLiteral("photo"));
        // The photo field must equal the field built from the same image encoded as JPEG at the
        // same quality, 0.4.
        QCOMPARE(field, FormBody::imageFormField(FormBody::jpeg(image, 0.4)));
        QImage back;
        // Undoing the escapes, then the Base64, must give bytes that load as a JPEG again.
        QVERIFY(back.loadFromData(QByteArray::fromBase64(QByteArray::fromPercentEncoding(field.toLatin1())), "JPG"));
        QCOMPARE(back.size(), image.size());
        // JPEG has no transparency: drawn on white.
        QVERIFY(back.pixelColor(32, 24).lightness() > 245);
    }

    // The signature covers the raw values, in the operation's order, and the key is never sent.
    void signedRequestAndBackendMacCheck_data()
    {
        QTest::addColumn<bool>("tamper");
        QTest::addColumn<QString>("code");
        QTest::newRow("right mac accepted") << false << QStringLiteral("0000");
        QTest::newRow("wrong mac rejected") << true << sim::BackendPeer::kBadMac;
    }
    void signedRequestAndBackendMacCheck()
    {
        QFETCH(bool, tamper);
        QFETCH(QString, code);
        sim::BackendPeer::Operation op;
        // The peer checks the MAC over these fields in this order, while the body lists traceNo
        // first, so the signature must follow the given order and not the order of the fields.
        op.signOrder = {QStringLiteral("merchantId"), QStringLiteral("traceNo")};
        op.handler = [](const sim::HttpRequest&, const QMap<QString, QString>&) {
            return sim::BackendPeer::rsp(QStringLiteral("0000"), QStringLiteral("ok"));
        };
        backend->addOperation(QStringLiteral("/small_agent/signed.htm"), op);
        const QString key = QStringLiteral("DEMOKEY0000000000000000000000001");
        // traceNo holds "&" and "=", so a MAC computed over the encoded text instead of the raw
        // value would not match.
        FormBody body{{QStringLiteral("traceNo"), QStringLiteral("a&b=c")}, {QStringLiteral("merchantId"), QStringLiteral("100000000000001")}};
        // Signing with a different key gives a MAC the peer answers with kBadMac instead of
        // "0000".
        body.sign(tamper ? QStringLiteral("wrong") : key, {QStringLiteral("merchantId"), QStringLiteral("traceNo")});
        Outcome o;
        Networking::networkingWithHTTPOfPostTo(appUrl(QStringLiteral("/small_agent/signed.htm")), body.encoded(), record(o));
        waitFor(o);
        QCOMPARE(json::parseReply(o.body).text(QStringLiteral("rspCode")), code);
        QCOMPARE(backend->requests().size(), 1);
        // The request body must not contain the name merchantKey.
        QVERIFY(!backend->requests().first().body.contains("merchantKey"));
    }

    void md5FromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty is null") << QString() << QString();
        QTest::newRow("abc") << QStringLiteral("abc") << QStringLiteral("900150983CD24FB0D6963F7D28E17F72");
        QTest::newRow("utf-8 bytes") << QStringLiteral("维塔") << QStringLiteral("610B32A48EF4466761650ED63930A80D");
    }
    // A null text must give a null digest; the other rows give upper-case hex digests.
    void md5FromString()
    {
        QFETCH(QString, text);
        QFETCH(QString, digest);
        const QString got = Encrypt::md5FromString(text);
        QCOMPARE(got, digest);
        // QCOMPARE treats a null and an empty QString as equal, so nullness is compared on its
        // own.
        QCOMPARE(got.isNull(), digest.isNull());
    }

    void webErrTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("-1") << -1 << QString() << QStringLiteral("网络好像很差哦");
        QTest::newRow("-2") << -2 << QString() << QStringLiteral("数据解析错误，请您稍后再试");
        QTest::newRow("-3 without text") << -3 << QString() << QStringLiteral("未知错误");
        QTest::newRow("-4") << -4 << QString() << QStringLiteral("哟~，服务器开小差了，请您稍后再试吧");
        QTest::newRow("other") << 7 << QString() << QStringLiteral("未知错误");
        // A non-empty message is shown in place of the status's own text.
        QTest::newRow("a message wins") << -1 << QStringLiteral("x") << QStringLiteral("x");
        // "(null)" and "<null>" count as no message, so -3 falls back to its own text.
        QTest::newRow("-3 with a text the reply did not carry") << -3 << QStringLiteral("(null)") << QStringLiteral("未知错误");
        QTest::newRow("-3 with a JSON null") << -3 << QStringLiteral("<null>") << QStringLiteral("未知错误");
        // 100000 repeats come back as the first 500 followed by an ellipsis.
        QTest::newRow("a huge text is cut") << -3 << QStringLiteral("错").repeated(100000)
                                            << QStringLiteral("错").repeated(500) + QStringLiteral("…");
    }
    void webErrTexts()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(WebErrProcessor::textFor(status, message), shown);
    }

    // Replies that are not what a screen expects are failures, never crashes.
    void replyReading_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("success");
        // ok means the body parsed as a JSON object, and success means rspCode is the string
        // "0000", so the numeric 0 row parses but does not succeed.
        QTest::newRow("null") << QByteArray() << false << false;
        QTest::newRow("not json") << QByteArray("<html>") << false << false;
        QTest::newRow("array") << QByteArray("[1,2]") << false << false;
        QTest::newRow("truncated") << QByteArray("{\"rspCode\":\"00") << false << false;
        QTest::newRow("numeric code") << QByteArray("{\"rspCode\":0}") << true << false;
        QTest::newRow("success") << QByteArray("{\"rspCode\":\"0000\"}") << true << true;
    }
    void replyReading()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(bool, success);
        const auto r = json::parseReply(body);
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.succeeded(), success);
    }
};

// QTEST_MAIN creates the application object, whose event loop the replies need and whose thread
// the completion check compares against.
QTEST_MAIN(TstNetworking)
#include "tst_networking.moc"
