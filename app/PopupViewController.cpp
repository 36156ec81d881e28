#include "PopupViewController.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

PopupViewController::PopupViewController(const QString& title, const QString& message, const QString& ok,
                                         const QString& cancel, std::function<void()> okAction,
                                         std::function<void()> cancelAction)
    : m_message(message)
    , m_ok(ok)
    , m_cancel(cancel)
    , m_okAction(std::move(okAction))
    , m_cancelAction(std::move(cancelAction))
{
    setTitle(title);
}

void PopupViewController::loadView()
{
    auto* v = new QWidget;
    v->setAttribute(Qt::WA_StyledBackground);
    v->setStyleSheet(QStringLiteral("background: rgba(0,0,0,110);"));
    setView(v);
}

void PopupViewController::viewDidLoad()
{
    QWidget* v = view();
    const int W = v->width();
    const int pw = W - 60;
    auto* panel = new QWidget(v);
    panel->setObjectName(QStringLiteral("popupPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#popupPanel{background:white;border-radius:10px;}"));
    auto* titleLabel = new QLabel(title(), panel);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;color:#222;background:transparent"));
    titleLabel->setGeometry(10, 15, pw - 20, 26);
    auto* msg = new QLabel(m_message, panel);
    msg->setObjectName(QStringLiteral("popupMessage"));
    msg->setWordWrap(true);
    msg->setAlignment(Qt::AlignCenter);
    msg->setStyleSheet(QStringLiteral("font-size:15px;color:#444;background:transparent"));
    msg->setFixedWidth(pw - 30);
    msg->adjustSize();
    const int mh = qMax(40, msg->heightForWidth(pw - 30));
    msg->setGeometry(15, 50, pw - 30, mh);
    const int by = 50 + mh + 15;
    const QString btnStyle = QStringLiteral("QPushButton{border:none;border-top:1px solid #ddd;font-size:17px;color:#007aff;background:white}");
    m_okButton = new QPushButton(m_ok, panel);
    m_okButton->setStyleSheet(btnStyle);
    connect(m_okButton, &QPushButton::clicked, this, [this] { close(m_okAction); });
    if (!m_cancel.isEmpty()) {
        m_cancelButton = new QPushButton(m_cancel, panel);
        m_cancelButton->setStyleSheet(btnStyle);
        m_okButton->setGeometry(0, by, pw / 2, 45);
        m_cancelButton->setGeometry(pw / 2, by, pw - pw / 2, 45);
        connect(m_cancelButton, &QPushButton::clicked, this, [this] { close(m_cancelAction); });
    } else {
        m_okButton->setGeometry(0, by, pw, 45);
    }
    const int ph = by + 45;
    panel->setGeometry(30, (v->height() - ph) / 2, pw, ph);
}

void PopupViewController::close(const std::function<void()>& action)
{
    auto act = action;
    dismissViewControllerAnimated(false, [act] {
        if (act)
            act();
    });
}
