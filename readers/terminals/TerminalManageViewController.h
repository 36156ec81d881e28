#pragma once
// The screen on which the merchant picks and connects a card reader. One list
// merges the terminals bound to the merchant on the back end with the
// Bluetooth readers the driver finds nearby (matched by the last six
// characters of terminal number and reader name). A reader is connected by a
// tap (after a binding question when it is not bound yet), or at once when the
// merchant has exactly one bound terminal and it is found; connecting runs the
// driver's whole terminal set-up before the connect-finished handler is called.
//
// The lists survive the screen in a process-wide cache, so that reopening it
// with a reader connected shows the previous rows without a new search.
#include "DeviceInfoDescription.h"
#include "DeviceModel.h"

#include <BaseViewController.h>
#include <BleCentral.h>
#include <ScreenContracts.h>

#include <QCheckBox>
#include <QList>
#include <QTimer>
#include <QPointer>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class TerminalDeviceManager;
class TerminalInfoCell;
class TerminalMgr;

class TerminalManageViewController : public BaseViewController, public TitledScreen, public ReaderConnectScreen {
    Q_OBJECT
public:
    using Row = std::shared_ptr<DeviceInfoDescription>;

    explicit TerminalManageViewController(const QString& title = QStringLiteral("设备连接"));
    ~TerminalManageViewController() override;

    void initWithTitle(const QString& title) override;
    void setDidFinishConnectHandler(std::function<void()> handler) override;

    // The process-wide cache of the three lists.
    void cacheData();
    void releaseCacheData();

    void updateData();
    void merageDeviceList();
    // The index of the bound terminal's reader in the list, or -1.
    static int searchDevice(const DeviceModel& terminal, const QList<pos::ble::Peripheral>& searched);
    void connectDevice(const Row& row);
    void onSwitchValueChanged(bool on);
    void pressContactButton();

    // Table.
    int numberOfRows() const;
    double heightForRow() const;
    void didSelectRow(int row);
    void reloadData();

    // State (tests and walkthroughs).
    const QList<DeviceModel>& serverTerminalArr() const { return m_serverTerminalArr; }
    const QList<pos::ble::Peripheral>& searchedTerminalArr() const { return m_searchedTerminalArr; }
    const QList<Row>& mergedTerminalArr() const { return m_mergedTerminalArr; }
    bool bSearcDeviceSuccess() const { return m_bSearcDeviceSuccess; }
    bool bIsOffedManual() const { return m_bIsOffedManual; }
    // A connection started here has not reported yet.
    bool connecting() const { return m_connecting; }
    bool connectFailed() const { return m_connectFailed; }
    QCheckBox* switchBtn() const { return m_switchBtn; }
    // The cells as drawn, top to bottom (the disconnect row first when a reader is connected).
    QList<QWidget*> cells() const { return m_cells; }
    QPushButton* contactButton() const { return m_contactButton; }
    QLabel* hintLabel() const { return m_hintLabel; }

    bool shouldAutorotate() const override { return false; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }

    // Tests: forget the process-wide cache and the row connected last.
    static void resetCacheForTests();
    static Row lastConnectedRow();

protected:
    void viewDidLoad() override;

private:
    void createUI();
    void startConnect(const Row& row);
    void autoConnect(const Row& row);
    void connectFinished(const Row& row);
    bool readerConnected() const;
    void checkSearchResult();
    QWidget* makeDisconnectCell(double scale);

    QScrollArea* m_tableView = nullptr;
    QWidget* m_tableContent = nullptr;
    QList<QWidget*> m_cells;
    QList<DeviceModel> m_serverTerminalArr;
    QList<pos::ble::Peripheral> m_searchedTerminalArr;
    QList<Row> m_mergedTerminalArr;
    QPointer<QCheckBox> m_switchBtn;
    bool m_bSearcDeviceSuccess = false;
    TerminalDeviceManager* m_tmlDevMgr = nullptr;
    bool m_bIsOffedManual = false;
    std::function<void()> m_didFinishConnectHandler;
    QString m_lastConnTermNo;
    std::shared_ptr<TerminalMgr> m_terminalMgr;
    QPointer<QTimer> m_searchCheck;
    QPushButton* m_contactButton = nullptr;
    QLabel* m_hintLabel = nullptr;
    bool m_connecting = false;
    // A connection of this screen failed: it connects again only when the merchant taps a reader.
    bool m_connectFailed = false;
};
