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

bool passwordLengthOk(const QString& password)
{
    return password.size() >= kPasswordMinLength && password.size() <= kPasswordMaxLength;
}

void verifyLoginPassword(QObject* context, std::function<QString()> typed, std::function<void(bool)> done)
{
    QPointer<QObject> guard(context);
    pos::CredentialStore::shared().read(LoginController::kPasswordItem,
                                        [guard, typed = std::move(typed), done = std::move(done)](QString stored, bool ok) {
                                            if (!guard) {
                                                pos::secureWipe(stored);
                                                return;
                                            }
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
        ZUIAction::dismissHUD();
        if (guard)
            reply(answer);
    });
}

void handlePasswordChangeReply(ViewController* screen, const QByteArray& body, std::function<void()> changed)
{
    const json::Reply r = json::parseReply(body);
    if (r.empty || !r.ok) {
        box(screen, QStringLiteral("服务器连接失败, 请稍后重试"));
        return;
    }
    if (r.succeeded(QStringLiteral("returnCode"))) {
        QPointer<ViewController> self(screen);
        box(screen, QStringLiteral("密码修改成功"), [self, changed = std::move(changed)] {
            if (self && changed)
                changed();
        });
        return;
    }
    box(screen, peer::codeAndMessage(text(r.object, QStringLiteral("returnCode")), text(r.object, QStringLiteral("rspMsg")),
                                     QStringLiteral("服务器连接失败, 请稍后重试"), QLatin1Char(' ')));
}

} // namespace records
