/*
 * Shows the merchant agreement as HTML, using m_html when it is set and the packaged page
 * otherwise, with a consent box and "下一步" below it. m_isReachBottom and m_isAgreeMent use 1 for
 * yes and 2 for no. The box toggles only after the scroll bar has once reached the end, and next
 * calls the stored callback only when agreed, and only the first time. Starting the load shows the
 * busy HUD. Finishing, queued until after layout, dismisses it and measures the page, and the
 * destructor dismisses it if loading never finished, so shows and dismissals stay paired.
 */
#include "InterviewTwoViewController.h"
#include "NavigationController.h"
#include "PopupAction.h"
#include "ZUIAction.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>

namespace {
// The consent box, empty or ticked, at twice its point size.
QPixmap consentBox(bool ticked)
{
    // Drawn on 60×60 pixels; the device pixel ratio of 2 makes it 30×30 points, matching the
    // button's icon size.
    QPixmap pm(60, 60);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0, 92, 162);
    p.setPen(QPen(ticked ? blue : QColor(150, 150, 150), 3));
    p.setBrush(ticked ? blue : QColor(Qt::white));
    p.drawRoundedRect(QRectF(10, 10, 40, 40), 6, 6);
    if (ticked) {
        QPainterPath tick;
        // Pixel coordinates inside the rounded box, which spans 10 to 50; the tick runs down-right
        // and then up-right.
        tick.moveTo(19, 31);
        tick.lineTo(27, 39);
        tick.lineTo(42, 21);
        p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
    p.end();
    pm.setDevicePixelRatio(2.0);
    return pm;
}
} // namespace

InterviewTwoViewController::InterviewTwoViewController(QObject* parent)
    : ViewController(parent)
{
    NavigationItem& item = navigationItem();
    item.barTintColor = QColor(0, 92, 162);
    item.tintColor = Qt::white;
    item.titleColor = Qt::white;
}

InterviewTwoViewController::~InterviewTwoViewController()
{
    // A page still loading keeps the busy indicator counted: let it go.
    if (m_loading)
        ZUIAction::dismissHUD();
}

void InterviewTwoViewController::back(std::function<void()> agreed)
{
    // Called by nextButtonAction once the user has agreed; left unset, the next tap does nothing.
    m_agreementBack = std::move(agreed);
}

void InterviewTwoViewController::viewDidLoad()
{
    QWidget* v = view();
    v->setObjectName(QStringLiteral("agreementView"));
    v->setStyleSheet(QStringLiteral("#agreementView{background:white;}"));
    setTitle(QStringLiteral("确认用户协议"));
    setUI();
}

void InterviewTwoViewController::viewWillAppear(bool)
{
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(false);
}

void InterviewTwoViewController::setUI()
{
    // Both start at "no" each time the screen is built.
    m_isReachBottom = 2;
    m_isAgreeMent = 2;
    QWidget* v = view();
    const QSize S = ViewController::screenSize();
    // The screen lays out below the navigation bar.
    const int top = NavigationController::kBarHeight;

    m_webView = new QTextBrowser(v);
    m_webView->setObjectName(QStringLiteral("agreementPage"));
    m_webView->setOpenLinks(false);
    m_webView->setFrameShape(QFrame::NoFrame);
    m_webView->setStyleSheet(QStringLiteral("QTextBrowser{background:white;padding:6px 10px}"
                                            "QScrollBar:vertical{width:5px;background:transparent;margin:2px 0}"
                                            "QScrollBar::handle:vertical{background:rgba(0,0,0,70);border-radius:2px;min-height:30px}"
                                            "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0}"
                                            "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent}"));
    // The page is S.height()-184 tall and the bottom bar starts right beneath it; with a 640-point
    // screen that is 456 points of page.
    m_webView->setGeometry(0, top, v->width(), S.height() - 184);
    // Each scroll re-checks whether the end has been reached.
    connect(m_webView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrollViewDidScroll(); });
    // A page that grows or shrinks while laid out is measured again.
    connect(m_webView->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { scrollViewDidScroll(); });

    m_bottomView = new QWidget(v);
    m_bottomView->setObjectName(QStringLiteral("agreementBottom"));
    m_bottomView->setStyleSheet(QStringLiteral("#agreementBottom{background:rgb(232,232,232);}"));
    m_bottomView->setGeometry(0, top + S.height() - 184, S.width(), 120);

    m_agreeButton = new QPushButton(m_bottomView);
    m_agreeButton->setObjectName(QStringLiteral("agreeButton"));
    m_agreeButton->setCheckable(false);
    m_agreeButton->setFlat(true);
    m_agreeButton->setIconSize(QSize(30, 30));
    m_agreeButton->setIcon(QIcon(consentBox(false)));
    m_agreeButton->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none}"));
    m_agreeButton->setGeometry(20, 10, 30, 30);
    connect(m_agreeButton, &QPushButton::clicked, this, [this] { agreeButtonAction(); });

    m_agreementLabel = new QLabel(QStringLiteral("同意相关的商户协议条款"), m_bottomView);
    m_agreementLabel->setObjectName(QStringLiteral("agreementLabel"));
    m_agreementLabel->setStyleSheet(QStringLiteral("font-size:15px;color:rgb(51,51,51);background:transparent;padding-left:6px"));
    m_agreementLabel->setGeometry(50, 10, S.width() - 70, 30);

    m_nextButton = new QPushButton(QStringLiteral("下一步"), m_bottomView);
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    m_nextButton->setStyleSheet(QStringLiteral("QPushButton{background:rgb(0,92,162);color:white;border:none;border-radius:2px;font-size:18px}"
                                               "QPushButton:pressed{background:rgb(0,72,130)}"));
    m_nextButton->setGeometry(20, 50, S.width() - 40, 48);
    connect(m_nextButton, &QPushButton::clicked, this, [this] { nextButtonAction(); });

    // The HUD is shown before the HTML is set. Finishing runs from the event loop after this
    // returns, and the QPointer drops it if the screen is already gone.
    webViewDidStartLoad();
    m_webView->setHtml(m_html.isNull() ? packagedAgreementHtml() : m_html);
    // Loaded once laid out, so that the page's height is known.
    QPointer<InterviewTwoViewController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->webViewDidFinishLoad();
    });
}

void InterviewTwoViewController::webViewDidStartLoad()
{
    // Repeated starts show the HUD only once, so one dismissal balances it.
    if (m_loading)
        return;
    m_loading = true;
    ZUIAction::showDarkHUD();
}

void InterviewTwoViewController::webViewDidFinishLoad()
{
    if (m_loading) {
        m_loading = false;
        ZUIAction::dismissHUD();
    }
    // Measures even when no load was pending, so a page that needs no scrolling counts as read
    // straight away.
    scrollViewDidScroll();
}

void InterviewTwoViewController::scrollViewDidScroll()
{
    // Once set to 1 it stays 1; scrolling back up does not undo the reading.
    if (!m_webView || m_isReachBottom == 1)
        return;
    const QScrollBar* bar = m_webView->verticalScrollBar();
    // A page that fits without scrolling is read as it stands; a longer one at
    // its end, a pixel of rounding allowed.
    if (bar->maximum() <= 0 || bar->value() >= bar->maximum() - 1)
        m_isReachBottom = 1;
}

void InterviewTwoViewController::popup(const QString& title, const QString& message)
{
    PopupAction::popupWithTitle(title, message, QStringLiteral("确定"), QString(), {}, {}, this);
}

void InterviewTwoViewController::agreeButtonAction()
{
    // Before the end has been reached the box cannot be ticked; an alert asks the user to read the
    // agreement first.
    if (m_isReachBottom != 1) {
        popup(QStringLiteral("提示"), QStringLiteral("请仔细阅读商户协议，阅读完毕后\n再同意商户协议"));
        return;
    }
    // Toggles between 1 and 2; since it starts at 2, the first permitted tap ticks the box and the
    // next one clears it.
    m_isAgreeMent = m_isAgreeMent == 1 ? 2 : 1;
    m_agreeButton->setIcon(QIcon(consentBox(m_isAgreeMent == 1)));
}

void InterviewTwoViewController::nextButtonAction()
{
    if (m_isAgreeMent != 1) {
        popup(QStringLiteral("温馨提示"), QStringLiteral("请同意条款后\n再进行下一步操作"));
        return;
    }
    // Continues once: a second tap while the home is being shown does nothing.
    if (m_continued || !m_agreementBack)
        return;
    // Never reset here, so the callback runs at most once for this controller.
    m_continued = true;
    m_agreementBack();
}
