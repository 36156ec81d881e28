/*
 * Drives a card reader over the link in AppleDeviceInterface. Commands are built from a table of
 * four header bytes, a length byte and data, sent with transCommand, and the replies are decoded.
 * Most operations run on a reader queue and report to the delegate on the main thread through
 * tellOnMain. The queued work holds m_shared, so it can finish after the object is gone, finding a
 * null delegate. PINs, keys and MAC input travel in SecureBuffer, and replies in ReplyBuffer, so
 * that their bytes are wiped. A connect fetches the product number before reporting success, and
 * PIN entry is followed by a queued transaction confirmation.
 */
#include "QDMDeviceAPI.h"
#include "ReaderQueues.h"
#include "ReadersLog.h"
#include "serviceUtils.h"

#include "AppleDeviceInterface.h"
#include "bleDiscovery.h"

#include "Dispatch.h"
#include "SecureBuffer.h"

#include <vector>

namespace {

using Command = QDMDeviceAPI::Command;

// Each row gives a command's four header bytes and the size of the reply buffer allocated for it.
const QDMDeviceAPI::CommandRow kCommands[] = {
    {Command::ReadCard, 0xF0, 0x88, 0x00, 0x00, 256},
    {Command::RequestPin, 0xF0, 0x89, 0x00, 0x00, 100},
    {Command::RequestPinFromPhone, 0xF0, 0x89, 0x00, 0xFF, 100},
    {Command::Mac, 0xF0, 0x86, 0x00, 0x00, 256},
    {Command::DataKey, 0xF0, 0xA5, 0x02, 0x00, 100},
    {Command::PinKey, 0xF0, 0xA5, 0x03, 0x00, 100},
    {Command::MacKey, 0xF0, 0xA5, 0x04, 0x00, 100},
    {Command::DeviceSN, 0xFE, 0x01, 0x01, 0x06, 100},
    {Command::Csn, 0xF0, 0xB0, 0x00, 0x00, 100},
    {Command::DevicePN, 0xFE, 0x01, 0x01, 0x03, 1024},
    {Command::TransferOnline, 0xF0, 0xD3, 0x00, 0x00, 100},
    {Command::ConfirmTransaction, 0xF0, 0xD4, 0x00, 0x00, 100},
};

// A reply buffer of the link, wiped when it goes: it may hold PIN blocks and
// track data.
struct ReplyBuffer {
    explicit ReplyBuffer(int n) : bytes(size_t(n), 0) {}
    ~ReplyBuffer() { pos::secureWipe(bytes.data(), bytes.size()); }
    uint8_t* data() { return bytes.data(); }
    int size() const { return int(bytes.size()); }
    std::vector<uint8_t> bytes;
};

} // namespace

const QDMDeviceAPI::CommandRow& QDMDeviceAPI::commandRow(Command c)
{
    // Linear search. A command with no row gets the first row.
    for (const auto& s : kCommands)
        if (s.command == c)
            return s;
    return kCommands[0];
}

QByteArray QDMDeviceAPI::buildCommand(Command c, const QByteArray& data)
{
    const auto& s = commandRow(c);
    // The length fits in one byte, so data over 255 bytes yields an empty command. With no data,
    // the command is the four header bytes plus a zero length byte.
    if (data.size() > 255)
        return {};
    QByteArray cmd;
    cmd.reserve(5 + data.size());
    cmd.append(char(s.cla)).append(char(s.ins)).append(char(s.p1)).append(char(s.p2)).append(char(data.size()));
    cmd.append(data);
    return cmd;
}

QDMDeviceAPI::QDMDeviceAPI()
{
    // The link posts from its own threads too, and a post in progress may
    // still arrive after this object went: the handler holds the shared part.
    m_observer = QObject::connect(BlePeripheralNotification::instance(), &BlePeripheralNotification::posted, this,
        [shared = m_shared](const QString& state, const QVariant&) { BlePeripheralsStates(shared, state); }, Qt::DirectConnection);
}

QDMDeviceAPI::~QDMDeviceAPI()
{
    // The delegate is cleared after disconnecting, so no new post arrives and already queued
    // answers call nothing.
    QObject::disconnect(m_observer);
    // Answers still on their way find no delegate.
    m_shared->delegate.set(nullptr);
}

template <class F>
void QDMDeviceAPI::tellOnMain(const std::shared_ptr<Shared>& shared, F fn)
{
    // The delegate is looked up when the task runs on the main thread, not when it is queued. A
    // delegate cleared in between is therefore skipped.
    pos::dispatchMain([shared, fn = std::move(fn)]() mutable { shared->delegate.call(fn); });
}

void QDMDeviceAPI::BlePeripheralsStates(const std::shared_ptr<Shared>& shared, const QString& state)
{
    if (state != QLatin1String("disconnected"))
        return;
    // Other states are ignored. Unlike tellOnMain, this calls the delegate on the posting thread.
    shared->delegate.call([](QDMDeviceDelegate& d) { d.onDisconnectedDevice(true); });
}

int QDMDeviceAPI::send(const QByteArray& command, uint8_t* resBuf, int resBufSize)
{
    return AppleDeviceInterface::transCommand(reinterpret_cast<const uint8_t*>(command.constData()), int(command.size()), resBuf, resBufSize);
}

QList<pos::ble::Peripheral> QDMDeviceAPI::selectDevice(unsigned type)
{
    // Only types 0 and 2 start a scan, and every other type returns an empty list.
    if (type == 0 || type == 2)
        return AppleDeviceInterface::initDevice(type);
    return {};
}

void QDMDeviceAPI::forgetDevices()
{
    AppleDeviceInterface::forgetDiscoveredPeripherals();
}

void QDMDeviceAPI::initDevice(const QVariant&)
{
    // Always initializes with type 2, whatever the argument.
    AppleDeviceInterface::initDevice(2);
}

bool QDMDeviceAPI::connectDevice(const pos::ble::Peripheral& peripheral)
{
    if (!AppleDeviceInterface::connectDevice(peripheral))
        return false;
    // The product number is read on the background queue before onConnectedDevice, so
    // getDeviceType is meaningful once the delegate hears of the connection. The callback runs on
    // that queue, not the main thread.
    readers::backgroundQueue([shared = m_shared] {
        const QString pn = getDevicePN();
        {
            std::lock_guard lock(shared->mutex);
            // Keeps the last five characters. A null reply stores an empty string, for which
            // getDeviceType returns 1.
            shared->devicePN = pn.isNull() ? QString() : pn.right(5);
        }
        shared->delegate.call([](QDMDeviceDelegate& d) { d.onConnectedDevice(true); });
    });
    return true;
}

int QDMDeviceAPI::getDeviceType() const
{
    return devicePN() == QLatin1String("63250") ? 2 : 1;
}

bool QDMDeviceAPI::isConnected() const
{
    // A link that is being dropped counts as gone already.
    return (AppleDeviceInterface::getDeviceStatus() & ~4) == 1 && m_shared->dropsQueued.load() == 0
        && !AppleDeviceInterface::dropPending();
}

void QDMDeviceAPI::dropRequested()
{
    // Each increment must be matched by one disconnectRequestedDevice. Otherwise the count stays
    // positive and isConnected stays false.
    ++m_shared->dropsQueued;
}

bool QDMDeviceAPI::disconnectDevice()
{
    AppleDeviceInterface::disConnectDevice(3);
    return true;
}

void QDMDeviceAPI::disconnectRequestedDevice()
{
    // The link's drop counts itself from here on.
    disconnectDevice();
    // Decremented only after disconnectDevice has run, so the link's own pending flag already
    // covers the drop and isConnected cannot read true in between.
    --m_shared->dropsQueued;
}

QString QDMDeviceAPI::getVersion()
{
    return QStringLiteral("V1.00.00.%1").arg(QStringLiteral("R3970"));
}

QString QDMDeviceAPI::devicePN() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->devicePN;
}

void QDMDeviceAPI::setDevicePN(const QString& pn)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->devicePN = pn;
}

namespace {
pos::SecureBuffer asciiDigits(const QString& text)
{
    pos::SecureBuffer b(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i)
        b[std::size_t(i)] = text[i].unicode() < 0x80 ? uint8_t(text[i].unicode()) : uint8_t('?');
    return b;
}
} // namespace

QByteArray QDMDeviceAPI::pinField(const QString& pin)
{
    const pos::SecureBuffer field = pinField(asciiDigits(pin));
    return QByteArray(reinterpret_cast<const char*>(field.data()), qsizetype(field.size()));
}

pos::SecureBuffer QDMDeviceAPI::pinField(const pos::SecureBuffer& digits)
{
    const std::size_t n = digits.size();
    // At most 14 digits fit, since two count nibbles plus 14 digit nibbles fill 8 bytes. An empty
    // or too-long input, or any non-digit, gives an empty buffer.
    if (n < 1 || n > 14)
        return {};
    for (std::size_t i = 0; i < n; ++i)
        if (digits[i] < '0' || digits[i] > '9')
            return {};
    // ISO 9564-1 format 0: the count, the digits, F to the end of 8 bytes.
    pos::SecureBuffer field(8);
    for (std::size_t i = 0; i < 8; ++i)
        field[i] = 0xFF;
    field[0] = uint8_t(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t nib = 2 + i; // nibble position in the field
        const uint8_t v = uint8_t(digits[i] - '0');
        uint8_t& b = field[nib / 2];
        // Even nibble positions fill the high half and odd ones the low half. "1234" gives 04 12
        // 34 FF FF FF FF FF.
        b = nib % 2 ? uint8_t((b & 0xF0) | v) : uint8_t((v << 4) | (b & 0x0F));
    }
    return field;
}

QByteArray QDMDeviceAPI::readCardCommand(int amount, const QString& date, uint8_t tradeType)
{
    if (date.size() < 12)
        return {};
    uint8_t amountBcd[6];
    serviceUtils::DecToBCD(amount, amountBcd, 6);
    // The first six characters and the next six each become three bytes. With six amount bytes and
    // two single bytes, the data is 14 bytes long.
    const QByteArray d1 = serviceUtils::hexStringToBytes(date.left(6)).left(3);
    const QByteArray d2 = serviceUtils::hexStringToBytes(date.mid(6, 6)).left(3);
    QByteArray data(reinterpret_cast<const char*>(amountBcd), 6);
    data += d1 + d2;
    data.append(char(tradeType));
    data.append(char(0x64));
    return buildCommand(Command::ReadCard, data);
}

// ---- Operations ---------------------------------------------------------------------

void QDMDeviceAPI::readCard(int amount, const QString& date, uint8_t tradeType, int deviceType)
{
    readers::defaultQueue([shared = m_shared, amount, date, tradeType, deviceType] {
        // Only a negative amount combined with a null date returns silently. Then the delegate is
        // never told.
        if (amount < 0 && date.isNull())
            return;
        // Shared by the queued call to the main thread; its secrets are wiped
        // when the last holder lets go.
        auto result = std::make_shared<CardReadResult>();
        const QByteArray cmd = readCardCommand(amount, date, tradeType);
        if (cmd.isEmpty()) {
            qCWarning(lcReaders) << "card read: date text shorter than 12 characters";
            setFailure(*result, QDMDeviceAPI::noAnswerText().card);
        } else {
            ReplyBuffer res(commandRow(Command::ReadCard).replyBuffer);
            const int n = send(cmd, res.data(), res.size());
            *result = decodeCardRead(res.data(), n);
            // For device type 1, a successful read continues with keypad PIN entry in the same
            // task. The PIN result's code replaces the card result's, and its description replaces
            // it only when non-null.
            if (n >= 2 && result->errorCode == QLatin1String("0000") && deviceType == 1) {
                PinBlockResult pin = requestKeypadPin();
                result->errorCode = pin.errorCode;
                if (!pin.errorDescription.isNull())
                    result->errorDescription = pin.errorDescription;
                result->pin = std::move(pin.pin);
            }
        }
        // The result is captured by shared pointer, so the main-thread call sees this task's final
        // values.
        tellOnMain(shared, [result](QDMDeviceDelegate& d) { d.onUpdateTransactionResult(*result); });
    });
}

PinBlockResult QDMDeviceAPI::requestPIN()
{
    return requestKeypadPin();
}

PinBlockResult QDMDeviceAPI::requestKeypadPin()
{
    ReplyBuffer res(commandRow(Command::RequestPin).replyBuffer);
    const int n = send(buildCommand(Command::RequestPin), res.data(), res.size());
    PinBlockResult result = decodePin(res.data(), n, false);
    // The confirmation is queued after the PIN reply, so it runs behind the current task. From
    // readCard, that is after the card result has been sent to main.
    queueConfirmTransaction();
    return result;
}

void QDMDeviceAPI::requestPIN(const QString& pin)
{
    requestPIN(asciiDigits(pin));
}

void QDMDeviceAPI::requestPIN(pos::SecureBuffer pinDigits)
{
    // A queued item must be copyable: the buffer travels behind a pointer.
    auto digits = std::make_shared<pos::SecureBuffer>(std::move(pinDigits));
    readers::defaultQueue([shared = m_shared, digits] {
        pos::SecureBuffer field = pinField(*digits);
        // The plain digits are cleared as soon as the field is built. The field itself is wiped
        // when it goes out of scope.
        digits->clear();
        auto result = std::make_shared<PinBlockResult>();
        if (field.empty()) {
            setFailure(*result, QDMDeviceAPI::otherStatusText().phonePin);
        } else {
            ReplyBuffer res(commandRow(Command::RequestPinFromPhone).replyBuffer);
            const int n = sendSecret(Command::RequestPinFromPhone, field, res.data(), res.size());
            *result = decodePin(res.data(), n, true);
        }
        tellOnMain(shared, [result](QDMDeviceDelegate& d) { d.onGetPinBlock(*result); });
        // Queued after the result callback is posted, whether the PIN attempt succeeded or not.
        queueConfirmTransaction();
    });
}

void QDMDeviceAPI::getMacWithMKIndex(int index, const QByteArray& message)
{
    // Returns only when both conditions hold. The index is otherwise passed on, but the overload
    // below ignores it.
    if (index < 1 && message.isNull())
        return;
    getMacWithMKIndex(index, pos::SecureBuffer::fromBytes(message));
}

void QDMDeviceAPI::getMacWithMKIndex(int, pos::SecureBuffer message)
{
    if (message.size() > 251) {
        qCWarning(lcReaders) << "MAC input of" << message.size() << "bytes does not fit one command";
        return;
    }
    // A queued item must be copyable: the buffer travels behind a pointer.
    auto input = std::make_shared<pos::SecureBuffer>(std::move(message));
    readers::backgroundQueue([shared = m_shared, input] {
        ReplyBuffer res(commandRow(Command::Mac).replyBuffer);
        const int n = sendSecret(Command::Mac, *input, res.data(), res.size());
        input->clear();
        // A failed or short reply produces no delegate call. The MAC is the reply without its last
        // two bytes, which endsWithOk has checked.
        if (!endsWithOk(res.data(), n))
            return;
        const QByteArray mac(reinterpret_cast<const char*>(res.data()), n - 2);
        tellOnMain(shared, [mac](QDMDeviceDelegate& d) { d.onUPdateMac(mac); });
    });
}

void QDMDeviceAPI::setWorkingKey(const QByteArray& dataKey, const QByteArray& pinKey, const QByteArray& macKey)
{
    setWorkingKey(pos::SecureBuffer::fromBytes(dataKey), pos::SecureBuffer::fromBytes(pinKey), pos::SecureBuffer::fromBytes(macKey));
}

void QDMDeviceAPI::setWorkingKey(pos::SecureBuffer dataKey, pos::SecureBuffer pinKey, pos::SecureBuffer macKey)
{
    struct Keys {
        pos::SecureBuffer data, pin, mac;
    };
    auto keys = std::make_shared<Keys>(Keys{std::move(dataKey), std::move(pinKey), std::move(macKey)});
    readers::defaultQueue([shared = m_shared, keys] {
        auto load = [](Command c, pos::SecureBuffer& key) {
            // A key of any other length than 20 bytes fails without being sent. The three loads
            // run in order and independently, and one failure does not stop the next.
            if (key.size() != 20)
                return false;
            ReplyBuffer res(commandRow(c).replyBuffer);
            const int n = sendSecret(c, key, res.data(), res.size());
            key.clear();
            return endsWithOk(res.data(), n);
        };
        const bool d = load(Command::DataKey, keys->data);
        const bool p = load(Command::PinKey, keys->pin);
        const bool m = load(Command::MacKey, keys->mac);
        tellOnMain(shared, [d, p, m](QDMDeviceDelegate& dg) { dg.onUpdateWorkingKeyResult(d, p, m); });
    });
}

int QDMDeviceAPI::sendSecret(Command c, const pos::SecureBuffer& data, uint8_t* resBuf, int resBufSize)
{
    const auto& row = commandRow(c);
    if (data.size() > 255)
        return -1;
    // The command is built in a SecureBuffer rather than with buildCommand, so this copy of the
    // secret bytes is also wiped.
    pos::SecureBuffer cmd(5 + data.size());
    cmd[0] = row.cla;
    cmd[1] = row.ins;
    cmd[2] = row.p1;
    cmd[3] = row.p2;
    cmd[4] = uint8_t(data.size());
    std::copy_n(data.data(), data.size(), cmd.data() + 5);
    return AppleDeviceInterface::transCommand(cmd.data(), int(cmd.size()), resBuf, resBufSize);
}

void QDMDeviceAPI::getDeviceSN()
{
    readers::defaultQueue([shared = m_shared] {
        ReplyBuffer res(commandRow(Command::DeviceSN).replyBuffer);
        const int n = send(buildCommand(Command::DeviceSN), res.data(), res.size());
        const QString sn = serialNumber(res.data(), n);
        // A reply that yields no serial number produces no delegate call.
        if (sn.isNull())
            return;
        tellOnMain(shared, [sn](QDMDeviceDelegate& d) { d.onReceiveDeviceSN(sn); });
    });
}

void QDMDeviceAPI::getCSN()
{
    readers::defaultQueue([shared = m_shared] {
        ReplyBuffer res(commandRow(Command::Csn).replyBuffer);
        const int n = send(buildCommand(Command::Csn), res.data(), res.size());
        if (!endsWithOk(res.data(), n))
            return;
        QString csn = serviceUtils::bytesToHexString(res.data(), n - 2);
        if (csn.isNull())
            csn = QStringLiteral("");
        tellOnMain(shared, [csn](QDMDeviceDelegate& d) { d.onReceiveCSN(csn); });
    });
}

// Runs synchronously on the caller's thread. connectDevice calls it from the background queue.
QString QDMDeviceAPI::getDevicePN()
{
    ReplyBuffer res(commandRow(Command::DevicePN).replyBuffer);
    const int n = send(buildCommand(Command::DevicePN), res.data(), res.size());
    return productNumber(res.data(), n);
}

void QDMDeviceAPI::transferOnlineProcessResult(const uint8_t* result14)
{
    if (!result14)
        return;
    // Exactly 14 bytes are copied now, so the caller's pointer need not outlive this call and must
    // point at 14 readable bytes.
    const QByteArray data(reinterpret_cast<const char*>(result14), 14);
    readers::defaultQueue([shared = m_shared, data] {
        ReplyBuffer res(commandRow(Command::TransferOnline).replyBuffer);
        const int n = send(buildCommand(Command::TransferOnline, data), res.data(), res.size());
        if (!endsWithOk(res.data(), n))
            return;
        tellOnMain(shared, [](QDMDeviceDelegate& d) { d.onReceiveTransferOnlineProcess(true); });
    });
}

bool QDMDeviceAPI::confirmTransaction()
{
    queueConfirmTransaction();
    // Always true: the command is only queued, and its reply is never examined.
    return true;
}

void QDMDeviceAPI::queueConfirmTransaction()
{
    // Captures no shared state, so it still runs after the object is destroyed.
    readers::defaultQueue([] {
        ReplyBuffer res(commandRow(Command::ConfirmTransaction).replyBuffer);
        send(buildCommand(Command::ConfirmTransaction), res.data(), res.size());
    });
}

void QDMDeviceAPI::cancel()
{
    // Only sets the link's stop request: it must not wait for the command lock.
    AppleDeviceInterface::transCommandStop();
}
