#pragma once
// The Bluetooth LE card reader: search by advertised name, the gated connect,
// the serial number, the terminal set-up that follows every connection
// (bound? -> bind -> parameter download -> tariff with sign-in and working
// keys), and the card side: card read into a SwipeInfo, the PIN on the reader's
// keypad or from the phone PIN pad, MAC, working keys. The set-up steps, the
// card-BIN lookup and the busy indicator belong to the layers above: the
// driver reaches them through ReaderDriverHooks.
//
// One instance for the process (sharedInstance), registered with the
// connection service as reader type 1 (registerReaderType). Every operation
// goes through the gate of JNSwiper: its body (the reader command) starts on
// the swiper queue, answers arrive as command-set callbacks on the main
// thread, and the completion runs on the main thread.
//
// A successful card read answers a SwipeInfoPtr (JNSwiperResult::value(),
// QVariant::value<SwipeInfoPtr>()).
#include "JNSwiper.h"
#include "QDMDeviceAPI.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class SwipeInfo;
class ViewController;

class QDMSwiper : public QObject, public JNSwiper, public QDMDeviceDelegate {
    Q_OBJECT
public:
    static constexpr unsigned kSwiperType = 1;
    static constexpr int kCapability = 30;
    static QDMSwiper* sharedInstance();
    // Makes this reader the connection service's reader type 1.
    static void registerReaderType();

    // ---- Connection side ----
    using DeviceUpdatedBlock = std::function<void(const QList<pos::ble::Peripheral>&)>;
    void setDeviceUpdatedBlock(DeviceUpdatedBlock block);
    bool isConnected() override;
    // A search for the selection screen; the list goes to the device-updated block.
    void connect(JNSwiperCompletion complete, const QString& fromDirection) override;
    // Searches for the reader saved under "Bluetooth" and connects to it.
    void automaticConnect(JNSwiperCompletion complete) override;
    // Connects to a chosen reader and runs the terminal set-up; the callback
    // gets YES once the tariff is set, NO for every failure on the way (link
    // refused, no serial number, binding refused, download or tariff failed).
    void connectDevice(const pos::ble::Peripheral& peripheral, std::function<void(bool)> onCompleteSettingFee);
    // Connects without set-up callback (no caller).
    void connectDevice(const pos::ble::Peripheral& peripheral, JNSwiperCompletion complete);
    void disconnect() override;

    // ---- Card side ----
    void swipe(const QString& amount, JNSwiperCompletion complete) override;
    void encryptMac(const QString& macInput, JNSwiperCompletion complete) override;
    void loadWorkKey(const pos::SecretText& dataKey, const pos::SecretText& pinKey, const pos::SecretText& macKey,
                     JNSwiperCompletion complete) override;
    void secondIssuance(const QString& issuerAnswer, JNSwiperCompletion complete) override;
    void stopPBOC() override;
    void cancel() override;
    // Operations this reader does not offer end at once with code 3.
    void encryptKeyData(const QString& data, JNSwiperCompletion complete) override;
    void encryptPin(const pos::SecretText& pin, JNSwiperCompletion complete) override;
    void encryptAmount(const QString& amount, JNSwiperCompletion complete) override;
    void emv(const std::shared_ptr<SwipeInfo>& info, JNSwiperCompletion complete) override;
    void inputPinWithAmount(const QString& amount, JNSwiperCompletion complete) override;

    // ---- Command-set callbacks ----
    void onConnectedDevice(bool connected) override;
    void onDisconnectedDevice(bool disconnected) override;
    void onReceiveDeviceSN(const QString& sn) override;
    void onReceiveCSN(const QString& csn) override { Q_UNUSED(csn); }
    void onUpdateTransactionResult(const CardReadResult& result) override;
    void onUpdateWorkingKeyResult(bool dataKey, bool pinKey, bool macKey) override;
    void onReceiveTransferOnlineProcess(bool done) override;
    void onUPdateMac(const QByteArray& mac) override;
    void onGetPinBlock(const PinBlockResult& result) override;

    // ---- State ----
    QDMDeviceAPI* service() const { return m_service.get(); }
    QString fromDirection() const;
    QList<pos::ble::Peripheral> showDevices() const;
    QString deviceName() const;
    QString amount() const;
    std::shared_ptr<SwipeInfo> swipeInfo() const { return m_swipeInfo; }
    bool scanning() const { return m_scanTimer && m_scanTimer->isActive(); }
    int timesOfCheck() const { return m_timesOfCheck; }

    // The advertised names of the product's readers.
    static bool isReaderName(const QString& name);
    // The leading decimal number of a text (0 when there is none).
    static int intValue(const QString& text);

    // Tests: forget searches, set-ups and the last binding attempt.
    void resetForTests();

private:
    enum class OpKind { None, Connect, CardRead, Mac, Keys, Online };
    QDMSwiper();
    ~QDMSwiper() override;

    // Search.
    void startSearch(const QString& direction, JNSwiperCompletion complete, bool automatic);
    void searchDevice();
    void discoverDevice(QList<pos::ble::Peripheral> found, quint64 generation);
    void notifyDeviceListUpdated(const QList<pos::ble::Peripheral>& list);
    void matchSavedReader();
    void checkDevices();
    void timerAction();
    void stopScanTimer();
    void dismissSearchHud();

    // Connect and set-up.
    void connectOperation(const pos::ble::Peripheral& peripheral, JNSwiperCompletion complete);
    void TryToBindTerminal(const QString& serial, const QString& tel);
    void startDownload();
    void downloadFinished(bool ok);
    void tariffFinished(bool ok);
    void setupFailed();
    void reportSetup(bool ok);

    // Operations.
    void beginOperation(OpKind kind);
    void finish(OpKind kind, JNSwiperResultPtr result);
    void pinEntered(quint64 op, std::shared_ptr<bool> handedOver, QString pin);
    ViewController* amountScreen() const;

    std::unique_ptr<QDMDeviceAPI> m_service;
    mutable std::mutex m_stateMutex; // what the swiper queue shares with the main thread
    QString m_fromDirection;
    QList<pos::ble::Peripheral> m_devicesArray;
    QList<pos::ble::Peripheral> m_showDevices;
    // Counts searches and listeners: a list belongs to the one it was found for.
    quint64 m_searchGeneration = 0;
    int m_connectsBeforeLink = 0; // connections not yet at their link request
    QString m_deviceName;
    QString m_amount;
    quint64 m_op = 0;
    OpKind m_opKind = OpKind::None;

    JNSwiperCompletion m_connectCallback;
    DeviceUpdatedBlock m_deviceUpdatedBlock;
    std::function<void(bool)> m_onCompleteSettingFee;
    QPointer<QTimer> m_scanTimer;
    int m_timesOfCheck = 0;
    bool m_searchHudPending = false;
    std::shared_ptr<SwipeInfo> m_swipeInfo;
    std::optional<double> m_lastBindAttempt;
};
