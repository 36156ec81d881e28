#pragma once
// What the back-office screens share: the addresses of their peers (all
// settings), reply texts, the standard box, the bar look and the logout.
#include <QJsonObject>
#include <QString>
#include <functional>

class QWidget;
class ViewController;

namespace records {

// Addresses, "host:port" text from the settings.
QString appHost();          // the back end ("hosts/app")
QString eReceiptHost();     // "hosts/ereceipt", port 8080
QString helpHost();         // "hosts/help", port 28081
QString webSitePageHost();  // "hosts/websitePage": the app host's name, port 28082
QString storeHost();        // "hosts/store": the store's lookup service
QString storeAppId();       // "service/storeAppId"
QString serviceQQ();        // "service/qq": the service instant-messaging number
QString webSiteAddress();   // "service/webSite": the address shown on the contact page

// A reply value as text (peer::value): a string as it is, a number as its
// digits; absent, null, an array or an object is no value.
QString text(const QJsonObject& o, const QString& key);

// The standard box over `host` with the one button "确定".
void box(ViewController* host, const QString& message, std::function<void()> ok = {},
         const QString& title = QStringLiteral("温馨提示"));

// The blue bar with white title and items of the back-office screens.
void blueBar(ViewController* vc);
// A plain background colour on a view.
void paint(QWidget* w, int r, int g, int b);

// Ends the merchant's login: the home stack goes (the login screen shows);
// once it has gone the reader is disconnected and the merchant's data cleared.
void logOut(ViewController* from);

} // namespace records
