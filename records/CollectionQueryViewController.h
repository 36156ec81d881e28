#pragma once
// The criteria screens of the collection queries: the collection history or
// the same-day-arrival records (a date range and an amount range) and today's
// collections (an amount range). The query button opens the results list; the
// screen's own list fills only when the merchant pulls it, one signed page of
// 20 at a time.
#include "RecordModel.h"
#include "ScreenContracts.h"
#include "ViewController.h"

#include <QList>
#include <QPointer>

class FilteredField;
class QCalendarWidget;
class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class TableView;

// What the two criteria screens share: the amount fields and the own list.
class CollectionCriteriaScreen : public ViewController {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }

    QWidget* oneBackView() const { return m_oneBackView; }
    QWidget* twoBackView() const { return m_twoBackView; }
    QWidget* threeBackView() const { return m_threeBackView; }
    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* amountOfTradeLabel() const { return m_amountOfTradeLabel; }
    QPushButton* queryButton() const { return m_queryButton; }
    TableView* tableView() const { return m_tableView; }
    FilteredField* minimumField() const { return m_minField; }
    FilteredField* maximumField() const { return m_maxField; }
    const QList<RecordModel>& listArray() const { return m_listArray; }
    int page() const { return m_page; }
    // The list panel's opacity (0 hidden, 1 shown).
    double threeBackViewAlpha() const;

    // Leaving an amount field: a text that is not an amount brings up the alert.
    void textFieldDidEndEditing(FilteredField* field);
    void nextButtonAction();
    // The pulls of the own list.
    void headerRefresh();
    void footerRefresh();
    // The own list's form, in order, before its signature.
    virtual QList<QPair<QString, QString>> queryPairs() const = 0;
    virtual QString path() const = 0;
    void networking();
    void parseData(const QByteArray& body, quint64 tag);

protected:
    explicit CollectionCriteriaScreen(QObject* parent = nullptr);
    void viewWillAppear(bool animated) override;
    void viewDidLoad() override;

    virtual QString screenTitle() const = 0;
    // Dates above the amounts (the collection history and the same-day arrivals).
    virtual bool hasDates() const { return false; }
    // The results list's direction and the dates it gets.
    virtual QString resultsDirection() const = 0;
    virtual QString startDateText() const { return QString(); }
    virtual QString endDateText() const { return QString(); }
    virtual void buildDateRow(QWidget*, int, int) {}
    // A failure message: the standard box, or the alert "提示".
    virtual void tell(const QString& message) = 0;
    virtual QString failureText(const QString& code, const QString& resultMessage) const = 0;
    virtual std::optional<QString> statusText(const QString& status) const = 0;
    // Whether the own list fades in once it holds rows; otherwise it stays transparent.
    virtual bool listFadesIn() const { return true; }

    QPointer<FilteredField> m_currentField;

private:
    void createUI();
    void reload();
    void endRefreshing();
    void setListShown(bool shown);

    QWidget* m_oneBackView = nullptr;
    QWidget* m_twoBackView = nullptr;
    QWidget* m_threeBackView = nullptr;
    QGraphicsOpacityEffect* m_threeAlpha = nullptr;
    QPointer<QPropertyAnimation> m_fade;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_amountOfTradeLabel = nullptr;
    QPushButton* m_queryButton = nullptr;
    FilteredField* m_minField = nullptr;
    FilteredField* m_maxField = nullptr;
    TableView* m_tableView = nullptr;
    QList<RecordModel> m_listArray;
    QString m_refreshString;
    int m_page = 1;
    int m_pageOk = 0; // the page of the last list that came
    quint64 m_request = 0;
};

// The collection history ("collectionQuery") or the same-day-arrival records
// ("immediatelyQuery"), set by the opener.
class CollectionQueryViewController : public CollectionCriteriaScreen, public CollectionQueryScreen {
    Q_OBJECT
public:
    explicit CollectionQueryViewController(QObject* parent = nullptr);
    void setFromDirection(const QString& v) override { m_fromDirection = v; }
    QString fromDirection() const { return m_fromDirection; }

    FilteredField* timeStartTextField() const { return m_timeStart; }
    FilteredField* timeEndTextField() const { return m_timeEnd; }
    FilteredField* moneyStartTextfield() const { return minimumField(); }
    FilteredField* moneyEndTextField() const { return maximumField(); }
    QCalendarWidget* datePicker() const { return m_datePicker; }
    QWidget* datePickerView() const { return m_datePickerView; }
    bool isDateBoxShown() const;

    // A date field asks for the date box instead of a keyboard.
    bool textFieldShouldBeginEditing(FilteredField* field);
    void selectCurrentDate();
    void cancelSelectCurrentDate();
    void hideDatePickerView();

    QList<QPair<QString, QString>> queryPairs() const override;
    QString path() const override;

protected:
    QString screenTitle() const override;
    bool hasDates() const override { return true; }
    QString resultsDirection() const override { return m_fromDirection; }
    QString startDateText() const override;
    QString endDateText() const override;
    void buildDateRow(QWidget* panel, int y, int width) override;
    void tell(const QString& message) override;
    QString failureText(const QString& code, const QString& resultMessage) const override;
    std::optional<QString> statusText(const QString& status) const override;

private:
    QWidget* backgroundView();
    void showDatePickerView();

    QString m_fromDirection;
    bool m_isStartTextfield = true;
    FilteredField* m_timeStart = nullptr;
    FilteredField* m_timeEnd = nullptr;
    QWidget* m_backgroundView = nullptr;
    QWidget* m_datePickerView = nullptr;
    QCalendarWidget* m_datePicker = nullptr;
};

// Today's collections.
class TodayQueryViewController : public CollectionCriteriaScreen {
    Q_OBJECT
public:
    explicit TodayQueryViewController(QObject* parent = nullptr);
    FilteredField* startTextfield() const { return minimumField(); }
    FilteredField* endTextfield() const { return maximumField(); }

    QList<QPair<QString, QString>> queryPairs() const override;
    QString path() const override;

protected:
    QString screenTitle() const override { return QStringLiteral("当前收款查询"); }
    QString resultsDirection() const override { return QStringLiteral("today"); }
    void tell(const QString& message) override;
    QString failureText(const QString& code, const QString& resultMessage) const override;
    std::optional<QString> statusText(const QString&) const override { return std::nullopt; }
    bool listFadesIn() const override { return false; }
};
