/*
 * One row of two labels in the given frame: the title from x 10, 200 wide, and the right-aligned
 * content from x 210 to 10 short of the right edge. Callers may replace either label.
 */
#include "TitleAndContentView.h"

#include <QLabel>

TitleAndContentView::TitleAndContentView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setGeometry(10, 0, 200, frame.height());
    m_contentLabel = new QLabel(this);
    m_contentLabel->setObjectName(QStringLiteral("contentLabel"));
    m_contentLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_contentLabel->setGeometry(210, 0, frame.width() - 10 - 210, frame.height());
}

void TitleAndContentView::setTitleLabel(QLabel* label)
{
    // A null label or the current one is ignored; otherwise the old label is deleted before the
    // new one is adopted.
    if (!label || label == m_titleLabel)
        return;
    delete m_titleLabel;
    m_titleLabel = label;
    label->setParent(this);
}

void TitleAndContentView::setContentLabel(QLabel* label)
{
    if (!label || label == m_contentLabel)
        return;
    delete m_contentLabel;
    m_contentLabel = label;
    label->setParent(this);
}
