#pragma once
// The one shuffle of the PIN pads: a uniform Fisher-Yates over 0..n-1 drawn
// from the system's cryptographically secure generator, without modulo bias,
// so that where a digit stands tells nothing about the PIN typed on it.
#include <QList>

namespace sale {

// A uniformly random permutation of 0..n-1 (empty for n < 1).
QList<int> securePermutation(int n);

// The items in the order of a new secure permutation.
template <typename List>
List securelyShuffled(const List& items)
{
    const QList<int> order = securePermutation(int(items.size()));
    List out;
    out.reserve(items.size());
    for (int i : order)
        out.append(items.at(i));
    return out;
}

} // namespace sale
