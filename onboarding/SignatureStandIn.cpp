/*
 * Shows a read-only summary of the registration record given through setRegisterModel, under a
 * blue navigation bar, with one button that reports "back" to the callback given through
 * complete(); it sends nothing and has no signature pad.
 */
#include "SignatureStandIn.h"
#include "NavigationController.h"
#include "OnboardingText.h"
#include "RegisterModel.h"

#include <QLabel>
#include <QPushButton>

SignatureStandIn::SignatureStandIn(QObject* parent)
    : ViewController(parent)
{
    setTitle(QStringLiteral("签名确认"));
    NavigationItem& item = navigationItem();
    item.barTintColor = QColor(0, 92, 162);
    item.tintColor = Qt::white;
    item.titleColor = Qt::white;
}

void SignatureStandIn::viewDidLoad()
{
    QWidget* v = view();
    v->setObjectName(QStringLiteral("signatureStandInView"));
    v->setStyleSheet(QStringLiteral("#signatureStandInView{background: rgb(245,247,250);}"));
    const int W = v->width();
    QStringList lines;
    // Without a record the summary label is created empty; the identity and card numbers go
    // through onboarding::maskNumber before display, and the photo line counts the record's
    // images.
    if (m_model) {
        lines << QStringLiteral("姓名: %1").arg(m_model->Name())
              << QStringLiteral("身份证号: %1").arg(onboarding::maskNumber(m_model->identityId()))
              << QStringLiteral("结算卡号: %1").arg(onboarding::maskNumber(m_model->bankCard()))
              << QStringLiteral("开户支行: %1").arg(m_model->branchBankName())
              << QStringLiteral("认证照片: %1 张").arg(m_model->imageArray().size());
    }
    auto* summary = new QLabel(lines.join(QLatin1Char('\n')), v);
    summary->setObjectName(QStringLiteral("signatureSummary"));
    summary->setWordWrap(true);
    summary->setStyleSheet(QStringLiteral("font-size:16px;color:rgb(51,51,51);background:transparent"));
    summary->setGeometry(24, NavigationController::kBarHeight + 30, W - 48, 160);
    auto* note = new QLabel(QStringLiteral("签名与提交即将开放"), v);
    note->setAlignment(Qt::AlignCenter);
    note->setStyleSheet(QStringLiteral("font-size:15px;color:rgb(0,92,162);background:transparent"));
    note->setGeometry(0, NavigationController::kBarHeight + 210, W, 30);
    m_back = new QPushButton(QStringLiteral("返回修改"), v);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setStyleSheet(QStringLiteral("QPushButton{background:rgb(0,92,162);color:white;border:none;border-radius:2px;font-size:19px}"));
    // Pinned 120 px above the view's bottom edge, so its place follows the view height read at
    // load time.
    m_back->setGeometry(20, v->height() - 120, W - 40, 48);
    connect(m_back, &QPushButton::clicked, this, [this] {
        // If complete() was never called, the tap does nothing.
        if (m_done)
            m_done(QStringLiteral("back"));
    });
}
