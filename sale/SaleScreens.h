#pragma once
// The sale library at start-up: registers its screens with ScreenRegistry, its
// dialog delegate behind the engine's reader-dialog hook, and its walkthrough.
#include <QString>
#include <functional>

namespace sale {
void registerSaleScreens();

// For the reader layer's hooks: what its driver does with the sale screens.
// The phone PIN pad for a reader without keypad, pushed on the main stack; the
// result is the six digits or "cancel".
void pushPinPad(const QString& amount, const QString& cardNo, std::function<void(const QString& result)> result);
void pushPinPad(const QString& title, const QString& amount, const QString& cardNo,
                std::function<void(const QString& result)> result);
// A newly connected reader reported its serial number: the amount screen, when
// it stands at index 1 of the main stack, refreshes its reader state and tariff.
void reloadAmountScreen();
} // namespace sale
