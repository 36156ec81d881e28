#pragma once
// The choice, for an amount, between a same-day settled sale (T+0, server type
// 2) and a next-day settled one (T+1, server type 1). A choice that changes
// the payment host signs the terminal in there first; the new server type is
// stored only once that sign-in succeeded, so a failed sign-in leaves the
// terminal on the host it is signed in at. While a sign-in or a sale runs the
// choices take no taps: one tap is one sale.
#include "ZBaseViewController.h"

#include <memory>

class PurchaseProcess;
class QLabel;
class QPushButton;
class SignProcess;

class TradeSelectingViewController : public ZBaseViewController {
    Q_OBJECT
public:
    static constexpr int kT0ServerType = 2;
    static constexpr int kT1ServerType = 1;

    explicit TradeSelectingViewController(QObject* parent = nullptr);
    ~TradeSelectingViewController() override;

    // The 12-digit cents amount of the sale.
    QString amount() const { return m_amount; }
    void setAmount(const QString& amount) { m_amount = amount; }

    void tradeTypeT0Action();
    void tradeTypeT1Action();

    // True from a choice until its sign-in failed (a started sale keeps it).
    bool isBusy() const { return m_busy; }
    SignProcess* signProcess() const { return m_signProcess.get(); }
    PurchaseProcess* purcaseProcess() const { return m_purcaseProcess.get(); }
    QPushButton* t0Button() const { return m_t0Button; }
    QPushButton* t1Button() const { return m_t1Button; }
    QLabel* amountLabel() const { return m_amountLabel; }

protected:
    void createUI() override;
    void loadData() override;

private:
    void choose(int serverType);
    void setBusy(bool busy);

    QString m_amount;
    std::unique_ptr<SignProcess> m_signProcess;
    std::unique_ptr<PurchaseProcess> m_purcaseProcess;
    bool m_busy = false;
    QLabel* m_amountLabel = nullptr;
    QPushButton* m_t0Button = nullptr;
    QPushButton* m_t1Button = nullptr;
};

// An empty screen.
class PayViewController : public ViewController {
    Q_OBJECT
public:
    explicit PayViewController(QObject* parent = nullptr);
    bool shouldAutorotate() const override { return false; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }
    Orientation preferredInterfaceOrientationForPresentation() const override { return Orientation::Portrait; }

protected:
    void viewDidLoad() override;
};
