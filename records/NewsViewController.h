#pragma once
// "系统消息": the merchant's system messages page by page, with a read or
// unread icon; a tap marks the message read on the phone and opens it.
#include "NewsModel.h"
#include "ViewController.h"

#include <QList>

class QByteArray;
class RefreshList;

class NewsViewController : public ViewController {
    Q_OBJECT
public:
    explicit NewsViewController(QObject* parent = nullptr);

    RefreshList* tableView() const { return m_tableView; }
    const QList<NewsModel>& messageArray() const { return m_messageArray; }
    int page() const { return m_page; }
    QString refreshString() const { return m_refreshString; }

    void networking();
    void parseData(const QByteArray& body, quint64 tag);
    void tableViewDidSelectRow(int row);
    // The pulls.
    void headerRefresh();
    void footerRefresh();
    // A plain refresh control whose pull asks for the current page again;
    // the screen's own set-up uses the pull controls instead.
    void addRefreshControl();
    void refreshCell(int) {}
    // The row's icon name ("提醒_未阅读" or "提醒_已阅读").
    static QString iconFor(const NewsModel& m);

protected:
    void viewDidLoad() override;

private:
    void reload();
    QWidget* cell(int row);
    RefreshList* m_tableView = nullptr;
    QList<NewsModel> m_messageArray;
    int m_page = 1;
    int m_pageOk = 0; // the page last loaded
    QString m_refreshString;
    quint64 m_request = 0;
};
