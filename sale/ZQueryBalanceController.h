#pragma once
// A balance query screen ("余额查询") showing one card panel: the card number
// and the hint to enter the PIN on the reader's keypad. It sends no request;
// the number is a sample set on every appearance.
#include "ZBaseViewController.h"

class QLabel;

class ZCardView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEdgeHeight = 10;
    static constexpr int kContentHeight = 160;
    explicit ZCardView(QWidget* parent = nullptr);

    QString cardNumber() const { return m_cardNumber; }
    void setCardNumber(const QString& cardNumber);

    QLabel* topEdge() const { return m_topEdge; }
    QWidget* contentView() const { return m_contentView; }
    QLabel* bottomEdge() const { return m_bottomEdge; }
    QLabel* cardIcon() const { return m_cardIcon; }
    QLabel* cardTitle() const { return m_cardTitle; }
    QLabel* cardLabel() const { return m_cardLabel; }
    QLabel* tipIcon() const { return m_tipIcon; }
    QLabel* tipTitle() const { return m_tipTitle; }
    QLabel* tipText() const { return m_tipText; }
    // The panel's height for its width: both edges and the blue part.
    int heightForWidth(int) const override { return 2 * kEdgeHeight + kContentHeight; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void initUI();
    void updateLayout();

    QString m_cardNumber;
    QLabel* m_topEdge = nullptr;
    QWidget* m_contentView = nullptr;
    QLabel* m_bottomEdge = nullptr;
    QLabel* m_cardIcon = nullptr;
    QLabel* m_cardTitle = nullptr;
    QLabel* m_cardLabel = nullptr;
    QLabel* m_tipIcon = nullptr;
    QLabel* m_tipTitle = nullptr;
    QLabel* m_tipText = nullptr;
};

class ZQueryBalanceController : public ZBaseViewController {
    Q_OBJECT
public:
    static inline const QString kSampleCard = QStringLiteral("6222021234567890");
    explicit ZQueryBalanceController(QObject* parent = nullptr);
    ZCardView* cardView() const { return m_cardView; }
    void updateViewConstraints();

protected:
    void viewDidLoad() override;
    void createUI() override;
    void loadData() override;

private:
    ZCardView* m_cardView = nullptr;
};
