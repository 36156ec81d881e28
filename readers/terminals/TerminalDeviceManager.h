#pragma once
// A small connection object of the reader selection screen: selects the
// Bluetooth reader and starts its search through the connection service.
#include <QObject>
#include <QPointer>
#include <QString>

class XiajiProcess;

class TerminalDeviceManager : public QObject {
    Q_OBJECT
public:
    explicit TerminalDeviceManager(QObject* parent = nullptr);
    ~TerminalDeviceManager() override;

    void searchBlueTooth() { connect(); }
    void connect();

    const QString& fromDirection() const { return m_fromDirection; }
    void setFromDirection(const QString& d) { m_fromDirection = d; }
    const QString& merchantNo() const { return m_merchantNo; }
    void setMerchantNo(const QString& m) { m_merchantNo = m; }
    XiajiProcess* xiajiProcess() const;

    // The binding behind the confirmation that is never presented.
    void addTerminalNetworking();
    void showAlertViewWithTitle(const QString& title, const QString& message, const QString& actionTitle);

private:
    void connected();

    QString m_fromDirection;
    QString m_merchantNo;
    QPointer<XiajiProcess> m_xiajiProcess;
};
