#pragma once
// "电子签购单": the electronic receipt page of one successful trade.
#include "ViewController.h"

#include <QUrl>

class PageView;

class InquirySuccessWebController : public ViewController {
    Q_OBJECT
public:
    explicit InquirySuccessWebController(QObject* parent = nullptr);
    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }

    void setOrderId(const QString& orderId) { m_orderId = orderId; }
    QString orderId() const { return m_orderId; }
    PageView* webView() const { return m_webView; }
    // The page of an order (the order id percent-encoded after "?").
    static QUrl receiptUrl(const QString& orderId);

protected:
    void viewDidLoad() override;

private:
    QString m_orderId;
    PageView* m_webView = nullptr;
};
