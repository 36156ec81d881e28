#pragma once
// The device screen of the terminal administration: search for a reader over
// Bluetooth and connect the first one listed, close the reader, and, when
// opened for adding ("add"), bind the connected reader's serial number to the
// merchant on the back end. In the "home" mode it keeps the reader and
// downloads the terminal parameters after a connection.
#include "ZManagerCellView.h"

#include <BleCentral.h>
#include <JNSwiperResult.h>
#include <XiajiProcess.h>
#include <ViewController.h>

#include <QPointer>
#include <QString>


class ZDeviceManagerController : public ViewController {
    Q_OBJECT
public:
    explicit ZDeviceManagerController(QObject* parent = nullptr);
    ~ZDeviceManagerController() override;

    void createUI();
    void loadData();
    void configBlueTooth();
    void centralManagerDidUpdateState(pos::ble::ManagerState state);
    void connect();
    void addTerminal();
    void addTerminalNetworking();
    void showAlertViewWithTitle(const QString& title, const QString& message, const QString& actionTitle);
    void notificationAction(const QString& object);
    // The two rows' taps.
    void searchRequest();
    void closeRequest();

    const QString& fromDirection() const { return m_fromDirection; }
    void setFromDirection(const QString& d) { m_fromDirection = d; }
    const QString& merchantNo() const { return m_merchantNo; }
    void setMerchantNo(const QString& m) { m_merchantNo = m; }
    ZDeviceManagerHeaderView* headView() const { return m_headView; }
    ZManagerCellView* connectDeviceView() const { return m_connectDeviceView; }
    ZManagerCellView* closeDeviceView() const { return m_closeDeviceView; }
    pos::ble::Central* centralManager() const { return m_centralManager; }
    XiajiProcess* xiajiProcess() const { return m_xiajiProcess; }

    // The binding reply's title and message ("" reply: "出错").
    static QPair<QString, QString> bindingAlert(const QByteArray& reply);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void connected(JNSwiperResultPtr result);
    void dropReader();
    void hideSearchHud();

    ZDeviceManagerHeaderView* m_headView = nullptr;
    ZManagerCellView* m_searchDeviceView = nullptr;
    ZManagerCellView* m_connectDeviceView = nullptr;
    ZManagerCellView* m_closeDeviceView = nullptr;
    QPointer<XiajiProcess> m_xiajiProcess;
    QWidget* m_backView = nullptr;
    QPointer<pos::ble::Central> m_centralManager;
    QString m_fromDirection;
    QString m_merchantNo;
    bool m_searchHud = false;
    bool m_connectStarted = false;
};
