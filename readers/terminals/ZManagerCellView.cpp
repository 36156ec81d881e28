/*
 * Implements the device header and the tappable row. The header is a grey, centred label that is
 * resized to fill the whole header on every resize. The row has a bold title label on the left and
 * an arrow glyph on the right, and its border and highlight are painted in paintEvent. A tap
 * registered through pos::onTap calls click(), which flashes the highlight for 0.1 s and runs the
 * callback at once.
 */
#include "ZManagerCellView.h"

#include <Clock.h>
#include <Gestures.h>

#include <QLabel>
#include <QPainter>
#include <QPointer>

ZDeviceManagerHeaderView::ZDeviceManagerHeaderView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("headView"));
    // The id selector keeps this border and background from cascading to the child label, which
    // gets a style of its own.
    setStyleSheet(QStringLiteral("#headView{background:white;border:1px solid rgb(212,214,214);border-radius:1px}"));
    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    QFont f = font();
    f.setPixelSize(16);
    m_nameLabel->setFont(f);
    m_nameLabel->setAlignment(Qt::AlignCenter);
    m_nameLabel->setStyleSheet(QStringLiteral("color:rgb(177,177,177);background:transparent;border:none"));
}

void ZDeviceManagerHeaderView::setName(const QString& name)
{
    m_name = name;
    m_nameLabel->setText(name);
    // Only the size hint is refreshed here. The label's geometry follows the widget in
    // resizeEvent.
    updateGeometry();
}

void ZDeviceManagerHeaderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_nameLabel->setGeometry(rect());
}

ZManagerCellView::ZManagerCellView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("managerCell"));
    setStyleSheet(QStringLiteral("#managerCell{background:transparent}"));
    m_titleLable = new QLabel(this);
    m_titleLable->setObjectName(QStringLiteral("titleLable"));
    QFont f = font();
    f.setPixelSize(16);
    f.setBold(true);
    m_titleLable->setFont(f);
    m_titleLable->setAlignment(Qt::AlignCenter);
    m_titleLable->setStyleSheet(QStringLiteral("color:rgb(109,109,110);background:rgb(249,249,249)"));
    m_arrowImageView = new QLabel(QStringLiteral("›"), this);
    m_arrowImageView->setObjectName(QStringLiteral("right_arrow"));
    m_arrowImageView->setAlignment(Qt::AlignCenter);
    QFont a = font();
    a.setPixelSize(22);
    m_arrowImageView->setFont(a);
    m_arrowImageView->setStyleSheet(QStringLiteral("color:rgb(199,199,204);background:transparent"));
    pos::onTap(this, [this] { click(); });
}

void ZManagerCellView::setTitle(const QString& title)
{
    m_title = title;
    m_titleLable->setText(title);
}

void ZManagerCellView::click()
{
    m_highlighted = true;
    update();
    QPointer<ZManagerCellView> self(this);
    // The row may be deleted by its own callback before 0.1 s has passed, hence the QPointer
    // check.
    pos::afterSeconds(0.1, this, [self] {
        if (self) {
            self->m_highlighted = false;
            self->update();
        }
    });
    if (m_callbackBlock) {
        // A copy is invoked so that the callback can replace or clear m_callbackBlock through
        // setCallbackBlock without destroying the function while it runs.
        auto callback = m_callbackBlock;
        callback();
    }
}

void ZManagerCellView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The title is a fixed 90 px wide, 1 px inside the border. The arrow sits 40 px from the right
    // and is centred vertically: a 50 px row puts it at y 15.
    m_titleLable->setGeometry(1, 1, 90, height() - 2);
    m_arrowImageView->setGeometry(width() - 20 - 20, (height() - 20) / 2, 20, 20);
}

void ZManagerCellView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // The highlight is filled first so that the border is drawn over it.
    if (m_highlighted)
        p.fillRect(rect(), QColor(211, 211, 211));
    p.setPen(QPen(QColor(214, 214, 221), 1));
    // The half-pixel inset puts the 1 px pen on whole pixels, so the outline stays sharp.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 1, 1);
    QWidget::paintEvent(event);
}
