#pragma once
// The record queries: trade history (1), same-day withdrawal history (2) and
// next-day settlement history (3). A date range and, for 1 and 2, an amount
// range; one signed request per page of 20 rows; pull down to reload, scroll
// to the end for more. A successful trade opens its electronic receipt.
#include "RecordModel.h"
#include "ScreenContracts.h"
#include "ViewController.h"

#include <QList>
#include <QPointer>

class FilteredField;
class QCalendarWidget;
class QLabel;
class QPushButton;
class TableView;
class TableViewCell;

class InquiryViewController : public ViewController, public InquiryScreen {
    Q_OBJECT
public:
    explicit InquiryViewController(QObject* parent = nullptr);

    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }

    void setDependency(int dependency) override { m_dependency = dependency; }
    int dependency() const { return m_dependency; }
    int page() const { return m_page; }
    QString refreshString() const { return m_refreshString; }
    const QList<RecordModel>& listArray() const { return m_listArray; }

    // Controls.
    QWidget* oneBackView() const { return m_oneBackView; }
    FilteredField* startTimeTextfield() const { return m_startTimeTextfield; }
    FilteredField* endTimeTextfield() const { return m_endTimeTextfield; }
    FilteredField* minNumTextfield() const { return m_minNumTextfield; }
    FilteredField* maxNumTextfield() const { return m_maxNumTextfield; }
    QPushButton* enquiriesBtn() const { return m_enquiriesBtn; }
    QWidget* twoBackView() const { return m_twoBackView; }
    QCalendarWidget* datePicker() const { return m_datePicker; }
    QWidget* threeBackView() const { return m_threeBackView; }
    QLabel* numTitleLabel() const { return m_numTitleLabel; }
    QLabel* totalNumLabel() const { return m_totalNumLabel; }
    TableView* tableView() const { return m_tableView; }
    QWidget* fourBackView() const { return m_fourBackView; }
    bool isZeroViewShown() const;
    bool isListViewShown() const;
    bool isDatePickerShown() const;

    // The kind's texts.
    static QString titleFor(int dependency);
    static QString headingFor(int dependency);
    static QString pathFor(int dependency);
    static QString statusText(int dependency, const QString& status);

    void inquiryBtnAciton();
    bool textFieldShouldBeginEditing(FilteredField* field);
    void okBtnAction();
    void cancelBtnAction();
    void showZeroView();
    void hideZeroView();
    void showDatePickerView();
    void hideDatePickerView();
    void showListView();
    void hideListView();
    // The start time of a query: now minus 31 days when empty, unreadable or older than that.
    static QString judgeDateIsOvertime(const QString& start);
    static QString judgeIsEmpty(const QString& value, const QString& key);
    static QString settleJudgeIsEmpty(const QString& value, const QString& key);
    // The parameter text of the next request (without the signature).
    QString parameterText() const;
    QList<QPair<QString, QString>> queryPairs() const;
    // withHud: the caller showed the busy indicator, which the reply hides.
    void networking(bool withHud = false);
    void parseData(const QByteArray& body, quint64 tag);
    void headerRefresh();
    void footerRefresh();
    void tableViewDidSelectRow(int row);

protected:
    void viewDidLoad() override;

private:
    void createUI();
    void createZeroView();
    void createPickerView();
    void createTableView();
    void reload();
    void endRefreshing();
    TableViewCell* cell(int row);

    int m_dependency = 1;
    int m_page = 1;
    int m_pageOk = 0; // the page of the last list that came
    QString m_refreshString;
    QList<RecordModel> m_listArray;
    quint64 m_request = 0;
    QPointer<FilteredField> m_currentTextfield;

    QWidget* m_oneBackView = nullptr;
    FilteredField* m_startTimeTextfield = nullptr;
    FilteredField* m_endTimeTextfield = nullptr;
    FilteredField* m_minNumTextfield = nullptr;
    FilteredField* m_maxNumTextfield = nullptr;
    QPushButton* m_enquiriesBtn = nullptr;
    QWidget* m_twoBackView = nullptr;
    QCalendarWidget* m_datePicker = nullptr;
    QWidget* m_threeBackView = nullptr;
    QLabel* m_numTitleLabel = nullptr;
    QLabel* m_totalNumLabel = nullptr;
    TableView* m_tableView = nullptr;
    QWidget* m_fourBackView = nullptr;
};
