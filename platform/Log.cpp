/*
 * Defines the three logging categories and the card-number mask.
 */
#include "Log.h"

Q_LOGGING_CATEGORY(lcPlatform, "pos.platform")
Q_LOGGING_CATEGORY(lcApp, "pos.app")
Q_LOGGING_CATEGORY(lcNet, "pos.net")

namespace pos {
QString maskPan(const QString& pan)
{
    if (pan.size() < 11)
        return QString(pan.size(), QLatin1Char('*'));
    // A 16-digit number keeps 6 and 4 digits with 6 stars between.
    return pan.left(6) + QString(pan.size() - 10, QLatin1Char('*')) + pan.right(4);
}
} // namespace pos
