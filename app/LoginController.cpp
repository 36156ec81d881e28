#include "LoginController.h"
#include "NavigationController.h"
#include "Settings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void LoginController::viewDidLoad()
{
    setTitle(QStringLiteral("登录"));
    QWidget* v = view();
    v->setStyleSheet(QStringLiteral("background: rgb(237,248,254);"));
    const int W = v->width(), H = v->height();
    auto* logo = new QLabel(QStringLiteral("商户收款"), v);
    logo->setAlignment(Qt::AlignCenter);
    logo->setStyleSheet(QStringLiteral("font-size:30px;font-weight:bold;color:#1a73c9;background:transparent"));
    logo->setGeometry(0, H / 6, W, 50);
    m_userIdField = new QLineEdit(v);
    m_userIdField->setObjectName(QStringLiteral("userIdField"));
    m_userIdField->setPlaceholderText(QStringLiteral("请输入手机号"));
    m_userIdField->setGeometry(30, H / 3, W - 60, 44);
    m_userPassField = new QLineEdit(v);
    m_userPassField->setObjectName(QStringLiteral("userPassField"));
    m_userPassField->setPlaceholderText(QStringLiteral("请输入密码"));
    m_userPassField->setEchoMode(QLineEdit::Password);
    m_userPassField->setGeometry(30, H / 3 + 54, W - 60, 44);
    for (auto* f : {m_userIdField, m_userPassField})
        f->setStyleSheet(QStringLiteral("QLineEdit{background:white;border:1px solid #c8d6e5;border-radius:6px;padding:0 10px;font-size:16px}"));
    auto* login = new QPushButton(QStringLiteral("登录"), v);
    login->setObjectName(QStringLiteral("loginButton"));
    login->setGeometry(30, H / 3 + 130, W - 60, 46);
    login->setStyleSheet(QStringLiteral("QPushButton{background:#1a73c9;color:white;border:none;border-radius:6px;font-size:18px}"));
}

void LoginController::viewWillAppear(bool)
{
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(true);
    m_userIdField->setText(pos::Settings::shared().string(QStringLiteral("mobile")));
}
