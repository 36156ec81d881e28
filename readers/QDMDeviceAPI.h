#pragma once
// The command set of the Bluetooth LE card reader: each operation builds one
// reader command (CLA INS P1 P2 Lc data), sends it through the transport facade,
// checks the status word and reports to its delegate, on the main thread unless
// said otherwise. Key material, PIN blocks and track data pass through as
// opaque bytes and are never logged.
#include "BleCentral.h"
#include "DelegateSlot.h"
#include "SecretText.h"
#include "SecureBuffer.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// A failure code and its text, and what each status word means to the card
// read, the PIN on the reader's keypad and the PIN from the phone.
struct QDMReplyText {
    const char* code;
    const char* text;
};
struct QDMStatusRow {
    int sw; // -1: fewer than 2 bytes; 0: any other status word
    QDMReplyText card, keypadPin, phonePin;
};

// A card read as the reader answered it (with the keypad's PIN block when the
// read ran the PIN step). The secret values stay SecretTexts from the reply
// buffer to their next holder and are wiped with the result. Texts are lower-
// case hexadecimal as the reader sent them; a value the reader did not send is
// null.
struct CardReadResult {
    QString errorCode;        // "0000" for a read, a failure code otherwise
    QString errorDescription; // the failure's text; null for a read
    QString cardType;         // "0" stripe, "1" chip
    QString cardSeqNum;       // chip
    QString validDate;        // YYMM
    QString serviceCode;      // stripe
    pos::SecretText cardNumber; // filler digits dropped
    pos::SecretText encTrack2, encTrack3; // stripe
    pos::SecretText encTrack2Ex;          // chip: the track 2 equivalent
    pos::SecretText icData;               // chip: the chip's data
    pos::SecretText encriptedPin;
    pos::SecretText pin; // the keypad's PIN block
};

// The PIN block of a PIN step, or its failure.
struct PinBlockResult {
    QString errorCode;        // "0000" when the block came
    QString errorDescription; // the failure's text; null otherwise
    pos::SecretText pin;
};

class QDMDeviceDelegate {
public:
    virtual ~QDMDeviceDelegate() = default;
    // On the background queue of the connect follow-up.
    virtual void onConnectedDevice(bool connected) { Q_UNUSED(connected); }
    // On the thread that posted "disconnected" (the main thread).
    virtual void onDisconnectedDevice(bool disconnected) { Q_UNUSED(disconnected); }
    virtual void onReceiveDeviceSN(const QString& sn) { Q_UNUSED(sn); }
    virtual void onReceiveCSN(const QString& csn) { Q_UNUSED(csn); }
    virtual void onUpdateTransactionResult(const CardReadResult& result) { Q_UNUSED(result); }
    virtual void onUpdateWorkingKeyResult(bool dataKey, bool pinKey, bool macKey) { Q_UNUSED(dataKey); Q_UNUSED(pinKey); Q_UNUSED(macKey); }
    virtual void onReceiveTransferOnlineProcess(bool done) { Q_UNUSED(done); }
    virtual void onUPdateMac(const QByteArray& mac) { Q_UNUSED(mac); }
    virtual void onGetPinBlock(const PinBlockResult& result) { Q_UNUSED(result); }
};

class QDMDeviceAPI : public QObject {
    Q_OBJECT
public:
    // The commands of the set, by what they do.
    enum class Command {
        ReadCard, RequestPin, RequestPinFromPhone, Mac, DataKey, PinKey, MacKey,
        DeviceSN, Csn, DevicePN, TransferOnline, ConfirmTransaction,
    };
    struct CommandRow {
        Command command;
        uint8_t cla, ins, p1, p2;
        int replyBuffer; // capacity of the reply buffer given to the link
    };
    static const CommandRow& commandRow(Command c);
    // The command bytes: header, Lc, data (at most 255 data bytes).
    static QByteArray buildCommand(Command c, const QByteArray& data = QByteArray());

    QDMDeviceAPI();
    ~QDMDeviceAPI() override;

    QList<pos::ble::Peripheral> selectDevice(unsigned type);
    // Forgets the readers found so far: the next selectDevice lists only what
    // the scan reports from now on.
    void forgetDevices();
    void initDevice(const QVariant& unused);
    bool connectDevice(const pos::ble::Peripheral& peripheral);
    int getDeviceType() const;
    bool isConnected() const;
    bool disconnectDevice();
    // A drop asked for now and run later on a worker thread: from the request
    // on, isConnected answers NO.
    void dropRequested();
    void disconnectRequestedDevice();
    static QString getVersion();

    void readCard(int amount, const QString& date, uint8_t tradeType, int deviceType);
    PinBlockResult requestPIN();
    // The PIN digits from the phone's pad (ASCII digits), wiped once the
    // command has gone; no copy of them is made outside secure buffers.
    void requestPIN(pos::SecureBuffer pinDigits);
    // The same from a text; the copy made here is wiped, the caller's text is
    // the caller's to wipe.
    void requestPIN(const QString& pin);
    // No message (a null array) with an index below 1 does nothing.
    void getMacWithMKIndex(int index, const QByteArray& message);
    // The same from a secure buffer (a sale's MAC input holds the PIN block
    // and track data), wiped once sent.
    void getMacWithMKIndex(int index, pos::SecureBuffer message);
    // Each key 20 bytes (16 wrapped key bytes and 4 of check value); wiped
    // once loaded.
    void setWorkingKey(pos::SecureBuffer dataKey, pos::SecureBuffer pinKey, pos::SecureBuffer macKey);
    void setWorkingKey(const QByteArray& dataKey, const QByteArray& pinKey, const QByteArray& macKey);
    void getDeviceSN();
    void getCSN();
    static QString getDevicePN();
    void transferOnlineProcessResult(const uint8_t* result14);
    bool confirmTransaction();
    void cancel();

    // The delegate is called on the main thread, except onConnectedDevice
    // (a background thread). setDelegate waits for such a call in progress,
    // so after setDelegate(nullptr) the old delegate may go.
    QDMDeviceDelegate* delegate() const { return m_shared->delegate.get(); }
    void setDelegate(QDMDeviceDelegate* d) { m_shared->delegate.set(d); }
    QString devicePN() const;
    void setDevicePN(const QString& pn);

    // The decoding, as plain functions over the answer (status word included).
    // Card read without the PIN step; an answer of fewer than 2 bytes (n < 2)
    // is the link's failure.
    static CardReadResult decodeCardRead(const uint8_t* answer, int n);
    static PinBlockResult decodePin(const uint8_t* answer, int n, bool fromPhone);
    // The PIN field of ISO 9564-1 format 0 from the PIN digits (1 to 14);
    // empty on bad input.
    static QByteArray pinField(const QString& pin);
    static pos::SecureBuffer pinField(const pos::SecureBuffer& digits);
    // The 19-byte card read command; empty when the date text is too short.
    static QByteArray readCardCommand(int amount, const QString& date, uint8_t tradeType);
    static QString productNumber(const uint8_t* answer, int n);
    static QString serialNumber(const uint8_t* answer, int n);
    // The BLE link's chunk-size answer (FE 09): the bytes after the first
    // one, big-endian; 0 when the answer fails or names no size in 1-4096.
    static int chunkSize(const uint8_t* answer, int n);
    // The BLE link's MAC-address answer (F0 CF): its data in upper-case hex;
    // empty when the answer fails.
    static QString macAddress(const uint8_t* answer, int n);
    static const QDMStatusRow& noAnswerText();
    // The failure of a result: its code and text.
    template <class Result>
    static void setFailure(Result& result, const QDMReplyText& text)
    {
        result.errorCode = QString::fromUtf8(text.code);
        result.errorDescription = QString::fromUtf8(text.text);
    }
    // The answer ends with the status word 90 00.
    static bool endsWithOk(const uint8_t* answer, int n);
    static const QDMStatusRow& otherStatusText();

private:
    struct Shared;
    static void BlePeripheralsStates(const std::shared_ptr<Shared>& shared, const QString& state);
    // Sends one command; the answer length or the link's negative result.
    static int send(const QByteArray& command, uint8_t* resBuf, int resBufSize);
    // A command carrying secret bytes, built and sent from a secure buffer.
    static int sendSecret(Command c, const pos::SecureBuffer& data, uint8_t* resBuf, int resBufSize);
    static PinBlockResult requestKeypadPin();
    static void queueConfirmTransaction();

    // What the commands' worker threads use of this object: they hold it, not
    // the object, which the main thread may delete meanwhile.
    struct Shared {
        pos::DelegateSlot<QDMDeviceDelegate> delegate;
        mutable std::mutex mutex;
        QString devicePN;
        std::atomic<int> dropsQueued{0}; // drops asked for, not yet handed to the link
    };
    // Calls the delegate on the main thread, unless it was dropped meanwhile.
    template <class F>
    static void tellOnMain(const std::shared_ptr<Shared>& shared, F fn);
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    QMetaObject::Connection m_observer;
};
