/*
 * Keeps one field 54 text per card for balance answers. A raw text set for a card wins over its
 * block, and a card with neither gets the default balance in currency 156.
 */
#include "AcquirerBalance.h"

namespace sim {

QString BalanceBook::block(qint64 cents, const QString& currency)
{
    // For example, -500 cents in "156" gives "1002" + "156" + "D" + "000000000500". A currency
    // longer than three characters is cut to three, and a shorter one is padded with leading
    // zeros.
    const QChar sign = cents < 0 ? QLatin1Char('D') : QLatin1Char('C');
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return QStringLiteral("1002") + currency.left(3).rightJustified(3, QLatin1Char('0')) + sign
        + QStringLiteral("%1").arg(magnitude, 12, 10, QLatin1Char('0'));
}

void BalanceBook::setBalance(const QString& pan, qint64 cents, const QString& currency)
{
    // Dropping the raw text lets the new block take effect, because field54 checks the raw map
    // first.
    m_raw.remove(pan);
    m_blocks.insert(pan, block(cents, currency));
}

QString BalanceBook::field54(const QString& pan) const
{
    if (m_raw.contains(pan))
        return m_raw.value(pan);
    return m_blocks.value(pan, block(kDefaultCents, QStringLiteral("156")));
}

} // namespace sim
