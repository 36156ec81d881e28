/*
 * Simulates the reader's side of the audio link. Phone PCM given to enqueueOutput builds up until
 * readPhoneFrame decodes a frame. Control frames are counted, and data frames are CRC-checked,
 * logged and answered by a script or by handle. handle answers the device check, the two settings
 * and chunk fetches itself, and forwards other commands as WRITE lines to the Bluetooth
 * peripheral, whose VALUE lines come back through peripheralLine and answerNumbered. queueReply
 * renders replies into the m_input sample queue, which run drains in 0.1 s blocks to the sink;
 * m_mutex guards the shared state.
 */
#include "AudioJackReader.h"
#include "ReaderPeripheral.h"

#include <QMetaObject>
#include <QThread>
#include <chrono>

#include <cmath>

namespace sim::audio {

// Returns nullopt while the samples hold no complete frame yet, so the caller keeps gathering
// samples. An empty vector means a frame ended with no usable bytes, and the caller then discards
// what it heard.
std::optional<std::vector<uint8_t>> readPhoneFrame(const std::vector<int16_t>& pcm, double samplesPerHalf,
                                                   int* controlBit)
{
    if (controlBit)
        *controlBit = -1;
    // Runs of one sign, counted in half-bits.
    std::vector<int> h;
    int sign = 0;
    int run = 0;
    auto flush = [&] {
        if (sign == 0 || run == 0)
            return;
        // A run is rounded to half-bits, with at least one: at 3 samples per half-bit, 7 samples
        // give 2 and 1 sample gives 1.
        const int n = std::max(1, int(std::lround(run / samplesPerHalf)));
        for (int k = 0; k < n; ++k)
            h.push_back(sign);
    };
    for (int16_t s : pcm) {
        // Samples between -1000 and 1000 keep the previous sign, so noise near zero does not split
        // a run.
        const int sg = s > 1000 ? 1 : s < -1000 ? -1 : sign;
        if (sg != sign) {
            flush();
            sign = sg;
            run = 0;
        }
        ++run;
    }
    flush();
    // Sync: a violation then a 0 bit; the preamble alternates every half-bit.
    std::size_t k = 1;
    // The search starts at 1 for two equal halves followed by two sign changes. The data's first
    // half-bit follows, at k + 4.
    while (k + 3 < h.size() && !(h[k] == h[k + 1] && h[k + 2] == -h[k + 1] && h[k + 3] == -h[k + 2]))
        ++k;
    // No sync found yet: more samples are needed.
    if (k + 3 >= h.size())
        return std::nullopt;
    std::size_t pos = k + 4;
    std::vector<uint8_t> bytes;
    int bits = 0;
    uint8_t cur = 0;
    int inGroup = 0;
    for (;;) {
        if (pos + 1 >= h.size())
            return std::nullopt;
        // Two equal halves within one bit slot are a violation, not a bit.
        if (h[pos] == h[pos + 1]) {
            // A violation: a sync (then a 0 bit) or the end (three violations).
            if (bytes.empty() && bits == 1) {
                // One bit and the end: a control frame.
                if (pos + 5 >= h.size())
                    return std::nullopt;
                // The bit is reported only when two more violations follow. Otherwise an empty
                // frame comes back with the control bit left at -1.
                if (h[pos + 2] == h[pos + 3] && h[pos + 4] == h[pos + 5] && controlBit)
                    *controlBit = cur & 1;
                return std::vector<uint8_t>{};
            }
            // A violation in the middle of a byte ends the frame with nothing usable.
            if (bits != 0)
                return std::vector<uint8_t>{}; // broken off mid-byte
            if (pos + 3 >= h.size())
                return std::nullopt;
            // A second violation right after the first means the end, and a third must follow.
            // Otherwise the violation was a sync for the next group.
            if (h[pos + 2] == h[pos + 3]) {
                if (pos + 5 >= h.size() || h[pos + 4] != h[pos + 5])
                    return std::nullopt;
                return bytes;
            }
            // This skips the violation and the 0 bit after it, which together make four half-bits.
            pos += 4;
            inGroup = 0;
            continue;
        }
        // At most four bytes may come between syncs.
        if (inGroup == 4)
            return std::vector<uint8_t>{}; // a fifth byte without a sync
        // A bit is 1 when its first half repeats the previous half-bit and 0 when the sign flips
        // there.
        const int bit = h[pos] == h[pos - 1] ? 1 : 0;
        // Bits arrive least significant first: 1,0,1,0,0,0,0,0 make 0x05.
        cur |= uint8_t(bit << bits);
        pos += 2;
        if (++bits == 8) {
            bytes.push_back(cur);
            cur = 0;
            bits = 0;
            ++inGroup;
        }
    }
}


namespace {
constexpr uint8_t kOk[] = {0x90, 0x00};

Reply make(Reply::Kind kind, std::vector<uint8_t> bytes = {}, double delaySeconds = 0)
{
    Reply r;
    r.kind = kind;
    r.bytes = std::move(bytes);
    r.delaySeconds = delaySeconds;
    return r;
}
} // namespace

// A baud rate of 0 gives 12 samples per half-bit, and any other value gives 3. now() is the steady
// clock divided by the scale and run's sleeps are multiplied by it, so a scale of 2 doubles the
// real time of each block.
AudioJackReader::AudioJackReader(int baudRate)
    : m_half(baudRate == 0 ? 12.0 : 3.0)
{
    m_channel.tailSamples = 0;
    const QByteArray scale = qgetenv("POS_TIME_SCALE");
    if (!scale.isEmpty() && scale.toDouble() > 0)
        m_scale = scale.toDouble();
}

AudioJackReader::~AudioJackReader()
{
    stopInput();
    // The Bluetooth reader's session ends with this reader (its sink points here).
    if (m_peripheral && m_closeSession && QThread::currentThread() == m_peripheral->thread())
        m_closeSession();
}

double AudioJackReader::now() const
{
    // An injected clock replaces the steady clock and the scale altogether.
    if (m_now)
        return m_now();
    const auto t = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(t).count() / m_scale;
}

void AudioJackReader::setTimeSource(std::function<double()> now, std::function<void(double)> sleep)
{
    std::lock_guard l(m_mutex);
    m_now = std::move(now);
    m_sleep = std::move(sleep);
}

void AudioJackReader::setTimeScale(double scale)
{
    std::lock_guard l(m_mutex);
    // A zero or negative scale falls back to 1.
    m_scale = scale > 0 ? scale : 1.0;
}

void AudioJackReader::setScript(Script script)
{
    std::lock_guard l(m_mutex);
    m_script = std::move(script);
}

void AudioJackReader::setChannel(const Channel& c)
{
    std::lock_guard l(m_mutex);
    m_channel = c;
    m_channel.tailSamples = 0;
}

void AudioJackReader::setEcho(double gain)
{
    std::lock_guard l(m_mutex);
    m_echo = gain;
}

void AudioJackReader::setDeviceInfo(const QByteArray& info)
{
    std::lock_guard l(m_mutex);
    // The cap is 255 because the device-check answer carries this length in one byte.
    m_deviceInfo = info.left(255);
}

void AudioJackReader::setChunkBytes(int bytes)
{
    std::lock_guard l(m_mutex);
    // For example, 0 becomes 1, and anything above kChunkBytes becomes kChunkBytes.
    m_chunkBytes = std::clamp(bytes, 1, kChunkBytes);
}

void AudioJackReader::resendNext(int frames)
{
    std::lock_guard l(m_mutex);
    m_resendNext = std::max(0, frames);
}

void AudioJackReader::waitBeforeAnswers(int count, double interval)
{
    std::lock_guard l(m_mutex);
    m_waitCount = std::max(0, count);
    m_waitInterval = std::max(0.0, interval);
}

void AudioJackReader::setRoute(const QString& route)
{
    // The listener is copied under the lock and called after it is released, so it runs without
    // the reader's mutex held.
    RouteListener listener;
    {
        std::lock_guard l(m_mutex);
        m_route = route;
        listener = m_routeListener;
    }
    if (listener)
        listener(route);
}

QString AudioJackReader::routeName() const
{
    std::lock_guard l(m_mutex);
    return m_route;
}

void AudioJackReader::setRouteListener(RouteListener listener)
{
    std::lock_guard l(m_mutex);
    m_routeListener = std::move(listener);
}

std::vector<std::vector<uint8_t>> AudioJackReader::frames() const
{
    std::lock_guard l(m_mutex);
    return m_frames;
}

std::vector<double> AudioJackReader::playTimes() const
{
    std::lock_guard l(m_mutex);
    return m_playTimes;
}

std::vector<int> AudioJackReader::bufferBytes() const
{
    std::lock_guard l(m_mutex);
    return m_bufferBytes;
}

int AudioJackReader::badCrcFrames() const
{
    std::lock_guard l(m_mutex);
    return m_badCrc;
}

std::vector<int> AudioJackReader::controlFrames() const
{
    std::lock_guard l(m_mutex);
    return m_controlFrames;
}

int AudioJackReader::responseDelay() const
{
    std::lock_guard l(m_mutex);
    return m_responseDelay;
}

int AudioJackReader::responsePreLength() const
{
    std::lock_guard l(m_mutex);
    return m_responsePreLength;
}

void AudioJackReader::enqueueOutput(const std::vector<int16_t>& buffer)
{
    std::lock_guard l(m_mutex);
    // Each buffer logs its byte size: 512 samples log 1024.
    m_bufferBytes.push_back(int(buffer.size() * 2));
    // Only the first buffer after a decoded frame records a play time, so there is one time per
    // frame.
    if (m_newFrame) {
        m_playTimes.push_back(now());
        m_newFrame = false;
    }
    // The phone's own output is fed back into the input at the echo gain, rendered on a separate
    // channel.
    if (m_echo > 0) {
        Channel echo;
        echo.gain = m_echo;
        echo.tailSamples = 0;
        const auto back = transmit(buffer, echo);
        m_input.insert(m_input.end(), back.begin(), back.end());
    }
    m_heard.insert(m_heard.end(), buffer.begin(), buffer.end());
    int controlBit = -1;
    // Decoding runs over every sample heard since the last frame, from the start, on each call.
    const auto frame = readPhoneFrame(m_heard, m_half, &controlBit);
    if (!frame)
        return;
    // Once a frame is found, the heard samples are discarded, including anything after the frame.
    m_heard.clear();
    m_newFrame = true;
    if (controlBit >= 0) {
        m_controlFrames.push_back(controlBit);
        return;
    }
    // The last two bytes are the CRC, low byte first. Empty frames fail the size test and count as
    // bad CRC too.
    if (frame->size() < 3 || crc16(frame->data(), frame->size() - 2)
            != uint16_t((*frame)[frame->size() - 2] | (*frame)[frame->size() - 1] << 8)) {
        ++m_badCrc;
        return;
    }
    std::vector<uint8_t> body(frame->begin(), frame->end() - 2);
    m_frames.push_back(body);
    // A script replaces handle completely, including the resend counter and the peripheral
    // forwarding.
    queueReply(m_script ? m_script(body) : handle(body));
}

Reply AudioJackReader::handle(const std::vector<uint8_t>& f)
{
    // Called with the lock held.
    if (m_resendNext > 0) {
        // Each frame uses one resend until the count set by resendNext is used up.
        --m_resendNext;
        return make(Reply::Resend);
    }
    // With a wait count of 3 and an interval of 0.5, this queues Wait at once, Wait after 0.5,
    // Wait after 0.5, then the answer after 0.5.
    auto answer = [this](std::vector<uint8_t> bytes) {
        Reply r = make(Reply::Answer, std::move(bytes));
        if (m_waitCount == 0)
            return r;
        // Wait frames, an interval apart, hold the phone before the answer.
        Reply head = make(Reply::Wait);
        Reply* cur = &head;
        for (int i = 1; i < m_waitCount; ++i) {
            cur->then = {make(Reply::Wait, {}, m_waitInterval)};
            cur = &cur->then.back();
        }
        r.delaySeconds = m_waitInterval;
        cur->then = {r};
        return head;
    };
    // The device check goes out without frame numbering.
    if (f.size() == 5 && f[0] == 0xFE && f[1] == 0x01 && f[2] == 0x01 && f[3] == 0x03 && f[4] == 0x00) {
        std::vector<uint8_t> a{0x00, uint8_t(m_deviceInfo.size())};
        a.insert(a.end(), m_deviceInfo.begin(), m_deviceInfo.end());
        a.insert(a.end(), std::begin(kOk), std::end(kOk));
        return answer(a);
    }
    // Other frames need 0xFF and a sequence byte before at least one command byte; anything else
    // gets an empty Reply.
    if (f.size() < 3 || f[0] != 0xFF)
        return Reply{};
    const uint8_t seq = f[1];
    const std::vector<uint8_t> cmd(f.begin() + 2, f.end());
    // Every numbered answer repeats the request's sequence byte.
    auto numbered = [&](const QByteArray& data) {
        std::vector<uint8_t> a{0xFF, seq};
        a.insert(a.end(), data.begin(), data.end());
        return answer(a);
    };
    // Bytes 5 and 6 form a big-endian value: 00 C8 sets the delay or pre-length to 200.
    if (cmd.size() == 7 && cmd[0] == 0xF0 && (cmd[1] == 0xC6 || cmd[1] == 0xC7) && cmd[4] == 0x02) {
        (cmd[1] == 0xC6 ? m_responseDelay : m_responsePreLength) = cmd[5] << 8 | cmd[6];
        return numbered(QByteArray(reinterpret_cast<const char*>(kOk), 2));
    }
    if (cmd.size() == 5 && cmd[0] == 0xF0 && cmd[1] == 0x80) {
        // The fetch must name the chunk number announced in the previous chunk; a mismatch or
        // nothing pending answers 6A82.
        if (m_pending.isEmpty() || cmd[4] != m_nextChunk)
            return numbered(QByteArray::fromHex("6A82"));
        QByteArray chunk = m_pending.left(m_chunkBytes);
        m_pending.remove(0, chunk.size());
        if (!m_pending.isEmpty()) {
            // Numbers cycle from 1 to 255 and skip 0: 255 is followed by 1.
            m_nextChunk = uint8_t(m_nextChunk % 255 + 1);
            // The number goes as two bytes, high nibble then low: 0x23 gives 0x02, 0x03.
            chunk.append(char(m_nextChunk >> 4)).append(char(m_nextChunk & 0x0F)).append(char(0x88)).append(char(0x81));
        }
        return numbered(chunk);
    }
    if (!m_peripheral)
        return numbered(QByteArray::fromHex("6D00"));
    // Only one command runs at a time; a frame that arrives meanwhile gets no reply of its own.
    if (m_commandBusy)
        return Reply{}; // the answer of the running command is on its way
    m_commandBusy = true;
    // The sequence byte is kept so answerNumbered can number the peripheral's answer.
    m_commandSeq = seq;
    // The Bluetooth reader's request frame: 6F, length, five bytes, the command.
    QByteArray frame(10, '\0');
    frame[0] = char(0x6F);
    const quint32 len = quint32(cmd.size());
    // The length is little-endian in bytes 1 to 4, and bytes 5 to 9 stay zero: a 7-byte command
    // gives 07 00 00 00.
    for (int i = 0; i < 4; ++i)
        frame[1 + i] = char((len >> (8 * i)) & 0xFF);
    frame.append(reinterpret_cast<const char*>(cmd.data()), qsizetype(cmd.size()));
    const QByteArray line = "WRITE " + m_peripheralId.toUtf8() + ' ' + ReaderPeripheral::kWriteUuid + ' ' + frame.toHex();
    // Until notifications are on, WRITE lines wait here and are sent at NOTIFYING.
    if (m_linkReady)
        sendLine(line);
    else
        m_waitingCommands.push_back(line);
    return Reply{};
}

void AudioJackReader::answerNumbered(uint8_t seq, QByteArray data)
{
    // Called with the lock held. Longer than a frame takes: chained chunks.
    QByteArray first = data.left(m_chunkBytes);
    // The remainder stays pending for later F0 80 fetches, and replaces any earlier remainder.
    m_pending = data.mid(first.size());
    if (!m_pending.isEmpty()) {
        m_nextChunk = uint8_t(m_nextChunk % 255 + 1);
        first.append(char(m_nextChunk >> 4)).append(char(m_nextChunk & 0x0F)).append(char(0x88)).append(char(0x81));
    }
    std::vector<uint8_t> a{0xFF, seq};
    a.insert(a.end(), first.begin(), first.end());
    queueReply(make(Reply::Answer, a));
}

void AudioJackReader::setPeripheral(ReaderPeripheral* peripheral)
{
    m_peripheral = peripheral;
    if (!peripheral)
        return;
    // One more central of the Bluetooth reader, spoken to on its own thread.
    auto toReader = peripheral->attach([this](const QByteArray& line) { peripheralLine(line); });
    m_closeSession = [toReader] { toReader("BYE"); };
    QPointer<ReaderPeripheral> p(peripheral);
    // A queued call delivers each line on the peripheral's thread, and is skipped once the
    // peripheral is deleted.
    m_toPeripheral = [p, toReader](const QByteArray& line) {
        if (p)
            QMetaObject::invokeMethod(p, [toReader, line] { toReader(line); }, Qt::QueuedConnection);
    };
    // The handshake then runs in peripheralLine: ADV leads to CONNECT, CONNECTED to DISCOVER,
    // DISCOVERED to NOTIFY, and NOTIFYING with 1 marks the link ready.
    sendLine("HELLO 1");
    sendLine("SCAN");
}

void AudioJackReader::sendLine(const QByteArray& line)
{
    if (m_toPeripheral)
        m_toPeripheral(line);
}

void AudioJackReader::peripheralLine(const QByteArray& line)
{
    const QList<QByteArray> f = line.split(' ');
    if (f.isEmpty())
        return;
    std::lock_guard l(m_mutex);
    const QByteArray verb = f[0];
    // Only the first advertiser is adopted; later ADV lines are ignored.
    if (verb == "ADV" && f.size() >= 2 && m_peripheralId.isEmpty()) {
        m_peripheralId = QString::fromUtf8(f[1]);
        sendLine("STOPSCAN");
        sendLine("CONNECT " + f[1]);
    } else if (verb == "CONNECTED" && f.size() >= 2) {
        sendLine("DISCOVER " + f[1]);
    } else if (verb == "DISCOVERED" && f.size() >= 2) {
        sendLine("NOTIFY " + f[1] + ' ' + ReaderPeripheral::kNotifyUuid + " 1");
    } else if (verb == "NOTIFYING" && f.size() >= 4 && f[3] == "1") {
        m_linkReady = true;
        for (const QByteArray& w : m_waitingCommands)
            sendLine(w);
        m_waitingCommands.clear();
    } else if (verb == "DISCONNECTED" && f.size() >= 2) {
        // On a disconnect the reader reconnects to the same device and drops any partial
        // notification bytes.
        m_linkReady = false;
        m_rx.clear();
        sendLine("CONNECT " + f[1]);
    } else if (verb == "VALUE" && f.size() >= 4) {
        // Each notification frame has a 10-byte header: a type byte 0x80 or 0x81, a little-endian
        // length in bytes 1 to 4, and a status in byte 7.
        m_rx += QByteArray::fromHex(f[3]);
        while (m_rx.size() >= 10) {
            const quint8 first = quint8(m_rx[0]);
            // Leading bytes of any other value are dropped one at a time until a header byte is
            // found.
            if (first != 0x80 && first != 0x81) {
                m_rx.remove(0, 1);
                continue;
            }
            const quint32 len = quint8(m_rx[1]) | quint8(m_rx[2]) << 8 | quint8(m_rx[3]) << 16 | quint32(quint8(m_rx[4])) << 24;
            // A length over 4096 empties the buffer rather than waiting for its data.
            if (len > 4096) {
                m_rx.clear();
                break;
            }
            if (quint32(m_rx.size()) < 10 + len)
                break;
            const quint8 status = quint8(m_rx[7]);
            const QByteArray data = m_rx.mid(10, int(len));
            m_rx.remove(0, int(10 + len));
            if (first == 0x80 && status == 0x80 && len == 0) {
                // The reader waits for a card or a PIN: the phone is held too.
                queueReply(make(Reply::Wait));
            } else if (first == 0x80 && m_commandBusy) {
                m_commandBusy = false;
                answerNumbered(m_commandSeq, data);
            }
        }
    }
}

void AudioJackReader::queueReply(const Reply& r)
{
    // Called with the lock held.
    m_input.insert(m_input.end(), std::size_t(r.delaySeconds * 44100), int16_t(0));
    std::vector<int> halves;
    if (r.kind == Reply::Answer) {
        std::vector<uint8_t> framed = r.bytes;
        const uint16_t crc = crc16(framed.data(), framed.size());
        framed.push_back(uint8_t(crc & 0xFF));
        // A reply flagged bad CRC has its high CRC byte altered, so the phone's check fails.
        framed.push_back(uint8_t((crc >> 8) ^ (r.badCrc ? 0x5A : 0)));
        halves = readerFrame(framed);
    } else if (r.kind == Reply::Wait || r.kind == Reply::Resend) {
        // A resend is sent as control bit 1 and a wait as control bit 0.
        halves = readerControlFrame(r.kind == Reply::Resend ? 1 : 0);
    }
    if (!halves.empty()) {
        Channel c = m_channel;
        // Each rendered frame gets a new seed from a counter that is never reset.
        c.seed = m_seed++;
        const auto pcm = render(halves, m_half, c);
        m_input.insert(m_input.end(), pcm.begin(), pcm.end());
    }
    // Chained replies are queued after this one, so they play in order.
    for (const Reply& next : r.then)
        queueReply(next);
}

void AudioJackReader::startInput(InputSink sink)
{
    // Called before locking, because stopInput itself takes the lock and joins the thread.
    stopInput();
    std::lock_guard l(m_mutex);
    m_sink = std::move(sink);
    m_running = true;
    m_thread = std::thread([this] { run(); });
}

void AudioJackReader::run()
{
    constexpr int kBlock = 4410; // 0.1 s
    std::vector<int16_t> block(kBlock);
    std::function<void(double)> sleep;
    {
        std::lock_guard l(m_mutex);
        // The sleep function is copied once, so later calls to setTimeSource do not reach a
        // running thread.
        sleep = m_sleep;
    }
    // Blocks on the audio clock: a late delivery does not slow the next one.
    const double start = now();
    for (int k = 1;; ++k) {
        // Deadlines count from the start: if block 3 ran late, block 4 still targets start + 0.4.
        const double wait = start + 0.1 * k - now();
        if (wait > 0) {
            if (sleep)
                sleep(wait);
            else
                std::this_thread::sleep_for(std::chrono::duration<double>(wait * m_scale));
        }
        InputSink sink;
        {
            std::lock_guard l(m_mutex);
            if (!m_running)
                return;
            // An empty queue is padded with silence, so the sink always gets 4410 samples.
            for (int i = 0; i < kBlock; ++i) {
                if (m_input.empty()) {
                    block[std::size_t(i)] = 0;
                } else {
                    block[std::size_t(i)] = m_input.front();
                    m_input.pop_front();
                }
            }
            // The sink is copied and called outside the lock, so it can post work without holding
            // the mutex.
            sink = m_sink;
        }
        if (sink)
            sink(block.data(), kBlock, 44100, 1);
    }
}

void AudioJackReader::stopInput()
{
    std::thread t;
    {
        std::lock_guard l(m_mutex);
        m_running = false;
        t = std::move(m_thread);
    }
    // The join happens outside the lock, because run takes the lock for every block.
    if (t.joinable())
        t.join();
    std::lock_guard l(m_mutex);
    // The sink is cleared only after the thread has ended, so a running block never sees it
    // vanish.
    m_sink = nullptr;
}

} // namespace sim::audio
