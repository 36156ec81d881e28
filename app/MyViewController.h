#pragma once
// The account tab of the four-tab shell: the merchant's name and number, the
// available amount and the credit line (asked for on every appearance, with a
// signed request), and a menu of collection queries and the password change.
#include "ScreenContracts.h"
#include "ScreenRegistry.h"
#include "ViewController.h"

#include <QList>

class QLabel;
class QPushButton;
class TitleAndContentView;

class MyViewController : public ViewController {
    Q_OBJECT
public:
    explicit MyViewController(QObject* parent = nullptr);

    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }
    Orientation preferredInterfaceOrientationForPresentation() const override { return Orientation::Portrait; }

    QWidget* oneBackView() const { return m_oneBackView; }
    QLabel* nameLabel() const { return m_nameLabel; }
    QWidget* twoBackView() const { return m_twoBackView; }
    QWidget* tableview() const { return m_tableview; }
    TitleAndContentView* availableView() const { return m_availableView; }
    TitleAndContentView* waitingView() const { return m_waitingView; }

    void networking();
    // The reply to request number `serial`; a reply to an earlier request
    // than the latest is dropped.
    void parseData(const QByteArray& body, quint64 serial);
    // How many replies came after a later request had been sent, and were dropped.
    int staleRepliesIgnored() const { return m_staleReplies; }

    // The menu, one section of four rows.
    int tableViewNumberOfRowsInSection() const { return int(kRows.size()); }
    int tableViewHeightForRow() const { return kRowHeight; }
    QPushButton* tableViewCellForRow(int row) const { return m_cells.value(row); }
    void tableViewDidSelectRow(int row);

    // The request's form body, signed over merchantId and traceNo.
    static QString balanceBody(const QString& merchantId, const QString& traceNo, const QString& key);
    static QString balanceUrl();
    // "LS" and the wall clock, "yyyyMMddHHmmss".
    static QString traceNo();

    static constexpr int kRowHeight = 50;
    static inline const QStringList kRows = {QStringLiteral("当前收款查询"), QStringLiteral("历史收款查询"),
                                             QStringLiteral("即时到帐查询"), QStringLiteral("密码修改")};
    static inline const QString kConnectionFailed = QStringLiteral("服务器连接异常, 请稍后重试");
    static constexpr double kAlertSeconds = 10;

    // The screens the menu opens by class name: today's collections, the
    // collection history and the same-day credits (one query screen, told
    // which), the password change.
    static constexpr ScreenOpening kTodayQuery = ScreenOpening::of<>("TodayQueryViewController");
    static constexpr ScreenOpening kCollectionQuery = ScreenOpening::of<CollectionQueryScreen>("CollectionQueryViewController");
    static constexpr ScreenOpening kPasswordChange = ScreenOpening::of<>("ChangePasswordViewController");
    static constexpr ScreenOpening kOpenings[] = {kTodayQuery, kCollectionQuery, kPasswordChange};

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void createUI();

    QWidget* m_oneBackView = nullptr;
    QLabel* m_nameLabel = nullptr;
    QWidget* m_twoBackView = nullptr;
    QWidget* m_tableview = nullptr;
    TitleAndContentView* m_availableView = nullptr;
    TitleAndContentView* m_waitingView = nullptr;
    QList<QPushButton*> m_cells;
    quint64 m_latestRequest = 0;
    int m_staleReplies = 0;
};
