#include "QDMDeviceAPI.h"
#include "ReaderQueues.h"
#include "ReadersLog.h"
#include "serviceUtils.h"

#include "AppleDeviceInterface.h"
#include "bleDiscovery.h"

#include "Dispatch.h"
#include "SecureBuffer.h"

#include <QPointer>
#include <vector>

namespace {

using Command = QDMDeviceAPI::Command;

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
    for (const auto& s : kCommands)
        if (s.command == c)
            return s;
    return kCommands[0];
}

QByteArray QDMDeviceAPI::buildCommand(Command c, const QByteArray& data)
{
    const auto& s = commandRow(c);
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
    m_observer = QObject::connect(BlePeripheralNotification::instance(), &BlePeripheralNotification::posted, this,
        [this](const QString& state, const QVariant&) { BlePeripheralsStates(state); }, Qt::DirectConnection);
}

QDMDeviceAPI::~QDMDeviceAPI()
{
    QObject::disconnect(m_observer);
}

void QDMDeviceAPI::BlePeripheralsStates(const QString& state)
{
    if (state != QLatin1String("disconnected"))
        return;
    if (auto* d = delegate())
        d->onDisconnectedDevice(true);
}

int QDMDeviceAPI::send(const QByteArray& command, uint8_t* resBuf, int resBufSize)
{
    return AppleDeviceInterface::transCommand(reinterpret_cast<const uint8_t*>(command.constData()), int(command.size()), resBuf, resBufSize);
}

QList<pos::ble::Peripheral> QDMDeviceAPI::selectDevice(unsigned type)
{
    if (type == 0 || type == 2)
        return AppleDeviceInterface::initDevice(type);
    return {};
}

void QDMDeviceAPI::initDevice(const QVariant&)
{
    AppleDeviceInterface::initDevice(2);
}

bool QDMDeviceAPI::connectDevice(const pos::ble::Peripheral& peripheral)
{
    if (!AppleDeviceInterface::connectDevice(peripheral))
        return false;
    QPointer<QDMDeviceAPI> self(this);
    readers::backgroundQueue([self] {
        if (!self)
            return;
        const QString pn = self->getDevicePN();
        self->setDevicePN(pn.isNull() ? QString() : pn.right(5));
        if (auto* d = self->delegate())
            d->onConnectedDevice(true);
    });
    return true;
}

int QDMDeviceAPI::getDeviceType() const
{
    return devicePN() == QLatin1String("63250") ? 2 : 1;
}

bool QDMDeviceAPI::isConnected() const
{
    return (AppleDeviceInterface::getDeviceStatus() & ~4) == 1;
}

bool QDMDeviceAPI::disconnectDevice()
{
    AppleDeviceInterface::disConnectDevice(3);
    return true;
}

QString QDMDeviceAPI::getVersion()
{
    return QStringLiteral("V1.00.00.%1").arg(QStringLiteral("R3970"));
}

QString QDMDeviceAPI::devicePN() const
{
    std::lock_guard lock(m_mutex);
    return m_devicePN;
}

void QDMDeviceAPI::setDevicePN(const QString& pn)
{
    std::lock_guard lock(m_mutex);
    m_devicePN = pn;
}

QByteArray QDMDeviceAPI::pinField(const QString& pin)
{
    if (pin.isEmpty() || pin.size() > 14)
        return {};
    for (QChar c : pin)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    char text[17] = "FFFFFFFFFFFFFFFF";
    std::snprintf(text, 3, "%02x", unsigned(pin.size()));
    text[2] = text[2] == '\0' ? 'F' : text[2];
    for (int i = 0; i < pin.size(); ++i)
        text[2 + i] = char(pin[i].unicode());
    QByteArray field = QByteArray::fromHex(QByteArray::fromRawData(text, 16));
    pos::secureWipe(text, sizeof text);
    return field;
}

QByteArray QDMDeviceAPI::readCardCommand(int amount, const QString& date, uint8_t tradeType)
{
    if (date.size() < 12)
        return {};
    uint8_t amountBcd[6];
    serviceUtils::DecToBCD(amount, amountBcd, 6);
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
    QPointer<QDMDeviceAPI> self(this);
    readers::defaultQueue([self, amount, date, tradeType, deviceType] {
        if (!self || (amount < 0 && date.isNull()))
            return;
        QVariantMap dict;
        const QByteArray cmd = readCardCommand(amount, date, tradeType);
        if (cmd.isEmpty()) {
            qCWarning(lcReaders) << "card read: date text shorter than 12 characters";
            setFailure(dict, QDMDeviceAPI::noAnswerText().card);
        } else {
            ReplyBuffer res(commandRow(Command::ReadCard).replyBuffer);
            const int n = send(cmd, res.data(), res.size());
            dict = decodeCardRead(res.data(), n);
            if (n >= 2 && dict.value(QStringLiteral("errorCode")) == QLatin1String("0000") && deviceType == 1) {
                const QVariantMap pin = self->requestPIN();
                for (auto it = pin.begin(); it != pin.end(); ++it)
                    dict.insert(it.key(), it.value());
            }
        }
        pos::dispatchMain([self, dict] {
            if (self && self->delegate())
                self->delegate()->onUpdateTransactionResult(dict);
        }, self.data());
    });
}

QVariantMap QDMDeviceAPI::requestPIN()
{
    ReplyBuffer res(commandRow(Command::RequestPin).replyBuffer);
    const int n = send(buildCommand(Command::RequestPin), res.data(), res.size());
    const QVariantMap dict = decodePin(res.data(), n, false);
    confirmTransaction();
    return dict;
}

void QDMDeviceAPI::requestPIN(const QString& pin)
{
    QString digits = pin;
    QPointer<QDMDeviceAPI> self(this);
    readers::defaultQueue([self, digits]() mutable {
        if (!self)
            return;
        QByteArray field = pinField(digits);
        pos::secureWipe(digits);
        QVariantMap dict;
        if (field.isEmpty()) {
            setFailure(dict, QDMDeviceAPI::otherStatusText().phonePin);
        } else {
            QByteArray cmd = buildCommand(Command::RequestPinFromPhone, field);
            pos::secureWipe(field);
            ReplyBuffer res(commandRow(Command::RequestPinFromPhone).replyBuffer);
            const int n = send(cmd, res.data(), res.size());
            pos::secureWipe(cmd);
            dict = decodePin(res.data(), n, true);
        }
        pos::dispatchMain([self, dict] {
            if (self && self->delegate())
                self->delegate()->onGetPinBlock(dict);
        }, self.data());
        self->confirmTransaction();
    });
}

void QDMDeviceAPI::getMacWithMKIndex(int index, const QByteArray& message)
{
    if (index < 1 && message.isNull())
        return;
    if (message.size() > 251) {
        qCWarning(lcReaders) << "MAC input of" << message.size() << "bytes does not fit one command";
        return;
    }
    QPointer<QDMDeviceAPI> self(this);
    readers::backgroundQueue([self, message] {
        if (!self)
            return;
        ReplyBuffer res(commandRow(Command::Mac).replyBuffer);
        const int n = send(buildCommand(Command::Mac, message), res.data(), res.size());
        if (!endsWithOk(res.data(), n))
            return;
        const QByteArray mac(reinterpret_cast<const char*>(res.data()), n - 2);
        pos::dispatchMain([self, mac] {
            if (self && self->delegate())
                self->delegate()->onUPdateMac(mac);
        }, self.data());
    });
}

void QDMDeviceAPI::setWorkingKey(const QByteArray& dataKey, const QByteArray& pinKey, const QByteArray& macKey)
{
    QPointer<QDMDeviceAPI> self(this);
    readers::defaultQueue([self, dataKey = QByteArray(dataKey), pinKey = QByteArray(pinKey), macKey = QByteArray(macKey)]() mutable {
        if (!self)
            return;
        auto load = [](Command c, QByteArray& key) {
            if (key.size() != 20)
                return false;
            QByteArray cmd = buildCommand(c, key);
            ReplyBuffer res(commandRow(c).replyBuffer);
            const int n = send(cmd, res.data(), res.size());
            pos::secureWipe(cmd);
            return endsWithOk(res.data(), n);
        };
        const bool d = load(Command::DataKey, dataKey);
        const bool p = load(Command::PinKey, pinKey);
        const bool m = load(Command::MacKey, macKey);
        pos::secureWipe(dataKey);
        pos::secureWipe(pinKey);
        pos::secureWipe(macKey);
        pos::dispatchMain([self, d, p, m] {
            if (self && self->delegate())
                self->delegate()->onUpdateWorkingKeyResult(d, p, m);
        }, self.data());
    });
}

void QDMDeviceAPI::getDeviceSN()
{
    QPointer<QDMDeviceAPI> self(this);
    readers::defaultQueue([self] {
        if (!self)
            return;
        ReplyBuffer res(commandRow(Command::DeviceSN).replyBuffer);
        const int n = send(buildCommand(Command::DeviceSN), res.data(), res.size());
        const QString sn = serialNumber(res.data(), n);
        if (sn.isNull())
            return;
        pos::dispatchMain([self, sn] {
            if (self && self->delegate())
                self->delegate()->onReceiveDeviceSN(sn);
        }, self.data());
    });
}

void QDMDeviceAPI::getCSN()
{
    QPointer<QDMDeviceAPI> self(this);
    readers::defaultQueue([self] {
        if (!self)
            return;
        ReplyBuffer res(commandRow(Command::Csn).replyBuffer);
        const int n = send(buildCommand(Command::Csn), res.data(), res.size());
        if (!endsWithOk(res.data(), n))
            return;
        QString csn = serviceUtils::bytesToHexString(res.data(), n - 2);
        if (csn.isNull())
            csn = QStringLiteral("");
        pos::dispatchMain([self, csn] {
            if (self && self->delegate())
                self->delegate()->onReceiveCSN(csn);
        }, self.data());
    });
}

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
    const QByteArray data(reinterpret_cast<const char*>(result14), 14);
    QPointer<QDMDeviceAPI> self(this);
    readers::defaultQueue([self, data] {
        if (!self)
            return;
        ReplyBuffer res(commandRow(Command::TransferOnline).replyBuffer);
        const int n = send(buildCommand(Command::TransferOnline, data), res.data(), res.size());
        if (!endsWithOk(res.data(), n))
            return;
        pos::dispatchMain([self] {
            if (self && self->delegate())
                self->delegate()->onReceiveTransferOnlineProcess(true);
        }, self.data());
    });
}

bool QDMDeviceAPI::confirmTransaction()
{
    readers::defaultQueue([] {
        ReplyBuffer res(commandRow(Command::ConfirmTransaction).replyBuffer);
        send(buildCommand(Command::ConfirmTransaction), res.data(), res.size());
    });
    return true;
}

void QDMDeviceAPI::cancel()
{
    // Only sets the link's stop request: it must not wait for the command lock.
    AppleDeviceInterface::transCommandStop();
}
