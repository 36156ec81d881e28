#pragma once
// Texts that come from a peer (a reply's message, a merchant's name) before
// they are shown: a missing value never shows as "(null)", and a text of any
// size is cut before a box or label lays it out.
#include <QString>

class QLabel;

namespace peertext {

// Longest text, in characters, that a box or label lays out.
constexpr int kMaxShownChars = 500;

// The text cut to kMaxShownChars characters, with "…" where it was cut;
// never in the middle of a character.
QString cut(const QString& text, int maxChars = kMaxShownChars);
// A value the reply did not carry (empty, "(null)" or "<null>") gives
// `fallback`; any other text is cut.
QString shown(const QString& text, const QString& fallback);
// Whether a reply's text form holds no value.
bool holdsNoValue(const QString& text);
// Sets the label's text, elided with "…" at the right to the label's width.
void setElidedText(QLabel* label, const QString& text);

} // namespace peertext
