#pragma once
// The results list of the collection queries: today's collections ("today"),
// same-day-arrival records ("immediatelyQuery") or the collection history
// (any other direction), by the criteria the opener hands over. One signed
// request per page of 20; pulling the list down loads it again from the first
// page, scrolling to the end loads the next one.
#include "RecordModel.h"
#include "ViewController.h"

#include <QList>

class TableView;
class TitleAndContentView;

class QueryViewController : public ViewController {
    Q_OBJECT
public:
    explicit QueryViewController(QObject* parent = nullptr);

    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }

    void setFromDirection(const QString& v) { m_fromDirection = v; }
    void setAmountOfStartString(const QString& v) { m_amountOfStartString = v; }
    void setAmountOfEndString(const QString& v) { m_amountOfEndString = v; }
    // "yyyy.MM.dd" as the criteria screen shows them; empty when not chosen.
    void setTimeOfStartString(const QString& v) { m_timeOfStartString = v; }
    void setTimeOfEndString(const QString& v) { m_timeOfEndString = v; }

    static QString titleFor(const QString& direction);
    static QString pathFor(const QString& direction);
    // The status text of a direction; none for another value.
    static std::optional<QString> statusText(const QString& direction, const QString& status);

    // The parameter text of the next request (without the signature).
    QString parameterText() const;
    void networking();
    void parseData(const QByteArray& body, quint64 tag);
    // The pulls: down reloads from page 1, the footer loads the next page.
    void headerRefresh();
    void footerRefresh();

    TableView* tableView() const { return m_tableView; }
    const QList<RecordModel>& listArray() const { return m_listArray; }
    QString total() const { return m_total; }
    int page() const { return m_page; }

protected:
    void viewDidLoad() override;

private:
    void createUI();
    QWidget* makeSectionHeader();
    void endRefreshing();
    QString direction() const;

    QString m_fromDirection;
    QString m_amountOfStartString, m_amountOfEndString, m_timeOfStartString, m_timeOfEndString;
    TableView* m_tableView = nullptr;
    TitleAndContentView* m_numberView = nullptr;
    QList<RecordModel> m_listArray;
    QString m_total;
    QString m_refreshString;
    int m_page = 1;
    int m_pageOk = 0;
    quint64 m_request = 0;
};
