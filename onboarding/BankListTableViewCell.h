#pragma once
// A row of the bank list: the bank's logo and its name.
#include <QWidget>

class QLabel;

class BankListTableViewCell : public QWidget {
    Q_OBJECT
public:
    explicit BankListTableViewCell(QWidget* parent = nullptr);
    QLabel* photoView() const { return m_photoView; }
    QLabel* nameLabel() const { return m_nameLabel; }
    static constexpr int kRowHeight = 50;

private:
    QLabel* m_photoView;
    QLabel* m_nameLabel;
};
