/*
 * Declares the terminal list screen and its row widget. DeviceTableViewCell shows one DeviceModel
 * as its terminal number and two review texts. TerminalListViewController holds the list, page and
 * key state that networking and parseData fill, and reloadData turns that state into cells. The
 * accessors expose the state and the widgets read-only.
 */
#pragma once
// The merchant's terminals as the back end knows them, with their first and
// second review states.
#include "DeviceModel.h"

#include <ViewController.h>

#include <QJsonValue>
#include <QList>
#include <QWidget>

class QLabel;
class QScrollArea;

class DeviceTableViewCell : public QWidget {
    Q_OBJECT
public:
    explicit DeviceTableViewCell(QWidget* parent = nullptr);
    void setDevice(const DeviceModel& device);
    QLabel* terminalLabel() const { return m_terminalLabel; }
    QLabel* firstStatueLabel() const { return m_firstStatueLabel; }
    QLabel* lastStatueLabel() const { return m_lastStatueLabel; }

    // The review texts: 0 not yet, 1 passed, 2 failed; a missing or non-numeric value is 0.
    static QString firstStatueText(const QString& value);
    static QString lastStatueText(const QString& value);

private:
    QLabel* m_terminalLabel;
    QLabel* m_firstStatueLabel;
    QLabel* m_lastStatueLabel;
};

class TerminalListViewController : public ViewController {
    Q_OBJECT
public:
    explicit TerminalListViewController(QObject* parent = nullptr);
    ~TerminalListViewController() override;

    void setUI();
    void networking();
    void parseData(const QByteArray& body);
    void loadMoreData();
    void reloadData();
    void showAlertViewWithTitle(const QString& title, const QString& message, const QString& actionTitle);

    const QString& merchantNo() const { return m_merchantNo; }
    void setMerchantNo(const QString& m) { m_merchantNo = m; }
    int page() const { return m_page; }
    const QString& allPages() const { return m_allPages; }
    const QList<DeviceModel>& terminalListArray() const { return m_terminalListArray; }
    const QString& keyString() const { return m_keyString; }
    QString deviceCount() const { return m_deviceCount; }
    QList<DeviceTableViewCell*> cells() const { return m_cells; }
    QLabel* countLabel() const { return m_countLabel; }

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    void hideHud();

    QString m_merchantNo;
    QScrollArea* m_terminalListTableView = nullptr;
    QWidget* m_content = nullptr;
    // Starts at 1 and grows only through loadMoreData; m_allPages holds the reply's page count as
    // text.
    int m_page = 1;
    QString m_allPages;
    QList<DeviceModel> m_terminalListArray;
    // The value "footerRefresh" makes parseData append rows, and any other value makes it replace
    // them.
    QString m_keyString;
    QString m_returnCode;
    // The reply's count text, shown in the header followed by "个".
    QString m_deviceCount;
    // The row widgets currently in the layout, rebuilt on each reloadData; m_hud is true while the
    // indicator shown by setUI is still up.
    QList<DeviceTableViewCell*> m_cells;
    QLabel* m_countLabel = nullptr;
    bool m_hud = false;
};
