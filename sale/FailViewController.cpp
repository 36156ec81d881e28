/*
 * Shows the failure notice: a red headline built from the content with a warning icon, a reason
 * line chosen by the response code, and a full-width button that pops back to the navigation root.
 * reasonText is static, so the line can be produced without a screen. createUI runs while the base
 * loads the view, so content and reason must be set before the view loads. An empty reason hides
 * the headline and icon.
 */
#include "FailViewController.h"
#include "NavigationController.h"
#include "ResultArtwork.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace {
struct ReasonRow {
    const char* code;
    const char* text;
};
// Searched in order by exact match, and the first match wins. Each text already starts with its
// code, so the code is printed once: "51" gives "失败原因 : 51 卡余额不足, 请换卡交易!".
const ReasonRow kReasons[] = {
    {"55", "55 密码错误!"},
    {"96", "96 系统繁忙!"},
    {"40", "40 卡片类型错误!"},
    {"A0", "A0 MAC验证错误!"},
    {"98", "98 系统超时!"},
    {"OT", "OT 交易金额太小!"},
    {"51", "51 卡余额不足, 请换卡交易!"},
    {"45", "45 金融IC卡已不支持刷卡交易【降级交易】，并且交易过程中请勿拔卡!"},
    {"34", "34 作弊卡!"},
    {"14", "14 卡类型错误!"},
    {"13", "13 无效金额, 交易金额不在允许的范围内!"},
    {"97", "97 POS终端号找不到!"},
    {"30", "30 报文格式错误!"},
    {"75", "75 允许输入密码次数超限!"},
    {"99", "99 密码格式错误, 请重新输入!"},
    {"92", "92 网络暂时无法达到,请稍后重试"},
    {"15", "15 无此发卡方"},
};
} // namespace

FailViewController::FailViewController(QObject* parent)
    : ZBaseViewController(parent)
{
}

QString FailViewController::reasonText(const QString& reason)
{
    // An empty reason means no answer came. It gets the network line, with its own caption,
    // instead of a code.
    if (reason.isEmpty())
        return QStringLiteral("问题原因 : 1000 手机网络不畅, 未收到系统应答");
    for (const auto& row : kReasons)
        if (reason == QLatin1String(row.code))
            return QStringLiteral("失败原因 : %1").arg(QString::fromUtf8(row.text));
    // A code not in the table is shown as it is: "X7" gives "失败原因 : X7".
    return QStringLiteral("失败原因 : %1").arg(reason);
}

void FailViewController::viewDidLoad()
{
    // The base builds the notice (createUI) as it loads.
    ZBaseViewController::viewDidLoad();
    // No way back but the button.
    navigationItem().hidesBackButton = true;
    navigationItem().leftImage = QPixmap();
    updateNavigationBar();
}

void FailViewController::createUI()
{
    QWidget* v = view();
    const QSize screen = ViewController::screenSize();
    const int w = screen.width(), h = screen.height();
    // The bar lies over the view: the headline stands below it.
    const int top = NavigationController::kBarHeight;
    auto* back = new QWidget(v);
    back->setGeometry(0, 0, w, h + 48);
    back->setStyleSheet(QStringLiteral("background:white"));

    QFont headline;
    headline.setBold(true);
    headline.setPixelSize(30);
    const QString text = QStringLiteral("%1 !").arg(m_content);
    const int textW = QFontMetrics(headline).horizontalAdvance(text);
    m_warningImageView = new QLabel(v);
    // The icon and the headline are centred as one block. With w 320 and textW 200, the icon sits
    // at 50. Because right() is x + 19, the text starts at 70 and ends at 270, leaving 50 on each
    // side.
    m_warningImageView->setGeometry((w - 20 - textW) / 2, top + 104, 20, 20);
    m_warningImageView->setPixmap(ResultArtwork::image(QStringLiteral("payfail"), QSize(20, 20)));
    m_warningLabel = new QLabel(text, v);
    m_warningLabel->setFont(headline);
    m_warningLabel->setStyleSheet(QStringLiteral("color:red;background:transparent"));
    m_warningLabel->setGeometry(m_warningImageView->geometry().right() + 1, top + 84, textW, 60);

    m_reasonLabel = new QLabel(reasonText(m_reason), v);
    QFont rf;
    rf.setBold(true);
    rf.setPixelSize(21);
    m_reasonLabel->setFont(rf);
    m_reasonLabel->setWordWrap(true);
    m_reasonLabel->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    m_reasonLabel->setStyleSheet(QStringLiteral("background:transparent"));
    if (m_reason.isEmpty()) {
        // Only the reason and the button show.
        m_warningImageView->hide();
        m_warningLabel->hide();
    }

    m_confirmButton = ResultArtwork::solidButton(QStringLiteral("确  认"), QColor(0, 92, 162), Qt::white, 20, v);
    // The button's top is h - 70, so the reason line below ends at h - 120.
    m_confirmButton->setGeometry(20, h - 20 - 50, w - 40, 50);
    connect(m_confirmButton, &QPushButton::clicked, this, &FailViewController::confirmButtonAction);
    // The reason stands 50 above the button, between 20-point margins, as tall as its lines need.
    const int reasonH = m_reasonLabel->heightForWidth(w - 40);
    m_reasonLabel->setGeometry(20, m_confirmButton->y() - 50 - reasonH, w - 40, reasonH);
}

void FailViewController::confirmButtonAction()
{
    if (auto* nav = navigationController())
        nav->popToRootViewControllerAnimated(true);
}
