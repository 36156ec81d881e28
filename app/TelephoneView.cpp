#include "TelephoneView.h"

#include <QLabel>

TelephoneView::TelephoneView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("telephoneView"));
    m_questionLabel = new QLabel(this);
    m_questionLabel->setObjectName(QStringLiteral("questionLabel"));
    m_questionLabel->setAlignment(Qt::AlignCenter);
    m_questionLabel->setStyleSheet(QStringLiteral("font-size:14px;color:rgb(0,122,255);background:transparent"));
    m_telephoneLabel = new QLabel(this);
    m_telephoneLabel->setObjectName(QStringLiteral("telephoneLabel"));
    m_telephoneLabel->setAlignment(Qt::AlignCenter);
    m_telephoneLabel->setStyleSheet(QStringLiteral("font-size:15px;font-weight:bold;color:rgb(51,51,51);background:transparent"));
    setGeometry(frame);
}

void TelephoneView::resizeEvent(QResizeEvent*)
{
    const int w = width(), third = height() / 3;
    m_questionLabel->setGeometry(0, 0, w, third);
    m_telephoneLabel->setGeometry(0, third, w, third);
}
