/*
 * Builds the account summary block with fixed geometry: a name and telephone row, a divider, the
 * same-day withdrawable amount in red, and a bordered three-column grid of titles over amounts.
 * Each setter writes one label directly, putting the yuan sign before amounts. fillFromReply takes
 * the four amounts unchanged from a reply, then decides the withdrawable amount from the shared
 * DefaultMessage state.
 */
#include "MyAccountView.h"
#include "DefaultMessage.h"
#include "JsonText.h"

#include <QGridLayout>
#include <QLabel>

namespace {
// Put before every amount; the grid labels start at ¥0.00 until a setter runs.
const QString kYuan = QStringLiteral("¥");
const char* kGrey = "rgb(192,192,192)"; // the platform's light grey
} // namespace

MyAccountView::MyAccountView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    // The frame's height is ignored, and kHeight is set in its place; it covers the grid box,
    // which runs from 101 to 201.
    setGeometry(frame.x(), frame.y(), frame.width(), kHeight);
    createUI();
}

void MyAccountView::createUI()
{
    // W is read once, and every child is placed by absolute geometry from it, so later resizes do
    // not move the children.
    const int W = width();
    setObjectName(QStringLiteral("MyAccountView"));
    // Without WA_StyledBackground a plain QWidget would not paint the white background from the
    // object-name selector.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#MyAccountView{background:white}"));

    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_nameLabel->setGeometry(10, 10, W - 180, 30);
    m_nameLabel->setStyleSheet(QStringLiteral("font-size:17px"));
    m_telLabel = new QLabel(this);
    m_telLabel->setObjectName(QStringLiteral("telLabel"));
    // The telephone label starts 10 points right of the name label. For a width of 320 the name
    // spans 10..149 and the telephone spans 160..309.
    m_telLabel->setGeometry(m_nameLabel->geometry().right() + 1 + 10, 10, 150, 30);
    m_telLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_telLabel->setStyleSheet(QStringLiteral("font-size:17px"));

    auto* line = new QWidget(this);
    line->setGeometry(0, 50, W, 1);
    line->setStyleSheet(QStringLiteral("background:%1").arg(QLatin1String(kGrey)));

    auto* title = new QLabel(QStringLiteral("D0理财提现可用额度："), this);
    title->setGeometry(10, 61, W - 130, 30);
    title->setStyleSheet(QStringLiteral("font-size:16px"));
    m_available = new QLabel(this);
    m_available->setObjectName(QStringLiteral("amount_available_label"));
    // The amount fills from the title's right edge to 10 points before the view's right edge. With
    // W of 320 the title spans 10..199 and the amount spans 200..309.
    const int left = title->geometry().right() + 1;
    m_available->setGeometry(left, 61, W - 10 - left, 30);
    m_available->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_available->setStyleSheet(QStringLiteral("font-size:16px;color:red"));

    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("figureBox"));
    m_box->setAttribute(Qt::WA_StyledBackground, true);
    m_box->setGeometry(10, 101, W - 20, 100);
    m_box->setStyleSheet(QStringLiteral("#figureBox{border:1px solid %1;border-radius:2px;background:white}")
                             .arg(QLatin1String(kGrey)));
    auto* grid = new QGridLayout(m_box);
    // With zero margins and spacing, the cells' borders meet and form the grid lines.
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    const QString cell = QStringLiteral("font-size:16px;border:0.5px solid %1").arg(QLatin1String(kGrey));
    const QStringList titles = {QStringLiteral("当天余额"), QStringLiteral("授信额度"), QStringLiteral("待处理金额")};
    QLabel* values[3];
    // Column c gets its title in row 0 and its value label in row 1, and equal stretch splits the
    // box width into thirds.
    for (int c = 0; c < 3; ++c) {
        auto* t = new QLabel(titles[c], m_box);
        t->setAlignment(Qt::AlignCenter);
        t->setFixedHeight(50);
        t->setStyleSheet(cell);
        grid->addWidget(t, 0, c);
        values[c] = new QLabel(kYuan + QStringLiteral("0.00"), m_box);
        values[c]->setAlignment(Qt::AlignCenter);
        values[c]->setFixedHeight(50);
        values[c]->setStyleSheet(cell);
        grid->addWidget(values[c], 1, c);
        grid->setColumnStretch(c, 1);
    }
    m_balance = values[0];
    m_limit = values[1];
    m_pending = values[2];
    m_balance->setObjectName(QStringLiteral("amount_blance_label"));
    m_limit->setObjectName(QStringLiteral("amount_limit_label"));
    m_pending->setObjectName(QStringLiteral("amount_pending_label"));
}

void MyAccountView::setName(const QString& name)
{
    m_nameLabel->setText(QStringLiteral("商户名称: %1").arg(name));
}

void MyAccountView::setTel(const QString& tel)
{
    m_telLabel->setText(tel);
}

void MyAccountView::setAvailableAmount(const QString& amount)
{
    m_available->setText(kYuan + amount);
}

void MyAccountView::setBalanceAmount(const QString& amount)
{
    m_balance->setText(kYuan + amount);
}

void MyAccountView::setLimitAmount(const QString& amount)
{
    m_limit->setText(kYuan + amount);
}

void MyAccountView::setPendingAmount(const QString& amount)
{
    m_pending->setText(kYuan + amount);
}

void MyAccountView::fillFromReply(const json::Reply& reply)
{
    // Amounts go in as the reply wrote them, through json::unchangedText, and are never parsed
    // into numbers.
    const auto value = [&reply](const char* key) { return json::unchangedText(reply.object, QLatin1String(key)); };
    setBalanceAmount(value("amount"));
    setAvailableAmount(value("availableAmount"));
    setLimitAmount(value("limitperday"));
    setPendingAmount(value("d0AuditValue"));
    DefaultMessage* dm = DefaultMessage::shareDefaultMessage();
    // The withdrawable amount is shown only when the DefaultMessage flag is Approved, shopper info
    // exists and its openT0 reads "0". In every other case it reads 0.00.
    if (dm->flag() == DefaultMessage::Approved && dm->shopperinform() && dm->shopperinform()->openT0() == QLatin1String("0"))
        setAvailableAmount(value("availableAmount"));
    else
        setAvailableAmount(QStringLiteral("0.00"));
}
