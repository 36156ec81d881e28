#pragma once
// "面签进件": the wizard's start. Two cards, individual and enterprise, each
// with the monthly amounts the login gave; tapping one sets the record's
// merchant type and opens the profile confirmation.
#include "ScreenContracts.h"
#include "ViewController.h"
#include "WizardFlow.h"

#include <QLabel>
#include <QList>
#include <QWidget>

class QScrollArea;

// One card of the start screen.
struct Interview {
    QString title;
    QString credentials;
    QString balance;     // caption of the left column
    QString limit;       // caption of the right column
    QString balanceData;
    QString limitData;
};

class InterviewTableViewCell : public QWidget {
    Q_OBJECT
public:
    // width: the screen's width W; the card is 150 points high.
    InterviewTableViewCell(int width, QWidget* parent = nullptr);
    void setInterview(const Interview& entry);

    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* credentialsLabel() const { return m_credentialsLabel; }
    QLabel* balanceLabel() const { return m_balanceLabel; }
    QLabel* limitLabel() const { return m_limitLabel; }
    QLabel* balanceDataLabel() const { return m_balanceDataLabel; }
    QLabel* limitDataLabel() const { return m_limitDataLabel; }
    QWidget* lineView() const { return m_lineView; }

    static constexpr int kHeight = 150;

private:
    QLabel* m_titleLabel;
    QLabel* m_credentialsLabel;
    QLabel* m_balanceLabel;
    QLabel* m_limitLabel;
    QLabel* m_balanceDataLabel;
    QLabel* m_limitDataLabel;
    QWidget* m_lineView;
};

class InterviewViewController : public ViewController, public WizardStep, public RegistrationWizardScreen {
    Q_OBJECT
public:
    explicit InterviewViewController(QObject* parent = nullptr);

    void setRegisterModel(std::shared_ptr<RegisterModel> record) override { m_registerModel = std::move(record); }
    std::shared_ptr<RegisterModel> registerModel() const override { return m_registerModel; }
    // The alternative login's opening: a new record for the mobile number.
    void setRegisterTel(const QString& tel) override;

    const QList<Interview>& interviewArray() const { return m_interviewArray; }
    QList<InterviewTableViewCell*> cells() const { return m_cells; }
    QScrollArea* tableView() const { return m_tableView; }

    // Builds the two cards from the merchant's data (no request is sent).
    void netWorking();
    // A card tapped: section 0 individual, 1 enterprise.
    void tableViewDidSelectRow(int section);

    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void setUI();
    std::shared_ptr<RegisterModel> m_registerModel;
    QList<Interview> m_interviewArray;
    QList<InterviewTableViewCell*> m_cells;
    QScrollArea* m_tableView = nullptr;
};
