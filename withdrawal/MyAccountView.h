#pragma once
// The account summary block at the top of the account screens: who the
// merchant is, what can be withdrawn the same day, and the day balance,
// credit line and pending amount, each as the back end wrote it after "¥".
#include <QWidget>

class QLabel;
namespace json {
struct Reply;
}

class MyAccountView : public QWidget {
    Q_OBJECT
public:
    // Height becomes 220 points; origin and width are kept.
    explicit MyAccountView(const QRect& frame, QWidget* parent = nullptr);

    void setName(const QString& name);
    void setTel(const QString& tel);
    void setAvailableAmount(const QString& amount);
    void setBalanceAmount(const QString& amount);
    void setLimitAmount(const QString& amount);
    void setPendingAmount(const QString& amount);

    // Fills the four amounts from a successful account summary reply; the
    // withdrawable amount reads "0.00" unless the merchant is approved and
    // has D0 withdrawal open.
    void fillFromReply(const json::Reply& reply);

    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* telLabel() const { return m_telLabel; }
    QLabel* amount_available_label() const { return m_available; }
    QLabel* amount_blance_label() const { return m_balance; }
    QLabel* amount_limit_label() const { return m_limit; }
    QLabel* amount_pending_label() const { return m_pending; }
    QWidget* figureBox() const { return m_box; }

    static constexpr int kHeight = 220;

private:
    void createUI();
    QLabel* m_nameLabel = nullptr;
    QLabel* m_telLabel = nullptr;
    QLabel* m_available = nullptr;
    QLabel* m_balance = nullptr;
    QLabel* m_limit = nullptr;
    QLabel* m_pending = nullptr;
    QWidget* m_box = nullptr;
};
