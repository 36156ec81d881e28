#pragma once
// A rejected-review screen that lists the rejection reasons as rows: three
// sample reasons of its own, "重新提交认证" and "退出登录" (without actions)
// and the hotline footer. No screen opens it.
#include "ViewController.h"

#include <QList>
#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;
class TelephoneView;

// One rejection reason.
struct CheckReasonModel {
    QString reason;
};

// A one-text record nothing fills.
struct NowCheckingModel {
    QString content;
};

// A reason row: the caption ("原因:" on the first row) and the reason text.
class ReasonCell : public QWidget {
    Q_OBJECT
public:
    ReasonCell(const QRect& frame, QWidget* parent = nullptr);
    QLabel* label() const { return m_label; }
    QLabel* reasonLabel() const { return m_reasonLabel; }
    QSize reasonSize() const { return m_reasonSize; }

private:
    QLabel* m_label;
    QLabel* m_reasonLabel;
    QSize m_reasonSize;
};

class NoCheckController : public ViewController {
    Q_OBJECT
public:
    explicit NoCheckController(QObject* parent = nullptr);

    const QList<CheckReasonModel>& reasonArray() const { return m_reasonArray; }
    QList<ReasonCell*> cellHeightArray() const { return m_cellHeightArray; }
    QScrollArea* backView() const { return m_backView; }
    QRect tableViewFrame() const { return m_tableViewFrame; }
    QWidget* tableView() const { return m_tableView; }
    QPushButton* againButton() const { return m_againButton; }
    QPushButton* logoutButton() const { return m_logoutButton; }
    TelephoneView* telephoneView() const { return m_telephoneView; }

    int numberOfSectionsInTableView() const { return 1; }
    int numberOfRowsInSection() const { return int(m_reasonArray.size()); }
    void tapGestureAction();

protected:
    void viewDidLoad() override;

private:
    void contentView();
    void layoutTable();
    QList<CheckReasonModel> m_reasonArray;
    QList<ReasonCell*> m_cellHeightArray;
    QScrollArea* m_backView = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_tableView = nullptr;
    QRect m_tableViewFrame;
    QPushButton* m_againButton = nullptr;
    QPushButton* m_logoutButton = nullptr;
    TelephoneView* m_telephoneView = nullptr;
};
