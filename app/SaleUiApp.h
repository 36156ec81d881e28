#pragma once
// The app's own services behind the sale driver's hooks (SaleUi): merchant
// data, busy indicator, alerts, navigation, the photo album and form requests.
// The sale screens set theirs when they register. app/main.cpp calls it at
// start-up; tests that run a sale under the app's services call it too.
namespace app {
void wireSaleUi();
} // namespace app
