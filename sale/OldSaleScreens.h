#pragma once
// The earlier sale screens at start-up: each registered by its class name, the
// balance screen behind the sale driver's balance hook, and the sale driver
// behind the sign-in's "tradeSelect" and "balance" continuations.
namespace sale {
void registerOldSaleScreens();
}
