#pragma once
// Two table screens showing one card trade as caption/value rows: the trade
// record ("交易记录", five rows) and the trade detail ("交易详情", thirteen
// rows), both filled with sample values. Each appearance rebuilds the rows
// and reloads the table, so a screen shown again never repeats its rows.
#include "ZBaseViewController.h"

#include <TableView.h>

#include <QList>
#include <memory>

class QLabel;

struct ZTrading {
    QString voucherNo, referenceNo, serialNo, money, type, cardNo, businessNo, businessName, terminalNo, datetime,
        batchNo, status, authorizeCode;
    // The sample values both screens show.
    static ZTrading sample();
};

class ZCellModel {
public:
    ZCellModel() = default;
    ZCellModel(const QString& title, const QString& content) : m_title(title), m_content(content) {}
    static ZCellModel initWithTitle(const QString& title, const QString& content) { return ZCellModel(title, content); }
    QString title() const { return m_title; }
    QString content() const { return m_content; }

private:
    QString m_title, m_content;
};

// Caption (left, 75 wide), value (bold, after it) and a dashed rule 10 in from both sides.
class ZTradingDetailView : public QWidget {
    Q_OBJECT
public:
    explicit ZTradingDetailView(QWidget* parent = nullptr);
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString content() const { return m_content; }
    void setContent(const QString& content);
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* contentLabel() const { return m_contentLabel; }
    QLabel* lineView() const { return m_line; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QString m_title, m_content;
    QLabel* m_titleLabel;
    QLabel* m_contentLabel;
    QLabel* m_line;
};

class ZTradingDetailCell : public TableViewCell {
    Q_OBJECT
public:
    static inline const QString kIdentifier = QStringLiteral("status");
    static constexpr int kHeight = 46;
    explicit ZTradingDetailCell(QWidget* parent = nullptr);
    // A reused cell of the identifier "status", or a new one.
    static ZTradingDetailCell* cellWithTableView(TableView* tableView);
    const ZCellModel& model() const { return m_model; }
    void setModel(const ZCellModel& model);
    ZTradingDetailView* detailView() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    ZCellModel m_model;
    ZTradingDetailView* m_view;
};

// The shared body of the two screens.
class ZTradingTableScreen : public ZBaseViewController {
    Q_OBJECT
public:
    TableView* tableView() const { return m_tableView; }
    const QList<ZCellModel>& rows() const { return m_rows; }
    const ZTrading& trading() const { return m_trading; }
    int tableViewNumberOfRowsInSection() const { return int(m_rows.size()); }
    ZTradingDetailCell* tableViewCellForRow(int row);

protected:
    explicit ZTradingTableScreen(const QString& title, QObject* parent);
    void viewDidLoad() override;
    void createUI() override;
    void loadData() override;
    // The screen's rows for a trade.
    virtual QList<ZCellModel> rowsFor(const ZTrading& t) const = 0;

private:
    QString m_screenTitle;
    TableView* m_tableView = nullptr;
    ZTrading m_trading;
    QList<ZCellModel> m_rows;
};

class ZTradingDetailController : public ZTradingTableScreen {
    Q_OBJECT
public:
    explicit ZTradingDetailController(QObject* parent = nullptr);

protected:
    QList<ZCellModel> rowsFor(const ZTrading& t) const override;
};

class zTradingRecordController : public ZTradingTableScreen {
    Q_OBJECT
public:
    explicit zTradingRecordController(QObject* parent = nullptr);

protected:
    QList<ZCellModel> rowsFor(const ZTrading& t) const override;
};
