/*
 * Simulates a card reader peripheral behind a line protocol: each central session attaches with a
 * sink, sends verbs such as SCAN, CONNECT, WRITE and SIM, and gets lines back. Bytes written to
 * the write characteristic are put back together into request frames. These are answered by
 * scripted replies or by the command table in answerFor, and the answers go out as notifications
 * cut to notifySize. Card reads and keypad PINs run as one pending Job, which sends wait frames
 * until a script resolves it or the reader timeout passes. A generation counter, bumped on
 * connect, abort, link drop and reset, lets delayed actions see that the link they served is gone.
 */
#include "ReaderPeripheral.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QJsonDocument>
#include <QTimer>
#include <cmath>

namespace sim {

namespace {
constexpr int kMaxRequest = 4096; // a request frame longer than this is garbage

// Builds the two-byte status word that ends every answer.
QByteArray sw(quint8 a, quint8 b)
{
    QByteArray s(2, '\0');
    s[0] = char(a);
    s[1] = char(b);
    return s;
}
const QByteArray kOk = sw(0x90, 0x00);

// Builds a ten-byte link frame header. Byte 0 is the frame kind, bytes 1 to 4 hold the data length
// little-endian, and byte 7 holds a status; the rest are zero. A length of 300 gives 2C 01 00 00.
QByteArray frameHeader(quint8 first, quint32 len, quint8 status)
{
    QByteArray h(10, '\0');
    h[0] = char(first);
    h[1] = char(len & 0xFF);
    h[2] = char((len >> 8) & 0xFF);
    h[3] = char((len >> 16) & 0xFF);
    h[4] = char((len >> 24) & 0xFF);
    h[7] = char(status);
    return h;
}

// A card number as packed BCD, F-filled when its count of digits is odd.
QByteArray packDigits(const QString& digits)
{
    QString d = digits;
    // Thirteen digits become 7 bytes, with F as the last low nibble.
    if (d.size() % 2)
        d += QLatin1Char('F');
    return QByteArray::fromHex(d.toLatin1());
}

// Builds a record of tag, one length byte and the value. Values over 255 bytes are cut to 255 so
// that the length byte stays true.
QByteArray record(quint8 tag, const QByteArray& value)
{
    QByteArray r;
    r.append(char(tag));
    r.append(char(quint8(qMin<int>(value.size(), 255))));
    r.append(value.left(255));
    return r;
}

// Empty text does not count as digits, so a missing PAN fails the check.
bool allDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}
} // namespace

// Holds the one pending card read or keypad PIN. generation is the link generation when the job
// started. script is the card or PIN taken from the queue. resolveAtMs is when it answers,
// measured from started. tick is the wait-frame timer the job owns.
struct ReaderPeripheral::Job {
    enum Kind { Card, Pin } kind;
    quint64 generation;
    QElapsedTimer started;
    std::optional<QJsonObject> script;
    qint64 resolveAtMs = 0;
    QTimer* tick = nullptr;
};

ReaderPeripheral::ReaderPeripheral(QObject* parent)
    : QObject(parent)
{
    // POS_TIME_SCALE multiplies every simulated delay. A value that is not a positive number
    // leaves m_scale as it was initialised.
    const QByteArray scale = qgetenv("POS_TIME_SCALE");
    if (!scale.isEmpty() && scale.toDouble() > 0)
        m_scale = scale.toDouble();
    resetState();
}

ReaderPeripheral::~ReaderPeripheral()
{
    cancelJob();
}

// Leaves the sessions, the link holder, the radio state, autoCard, autoPin and the time scale as
// they are. It bumps the generation so that pending delayed actions lapse.
void ReaderPeripheral::resetState()
{
    cancelJob();
    ++m_generation;
    m_id = QStringLiteral("SIM-READER-0001");
    m_name = QStringLiteral("ZT-M60-SIM");
    m_productNumber = QStringLiteral("QDM-M60-10001");
    m_serial = QByteArray::fromHex("5a54303030313233");
    m_csn = QByteArray::fromHex("0102030405060708");
    m_mac = QByteArray::fromHex("74F8DB7E1234");
    m_chunkAnswer = 100;
    m_notifySize = 100;
    m_waitInterval = 1.0;
    m_readerTimeout = 60.0;
    m_abortAnswer = true;
    m_decoys.clear();
    m_master = crypto::masterKey();
    m_dataKey.reset();
    m_pinKey.reset();
    m_macKey.reset();
    m_lastPan.clear();
    m_cards.clear();
    m_pins.clear();
    m_replies.clear();
    m_log.clear();
    m_writeSizes.clear();
    m_rx.clear();
}

int ReaderPeripheral::ms(double seconds) const
{
    // Turns seconds into real milliseconds under the time scale: 1.5 s at scale 0.1 gives 150 ms.
    // Zero or a negative value gives 0.
    return seconds > 0 ? int(std::llround(seconds * 1000.0 * m_scale)) : 0;
}

int ReaderPeripheral::openSession(Sink toCentral)
{
    // Session ids go up by one each time and are not reused.
    const int id = m_nextSession++;
    m_sessions.insert(id, std::move(toCentral));
    return id;
}

void ReaderPeripheral::closeSession(int session)
{
    m_sessions.remove(session);
    m_scanning.remove(session);
    // A DISCONNECTED is not sent here, because this session's sink has already been removed.
    if (session == m_connected)
        dropLink(false);
}

ReaderPeripheral::Sink ReaderPeripheral::attach(Sink toCentral)
{
    const int id = openSession(std::move(toCentral));
    QPointer<ReaderPeripheral> self(this);
    // The returned sink is the central's way in. The QPointer makes it do nothing once the
    // peripheral is destroyed, and the line BYE ends the session.
    return [self, id](const QByteArray& line) {
        if (!self)
            return;
        if (line == "BYE")
            self->closeSession(id);
        else
            self->receiveLine(id, line);
    };
}

void ReaderPeripheral::send(int session, const QByteArray& line)
{
    auto it = m_sessions.find(session);
    if (it != m_sessions.end() && *it)
        (*it)(line);
}

void ReaderPeripheral::broadcast(const QByteArray& line)
{
    const auto ids = m_sessions.keys();
    for (int id : ids)
        send(id, line);
}

void ReaderPeripheral::receiveLine(int session, const QByteArray& rawLine)
{
    // Lines are split at spaces: the verb comes first, then the device id for verbs that take one.
    const QByteArray line = rawLine.trimmed();
    const QList<QByteArray> f = line.split(' ');
    const QByteArray verb = f.value(0);
    const QString id = QString::fromUtf8(f.value(1));
    if (verb == "HELLO") {
        send(session, "STATE " + QByteArray::number(m_radio));
    } else if (verb == "SCAN") {
        // Scans are answered only in radio state 5. While a session holds the link the reader
        // stops advertising itself, but decoys still appear.
        if (m_radio != 5)
            return;
        m_scanning.insert(session);
        if (m_connected == 0)
            send(session, "ADV " + m_id.toUtf8() + " -50 " + m_name.toUtf8());
        for (const auto& d : m_decoys)
            send(session, "ADV " + d.first.toUtf8() + " -70 " + d.second.toUtf8());
    } else if (verb == "STOPSCAN") {
        m_scanning.remove(session);
    } else if (verb == "CONNECT") {
        // Connecting needs the right id, radio state 5, and no other session holding the link.
        if (id != m_id || m_radio != 5 || (m_connected != 0 && m_connected != session)) {
            send(session, "CONNECTFAILED " + id.toUtf8());
            return;
        }
        // A repeated CONNECT from the session that holds the link is acknowledged again without
        // resetting the link state.
        if (m_connected == session) {
            send(session, "CONNECTED " + id.toUtf8());
            return;
        }
        // A new link starts with notifications off, an empty receive buffer and a new generation,
        // so nothing from an earlier link carries over.
        m_connected = session;
        m_notifying = false;
        m_rx.clear();
        ++m_generation;
        send(session, "CONNECTED " + id.toUtf8());
    } else if (verb == "DISCONNECT") {
        if (id == m_id && m_connected == session) {
            dropLink(false);
            send(session, "DISCONNECTED " + id.toUtf8());
        }
    } else if (verb == "DISCOVER") {
        if (id != m_id || m_connected != session)
            return;
        send(session, "SERVICE " + id.toUtf8() + " 180A 2A29,2A24");
        send(session, "SERVICE " + id.toUtf8() + ' ' + kServiceUuid + ' ' + kWriteUuid + ',' + kNotifyUuid);
        send(session, "DISCOVERED " + id.toUtf8());
    } else if (verb == "NOTIFY") {
        if (id != m_id || m_connected != session)
            return;
        const QByteArray ch = f.value(2).toUpper();
        // Only the notify characteristic changes state. For any other characteristic, the reply
        // reports the current state unchanged.
        if (ch == kNotifyUuid)
            m_notifying = f.value(3) == "1";
        send(session, "NOTIFYING " + id.toUtf8() + ' ' + ch + ' ' + (m_notifying ? "1" : "0"));
    } else if (verb == "WRITE") {
        if (id != m_id || m_connected != session)
            return;
        const QByteArray ch = f.value(2).toUpper();
        // Writes to any other characteristic are answered ERR, and their bytes are dropped.
        const bool ok = ch == kWriteUuid;
        send(session, "WRITTEN " + id.toUtf8() + ' ' + ch + (ok ? " OK" : " ERR"));
        if (ok) {
            // Each write's size is logged before its bytes join the frame buffer, so tests can
            // check how the central splits its frames.
            const QByteArray bytes = QByteArray::fromHex(f.value(3));
            m_writeSizes << int(bytes.size());
            handleWrite(bytes);
        }
    } else if (verb == "SIM") {
        // SIM lines read "SIM verb {json}", and the search for the space starts after "SIM ". So
        // "SIM card {...}" gives the verb card and those arguments. Without JSON the arguments are
        // empty.
        const int sp = line.indexOf(' ', 4);
        const QString v = QString::fromUtf8(sp < 0 ? line.mid(4) : line.mid(4, sp - 4));
        const QJsonObject args = sp < 0 ? QJsonObject() : QJsonDocument::fromJson(line.mid(sp + 1)).object();
        const QJsonObject out = control(v, args);
        // An error key in the result is sent back as SIMERR. Any other result is sent back as
        // compact JSON after SIMOK.
        if (out.contains(QLatin1String("error")))
            send(session, "SIMERR " + out.value(QLatin1String("error")).toString().toUtf8());
        else
            send(session, "SIMOK " + QJsonDocument(out).toJson(QJsonDocument::Compact));
    } else if (verb == "BYE") {
        closeSession(session);
    }
}

// ---- Link frames -----------------------------------------------------------

void ReaderPeripheral::handleWrite(const QByteArray& bytes)
{
    // Writes may split or join frames, so bytes collect in m_rx and each pass takes one whole
    // frame off the front.
    m_rx += bytes;
    while (!m_rx.isEmpty()) {
        const quint8 first = quint8(m_rx[0]);
        // A 0x72 frame is a bare 10-byte abort header with no data. It is handled only once all
        // ten bytes are in.
        if (first == 0x72) {
            if (m_rx.size() < 10)
                return;
            m_rx.remove(0, 10);
            handleAbort();
            continue;
        }
        if (first != 0x6F) {
            m_rx.remove(0, 1); // not the start of a frame: resynchronise
            continue;
        }
        if (m_rx.size() < 10)
            return;
        // The length is little-endian in bytes 1 to 4, as frameHeader writes it, so 0E 00 00 00
        // means 14 data bytes after the header.
        const quint32 len = quint8(m_rx[1]) | (quint8(m_rx[2]) << 8) | (quint8(m_rx[3]) << 16) | (quint32(quint8(m_rx[4])) << 24);
        // An oversized length clears the whole buffer instead of waiting for more data.
        if (len > kMaxRequest) {
            m_rx.clear();
            return;
        }
        // A partial frame stays in m_rx until later writes complete it.
        if (quint32(m_rx.size()) < 10 + len)
            return;
        const QByteArray cmd = m_rx.mid(10, int(len));
        m_rx.remove(0, int(10 + len));
        handleFrame(cmd);
    }
}

void ReaderPeripheral::handleAbort()
{
    // Whatever runs is dropped: no late reply leaves after this point.
    cancelJob();
    ++m_generation;
    m_log << QByteArrayLiteral("ABORT");
    // With abortAnswer off, the abort is taken silently and no 0x81 frame goes back.
    if (m_abortAnswer)
        sendNotification(frameHeader(0x81, 0, 0x00));
}

void ReaderPeripheral::sendNotification(const QByteArray& bytes)
{
    // Nothing is sent while no session holds the link. The m_notifying flag is not checked here.
    if (m_connected == 0)
        return;
    send(m_connected, "VALUE " + m_id.toUtf8() + ' ' + kNotifyUuid + ' ' + bytes.toHex());
}

void ReaderPeripheral::sendReply(const QByteArray& data)
{
    // The whole reply frame is cut into notifications of notifySize bytes. 30 data bytes make a
    // 40-byte frame, which at size 16 goes out as 16, 16 and 8 bytes.
    const QByteArray frame = frameHeader(0x80, quint32(data.size()), 0x00) + data;
    const int step = qMax(1, m_notifySize);
    for (int i = 0; i < frame.size(); i += step)
        sendNotification(frame.mid(i, step));
}

void ReaderPeripheral::sendWaitFrame()
{
    // A wait frame is an empty 0x80 frame with status 0x80.
    sendNotification(frameHeader(0x80, 0, 0x80));
}

void ReaderPeripheral::dropLink(bool tellCentral)
{
    cancelJob();
    // Bumping the generation makes pending delayed replies and job timers lapse.
    ++m_generation;
    const int was = m_connected;
    m_connected = 0;
    m_notifying = false;
    m_rx.clear();
    // tellCentral is false when the central already knows, as after its own DISCONNECT or when its
    // session closes.
    if (tellCentral && was)
        send(was, "DISCONNECTED " + m_id.toUtf8());
}

void ReaderPeripheral::cancelJob()
{
    if (!m_job)
        return;
    if (m_job->tick) {
        m_job->tick->stop();
        // deleteLater is used because cancelJob can run from inside this timer's own timeout
        // handler, through pumpJob.
        m_job->tick->deleteLater();
    }
    delete m_job;
    m_job = nullptr;
}

void ReaderPeripheral::handleFrame(const QByteArray& cmd)
{
    m_log << cmd.toHex();
    // Scripted replies are used in order, and only the first one is checked. It applies when its
    // match hex is empty or is a prefix of the command. If it does not match, it stays queued and
    // the command goes to the normal table.
    if (!m_replies.isEmpty()) {
        QJsonObject r = m_replies.first();
        const QByteArray match = QByteArray::fromHex(r.value(QLatin1String("match")).toString().toLatin1());
        if (match.isEmpty() || cmd.startsWith(match)) {
            m_replies.removeFirst();
            const quint64 gen = m_generation;
            // The action captures the generation, so a delayed reply is dropped after an abort, a
            // reconnect or a drop.
            auto act = [this, r, gen] {
                if (gen != m_generation)
                    return;
                if (r.value(QLatin1String("disconnect")).toBool()) {
                    dropLink(true);
                } else if (r.contains(QLatin1String("notifications"))) {
                    for (const auto& n : r.value(QLatin1String("notifications")).toArray())
                        sendNotification(QByteArray::fromHex(n.toString().toLatin1()));
                } else if (r.contains(QLatin1String("hex"))) {
                    sendReply(QByteArray::fromHex(r.value(QLatin1String("hex")).toString().toLatin1()));
                }
                // "silence": nothing at all.
            };
            const double delay = r.value(QLatin1String("delay")).toDouble();
            if (delay > 0)
                QTimer::singleShot(ms(delay), this, act);
            else
                act();
            return;
        }
    }
    bool deferred = false;
    const QByteArray answer = answerFor(cmd, &deferred);
    // Deferred commands answer later, from a job or a timer.
    if (!deferred && !answer.isNull())
        sendReply(answer);
}

// ---- Commands --------------------------------------------------------------

QByteArray ReaderPeripheral::answerFor(const QByteArray& cmd, bool* deferred)
{
    // A command is CLA INS P1 P2 Lc followed by exactly Lc data bytes. So a card read with Lc 0x0E
    // must be 19 bytes long, and any other size gets 67 00.
    if (cmd.size() < 5)
        return sw(0x67, 0x00);
    const quint8 cla = quint8(cmd[0]), ins = quint8(cmd[1]), p1 = quint8(cmd[2]), p2 = quint8(cmd[3]);
    const int lc = quint8(cmd[4]);
    if (cmd.size() != 5 + lc)
        return sw(0x67, 0x00);
    const QByteArray data = cmd.mid(5);

    if (cla == 0xFE && ins == 0x09) { // chunk size
        // A negative configured chunk size makes this command answer 6D 00.
        if (m_chunkAnswer < 0)
            return sw(0x6D, 0x00);
        // The answer is 0x01 followed by the size as 16 bits big-endian, then 90 00: 100 gives 01
        // 00 64 90 00.
        QByteArray a;
        a.append(char(0x01));
        a.append(char((m_chunkAnswer >> 8) & 0xFF));
        a.append(char(m_chunkAnswer & 0xFF));
        return a + kOk;
    }
    if (cla == 0xF0 && ins == 0xCF) // MAC address
        return m_mac.isEmpty() ? sw(0x6D, 0x00) : m_mac + kOk;
    if (cla == 0xFE && ins == 0x01 && p1 == 0x01 && p2 == 0x06) { // serial number
        QByteArray a;
        a.append(char(0x00));
        a.append(char(m_serial.size()));
        return a + m_serial + kOk;
    }
    if (cla == 0xFE && ins == 0x01 && p1 == 0x01 && p2 == 0x03) { // product number, as text
        const QByteArray pn = m_productNumber.toLatin1();
        QByteArray a;
        a.append(char(0x00));
        a.append(char(pn.size()));
        return a + pn + kOk;
    }
    if (cla == 0xF0 && ins == 0xB0)
        return m_csn + kOk;
    if (cla == 0xF0 && ins == 0xA5) { // working key
        // A working key needs exactly 20 data bytes. P1 of 2, 3 or 4 picks the data, PIN or MAC
        // key slot.
        if (lc != 0x14 || p1 < 2 || p1 > 4)
            return sw(0x6A, 0x80);
        // When unwrapWorkingKey returns no key, the answer is 6A 88 and the slot keeps its old
        // key.
        auto key = crypto::unwrapWorkingKey(m_master.bytes(), data);
        if (!key)
            return sw(0x6A, 0x88); // check value does not match
        (p1 == 2 ? m_dataKey : p1 == 3 ? m_pinKey : m_macKey) = std::move(*key);
        return kOk;
    }
    if (cla == 0xF0 && ins == 0x88) { // card read
        // The card read answers later from a Job. Here it returns nothing, with deferred set.
        if (lc != 0x0E)
            return sw(0x67, 0x00);
        *deferred = true;
        startCardRead();
        return {};
    }
    if (cla == 0xF0 && ins == 0x89 && p2 == 0x00) { // PIN on the keypad
        // The keypad check goes by the configured product number, so config can change it.
        if (m_productNumber.endsWith(QLatin1String("63250")))
            return sw(0x69, 0x85); // this reader has no keypad
        *deferred = true;
        startKeypadPin();
        return {};
    }
    if (cla == 0xF0 && ins == 0x89 && p2 == 0xFF) { // PIN from the phone
        if (lc != 8)
            return sw(0x67, 0x00);
        // Byte 0 is the PIN length, 4 to 12. The digits follow two per byte, high nibble first, so
        // 04 12 34 gives "1234". Any nibble above 9 rejects the PIN with 69 85.
        const quint8 n = quint8(data[0]);
        QByteArray digits;
        bool ok = n >= 4 && n <= 12;
        for (int i = 0; ok && i < n; ++i) {
            const quint8 b = quint8(data[1 + i / 2]);
            const int v = i % 2 == 0 ? b >> 4 : b & 0x0F;
            ok = v <= 9;
            digits.append(char('0' + v));
        }
        QByteArray status;
        QByteArray block = ok ? pinBlockFor(digits, &status) : QByteArray();
        Secret wipeDigits(digits);
        // The digit copy is overwritten with zero bytes once the block is built.
        digits.fill('\0');
        if (!ok)
            return sw(0x69, 0x85);
        return block.isEmpty() ? status : block + kOk;
    }
    if (cla == 0xF0 && ins == 0x86) { // MAC
        // A MAC needs a loaded MAC key; without one the answer is 69 85.
        if (!m_macKey)
            return sw(0x69, 0x85);
        return crypto::mac(m_macKey->bytes(), data) + kOk;
    }
    if (cla == 0xF0 && (ins == 0xD3 || ins == 0xD4))
        return kOk;
    if (cla == 0xF0 && ins == 0xCD) { // disconnect: the reader drops the link, no answer
        // The drop waits one turn of the event loop and is skipped if the generation changes
        // first.
        QTimer::singleShot(0, this, [this, gen = m_generation] {
            if (gen == m_generation)
                dropLink(true);
        });
        *deferred = true;
        return {};
    }
    return sw(0x6D, 0x00);
}

QByteArray ReaderPeripheral::pinBlockFor(const QByteArray& pinDigits, QByteArray* status)
{
    // A PIN block needs the PIN key and the PAN kept by cardReply from the last card read. If
    // either is missing, the status is 69 85.
    if (!m_pinKey || m_lastPan.isEmpty()) {
        *status = sw(0x69, 0x85);
        return {};
    }
    QByteArray block = crypto::encryptPinBlock(m_pinKey->bytes(), pinDigits, m_lastPan);
    if (block.isEmpty())
        *status = sw(0x69, 0x85);
    return block;
}

void ReaderPeripheral::startCardRead()
{
    cancelJob();
    // A new job replaces any pending one and takes the current generation.
    m_job = new Job{Job::Card, m_generation, {}, std::nullopt, 0, nullptr};
    m_job->started.start();
    pumpJob();
}

void ReaderPeripheral::startKeypadPin()
{
    cancelJob();
    m_job = new Job{Job::Pin, m_generation, {}, std::nullopt, 0, nullptr};
    m_job->started.start();
    pumpJob();
}

void ReaderPeripheral::pumpJob()
{
    if (!m_job)
        return;
    Job* job = m_job;
    // A job started before an abort, reconnect or drop is cancelled instead of resolved.
    if (job->generation != m_generation) {
        cancelJob();
        return;
    }
    auto& queue = job->kind == Job::Card ? m_cards : m_pins;
    const QJsonObject& autoScript = job->kind == Job::Card ? m_autoCard : m_autoPin;
    // An empty queue gets a copy of the auto script, if one is set. So each job with nothing
    // scripted resolves by that script.
    if (!job->script && queue.isEmpty() && !autoScript.isEmpty())
        queue << autoScript;
    if (!job->script && !queue.isEmpty()) {
        job->script = queue.takeFirst();
        // The delay counts from when the script is taken. A script taken 1.5 s into the wait with
        // a delay of 2 resolves at 3500 ms of the job's time.
        job->resolveAtMs = job->started.elapsed() + ms(job->script->value(QLatin1String("delay")).toDouble());
    }
    const qint64 now = job->started.elapsed();
    if (job->script && now >= job->resolveAtMs) {
        const QJsonObject s = *job->script;
        const QString kind = s.value(QLatin1String("kind")).toString();
        const bool pinJob = job->kind == Job::Pin;
        // The job is released before answering, so the answer and dropLink run with no job pending
        // and a new command can start one.
        cancelJob();
        if (kind == QLatin1String("silence"))
            return;
        if (kind == QLatin1String("disconnect")) {
            dropLink(true);
            return;
        }
        // Cancel, timeout, chipSwiped and readFailure send only their status word as the whole
        // answer, with no data and no 90 00.
        if (kind == QLatin1String("cancel"))
            return finishJob(sw(0x80, 0x05));
        if (kind == QLatin1String("timeout"))
            return finishJob(sw(0x80, 0x04));
        if (kind == QLatin1String("chipSwiped"))
            return finishJob(sw(0x80, 0x06));
        if (kind == QLatin1String("readFailure"))
            return finishJob(sw(0x6F, 0x00));
        // raw sends its hex exactly as given, status included.
        if (kind == QLatin1String("raw"))
            return finishJob(QByteArray::fromHex(s.value(QLatin1String("hex")).toString().toLatin1()));
        if (pinJob) { // a PIN typed on the keypad
            QByteArray digits = s.value(QLatin1String("pin")).toString().toLatin1();
            QByteArray status;
            const QByteArray block = pinBlockFor(digits, &status);
            Secret wipe(digits);
            digits.fill('\0');
            return finishJob(block.isEmpty() ? status : block + kOk);
        }
        bool ok = false;
        const QByteArray reply = cardReply(s, &ok);
        // A card that cardReply refuses is answered as a read failure, 6F 00.
        return finishJob(ok ? reply + kOk : sw(0x6F, 0x00));
    }
    // The reader timeout applies only while no script has been taken. A taken script with a long
    // delay outlasts it.
    if (!job->script && now >= ms(m_readerTimeout)) {
        cancelJob();
        return finishJob(sw(0x80, 0x04));
    }
    // Still waiting: a wait frame now and then, and a look at the clock.
    if (!job->tick) {
        // Each job has one tick timer. It sends a wait frame every waitInterval, at least 1 ms,
        // and then checks the job again.
        job->tick = new QTimer(this);
        job->tick->setInterval(qMax(1, ms(m_waitInterval)));
        const quint64 gen = job->generation;
        connect(job->tick, &QTimer::timeout, this, [this, gen] {
            if (!m_job || m_job->generation != gen)
                return;
            sendWaitFrame();
            pumpJob();
        });
        job->tick->start();
    }
    if (job->script) {
        const qint64 left = job->resolveAtMs - now;
        const quint64 gen = job->generation;
        // This single shot fires at the resolve time, so the job answers on time instead of at the
        // next tick.
        QTimer::singleShot(int(qMax<qint64>(0, left)), this, [this, gen] {
            if (m_job && m_job->generation == gen)
                pumpJob();
        });
    }
}

void ReaderPeripheral::finishJob(const QByteArray& data)
{
    sendReply(data);
}

QByteArray ReaderPeripheral::cardReply(const QJsonObject& card, bool* ok)
{
    *ok = false;
    const QString kind = card.value(QLatin1String("kind")).toString();
    // unknownType answers with a fixed record under lead byte 0x02 and leaves m_lastPan unchanged.
    if (kind == QLatin1String("unknownType")) {
        *ok = true;
        return QByteArray(1, char(0x02)) + record(0x01, packDigits(QStringLiteral("6222020000000000")));
    }
    const bool chip = kind == QLatin1String("chip");
    if (!chip && kind != QLatin1String("stripe"))
        return {};
    const QString pan = card.value(QLatin1String("pan")).toString();
    const QString track2 = card.value(QLatin1String("track2")).toString();
    const QString expiry = card.value(QLatin1String("expiry")).toString();
    // The PAN must be 13 to 19 digits and the data key must be loaded; otherwise ok stays false.
    if (!allDigits(pan) || pan.size() < 13 || pan.size() > 19 || !m_dataKey)
        return {};
    const QByteArray encTrack2 = crypto::encryptTrack2(m_dataKey->bytes(), track2);
    if (encTrack2.isEmpty())
        return {};
    // Kept for the PIN block of a later PIN command.
    m_lastPan = pan;
    QByteArray r;
    // Chip answers start with 0x01 and carry records 01 to 05: sequence number (01 when not
    // given), PAN, chip data, track 2 and expiry. Stripe answers start with 0x00 and carry records
    // 01 to 05: PAN, track 2, track 3, expiry and service code.
    if (chip) {
        r.append(char(0x01));
        r += record(0x01, QByteArray::fromHex(card.value(QLatin1String("cardSeq")).toString(QStringLiteral("01")).toLatin1()));
        r += record(0x02, packDigits(pan));
        r += record(0x03, QByteArray::fromHex(card.value(QLatin1String("icData")).toString().toLatin1()));
        r += record(0x04, encTrack2);
        if (!expiry.isEmpty())
            r += record(0x05, QByteArray::fromHex((expiry + QStringLiteral("31")).toLatin1())); // YYMMDD
    } else {
        r.append(char(0x00));
        r += record(0x01, packDigits(pan));
        r += record(0x02, encTrack2);
        const QString track3 = card.value(QLatin1String("track3")).toString();
        if (!track3.isEmpty())
            r += record(0x03, crypto::encryptTrack2(m_dataKey->bytes(), track3));
        if (!expiry.isEmpty())
            r += record(0x04, QByteArray::fromHex(expiry.toLatin1()));
        // An odd-length service code gets a leading 0 so it packs into whole bytes: 201 becomes 02
        // 01.
        const QString sc = card.value(QLatin1String("serviceCode")).toString();
        if (!sc.isEmpty())
            r += record(0x05, QByteArray::fromHex((sc.size() % 2 ? QStringLiteral("0") + sc : sc).toLatin1()));
    }
    // The data plus the two status bytes may not go over 502 bytes; a longer answer counts as a
    // refused card.
    if (r.size() + 2 > 502)
        return {};
    *ok = true;
    return r;
}


// ---- Scripting -------------------------------------------------------------

QJsonObject ReaderPeripheral::control(const QString& verb, const QJsonObject& a)
{
    QJsonObject out;
    if (verb == QLatin1String("card")) {
        // A card queued while a read is waiting is taken at once, subject to its own delay.
        m_cards << a;
        if (m_job && m_job->kind == Job::Card)
            pumpJob();
    } else if (verb == QLatin1String("pin")) {
        m_pins << a;
        if (m_job && m_job->kind == Job::Pin)
            pumpJob();
    } else if (verb == QLatin1String("reply")) {
        // Replies are matched against later commands in handleFrame.
        m_replies << a;
    } else if (verb == QLatin1String("config")) {
        if (a.contains(QLatin1String("name")))
            m_name = a.value(QLatin1String("name")).toString();
        if (a.contains(QLatin1String("id")))
            m_id = a.value(QLatin1String("id")).toString();
        if (a.contains(QLatin1String("autoCard")))
            m_autoCard = a.value(QLatin1String("autoCard")).toObject();
        if (a.contains(QLatin1String("autoPin")))
            m_autoPin = a.value(QLatin1String("autoPin")).toObject();
        if (a.contains(QLatin1String("productNumber")))
            m_productNumber = a.value(QLatin1String("productNumber")).toString();
        if (a.contains(QLatin1String("serial")))
            m_serial = QByteArray::fromHex(a.value(QLatin1String("serial")).toString().toLatin1());
        if (a.contains(QLatin1String("csn")))
            m_csn = QByteArray::fromHex(a.value(QLatin1String("csn")).toString().toLatin1());
        if (a.contains(QLatin1String("mac")))
            m_mac = QByteArray::fromHex(a.value(QLatin1String("mac")).toString().toLatin1());
        if (a.contains(QLatin1String("chunkAnswer")))
            m_chunkAnswer = a.value(QLatin1String("chunkAnswer")).toInt();
        if (a.contains(QLatin1String("notifySize")))
            m_notifySize = qBound(1, a.value(QLatin1String("notifySize")).toInt(), 512);
        if (a.contains(QLatin1String("waitInterval")))
            m_waitInterval = a.value(QLatin1String("waitInterval")).toDouble();
        if (a.contains(QLatin1String("readerTimeout")))
            m_readerTimeout = a.value(QLatin1String("readerTimeout")).toDouble();
        if (a.contains(QLatin1String("abortAnswer")))
            m_abortAnswer = a.value(QLatin1String("abortAnswer")).toBool();
        if (a.contains(QLatin1String("timeScale")))
            setTimeScale(a.value(QLatin1String("timeScale")).toDouble());
        // Decoys replace the whole list. Each entry is an [id, name] pair that is advertised next
        // to the reader.
        if (a.contains(QLatin1String("decoys"))) {
            m_decoys.clear();
            for (const auto& d : a.value(QLatin1String("decoys")).toArray()) {
                const auto pair = d.toArray();
                m_decoys << qMakePair(pair.at(0).toString(), pair.at(1).toString());
            }
        }
    } else if (verb == QLatin1String("radio")) {
        // A missing state means 5. Leaving state 5 drops the link without telling the central, and
        // every session hears the new state.
        m_radio = a.value(QLatin1String("state")).toInt(5);
        if (m_radio != 5 && m_connected)
            dropLink(false);
        broadcast("STATE " + QByteArray::number(m_radio));
    } else if (verb == QLatin1String("drop")) {
        dropLink(true);
    } else if (verb == QLatin1String("notify")) {
        const QByteArray bytes = QByteArray::fromHex(a.value(QLatin1String("hex")).toString().toLatin1());
        if (a.value(QLatin1String("anySession")).toBool()) {
            // A stray notification, also when no connection holds the link.
            broadcast("VALUE " + m_id.toUtf8() + ' ' + kNotifyUuid + ' ' + bytes.toHex());
        } else {
            sendNotification(bytes);
        }
    } else if (verb == QLatin1String("log")) {
        // The log reports the recorded commands as hex (ABORT for aborts) and the write sizes. It
        // also gives the link and notify flags, which keys are loaded, and whether a job is
        // waiting.
        QJsonArray cmds;
        for (const auto& c : m_log)
            cmds.append(QString::fromLatin1(c));
        out.insert(QLatin1String("commands"), cmds);
        QJsonArray sizes;
        for (int n : m_writeSizes)
            sizes.append(n);
        out.insert(QLatin1String("writeSizes"), sizes);
        out.insert(QLatin1String("connected"), m_connected != 0);
        out.insert(QLatin1String("notifying"), m_notifying);
        out.insert(QLatin1String("dataKey"), bool(m_dataKey));
        out.insert(QLatin1String("pinKey"), bool(m_pinKey));
        out.insert(QLatin1String("macKey"), bool(m_macKey));
        out.insert(QLatin1String("waiting"), m_job != nullptr);
    } else if (verb == QLatin1String("clearLog")) {
        m_log.clear();
        m_writeSizes.clear();
    } else if (verb == QLatin1String("clearScripts")) {
        // clearScripts leaves the auto scripts in place.
        m_cards.clear();
        m_pins.clear();
        m_replies.clear();
    } else if (verb == QLatin1String("reset")) {
        // A reset tells the central about the dropped link first, then restores the defaults.
        const bool wasConnected = m_connected != 0;
        if (wasConnected)
            dropLink(true);
        resetState();
    } else {
        out.insert(QLatin1String("error"), QStringLiteral("unknown verb"));
    }
    return out;
}

} // namespace sim
