#pragma once
// The reader driver against every simulated peer: the card reader behind the
// socket backend of the Bluetooth central, the back end, the TMS and the
// acquiring host, with a phone window whose main stack hosts the boxes. The
// peers run in-process (TestEnv), or in a pos-sim process of their own.
#include <QDMSwiper.h>

#include <BleCentral.h>
#include <TestEnv.h>

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <memory>

class Window;
class SignNavController;

class ReaderWorld {
public:
    static constexpr double kScale = 0.1; // a 60 s operation time-out takes 6 s: room for a loaded machine
    static constexpr qint64 kAnswerFloorMs = 2000; // real time a reader's reply may take
    // kScale as the clock runs it (TestEnv::stretch() included): what the peers are told.
    static double scale();
    static inline const QString kMobile = QStringLiteral("13800000000");
    static inline const QString kSerial = QStringLiteral("5a54303030313233");

    // remote: the peers run in a pos-sim process started here.
    explicit ReaderWorld(bool remote = false);
    ~ReaderWorld();
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    TestEnv& env() { return m_env; }

    // Scripts the simulated card reader ("card", "pin", "config", "log" ...).
    QJsonObject reader(const QString& verb, const QJsonObject& args = {});
    QStringList readerCommands();

    // After a reload: waits until the connection service knows the Bluetooth state.
    static void settleBluetooth();
    // Starts the search through the connection service; the first listed reader.
    pos::ble::Peripheral search(const QString& direction = QString());
    // Connects it and waits for the set-up callback: 1 YES, 0 NO, -1 none.
    int connectAndSetUp(const pos::ble::Peripheral& p);
    // Connects and runs the set-up; true when it ended with YES.
    bool connectReader(const QString& productNumber = QString());
    void disconnectReader();

    // The box the main stack shows (title|message|button), dismissed; empty when none.
    QString takeBox();

private:
    bool startProcess();

    TestEnv m_env;
    QString m_error;
    QProcess m_process;
    std::unique_ptr<Window> m_window;
    SignNavController* m_nav = nullptr;
};
