/*
 * Implements the helpers the password screens share. The stored-password check waits on the
 * credential store's asynchronous read. The new password goes out as a form post under the busy
 * indicator. The reply is turned into a box whose acknowledgment runs the caller's next step. Each
 * callback is guarded by a QPointer to the caller's object, so nothing runs for a screen that has
 * gone.
 */
#include "PasswordChange.h"
#include "LoginController.h"
#include "RecordsSupport.h"

#include <CredentialStore.h>
#include <FormBody.h>
#include <JsonText.h>
#include <Networking.h>
#include <PeerValue.h>
#include <SecureBuffer.h>
#include <ViewController.h>
#include <ZUIAction.h>

#include <QPointer>

namespace records {

void verifyLoginPassword(QObject* context, std::function<QString()> typed, std::function<void(bool)> done)
{
    QPointer<QObject> guard(context);
    pos::CredentialStore::shared().read(LoginController::kPasswordItem,
                                        [guard, typed = std::move(typed), done = std::move(done)](QString stored, bool ok) {
                                            if (!guard) {
                                                // Even when the caller has gone, the stored password
                                                // is wiped before returning.
                                                pos::secureWipe(stored);
                                                return;
                                            }
                                            // A failed read or an empty stored password never
                                            // matches, so an empty typed password cannot pass.
                                            // typed() is only asked for when both hold.
                                            const bool matches = ok && !stored.isEmpty() && stored == typed();
                                            pos::secureWipe(stored);
                                            done(matches);
                                        });
}

void postNewPassword(QObject* context, const QString& tel, const QString& password,
                     std::function<void(const QByteArray&)> reply)
{
    ZUIAction::showDarkHUD();
    FormBody body;
    body.add(QStringLiteral("tel"), tel);
    body.add(QStringLiteral("password"), password);
    const QString url = QStringLiteral("http://%1/small_agent/appLogin.htm?method=updatepassword").arg(appHost());
    QPointer<QObject> guard(context);
    Networking::networkingWithHTTPOfPostTo(url, body.encoded(), [guard, reply = std::move(reply)](const QByteArray& answer) {
        // The indicator is dismissed even when the caller has gone.
        ZUIAction::dismissHUD();
        if (guard)
            reply(answer);
    });
}

void handlePasswordChangeReply(ViewController* screen, const QByteArray& body, std::function<void()> changed,
                               std::function<void()> refused)
{
    const QString connectionFailed = QStringLiteral("服务器连接失败, 请稍后重试");
    const json::Reply r = json::parseReply(body);
    if (r.empty) {
        box(screen, connectionFailed);
        return;
    }
    QPointer<ViewController> self(screen);
    // Wraps a step so it runs on acknowledgment only while the screen exists and the step is set.
    auto after = [self](std::function<void()> step) {
        return [self, step = std::move(step)] {
            if (self && step)
                step();
        };
    };
    // Success is judged on "returnCode" in this reply.
    if (r.succeeded(QStringLiteral("returnCode"))) {
        box(screen, QStringLiteral("密码修改成功"), after(std::move(changed)));
        return;
    }
    // A reply that is not an object counts as a refusal without code or text.
    box(screen,
        peer::codeAndMessage(text(r.object, QStringLiteral("returnCode")), text(r.object, QStringLiteral("rspMsg")),
                             connectionFailed, QLatin1Char(' ')),
        after(std::move(refused)));
}

} // namespace records
