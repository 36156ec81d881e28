#pragma once
// The test card the simulated reader presents by itself, for a person taking
// a sale by hand at the window. Chosen in pos-sim's settings:
//   sim/autoCard  stripe | chip | none (default none: tests script their cards)
//   sim/autoPin   keypad (typed on the reader's keypad) | phone (a reader
//                 without keypad: the app asks for the PIN on the phone)
//   sim/autoDelay seconds between the read's start and the card (default 2)
#include <QString>

class QSettings;

namespace sim {

class ReaderPeripheral;

inline const QString kDemoPan = QStringLiteral("6222021234567890123");
inline const QString kDemoPin = QStringLiteral("123456");

void applyDemoCard(ReaderPeripheral& reader, const QSettings& settings);

} // namespace sim
