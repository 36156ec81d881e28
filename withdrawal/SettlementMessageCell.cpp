/*
 * Shows an ApplyFinancialModel as two labels: a grey left title and a bold right value. The right
 * value takes the model's color when that color is valid. Placement uses the screen width given at
 * construction, not the cell's own width, and is redone on every resize.
 */
#include "SettlementMessageCell.h"

#include <QLabel>

SettlementMessageCell::SettlementMessageCell(int screenWidth, QWidget* parent)
    : TableViewCell(parent)
    , m_screenWidth(screenWidth)
    , m_left(new QLabel(this))
    , m_right(new QLabel(this))
{
    m_left->setObjectName(QStringLiteral("leftLabel"));
    m_right->setObjectName(QStringLiteral("rightLabel"));
    m_left->setStyleSheet(QStringLiteral("font-size:16px;color:rgb(74,74,74)"));
    m_left->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Applying an empty model gives the right label its bold style before any data arrives.
    setApplyModel({});
}

void SettlementMessageCell::setApplyModel(const ApplyFinancialModel& model)
{
    m_model = model;
    m_right->setText(model.rightLabelText);
    m_right->setStyleSheet(QStringLiteral("font-size:16px;font-weight:bold;%1")
                               .arg(model.textColor.isValid() ? QStringLiteral("color:%1").arg(model.textColor.name())
                                                              : QString()));
    m_left->setText(model.leftLabelText);
}

void SettlementMessageCell::resizeEvent(QResizeEvent*)
{
    const int h = height();
    // Both labels are 22 high and centred vertically. With a screen width of 320 the left label
    // spans 16..175, and the right label starts at 95 and ends 15 short of the cell's right edge.
    m_left->setGeometry(16, (h - 22) / 2, m_screenWidth / 2, 22);
    const int rightX = m_screenWidth / 2 - 65;
    m_right->setGeometry(rightX, (h - 22) / 2, width() - 15 - rightX, 22);
}
