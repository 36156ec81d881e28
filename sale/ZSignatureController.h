#pragma once
// The signature screen, landscape only: the drawing area, a security tip, a
// button that clears the drawing, one that confirms it, and an information
// button revealing the merchant, amount and card. A confirmed signature goes
// to the delegate (the sale driver) as an image; a second confirmation within
// 10 seconds of a delivery is ignored. Registers itself with the application
// delegate so an unsent signature can be kept at termination.
#include "SignatureRegistration.h"
#include "ZBaseViewController.h"
#include "ZSignView.h"

#include <QPointer>
#include <QString>

class QLabel;
class QPushButton;

class ZSignatureController : public ZBaseViewController, public SignaturePadSource {
    Q_OBJECT
public:
    explicit ZSignatureController(QObject* parent = nullptr);
    ~ZSignatureController() override;

    // The delegate must implement SignatureDelegate (SaleHooks.h); held weakly.
    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    QObject* delegate() const { return m_delegate; }
    // The driver keeps the screen alive while it needs it.
    void setHoldVC(QObject* holder) { m_holdVC = holder; }
    ZSignView* signView() const { return m_signView; }
    QString strAmount() const { return m_strAmount; }
    void setStrAmount(const QString& v) { m_strAmount = v; }
    QString strCardNumber() const { return m_strCardNumber; }
    void setStrCardNumber(const QString& v) { m_strCardNumber = v; }
    bool isOnce() const { return m_isOnce; }
    void setIsOnce(bool v) { m_isOnce = v; }

    QPushButton* cleanSignBtn() const { return m_cleanSignBtn; }
    QPushButton* submitBtn() const { return m_submitBtn; }
    QPushButton* btnAmountInfo() const { return m_btnAmountInfo; }
    QLabel* lblAmountTip() const { return m_lblAmountTip; }
    QLabel* lblSignTip() const { return m_lblSignTip; }
    QWidget* tipView() const { return m_tipView; }

    void cleanSign();
    void captureSign();
    void pressShowAmountInfoButton();

    // Seconds after a delivery before a confirmation is taken again.
    static constexpr double kRearmSeconds = 10.0;

    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Landscape; }
    Orientation preferredInterfaceOrientationForPresentation() const override { return Orientation::Landscape; }

    // SignaturePadSource: what the application delegate reads at termination.
    bool hasCompletedLines() const override;
    QImage captureImage() const override;

    void createUI() override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void layout();
    QPointer<QObject> m_delegate;
    QPointer<QObject> m_holdVC;
    QString m_strAmount;
    QString m_strCardNumber;
    bool m_isOnce = false;
    QPointer<ZSignView> m_signView; // the view may go before this screen
    QPushButton* m_cleanSignBtn = nullptr;
    QPushButton* m_submitBtn = nullptr;
    QWidget* m_tipView = nullptr;
    QLabel* m_lblSignTip = nullptr;
    QPushButton* m_btnAmountInfo = nullptr;
    QLabel* m_lblAmountTip = nullptr;
};
