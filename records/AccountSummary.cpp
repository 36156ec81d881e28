/*
 * Builds the hub's account summary block as a white widget of labels and fills it in later.
 * makeAccountSummary gives each value label an object name, and the setters find those labels
 * again by name, so nothing else has to keep pointers to them. The names are the link between
 * building the block and filling it: a renamed label silently stops updating. fillAccountSummary
 * takes a parsed reply and also reads the shared DefaultMessage to decide whether the same-day
 * amount is shown or forced to zero.
 */
#include "AccountSummary.h"
#include "DefaultMessage.h"
#include "RecordsSupport.h"

#include <QLabel>
#include <QWidget>

namespace records {

namespace {
QLabel* child(QWidget* w, const char* name)
{
    // A null summary widget or a label that is not found gives null, and the caller then does
    // nothing.
    return w ? w->findChild<QLabel*>(QLatin1String(name)) : nullptr;
}
void setText(QWidget* w, const char* name, const QString& text)
{
    // A missing label is skipped silently, so the setters can run before the block exists or on a
    // different widget.
    if (QLabel* l = child(w, name))
        l->setText(text);
}
} // namespace

QWidget* makeAccountSummary(const QRect& frame, QWidget* parent)
{
    auto* v = new QWidget(parent);
    v->setObjectName(QStringLiteral("accountView"));
    paint(v, 255, 255, 255);
    const int W = frame.width();
    // The block is always 220 high whatever frame height is passed in; only the frame's position
    // and width are used.
    v->setGeometry(frame.x(), frame.y(), W, 220);
    auto label = [v](const QString& text, const QRect& r, const char* name, const QString& style) {
        auto* l = new QLabel(text, v);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(r);
        l->setStyleSheet(style);
        return l;
    };
    label(QString(), QRect(10, 10, W - 180, 30), "nameLabel", QStringLiteral("font-size:15px"));
    // The name label takes the left part of the row and the phone label takes the right 150, so
    // with W = 360 they cover x 10–190 and 200–350.
    label(QString(), QRect(W - 160, 10, 150, 30), "telLabel", QStringLiteral("font-size:15px"))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* sep = new QWidget(v);
    paint(sep, 211, 211, 211);
    sep->setGeometry(0, 50, W, 1);
    label(QStringLiteral("D0理财提现可用额度："), QRect(10, 61, W - 130, 30), "availableTitle", QStringLiteral("font-size:16px"));
    label(QString(), QRect(W - 120, 61, 110, 30), "amount_available_label", QStringLiteral("font-size:16px;color:red"))
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* boxW = new QWidget(v);
    boxW->setObjectName(QStringLiteral("figureBox"));
    boxW->setAttribute(Qt::WA_StyledBackground);
    boxW->setStyleSheet(QStringLiteral("#figureBox{border:1px solid rgb(211,211,211);border-radius:2px}"));
    boxW->setGeometry(10, 101, W - 20, 100);
    const QStringList titles = {QStringLiteral("当天余额"), QStringLiteral("授信额度"), QStringLiteral("待处理金额")};
    const char* names[] = {"amount_blance_label", "amount_limit_label", "amount_pending_label"};
    // The box is cut into three equal columns and the last one takes the remainder. For example, W
    // = 360 gives a box 340 wide and cw = 113, so the columns are 113, 113 and 340 − 226 = 114
    // wide.
    const int cw = (W - 20) / 3;
    for (int i = 0; i < 3; ++i) {
        const int x = i * cw, w = i == 2 ? (W - 20) - 2 * cw : cw;
        auto* t = new QLabel(titles[i], boxW);
        t->setAlignment(Qt::AlignCenter);
        t->setGeometry(x, 0, w, 50);
        t->setStyleSheet(QStringLiteral("font-size:16px;border:1px solid rgb(230,230,230)"));
        // The amount labels start at the same text that callers may compare against to tell
        // whether a reply has filled them yet.
        auto* a = new QLabel(QStringLiteral("¥0.00"), boxW);
        a->setObjectName(QLatin1String(names[i]));
        a->setAlignment(Qt::AlignCenter);
        a->setGeometry(x, 50, w, 50);
        a->setStyleSheet(QStringLiteral("font-size:16px;border:1px solid rgb(230,230,230)"));
    }
    return v;
}

void setSummaryName(QWidget* summary, const QString& name)
{
    // The name is shown with the "商户名称: " prefix; the phone number is shown as given.
    setText(summary, "nameLabel", QStringLiteral("商户名称: %1").arg(name));
}

void setSummaryTel(QWidget* summary, const QString& tel)
{
    setText(summary, "telLabel", tel);
}

void fillAccountSummary(QWidget* summary, const QJsonObject& reply)
{
    const QString yen = QStringLiteral("¥%1");
    // Each value is written as ¥ followed by the reply's text exactly as received; it is not
    // reformatted to two decimals.
    setText(summary, "amount_blance_label", yen.arg(text(reply, QStringLiteral("amount"))));
    setText(summary, "amount_available_label", yen.arg(text(reply, QStringLiteral("availableAmount"))));
    setText(summary, "amount_limit_label", yen.arg(text(reply, QStringLiteral("limitperday"))));
    setText(summary, "amount_pending_label", yen.arg(text(reply, QStringLiteral("d0AuditValue"))));
    DefaultMessage* dm = DefaultMessage::shareDefaultMessage();
    // The same-day amount is shown only when the profile flag is Approved, a shopper profile
    // exists and its openT0 is "0". A null profile gives false without being dereferenced.
    const bool open = dm->flag() == DefaultMessage::Approved && dm->shopperinform() && dm->shopperinform()->openT0() == QLatin1String("0");
    // This write overrides the one made a few lines above, so the label ends up showing either the
    // reply's available amount or ¥0.00.
    setText(summary, "amount_available_label", yen.arg(open ? text(reply, QStringLiteral("availableAmount")) : QStringLiteral("0.00")));
}

} // namespace records
