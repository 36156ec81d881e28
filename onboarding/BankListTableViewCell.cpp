/*
 * Builds one 50-point bank row: a white band with a grey line along its bottom, a 30-point logo at
 * the left and the name label filling the rest of the row.
 */
#include "BankListTableViewCell.h"

#include <QLabel>

BankListTableViewCell::BankListTableViewCell(QWidget* parent)
    : QWidget(parent)
    , m_photoView(new QLabel(this))
    , m_nameLabel(new QLabel(this))
{
    // A plain QWidget subclass paints no style-sheet background without this attribute, so the
    // white fill and the divider would not show.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("BankListTableViewCell{background:white;border-bottom:1px solid rgb(225,225,225)}"));
    m_photoView->setGeometry(15, 10, 30, 30);
    m_nameLabel->setGeometry(60, 0, 280, kRowHeight);
    m_nameLabel->setStyleSheet(QStringLiteral("font-size:16px;color:rgb(51,51,51);background:transparent"));
}
