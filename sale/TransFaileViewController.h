#pragma once
// The end of a failed sale: the failed sale's rows under a title bar without
// buttons, then "返回并重新收款" (back to the amount keypad) and
// "放弃本次交易" (back to the home screen).
#include "BaseViewController.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

// One row: "label:" and the value (at most two lines).
class FaileTableViewCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 2;

    FaileTableViewCell(double scale, int screenWidth, QWidget* parent = nullptr);
    // Shows the value in at most kMaxLines lines of the row, "…" where it is cut.
    void setContent(const QString& text);
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* contentLabel() const { return m_contentLabel; }

private:
    QLabel* m_titleLabel;
    QLabel* m_contentLabel;
};

class TransFaileViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit TransFaileViewController(const QString& title, QObject* parent = nullptr);

    void setDataList(const QList<QStringList>& rows) { m_dataList = rows; }
    QList<QStringList> dataList() const { return m_dataList; }

    void onPressBackButton();
    void onPressGiveupButton();

    // What the screen shows, for tests and walkthroughs.
    QList<FaileTableViewCell*> cells() const { return m_cells; }
    QWidget* tableView() const { return m_tableView; }
    QScrollArea* scrollView() const { return m_scrollView; }
    QPushButton* backButton() const { return m_backButton; }
    QPushButton* giveupButton() const { return m_giveupButton; }
    int contentHeight() const;

    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }

protected:
    void viewDidLoad() override;

private:
    QList<QStringList> m_dataList;
    QList<FaileTableViewCell*> m_cells;
    QScrollArea* m_scrollView = nullptr;
    QWidget* m_tableView = nullptr;
    QPushButton* m_backButton = nullptr;
    QPushButton* m_giveupButton = nullptr;
};
