#pragma once
#include <QString>
#include <functional>

class ViewController;

namespace app {
// The walkthrough "login": launch, log in as the demo merchant, reach the home.
void registerLoginWalkthrough();

// Shared by the walkthroughs that start as a first launch: scratch settings
// with no remembered merchant, then the app starts.
void startFirstLaunch();
// Shared by the walkthroughs that start at the login screen: scratch settings
// past the guide (the app has run before) with no remembered password, then
// the app starts.
void startAfterGuide();
// The login screen's step: types the merchant's mobile and password and logs in.
std::function<void(ViewController*)> logInAs(const QString& mobile, const QString& password);
} // namespace app
