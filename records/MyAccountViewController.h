#pragma once
// "我的账户": the account summary, refreshed each time the screen comes to the
// top, and a menu of five rows: the review result, the three record queries
// and the password change.
#include "ScreenContracts.h"
#include "ScreenRegistry.h"
#include "ViewController.h"

#include <QStringList>

class MyAccountView;
class QByteArray;
class QListWidget;
class QScrollArea;
class QWidget;

class MyAccountViewController : public ViewController {
    Q_OBJECT
public:
    explicit MyAccountViewController(QObject* parent = nullptr);

    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }

    static QStringList menuTexts();
    MyAccountView* accountView() const { return m_accountView; }
    QScrollArea* scrollView() const { return m_scrollView; }
    QListWidget* tableView() const { return m_tableView; }
    int summaryRequests() const { return m_requests; }

    void createUI();
    void networking();
    void parseData(const QByteArray& body);
    void tableViewDidSelectRow(int row);

    // The screens the menu opens by class name.
    static constexpr ScreenOpening kApprovedReview = ScreenOpening::of<ReviewResultScreen>("PassCheckController");
    static constexpr ScreenOpening kRejectedReview = ScreenOpening::of<ReviewResultScreen>("NotPassCheckingViewController");
    static constexpr ScreenOpening kReviewUnderWay = ScreenOpening::of<ReviewResultScreen>("NowCheckingController");
    static constexpr ScreenOpening kRecordQueries = ScreenOpening::of<InquiryScreen>("InquiryViewController");
    static constexpr ScreenOpening kOpenings[] = {kApprovedReview, kRejectedReview, kReviewUnderWay, kRecordQueries};

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void push(ViewController* vc);
    MyAccountView* m_accountView = nullptr;
    QScrollArea* m_scrollView = nullptr;
    QListWidget* m_tableView = nullptr;
    int m_requests = 0;
};
