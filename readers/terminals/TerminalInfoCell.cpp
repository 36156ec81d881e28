/*
 * Lays out one reader row by hand from a scale factor. The name or number sits on the left, and
 * the status text sits on the right with a transparent button over it. A thin grey divider is
 * painted along the bottom. showTerminal fills the texts and decides whether the button shows.
 */
#include "TerminalInfoCell.h"
#include "DeviceInfoDescription.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

TerminalInfoCell::TerminalInfoCell(double scale, QWidget* parent)
    : QWidget(parent)
    , m_scale(scale)
{
    setObjectName(QString::fromLatin1(kReuseIdentifier));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("TerminalInfoCell{background:white}"));
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("description"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = font();
    // Sizes follow the factor: at 1.5, 15 × 1.5 = 22.5 rounds to a 23 px font.
    f.setPixelSize(qRound(15 * scale));
    m_description->setFont(f);
    m_status->setFont(f);
    m_description->setStyleSheet(QStringLiteral("color:rgb(51,51,51);background:transparent"));
    // A button without action over the status: a touch on it does not pick the row.
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("statusButton"));
    m_button->setFlat(true);
    m_button->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none}"));
    m_button->hide();
}

void TerminalInfoCell::showTerminal(const QString& termNo, const QString& name, qint32 status)
{
    // A non-empty name takes precedence over the terminal number.
    m_description->setText(!name.isEmpty() ? QStringLiteral("ZMPOS: %1").arg(name) : QStringLiteral("(设备号)%1").arg(termNo));
    // The button is hidden first, so an unknown status always leaves it hidden.
    m_button->hide();
    QString text;
    int r = 0, g = 0, b = 0;
    if (!DeviceInfoDescription::statusLook(status, &text, &r, &g, &b))
        return; // any other status leaves the label as it was
    m_status->setText(text);
    m_status->setStyleSheet(QStringLiteral("color:rgb(%1,%2,%3);background:transparent").arg(r).arg(g).arg(b));
    // Only Connectable and Bindable rows show the button.
    m_button->setVisible(status == DeviceInfoDescription::Connectable || status == DeviceInfoDescription::Bindable);
}

void TerminalInfoCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const double s = m_scale;
    const int h = qRound(15 * s);
    const int y = (height() - h) / 2;
    m_description->setGeometry(qRound(10 * s), y, qRound(220 * s), h + 4);
    const int statusW = qRound(80 * s);
    // The status label is right-aligned with a 10 × scale margin and an 80 × scale width. The
    // button copies the label's geometry so it covers it exactly, so the label must be placed
    // first.
    m_status->setGeometry(width() - qRound(10 * s) - statusW, y, statusW, h + 4);
    m_button->setGeometry(m_status->geometry());
}

void TerminalInfoCell::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter p(this);
    // The divider starts at 10 × scale from the left and covers the last half pixel of the height.
    p.fillRect(QRectF(10 * m_scale, height() - 0.5, width() - 10 * m_scale, 0.5), QColor(223, 223, 223));
}
