#pragma once
// The account summary block of the hub: who the merchant is, the same-day
// withdrawable amount and the day's balance, credit line and pending amount.
#include <QJsonObject>
#include <QRect>
#include <QString>

class QWidget;

namespace records {

QWidget* makeAccountSummary(const QRect& frame, QWidget* parent);
void setSummaryName(QWidget* summary, const QString& name);
void setSummaryTel(QWidget* summary, const QString& tel);
// From a successful account summary reply.
void fillAccountSummary(QWidget* summary, const QJsonObject& reply);

} // namespace records
