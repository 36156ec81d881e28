/*
 * Paints the four first-launch guide pages in code and lays them side by side in a paging scroll
 * view inside the view. Each page is a label holding an image from pageImage. A tap on any page
 * before the last moves one screen width on, and the last page carries a button that presents the
 * login inside a SignNavController. createUI has to run before addImageViewWith, since that method
 * puts the pages into m_scrollView.
 */
#include "GuideViewController.h"
#include "Gestures.h"
#include "LoginController.h"
#include "PagingScrollView.h"
#include "SignNavController.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

namespace {
// One guide page: its title, the line under it, and the top and bottom colours of its background
// gradient.
struct Page {
    const char* title;
    const char* line;
    QColor top, bottom;
};
const Page kPages[] = {
    {"手机变身收款机", "蓝牙刷卡器连接手机，随时随地收款", QColor(36, 130, 220), QColor(120, 200, 250)},
    {"刷卡插卡都支持", "磁条卡、芯片卡，密码在刷卡器上加密", QColor(30, 160, 140), QColor(140, 220, 200)},
    {"电子签名即时出单", "持卡人手机签名，电子签购单可短信发送", QColor(240, 140, 40), QColor(250, 210, 130)},
    {"当日提现资金无忧", "结算资金当日提现，交易记录随时查询", QColor(200, 70, 90), QColor(250, 160, 170)},
};
} // namespace

QImage GuideViewController::pageImage(const QString& name, QSize size)
{
    // A name "appload-N.jpg" with N from 1 to 4 selects page N-1, so "appload-3.jpg" gives index
    // 2; any other name falls back to the first page.
    int index = 0;
    for (int i = 0; i < 4; ++i)
        if (name == QStringLiteral("appload-%1.jpg").arg(i + 1))
            index = i;
    const Page& page = kPages[index];
    // The image has twice the pixels of `size` and a pixel ratio of 2, so all drawing below is in
    // points and each point covers two pixels.
    QImage img(size * 2, QImage::Format_RGB32);
    img.setDevicePixelRatio(2);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, page.top);
    g.setColorAt(1, page.bottom);
    p.fillRect(QRect(QPoint(0, 0), size), g);
    // A phone with a card reader, drawn simply.
    const int cx = size.width() / 2;
    // The phone is two fifths of the width, with a height of 16/9 of that: width 320 gives phoneW
    // 128 and phoneH 227 after integer division, with its top a sixth of the way down.
    const int phoneW = size.width() * 2 / 5, phoneH = phoneW * 16 / 9;
    QRect phone(cx - phoneW / 2, size.height() / 6, phoneW, phoneH);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRoundedRect(phone, 18, 18);
    p.setBrush(page.top);
    // The screen is inset 10 on the sides, 30 at the top and 40 at the bottom, and filled with the
    // page's top colour.
    p.drawRoundedRect(phone.adjusted(10, 30, -10, -40), 6, 6);
    p.setBrush(QColor(50, 50, 60));
    // The reader starts 20 inside the phone's right edge and 80 above its bottom, and is 90x120,
    // so it hangs past the phone's lower right corner.
    p.drawRoundedRect(QRect(phone.right() - 20, phone.bottom() - 80, 90, 120), 12, 12);
    p.setBrush(QColor(255, 255, 255));
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    QRect titleRect(0, phone.bottom() + 30, size.width(), 40);
    p.drawText(titleRect, Qt::AlignCenter, QString::fromUtf8(page.title));
    f.setPixelSize(15);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(20, titleRect.bottom() + 8, size.width() - 40, 50), Qt::AlignCenter | Qt::TextWordWrap,
               QString::fromUtf8(page.line));
    // Page dots.
    for (int i = 0; i < 4; ++i) {
        p.setBrush(i == index ? QColor(255, 255, 255) : QColor(255, 255, 255, 110));
        p.setPen(Qt::NoPen);
        // The four dots sit at cx-30, cx-10, cx+10 and cx+30, centred under the page, 30 above the
        // bottom; only the current page's dot is opaque.
        p.drawEllipse(QPoint(cx - 30 + i * 20, size.height() - 30), 4, 4);
    }
    return img;
}

void GuideViewController::createUI()
{
    m_imageArr = {QStringLiteral("appload-1.jpg"), QStringLiteral("appload-2.jpg"), QStringLiteral("appload-3.jpg"),
                  QStringLiteral("appload-4.jpg")};
    const QSize screen = screenSize();
    m_scrollView = new PagingScrollView(view());
    m_scrollView->setGeometry(view()->rect());
    // The content is as wide as all pages together, for example 4 x 320 = 1280 for four pages.
    m_scrollView->setContentSize(QSize(screen.width() * m_imageArr.size(), screen.height()));
    m_scrollView->setPagingEnabled(true);
    connect(m_scrollView, &PagingScrollView::willBeginDragging, this, [this] { scrollViewWillBeginDragging(); });
    connect(m_scrollView, &PagingScrollView::didEndDragging, this, [this](bool d) { scrollViewDidEndDragging(d); });
    addImageViewWith(m_imageArr);
}

void GuideViewController::addImageViewWith(const QStringList& names)
{
    const QSize screen = screenSize();
    const int W = screen.width(), H = screen.height();
    for (int i = 0; i < names.size(); ++i) {
        auto* page = new QLabel(m_scrollView->contentView());
        page->setObjectName(QStringLiteral("guidePage%1").arg(i + 1));
        page->setPixmap(QPixmap::fromImage(pageImage(names[i], screen)));
        page->setGeometry(i * W, 0, W, H);
        // Only pages before the last advance on a tap; the last one has the login button instead.
        if (i < names.size() - 1) {
            pos::onTap(page, [this] { tapAction(); });
        } else {
            auto* button = new QPushButton(QStringLiteral("立即体验"), page);
            button->setObjectName(QStringLiteral("loginBtn"));
            // The button top scales from a 568-high screen: H=568 puts it at 488, and H=667 at 573
            // by integer division.
            button->setGeometry(0, H * 488 / 568, W, 50);
            button->setStyleSheet(QStringLiteral(
                "QPushButton{font-size:21px;color:#007aff;background:transparent;border:none}"
                "QPushButton:pressed{color:#66aaff}"));
            connect(button, &QPushButton::clicked, this, [this] { loginBtnAction(); });
        }
    }
}

void GuideViewController::tapAction()
{
    // Adds one screen width to the current offset with animation, so from page i the view moves to
    // page i+1 when the offset is aligned to a page.
    m_scrollView->setContentOffsetX(m_scrollView->contentOffsetX() + screenSize().width(), true);
}

void GuideViewController::loginBtnAction()
{
    // The login gets its own new navigation controller; the completion block does nothing.
    auto* nav = new SignNavController(new LoginController);
    presentViewController(nav, true, [] {});
}
