#pragma once
// The SMS receipt: a signed request on the app host that has the back end send
// a sale's electronic receipt to a phone number. MobileMsgWeb makes the request
// and reads the answer; MobileMsgMgr, what the receipt screen uses, shows a
// failure in the standard box first.
#include <QString>
#include <functional>
#include <memory>

class FormBody;

class MobileMsgWeb {
public:
    using Done = std::function<void(int status, const QString& message)>;
    void sendMsgWithAccount(const QString& shopperid, const QString& batchNumber, const QString& tracNo,
                            const QString& merchantNo, const QString& termNo, const QString& tel, Done done);

    // The signed body (values percent-encoded, the signature over the raw values).
    static FormBody requestBody(const QString& shopperid, const QString& batchNumber, const QString& tracNo,
                                const QString& merchantNo, const QString& termNo, const QString& tel,
                                const QString& merchantKey);
    // The status and message of a reply body.
    static std::pair<int, QString> readReply(const QByteArray& body);

    static constexpr const char* kPath = "/small_agent/appSmsController.htm?method=sendAppTranSms";
};

class MobileMsgMgr {
public:
    MobileMsgMgr();
    void sendMsgWithAccount(const QString& shopperid, const QString& batchNumber, const QString& tracNo,
                            const QString& merchantNo, const QString& termNo, const QString& tel,
                            MobileMsgWeb::Done done);

private:
    std::shared_ptr<MobileMsgWeb> m_web;
};
