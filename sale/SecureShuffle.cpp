#include "SecureShuffle.h"

#include <QRandomGenerator>

namespace sale {

QList<int> securePermutation(int n)
{
    QList<int> order;
    if (n < 1)
        return order;
    order.reserve(n);
    for (int i = 0; i < n; ++i)
        order << i;
    // From the last position down, each swaps with a position drawn uniformly
    // from itself and those before it; bounded() rejects rather than reduces.
    for (int b = n; b >= 2; --b) {
        const int j = int(QRandomGenerator::system()->bounded(quint32(b)));
        order.swapItemsAt(b - 1, j);
    }
    return order;
}

} // namespace sale
