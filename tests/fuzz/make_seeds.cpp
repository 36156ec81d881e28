// Writes the seed corpora of the fuzz targets from what the simulated peers
// send: host answers, parameter records, reader notifications and reply data,
// back-end JSON replies. Run it again when a peer's answers change:
//   build-fuzz/fuzz-make-seeds tests/fuzz
#include "AcquirerPeer.h"
#include "BackendLogin.h"
#include "BackendPeer.h"
#include "IsoFrame.h"
#include "ReaderPeripheral.h"
#include "SimHost.h"
#include "TmsPeer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QUrl>
#include <cstdio>
#include <functional>

namespace {

// Folder that save writes under; main points it at a different area before each group of seed
// makers runs, and save reads it at call time.
QString g_out;
// Counts each seed that could not be made or written and each peer that failed to start; any
// non-zero count makes main exit with 1, so a partial corpus is not reported as success.
int g_failures = 0;

// Writes one seed to g_out/target/name, making the target folder first; an open with WriteOnly
// replaces any earlier file of that name.
void save(const QString& target, const QString& name, const QByteArray& bytes)
{
    // The askers return empty bytes when a peer gives nothing back, so an empty seed is counted as
    // a failure instead of being written.
    if (bytes.isEmpty()) {
        std::fprintf(stderr, "no bytes for %s/%s\n", qPrintable(target), qPrintable(name));
        ++g_failures;
        return;
    }
    QDir().mkpath(g_out + QLatin1Char('/') + target);
    QFile f(g_out + QLatin1Char('/') + target + QLatin1Char('/') + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        ++g_failures;
    }
}

// Runs this thread's event loop in slices of at most 20 ms until done is true or ms milliseconds
// pass, so sockets and network replies can progress. done is called on every pass and once more at
// the end, so it must tolerate repeated calls.
bool waitFor(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// ---- Acquiring host: answer bodies (no length header) ----------------------------

QByteArray askAcquirer(quint16 port, const QString& type, const QMap<int, QString>& fields)
{
    // Sends one framed message and returns the answer body; an unconnected socket after 5 s gives
    // empty bytes.
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(5000))
        return {};
    s.write(sim::IsoFrame::framed(sim::IsoFrame::write(QByteArray("\x60\x00\x07\x00\x00", 5), type, fields)));
    QByteArray in;
    waitFor([&] {
        in += s.readAll();
        // The answer opens with a big-endian two-byte length of what follows: a prefix of 00 2A
        // (42) waits for 44 bytes in all. On timeout whatever arrived is kept.
        return in.size() >= 2 && in.size() >= 2 + ((uchar(in[0]) << 8) | uchar(in[1]));
    });
    // Drops the length prefix.
    return in.mid(2);
}

void acquirerSeeds()
{
    const QString t = QStringLiteral("fuzz_iso_answer_seeds");
    sim::AcquirerPeer host;
    host.setSignInKeys(QStringLiteral("0123456789ABCDEF0123456789ABCDEF01234567"
                                      "89ABCDEF0123456789ABCDEF0123456789ABCDEF"
                                      "FEDCBA9876543210FEDCBA9876543210FEDCBA98"));
    // Port 0 lets the system pick a free port, which each ask reads back through serverPort.
    if (!host.listen(QHostAddress::LocalHost, 0)) {
        ++g_failures;
        return;
    }
    const QMap<int, QString> signIn{{11, QStringLiteral("000123")}, {41, QStringLiteral("10000001")},
                                    {42, QStringLiteral("898100000000001")}, {60, QStringLiteral("00000001003")}};
    save(t, QStringLiteral("sign-in-approved"), askAcquirer(host.serverPort(), QStringLiteral("0800"), signIn));
    // The same request again after the host's response code changes, so the two sign-in seeds
    // differ only in the host's answer.
    host.setSignInResponseCode(QStringLiteral("97"));
    save(t, QStringLiteral("sign-in-declined"), askAcquirer(host.serverPort(), QStringLiteral("0800"), signIn));
    const QMap<int, QString> purchase{{2, QStringLiteral("6222020000000000018")}, {3, QStringLiteral("000000")},
                                      {4, QStringLiteral("000000012345")}, {11, QStringLiteral("000124")},
                                      {22, QStringLiteral("021")}, {25, QStringLiteral("00")},
                                      {41, QStringLiteral("10000001")}, {42, QStringLiteral("898100000000001")},
                                      {49, QStringLiteral("156")}, {60, QStringLiteral("22000001000")}};
    save(t, QStringLiteral("purchase"), askAcquirer(host.serverPort(), QStringLiteral("0200"), purchase));
}

// ---- Terminal management: parameter records -----------------------------------------

void tmsSeeds()
{
    const QString t = QStringLiteral("fuzz_tms_records_seeds");
    sim::TmsPeer tms;
    sim::TmsRecord usable;
    usable.merchantID = QStringLiteral("898100000000001");
    usable.terminalID = QStringLiteral("10000001");
    usable.merchantName = QStringLiteral("测试商户");
    usable.t1IP = QStringLiteral("127.0.0.1");
    usable.t1Port = QStringLiteral("6000");
    usable.fee = QStringLiteral("0.60");
    sim::TmsRecord second = usable;
    second.terminalID = QStringLiteral("10000002");
    second.fee = QStringLiteral("0.38");
    second.t0IP = QStringLiteral("127.0.0.1");
    second.t0Port = QStringLiteral("6001");
    // A record with only src set, without merchant, terminal or address fields.
    sim::TmsRecord unbound;
    unbound.src = QStringLiteral("03");
    const QByteArray one = tms.encodeRecord(usable);
    save(t, QStringLiteral("one-record"), one);
    save(t, QStringLiteral("two-records"), one + tms.encodeRecord(second));
    save(t, QStringLiteral("not-bound"), tms.encodeRecord(unbound));
    // Appends the first 100 bytes of the same record, so the target meets a trailing record cut
    // short.
    save(t, QStringLiteral("record-and-part"), one + one.left(100));
}

// ---- Card reader: notifications and reply data ----------------------------------------

struct ReaderSession {
    sim::ReaderPeripheral reader;
    // Handle returned by openSession and passed with every line sent.
    int session = 0;
    // Peripheral id from the latest ADV notification; CONNECT, NOTIFY and WRITE all use it.
    QByteArray id;
    // Each VALUE line's fourth field, decoded from hex.
    QList<QByteArray> values; // notifications since the last command

    ReaderSession()
    {
        // Scales the simulated reader's delays to a thousandth so seed making does not wait out
        // real timeouts.
        reader.setTimeScale(0.001);
        session = reader.openSession([this](const QByteArray& line) {
            const QList<QByteArray> f = line.split(' ');
            if (f.value(0) == "ADV")
                id = f.value(1);
            else if (f.value(0) == "VALUE" && f.size() >= 4)
                values << QByteArray::fromHex(f.value(3));
        });
        say("HELLO 1");
        say("SCAN");
        say("STOPSCAN");
        // The order matters: CONNECT and NOTIFY use id, which is only set once an ADV line has
        // come back.
        say("CONNECT " + id);
        say("NOTIFY " + id + ' ' + sim::ReaderPeripheral::kNotifyUuid + " 1");
    }
    void say(const QByteArray& line) { reader.receiveLine(session, line); }

    // Sends one command in a request frame; answers the notifications up to the
    // end of its reply frame (wait frames included), and the reply data.
    QList<QByteArray> command(const QByteArray& cmd, QByteArray* data)
    {
        // Cleared so that the reply is built only from notifications after this write.
        values.clear();
        // A 10-byte header, 0x6F, the command length as four little-endian bytes and five zero
        // bytes, then the command; a 5-byte command gives 6F 05 00 00 00 00 00 00 00 00.
        QByteArray frame(1, char(0x6F));
        const quint32 n = quint32(cmd.size());
        for (int i = 0; i < 4; ++i)
            frame.append(char((n >> (8 * i)) & 0xFF));
        frame.append(QByteArray(5, '\0'));
        frame += cmd;
        say("WRITE " + id + ' ' + sim::ReaderPeripheral::kWriteUuid + ' ' + frame.toHex());
        auto reply = [this] {
            QByteArray all = values.join();
            // Wait frames come before the reply; a reply frame's status byte is never 0x80.
            while (all.size() >= 10 && uchar(all[7]) == 0x80)
                all.remove(0, 10);
            return all;
        };
        waitFor([&] {
            const QByteArray r = reply();
            if (r.size() < 10)
                return false;
            // The reply's length sits in bytes 1 to 4, little-endian as in the request; the top
            // byte is widened first so its shift stays unsigned.
            const quint32 len = uchar(r[1]) | uchar(r[2]) << 8 | uchar(r[3]) << 16 | quint32(uchar(r[4])) << 24;
            return quint32(r.size()) >= 10 + len;
        });
        *data = reply().mid(10);
        // Returns every notification, wait frames included, so the frame seeds contain them too.
        return values;
    }
};

// The reply-frame target reads each notification after a byte holding its length less one.
QByteArray asChunks(const QList<QByteArray>& notifications)
{
    QByteArray out;
    for (const QByteArray& n : notifications) {
        // A 20-byte notification is preceded by 19 (0x13); storing the length less one lets a
        // single byte describe up to 256 bytes.
        out.append(char(n.size() - 1));
        out += n;
    }
    return out;
}

void readerSeeds()
{
    const QString frames = QStringLiteral("fuzz_reader_reply_frame_seeds");
    const QString answers = QStringLiteral("fuzz_reader_card_read_seeds");
    ReaderSession r;
    const struct {
        const char* name;
        QByteArray cmd;
    } plain[] = {
        {"chunk-size", QByteArray::fromHex("FE09000000")},
        {"serial-number", QByteArray::fromHex("FE01010600")},
        {"product-number", QByteArray::fromHex("FE01010300")},
        {"mac-address", QByteArray::fromHex("F0CF010000")},
    };
    // One session serves every command; each command's notifications go to the frame target and
    // its reply data to the card-read target, under the same name.
    for (const auto& c : plain) {
        QByteArray data;
        const auto n = r.command(c.cmd, &data);
        save(frames, QString::fromLatin1(c.name), asChunks(n));
        save(answers, QString::fromLatin1(c.name), data);
    }
    // Card reads: amount 1.00 (BCD), date and time, a purchase, 100 seconds.
    const QByteArray read = QByteArray::fromHex("F08800000E" "000000000100" "202612" "131430" "00" "64");
    const struct {
        const char* name;
        QJsonObject card;
    } cards[] = {
        {"card-unknown-type", {{QStringLiteral("kind"), QStringLiteral("unknownType")}, {QStringLiteral("delay"), 2.5}}},
        {"card-cancelled", {{QStringLiteral("kind"), QStringLiteral("cancel")}}},
        {"card-timeout", {{QStringLiteral("kind"), QStringLiteral("timeout")}}},
        {"card-raw-stripe", {{QStringLiteral("kind"), QStringLiteral("raw")},
                             {QStringLiteral("hex"), QStringLiteral("0001086222020000000000010208A1B2C3D4E5F60718040227129000")}}},
        {"card-raw-chip", {{QStringLiteral("kind"), QStringLiteral("raw")},
                           {QStringLiteral("hex"), QStringLiteral("010101010208622202000000000103045F2A020156040802A1B2C3D4E5F6070503271231"
                                                                  "9000")}}},
    };
    for (const auto& c : cards) {
        // Sets how the simulated reader answers the next card read, so the same read command
        // yields a different reply per entry.
        r.reader.control(QStringLiteral("card"), c.card);
        QByteArray data;
        const auto n = r.command(read, &data);
        save(frames, QString::fromLatin1(c.name), asChunks(n));
        save(answers, QString::fromLatin1(c.name), data);
    }
}

// ---- Back end: JSON reply bodies --------------------------------------------------------

void backendSeeds()
{
    const QString t = QStringLiteral("fuzz_json_reply_seeds");
    sim::SimHost host;
    host.addStandardPeers(sim::SimHost::defaultFixtures());
    // A peer that fails to start leaves no back-end seeds and counts as one failure.
    if (!host.startAll({})) {
        ++g_failures;
        return;
    }
    auto* backend = host.peerOf<sim::BackendPeer>();
    if (!backend) {
        ++g_failures;
        return;
    }
    QNetworkAccessManager net;
    // Posts a form to a route on the back end's port and returns the body once the reply finishes;
    // an unfinished or failed reply gives empty bytes, which save counts.
    auto post = [&](const QString& route, const QByteArray& form) {
        QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(backend->serverPort()).arg(route)));
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        QNetworkReply* reply = net.post(req, form);
        waitFor([reply] { return reply->isFinished(); });
        const QByteArray body = reply->readAll();
        // Deleted through the event loop, which the next waitFor runs.
        reply->deleteLater();
        return body;
    };
    save(t, QStringLiteral("login"), post(sim::kLoginRoute, "tel=13800000000&password=pass1234"));
    save(t, QStringLiteral("login-refused"), post(sim::kLoginRoute, "tel=13800000000&password=wrong"));
    // A route outside the back end's operations, to capture its reply to an unknown request.
    save(t, QStringLiteral("unknown-operation"), post(QStringLiteral("/small_agent/none.htm"), "a=1"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Exactly one argument, the seed root; a usage error exits with 2, apart from the 1 that means
    // seeds failed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER (the seed folders are made in FOLDER/<area>)\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    // Acquirer and management seeds go under transaction, reader seeds under readers and back-end
    // seeds under app; each group must run after its folder is set.
    g_out = root + QStringLiteral("/transaction");
    acquirerSeeds();
    tmsSeeds();
    g_out = root + QStringLiteral("/readers");
    readerSeeds();
    g_out = root + QStringLiteral("/app");
    backendSeeds();
    return g_failures == 0 ? 0 : 1;
}
