#pragma once
// "D0理财提现": the merchant's entry to same-day withdrawal. The account
// summary, the merchant's D0 withdrawal records in pages of 20 (the next page
// appended when the list is scrolled to its end) and the button that opens
// the application, for an approved merchant with D0 withdrawal open.
#include "RecordModel.h"
#include "SummaryLoader.h"
#include "ViewController.h"

#include <QList>

class MyAccountView;
class QPushButton;
class TableView;
class TitleAndContentView;

class Withdraw_ST_ViewController : public ViewController {
    Q_OBJECT
public:
    explicit Withdraw_ST_ViewController(QObject* parent = nullptr);

    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }
    Orientation preferredInterfaceOrientationForPresentation() const override { return Orientation::Portrait; }

    void nextButtonAction();
    // Sends the account summary request for the page; page 1 replaces the
    // list, a later page is appended once it arrives.
    void networking(int page);
    void parseData(const QByteArray& body, int page);
    void scrollViewDidScroll(double offset);

    MyAccountView* accountView() const { return m_accountView; }
    TableView* tableView() const { return m_tableView; }
    QPushButton* nextButton() const { return m_nextButton; }
    QWidget* animationView() const { return m_animationView; }
    TitleAndContentView* availableView() const { return m_availableView; }
    QList<RecordModel> listArray() const { return m_listArray; }
    QString totalNum() const { return m_totalNum; }
    QString refreshString() const { return m_refreshString; }
    // The last page received.
    int page() const { return m_page; }
    // The button's background colour now.
    QColor nextButtonColor() const { return m_buttonColor; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void createUI();
    void loadMore();
    void setButton(bool interactive, bool grey);
    QWidget* makeSectionHeader();

    MyAccountView* m_accountView = nullptr;
    TableView* m_tableView = nullptr;
    QList<RecordModel> m_listArray;
    TitleAndContentView* m_availableView = nullptr;
    QWidget* m_oneBackView = nullptr;
    QPushButton* m_nextButton = nullptr;
    QWidget* m_animationView = nullptr;
    QString m_totalNum;
    QString m_refreshString;
    int m_page = 1;
    // Replies of a load started before the latest reload are dropped.
    SummaryLoader m_loader;
    QColor m_buttonColor;
};
