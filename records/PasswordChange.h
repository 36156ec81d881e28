#pragma once
// What the screens that set a new login password share: the length limits, the
// check of the old password against the stored one, the "updatepassword"
// request and the handling of its reply. Each screen keeps its looks and texts.
#include <QByteArray>
#include <QString>
#include <functional>

class QObject;
class ViewController;

namespace records {

// The live change screen's limits: typing stops at the longest, the shortest
// is checked before sending.
constexpr int kPasswordMinLength = 6;
constexpr int kPasswordMaxLength = 20;

// Reads the stored login password, compares it with `typed()` (asked once the
// stored one is read) and wipes it; `done(matches)` runs unless `context` has gone.
void verifyLoginPassword(QObject* context, std::function<QString()> typed, std::function<void(bool matches)> done);

// Posts the new password for the mobile `tel`, under the busy indicator;
// `reply` runs with the body unless `context` has gone.
void postNewPassword(QObject* context, const QString& tel, const QString& password,
                     std::function<void(const QByteArray&)> reply);

// The reply of a logged-in change: no answer, the connection box, the screen
// staying as it is; success, "密码修改成功" and `changed` once it is
// acknowledged; any other answer (a refusal, or one that cannot be read), its
// code and message and `refused` once it is acknowledged. Neither runs when the
// screen has gone.
void handlePasswordChangeReply(ViewController* screen, const QByteArray& body, std::function<void()> changed,
                               std::function<void()> refused);

} // namespace records
