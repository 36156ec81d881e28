#pragma once
namespace app {
// The walkthrough "login": launch, log in as the demo merchant, reach the home.
void registerLoginWalkthrough();
} // namespace app
