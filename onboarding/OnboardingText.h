#pragma once
// Small helpers shared by the registration screens: masked numbers for logs,
// reply values as text, the fixed industry list and the photograph slots.
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace onboarding {

// First 6 and last 4 characters kept, the rest as "*"; a value of 10
// characters or fewer is masked whole.
QString maskNumber(const QString& number);

// A reply value as text (peer::value): a string as it is, a number as its
// digits; absent, null, an array or an object is no value.
QString text(const QJsonObject& o, const QString& key);

// The 17 industries of the form's drop-down, in their order.
const QStringList& industryNames();

// The photograph slots: titles and placeholder image names, slot order, with
// the credit-card slot only when same-day withdrawal is open; the licence slot last.
struct PhotoSlot {
    QString title;
    QString placeholder;
    QString uploadKey;
};
QList<PhotoSlot> photoSlots(bool openT0);

} // namespace onboarding
