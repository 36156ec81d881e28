#include "ZSignatureController.h"
#include "AppDelegate.h"
#include "Clock.h"
#include "DefaultMessage.h"
#include "Dispatch.h"
#include "ImageUtil.h"
#include "InteractionEvents.h"
#include "JNSwiperUtil.h"
#include "Log.h"
#include "SaleLog.h"
#include "NavigationController.h"
#include "SaleArtwork.h"
#include "SaleHooks.h"
#include "ZSignView.h"
#include "ZUIAction.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QThreadPool>

namespace {
const QString kSignTip = QStringLiteral("为保障资金交易安全，请在确认屏幕上方交易金额的情况下，手写输入您的签名并确认");

QPushButton* solidButton(const QString& title, const QColor& background, const QColor& text, QWidget* parent)
{
    auto* b = new QPushButton(title, parent);
    const QImage bg = ImageUtil::buttonImageFromColor(background, QRectF(0, 0, 20, 20));
    const QColor c = bg.isNull() ? background : bg.pixelColor(10, 10);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;font-size:20px}"
                                    "QPushButton:pressed{background:%3}")
                         .arg(c.name(), text.name(), c.darker(115).name()));
    return b;
}
} // namespace

ZSignatureController::ZSignatureController(QObject* parent)
    : ZBaseViewController(parent)
{
}

ZSignatureController::~ZSignatureController()
{
    // Closed without disappearing first: the drawing still reaches the
    // application delegate. A pad that went already was handed over when the
    // screen disappeared.
    if (m_signView)
        AppDelegate::shared()->keepSignature(this);
}

void ZSignatureController::viewDidLoad()
{
    ZBaseViewController::viewDidLoad();
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(true);
    // A suspension left by an earlier confirmation must not freeze this screen.
    pos::endIgnoringInteractionEvents();
    AppDelegate::shared()->setSignatureVC(this);
    m_isOnce = true;
}

void ZSignatureController::viewWillAppear(bool animated)
{
    ZBaseViewController::viewWillAppear(animated);
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(true);
    layout();
}

void ZSignatureController::viewWillDisappear(bool animated)
{
    ZBaseViewController::viewWillDisappear(animated);
    pos::endIgnoringInteractionEvents();
    // The driver closes this screen after the third refused upload: the
    // application delegate keeps the drawing for termination.
    AppDelegate::shared()->keepSignature(this);
}

void ZSignatureController::createUI()
{
    QWidget* v = view();
    v->setAutoFillBackground(true);
    QPalette pal = v->palette();
    pal.setColor(QPalette::Window, Qt::white);
    v->setPalette(pal);

    m_cleanSignBtn = solidButton(QStringLiteral("清除签名"), QColor(238, 238, 238), Qt::black, v);
    m_cleanSignBtn->setObjectName(QStringLiteral("cleanSignBtn"));
    connect(m_cleanSignBtn, &QPushButton::clicked, this, &ZSignatureController::cleanSign);

    m_signView = new ZSignView(v);
    QPalette sp = m_signView->palette();
    sp.setColor(QPalette::Window, Qt::white);
    m_signView->setPalette(sp);

    m_submitBtn = solidButton(QStringLiteral("签字同意"), QColor(0, 92, 162), Qt::white, v);
    m_submitBtn->setObjectName(QStringLiteral("submitBtn"));
    connect(m_submitBtn, &QPushButton::clicked, this, &ZSignatureController::captureSign);

    // No way back: an empty left item in place of the back button.
    navigationItem().hidesBackButton = true;

    m_tipView = new QWidget(v);
    m_tipView->setObjectName(QStringLiteral("tipView"));
    m_tipView->setAutoFillBackground(true);
    QPalette tp = m_tipView->palette();
    tp.setColor(QPalette::Window, QColor(237, 248, 254));
    m_tipView->setPalette(tp);
    m_lblSignTip = new QLabel(m_tipView);
    m_lblSignTip->setObjectName(QStringLiteral("lblSignTip"));
    m_lblSignTip->setWordWrap(true);
    m_lblSignTip->setTextFormat(Qt::RichText);
    m_lblSignTip->setStyleSheet(QStringLiteral("color:rgb(74,74,74);background:transparent;font-size:13px"));
    // The styled tip is built off the main thread and set on the label on the main queue.
    QPointer<QLabel> label(m_lblSignTip);
    QThreadPool::globalInstance()->start([label] {
        const QString styled = QStringLiteral("<p style=\"line-height:17px;margin:0\">%1</p>").arg(kSignTip.toHtmlEscaped());
        pos::dispatchMain([label, styled] {
            if (label)
                label->setText(styled);
        });
    });

    m_btnAmountInfo = new QPushButton(v);
    m_btnAmountInfo->setObjectName(QStringLiteral("btnAmountInfo"));
    m_btnAmountInfo->setIcon(QIcon(SaleArtwork::image(QStringLiteral("img_sign"), QSize(26, 26))));
    m_btnAmountInfo->setIconSize(QSize(26, 26));
    m_btnAmountInfo->setFlat(true);
    m_btnAmountInfo->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none}"));
    connect(m_btnAmountInfo, &QPushButton::clicked, this, &ZSignatureController::pressShowAmountInfoButton);

    m_lblAmountTip = new QLabel(v);
    m_lblAmountTip->setObjectName(QStringLiteral("lblAmountTip"));
    m_lblAmountTip->setStyleSheet(QStringLiteral("color:red;background:transparent;font-size:14px"));
    // The card number is for the merchant's information only: masked.
    m_lblAmountTip->setText(QStringLiteral("商户名称: %1; 交易金额: %2元; 交易卡号: %3")
                                .arg(DefaultMessage::shareDefaultMessage()->scompany(),
                                     JNSwiperUtil::formatMoney(m_strAmount, true), pos::maskPan(m_strCardNumber)));
    m_lblAmountTip->hide();
    layout();
}

void ZSignatureController::layout()
{
    if (!m_signView)
        return;
    // The shorter screen side is the height in landscape.
    const QSize land = ViewController::screenSize(Orientation::Landscape);
    const int w = land.width();
    const int h = std::min(land.width(), land.height());
    const int drawH = h - 50;
    m_signView->setGeometry(5, 0, w - 10, drawH);
    // The row under it is 64 points high and runs 14 points past the bottom edge.
    const int rowY = drawH;
    m_cleanSignBtn->setGeometry(0, rowY, 160, 64);
    m_submitBtn->setGeometry(w - 160, rowY, 160, 64);
    m_tipView->setGeometry(160, rowY, w - 320, 64);
    m_lblSignTip->setGeometry(10, 0, w - 320 - 20, 64 - 10);
    m_btnAmountInfo->setGeometry(20, 20, 26, 26);
    m_lblAmountTip->setGeometry(10, 10, w - 20, 20);
    m_btnAmountInfo->raise();
    m_lblAmountTip->raise();
}

void ZSignatureController::pressShowAmountInfoButton()
{
    m_btnAmountInfo->hide();
    m_lblAmountTip->show();
}

void ZSignatureController::cleanSign()
{
    m_signView->cleanSign();
}

void ZSignatureController::captureSign()
{
    if (!m_isOnce)
        return;
    if (m_signView->linesCompleted().isEmpty()) {
        ZUIAction::shareZUIAction()->showAlerWithTitle(QStringLiteral("提示"), QStringLiteral("请进行签名"),
                                                       QStringLiteral("确认"), QString(), {}, {}, this);
        return;
    }
    m_isOnce = false;
    // Re-armed whatever happens meanwhile, so a failed upload can be confirmed again.
    QPointer<ZSignatureController> self(this);
    pos::afterSeconds(kRearmSeconds, this, [self] {
        if (self)
            self->m_isOnce = true;
    });
    pos::beginIgnoringInteractionEvents();
    const QImage image = m_signView->captureImage();
    if (auto* d = dynamic_cast<SignatureDelegate*>(m_delegate.data()))
        d->didGetSignature(image, this);
    else {
        // Nobody will start an upload that lifts the suspension: lift it here.
        pos::endIgnoringInteractionEvents();
        qCWarning(lcSale) << "signature confirmed without a delegate to take it";
    }
}

bool ZSignatureController::hasCompletedLines() const
{
    return m_signView && !m_signView->linesCompleted().isEmpty();
}

QImage ZSignatureController::captureImage() const
{
    return m_signView ? m_signView->captureImage() : QImage();
}
