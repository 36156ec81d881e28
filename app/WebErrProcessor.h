#pragma once
#include <QString>

// WebErrStatus: what the request wrappers pass on.
enum WebErrStatus : int {
    WebErrSuccess = 0,
    WebErrNoReply = -1,
    WebErrUnreadable = -2,
    WebErrServerCode = -3,
    WebErrNoBody = -4,
};

// Turns a failed request wrapper's status or server text into the standard box.
class WebErrProcessor {
public:
    QString strLog() const { return m_strLog; }
    void setStrLog(const QString& s) { m_strLog = s; }

    void handleErrStatus(int status, const QString& message);
    // The text the box shows for a status and a server message.
    static QString textFor(int status, const QString& message);

private:
    QString m_strLog; // names the failing call; never shown
};
