#pragma once
// "查看审核结果": the three screens of the merchant's review state. Each writes
// its state into the merchant's data when it loads. The under-review screen
// asks the back end again ("刷新") and moves on to the approved or rejected
// screen; the rejected one leads to the resubmission; both log out.
#include "ScreenContracts.h"
#include "ScreenRegistry.h"
#include "ViewController.h"

#include <QList>
#include <QPointer>
#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;
class TelephoneView;

namespace onboarding {
// The approved screen's masks. They never read past a short value: a name
// keeps all but its first character; an identity number loses the characters
// from the seventh to the fourteenth that it has (one of six characters or
// fewer is masked whole); a card number keeps its first six and last four
// characters, shows whole at exactly ten and is masked whole when shorter.
QString maskName(const QString& name);
QString maskIdentity(const QString& idNo);
QString maskCard(const QString& cardNo);
} // namespace onboarding

// What the three screens share: the bar, the state line, the body area below
// it, the back mode and the hotline footer.
class ReviewScreenBase : public ViewController, public ReviewResultScreen {
    Q_OBJECT
public:
    void setLayer_back(int layer) override { m_layerBack = layer; }
    int layer_back() const { return m_layerBack; }

    QLabel* stateLabel() const { return m_stateLabel; }
    TelephoneView* telephoneView() const { return m_telephoneView; }

    // Back: 1 returns to the stack's root (the home), any other value to the
    // screen at index 1 (the account hub).
    void leftBarButtonAction();
    // Asks before dialling the hotline.
    void tapGestureAction();

protected:
    ReviewScreenBase(const QString& stateText, const QString& flag, QObject* parent = nullptr);
    void viewDidLoad() override;
    // Builds the body inside `body` (the white area under the state line).
    virtual void contentView(QWidget* body) = 0;
    // The footer across the full width at `y` of `parent`, a tenth of the view high.
    TelephoneView* addTelephoneView(QWidget* parent, int y);
    // The body of the under-review and rejected screens: the text, a blue
    // button, the grey "退出登录" and the footer.
    void textBody(QWidget* body, const QString& text, const QString& firstTitle, QPushButton*& first, QPushButton*& logout,
                  QLabel*& label);
    // Ends the merchant's session as the settings' logout does.
    void logOut();

private:
    QString m_stateText;
    QString m_flag;
    int m_layerBack = 1;
    QLabel* m_stateLabel = nullptr;
    TelephoneView* m_telephoneView = nullptr;
};

class NowCheckingController : public ReviewScreenBase {
    Q_OBJECT
public:
    explicit NowCheckingController(QObject* parent = nullptr);

    QPushButton* refreshButton() const { return m_refreshButton; }
    QPushButton* logoutButton() const { return m_logoutButton; }
    QLabel* messageLabel() const { return m_label; }

    // "刷新": asks the back end for the review state.
    void againCertifyContent();
    void parseData(const QByteArray& body);
    void backLoginAction();

    // The result the review state names, opened by class name.
    static constexpr ScreenOpening kApproved = ScreenOpening::of<ReviewResultScreen>("PassCheckController");
    static constexpr ScreenOpening kRejected = ScreenOpening::of<ReviewResultScreen>("NotPassCheckingViewController");
    static constexpr ScreenOpening kOpenings[] = {kApproved, kRejected};

protected:
    void contentView(QWidget* body) override;

private:
    void pushResult(ViewController* next);
    QPushButton* m_refreshButton = nullptr;
    QPushButton* m_logoutButton = nullptr;
    QLabel* m_label = nullptr;
    bool m_asking = false;
};

class NotPassCheckingViewController : public ReviewScreenBase {
    Q_OBJECT
public:
    explicit NotPassCheckingViewController(QObject* parent = nullptr);

    QString cLabelString() const { return m_cLabelString; }
    QPushButton* againButton() const { return m_againButton; }
    QPushButton* logoutButton() const { return m_logoutButton; }
    QLabel* reasonLabel() const { return m_label; }

    // "重新提交认证": the resubmission screen.
    void againCertifyButtonAction();
    void backLoginButtonAction();

    // The resubmission, opened by class name.
    static constexpr ScreenOpening kResubmission = ScreenOpening::of<>("PatchBoltViewController");
    static constexpr ScreenOpening kOpenings[] = {kResubmission};

protected:
    void contentView(QWidget* body) override;

private:
    QString m_cLabelString;
    QPushButton* m_againButton = nullptr;
    QPushButton* m_logoutButton = nullptr;
    QLabel* m_label = nullptr;
};

// One row of the approved screen: a label and its value.
struct CheckStatusModel {
    QString checkStatus;
    QString checkPass;
};

// The approved screen's row: the label, a divider and the right-aligned value.
class StatusCell : public QWidget {
    Q_OBJECT
public:
    StatusCell(const QRect& frame, QWidget* parent = nullptr);
    void setModel(const CheckStatusModel& model);
    QLabel* checkStatusLabel() const { return m_checkStatusLabel; }
    QLabel* checkPassLabel() const { return m_checkPassLabel; }

private:
    QLabel* m_checkStatusLabel;
    QLabel* m_checkPassLabel;
};

class PassCheckController : public ReviewScreenBase {
    Q_OBJECT
public:
    explicit PassCheckController(QObject* parent = nullptr);

    const QList<CheckStatusModel>& statusArray() const { return m_statusArray; }
    QWidget* tableView() const { return m_tableView; }
    QList<StatusCell*> cells() const { return m_cells; }
    QScrollArea* backView() const { return m_backView; }

protected:
    void contentView(QWidget* body) override;

private:
    QList<CheckStatusModel> m_statusArray;
    QWidget* m_tableView = nullptr;
    QList<StatusCell*> m_cells;
    QScrollArea* m_backView = nullptr;
};
