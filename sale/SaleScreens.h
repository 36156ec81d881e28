#pragma once
// The sale library at start-up: registers its screens with ScreenRegistry, its
// dialog delegate behind the engine's reader-dialog hook, and its walkthrough.
namespace sale {
void registerSaleScreens();
} // namespace sale
