// Contact, web-site, help and about pages.
#include "ContactOurController.h"
#include "Devices.h"
#include "NavigationController.h"
#include "Networking.h"
#include "PageView.h"
#include "PopupAction.h"
#include "RecordsArtwork.h"
#include "RecordsSupport.h"
#include "Settings.h"
#include "VersionCompare.h"
#include "VersionController.h"
#include "WebPageControllers.h"
#include "ZUIAction.h"

#include <QGraphicsDropShadowEffect>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

// ---- contact ----

ContactOurController::ContactOurController(QObject* parent)
    : ViewController(parent)
{
}

// The album name that saveImageToPhotos passes to PhotoAlbum::saveImage.
QString ContactOurController::savedPhotosAlbum()
{
    return QStringLiteral("相机胶卷");
}

void ContactOurController::viewDidLoad()
{
    setTitle(QStringLiteral("联系我们"));
    records::blueBar(this);
    records::paint(view(), 255, 255, 255);
    creatUI();
}

// Lays the four tiles out in two columns with one 108-wide tile centred in each half. For S = 375,
// x1 = (187 - 108) / 2 = 39 and x2 = 375 - 108 - 39 = 228, so the right tile mirrors the left one
// about the middle.
void ContactOurController::creatUI()
{
    QWidget* v = view();
    const int S = v->width();
    const int top = NavigationController::kBarHeight;
    const int x1 = (S / 2 - 108) / 2;
    const int x2 = S - 108 - x1;
    // WA_StyledBackground is set so that a plain QWidget paints the background its style sheet
    // gives; without it the separator lines would not show.
    auto line = [v](int x, int y, int w, int h, const QColor& c) {
        auto* l = new QWidget(v);
        l->setObjectName(QStringLiteral("contactLine"));
        l->setAttribute(Qt::WA_StyledBackground);
        l->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,%4);").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()));
        l->setGeometry(x, y, w, h);
        return l;
    };
    QPushButton* code = contactBtnWithImage(QStringLiteral("二维码"), QStringLiteral("保存到相册"),
                                            QStringLiteral("扫码关注或分享好友"), QRect(x1, top + 26, 108, 138), 86);
    QPushButton* hotline = contactBtnWithImage(QStringLiteral("客服"), pos::Settings::shared().hotlineDisplay(),
                                               QStringLiteral("工作日08:30-21:30"), QRect(x2, top + 26, 108, 138), 67);
    // Each next element starts at bottom() + 1 plus a gap, because QRect::bottom() is top + height
    // - 1. A tile at top + 26 and 138 high ends at top + 163, so this line lands at top + 164 + 41
    // = top + 205.
    QWidget* l1 = line(0, code->geometry().bottom() + 1 + 41, S, 1, QColor(238, 238, 238));
    const int row2 = l1->geometry().bottom() + 1 + 26;
    QPushButton* qq = contactBtnWithImage(QStringLiteral("qq"), QStringLiteral("点击复制QQ"), QStringLiteral("加好友发起对话"),
                                          QRect(x1, row2, 108, 138), 61);
    QPushButton* web = contactBtnWithImage(QStringLiteral("firefox"), records::webSiteAddress(), QStringLiteral("点击浏览官网"),
                                           QRect(hotline->x(), qq->y(), 108, 138), 66);
    QWidget* l2 = line(0, web->geometry().bottom() + 1 + 43, S, 1, QColor(128, 128, 128, 128));
    // The vertical divider runs from the bar's lower edge down to the lower edge of the second
    // separator, so its height is that separator's bottom + 1 minus top.
    line(S / 2, top, 1, l2->geometry().bottom() + 1 - top, QColor(238, 238, 238));
    connect(code, &QPushButton::clicked, this, [this] { codeBtnAction(); });
    connect(hotline, &QPushButton::clicked, this, [this] { customerServiceBtnAction(); });
    connect(qq, &QPushButton::clicked, this, [this] { qqBtnAction(); });
    connect(web, &QPushButton::clicked, this, [this] { webBtnAction(); });
    // Keeps the tiles in the order QR code, hotline, QQ, web.
    m_tiles = {code, hotline, qq, web};
}

// The tile holds the picture, the blue band and the title. The info mark and the caption are
// children of the view, placed 11 below the tile's frame, so the callers leave a gap of 41 or more
// under each tile for them.
QPushButton* ContactOurController::contactBtnWithImage(const QString& image, const QString& title, const QString& caption,
                                                       const QRect& frame, int imageWidth)
{
    QWidget* v = view();
    auto* b = new QPushButton(v);
    b->setObjectName(QStringLiteral("contactTile.%1").arg(image));
    b->setAccessibleName(title);
    b->setGeometry(frame);
    b->setStyleSheet(QStringLiteral("QPushButton{background:rgb(233,246,253);border:none;border-radius:4px}"));
    // The picture: insets top 11, bottom 41, sides (108 - width)/2.
    const int side = qMin(imageWidth, 138 - 11 - 41);
    auto* pic = new QLabel(b);
    // The picture and the title let clicks pass through, so any click on the tile reaches the
    // button.
    pic->setAttribute(Qt::WA_TransparentForMouseEvents);
    pic->setStyleSheet(QStringLiteral("background:transparent"));
    pic->setPixmap(RecordsArtwork::image(image, QSize(side, side)));
    pic->setGeometry((108 - side) / 2, 11 + (86 - side) / 2, side, side);
    // The band is added here, before the title, and is lowered, so the title and the picture draw
    // over it.
    setBlueShiningLayer(b);
    auto* titleLabel = new QLabel(title, b);
    titleLabel->setObjectName(QStringLiteral("tileTitle"));
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setStyleSheet(QStringLiteral("color:white;font-size:12px;background:transparent"));
    // The title takes the same rectangle as the blue band, 0,111,108,30, so the white text sits on
    // the band.
    titleLabel->setGeometry(0, 111, 108, 30);
    // Under the tile: the info mark and the caption.
    auto* info = new QLabel(v);
    info->setPixmap(RecordsArtwork::image(QStringLiteral("info"), QSize(11, 11)));
    info->setGeometry(frame.left(), frame.bottom() + 1 + 11, 11, 11);
    auto* cap = new QLabel(caption, v);
    cap->setObjectName(QStringLiteral("caption"));
    cap->setGeometry(frame.left() + 13, frame.bottom() + 1 + 11, 100, 12);
    cap->setStyleSheet(QStringLiteral("font-size:10px;color:rgb(0,131,201)"));
    return b;
}

// Adds the bottom band under all of the tile's other children, with rounded lower corners that
// match the tile's 4px radius. It also gives the tile a soft drop shadow 2 points down;
// setGraphicsEffect replaces any effect the tile had before.
void ContactOurController::setBlueShiningLayer(QPushButton* tile)
{
    auto* band = new QWidget(tile);
    band->setObjectName(QStringLiteral("blueBand"));
    band->setAttribute(Qt::WA_TransparentForMouseEvents);
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(QStringLiteral("background:rgb(117,188,231);border-bottom-left-radius:4px;border-bottom-right-radius:4px"));
    band->setGeometry(0, 111, 108, 30);
    band->lower();
    auto* shadow = new QGraphicsDropShadowEffect(tile);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(190, 192, 192, 153));
    shadow->setBlurRadius(2);
    tile->setGraphicsEffect(shadow);
}

void ContactOurController::codeBtnAction()
{
    // Saves the QR code artwork at size 300.
    saveImageToPhotos(RecordsArtwork::qrCode(300));
}

void ContactOurController::saveImageToPhotos(const QImage& image)
{
    // Saving is tried only when the album status is Authorized or NotDetermined. With any other
    // status the && short-circuits, saveImage is never called, and a failure is reported.
    const bool allowed = pos::PhotoAlbum::authorizationStatus() == pos::PhotoAlbum::Authorization::Authorized
        || pos::PhotoAlbum::authorizationStatus() == pos::PhotoAlbum::Authorization::NotDetermined;
    // Both outcomes go through imageDidFinishSaving, which shows the success or the failure HUD.
    imageDidFinishSaving(allowed && pos::PhotoAlbum::saveImage(image, savedPhotosAlbum()));
}

void ContactOurController::imageDidFinishSaving(bool ok)
{
    if (ok)
        ZUIAction::dismissHUDWithSucess(QStringLiteral("保存图片成功"));
    else
        ZUIAction::dismissHUDWithFail(QStringLiteral("保存图片失败"));
}

void ContactOurController::customerServiceBtnAction()
{
    // The dial URL uses hotlineDigits, while the tile shows hotlineDisplay.
    pos::SystemServices::openUrl(QStringLiteral("tel://") + pos::Settings::shared().hotlineDigits());
}

void ContactOurController::qqBtnAction()
{
    // Copies the QQ number from records::serviceQQ and confirms with a HUD.
    pos::SystemServices::setClipboardText(records::serviceQQ());
    ZUIAction::dismissHUDWithSucess(QStringLiteral("已复制到剪贴板"));
}

void ContactOurController::webBtnAction()
{
    // The web page is only created when there is a navigation controller to push it onto.
    if (auto* nav = navigationController())
        nav->pushViewController(new GovernmentWebController, true);
}

// ---- web pages ----

namespace {
// Builds a page that fills the view below the navigation bar: its height is the view's height
// minus the bar.
PageView* makePage(ViewController* vc)
{
    QWidget* v = vc->view();
    const int top = NavigationController::kBarHeight;
    auto* page = new PageView(v);
    page->setObjectName(QStringLiteral("webView"));
    page->setGeometry(0, top, v->width(), v->height() - top);
    page->setStyleSheet(QStringLiteral("QTextBrowser{background:white}"));
    return page;
}
} // namespace

GovernmentWebController::GovernmentWebController(QObject* parent)
    : ViewController(parent)
{
}

QUrl GovernmentWebController::pageUrl()
{
    return QUrl(QStringLiteral("http://%1/App_website/index.html").arg(records::webSitePageHost()));
}

void GovernmentWebController::createUI()
{
    setTitle(QStringLiteral("官方网站"));
    records::blueBar(this);
    records::paint(view(), 255, 255, 255);
    m_webView = makePage(this);
    // makePage runs first so that m_webView exists before the request is loaded.
    m_webView->loadRequest(pageUrl());
}

HelpViewController::HelpViewController(QObject* parent)
    : ViewController(parent)
{
}

QUrl HelpViewController::pageUrl()
{
    return QUrl(QStringLiteral("http://%1/App_message/index.html").arg(records::helpHost()));
}

void HelpViewController::createUI()
{
    setTitle(QStringLiteral("使用帮助"));
    records::blueBar(this);
    records::paint(view(), 255, 255, 255);
    m_webView = makePage(this);
    // The signal is connected before loadRequest, so a load that finishes at once still reaches
    // webViewDidFinishLoad.
    connect(m_webView, &PageView::didFinishLoad, this, [this] { webViewDidFinishLoad(); });
    m_webView->loadRequest(pageUrl());
}

void HelpViewController::webViewDidFinishLoad()
{
    // The context menu is turned off on the widget and on its viewport, because in a scroll area
    // the viewport is what receives the mouse events.
    m_webView->setContextMenuPolicy(Qt::NoContextMenu);
    m_webView->viewport()->setContextMenuPolicy(Qt::NoContextMenu);
}

// ---- about ----

VersionController::VersionController(QObject* parent)
    : ViewController(parent)
{
}

void VersionController::viewDidLoad()
{
    setTitle(QStringLiteral("关于我们"));
    records::blueBar(this);
    QWidget* v = view();
    records::paint(v, 255, 255, 255);
    const int top = NavigationController::kBarHeight;
    const int cx = v->width() / 2;
    m_icon = new QPushButton(v);
    m_icon->setObjectName(QStringLiteral("iconButton"));
    m_icon->setGeometry(cx - 50, top + 36, 100, 100);
    m_icon->setIcon(RecordsArtwork::image(QStringLiteral("维塔icon"), QSize(100, 100)));
    m_icon->setIconSize(QSize(100, 100));
    m_icon->setFlat(true);
    m_icon->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent}"));
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents); // takes no touches
    connect(m_icon, &QPushButton::clicked, this, [this] { onCheckVersion(); });
    // Shows the bundle's short version under the icon.
    m_label = new QLabel(QStringLiteral("当前版本: %1").arg(version::bundleShortVersion()), v);
    m_label->setObjectName(QStringLiteral("versionLabel"));
    m_label->setGeometry(cx - 50, top + 136, 100, 50);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral("font-size:14px;color:rgb(51,51,51)"));
}

void VersionController::onCheckVersion()
{
    // The lookup URL is built from the store host and the app id that records supplies.
    const QString url = QStringLiteral("http://%1/lookup?id=%2").arg(records::storeHost(), records::storeAppId());
    // The reply may come after this controller is destroyed; the QPointer turns null then, and the
    // callback does nothing.
    QPointer<VersionController> self(this);
    Networking::networkingWithHttpOfGetTo(url, [self](const QByteArray& body) {
        if (self)
            self->parseStoreReply(body);
    });
}

// Returns an empty StoreRelease, with both strings empty, for an empty body, for a reply that is
// not a JSON object, and for a missing or empty "results" array. Otherwise it reads only the first
// result.
VersionController::StoreRelease VersionController::readStoreReply(const QByteArray& body)
{
    if (body.isEmpty())
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return {};
    const QJsonArray results = doc.object().value(QStringLiteral("results")).toArray();
    if (results.isEmpty())
        return {};
    const QJsonObject first = results.first().toObject();
    return {records::text(first, QStringLiteral("version")), records::text(first, QStringLiteral("trackViewUrl"))};
}

bool VersionController::parseStoreReply(const QByteArray& body)
{
    const StoreRelease release = readStoreReply(body);
    const QString& storeVersion = release.version;
    const QString trackUrl = release.trackUrl;
    // Part by part as numbers: 2.1.10 is older than 2.2.0.
    if (storeVersion.isEmpty() || version::compareDotted(version::bundleShortVersion(), storeVersion) >= 0)
        return false;
    auto* nav = navigationController();
    // The prompt appears only while this screen is on top of the navigation stack, so it never
    // pops up over a page the user has moved on to.
    if (!nav || nav->topViewController() != this)
        return false;
    // The confirm handler opens the store page only when the reply gave a URL; trackUrl is
    // captured by value. The cancel button gets an empty handler.
    PopupAction::popupWithTitle(QStringLiteral("温馨提示"), QStringLiteral("系统发现有新版本更新\n请立即更新！"),
                                QStringLiteral("确定"), QStringLiteral("取消"),
                                [trackUrl] {
                                    if (!trackUrl.isEmpty())
                                        pos::SystemServices::openUrl(trackUrl);
                                },
                                {}, this);
    // True only when the update prompt was shown.
    return true;
}
