/*
 * Picks the text for a failed request and shows it in the standard one-button box.
 */
#include "WebErrProcessor.h"
#include "Log.h"
#include "PeerText.h"
#include "PopupAction.h"

QString WebErrProcessor::textFor(int status, const QString& message)
{
    // A server message wins over the status. Statuses with no fixed text, such as WebErrServerCode
    // or WebErrSuccess, get the default one.
    if (!peertext::holdsNoValue(message))
        return peertext::cut(message);
    switch (status) {
    case WebErrNoReply: return QStringLiteral("网络好像很差哦");
    case WebErrUnreadable: return QStringLiteral("数据解析错误，请您稍后再试");
    case WebErrNoBody: return QStringLiteral("哟~，服务器开小差了，请您稍后再试吧");
    default: return QStringLiteral("未知错误");
    }
}

void WebErrProcessor::handleErrStatus(int status, const QString& message)
{
    qCDebug(lcNet) << m_strLog << "status" << status;
    PopupAction::popupWithTitle(QStringLiteral("温馨提示"), textFor(status, message), QStringLiteral("确定"), QString(),
                                nullptr, nullptr, nullptr);
}
