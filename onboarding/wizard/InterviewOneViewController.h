#pragma once
// "确认商户基本信息": the merchant's fee profile from the login, shown for
// confirmation; "下一步" copies it into the record and opens the agreement.
#include "CommercialTenantModel.h"
#include "ViewController.h"
#include "WizardFlow.h"

#include <QLabel>
#include <QList>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QScrollArea;
class ShopperinformModel;

// A row of the profile table: a title and its content.
class InterviewStep0TableViewCell : public QWidget {
    Q_OBJECT
public:
    InterviewStep0TableViewCell(int width, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* contentLabel() const { return m_contentLabel; }
    static constexpr int kHeight = 50;

private:
    QLabel* m_titleLabel;
    QLabel* m_contentLabel;
};

// Row cells of the same family with a title and a field; no wizard screen shows them.
class InterviewOneS0R0TableViewCell : public QWidget {
    Q_OBJECT
public:
    explicit InterviewOneS0R0TableViewCell(QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_titleLabel; }
    QLineEdit* textField() const { return m_textField; }

private:
    QLabel* m_titleLabel;
    QLineEdit* m_textField;
};

class InterviewOneS0R1TableViewCell : public QWidget {
    Q_OBJECT
public:
    explicit InterviewOneS0R1TableViewCell(QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_titleLabel; }
    QLineEdit* textField() const { return m_textField; }
    QLabel* percentLabel() const { return m_percentLabel; }

private:
    QLabel* m_titleLabel;
    QLineEdit* m_textField;
    QLabel* m_percentLabel;
};

class InterviewOneS0R2TableViewCell : public QWidget {
    Q_OBJECT
public:
    explicit InterviewOneS0R2TableViewCell(QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_titleLabel; }
    QLineEdit* textField() const { return m_textField; }

private:
    QLabel* m_titleLabel;
    QLineEdit* m_textField;
};

class InterviewOneViewController : public ViewController, public WizardStep {
    Q_OBJECT
public:
    explicit InterviewOneViewController(QObject* parent = nullptr);

    void setRegisterModel(std::shared_ptr<RegisterModel> record) override { m_registerModel = std::move(record); }
    std::shared_ptr<RegisterModel> registerModel() const override { return m_registerModel; }

    const QStringList& titleArray() const { return m_titleArray; }
    const CommercialTenantModel& tenant() const { return m_tenant; }
    QScrollArea* interviewOneTableView() const { return m_interviewOneTableView; }
    QPushButton* nextButton() const { return m_nextButton; }

    int numberOfSections() const { return 3; }
    int numberOfRowsInSection(int section) const;
    // The row's cell as the table shows it (null past the rows).
    InterviewStep0TableViewCell* cellAt(int section, int row) const;
    // Refills every row from the merchant's profile.
    void reloadData();

    // "下一步".
    void buttonAction();
    // The invited-merchant query; the screen does not send it by itself.
    void networking();
    void parseData(const QByteArray& body);

    // The fee text of the record: "FEE,TOP_AMOUNT|" or "FEE, |" per schedule.
    static QString feeText(const QJsonArray& feelist);
    // The fee row's content from the first schedule ("" for none).
    static QString feeRowText(const QJsonArray& feelist);
    // The fixed mobile number the query carries (setting "wizard/querymerchantTel").
    static QString querymerchantTel();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void setUI();
    void fillCell(InterviewStep0TableViewCell* cell, int section, int row) const;
    void popAlert(const QString& title, const QString& message);

    std::shared_ptr<RegisterModel> m_registerModel;
    QScrollArea* m_interviewOneTableView = nullptr;
    CommercialTenantModel m_tenant;
    QStringList m_titleArray;
    QList<QList<InterviewStep0TableViewCell*>> m_sections;
    QPushButton* m_nextButton = nullptr;
    QWidget* m_content = nullptr;
};
