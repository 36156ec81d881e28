/*
 * Talks to the image service over HTTP POST to upload a card photograph, fetch a signature image,
 * and ask whether a sale needs a card photograph. UploadImageWeb builds each request. readReply
 * maps the reply's rspCode through that operation's code table to a status and a message, and per
 * operation to an image or the required flag. UploadImageMgr wraps each call: a non-zero status
 * from an upload or download goes to WebErrProcessor. The caller's callback gets a message, and
 * for downloads an image, only when the status is 0. The check request is sent twice, and only the
 * second answer is passed on.
 */
#include "UploadImageMgr.h"

#include "FormBody.h"
#include "Networking.h"
#include "PeerValue.h"
#include "SaleLog.h"
#include "Settings.h"
#include "WebErrProcessor.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// One known server code, the status it yields (0 for success, -3 for a known failure), and its
// message.
struct CodeRow {
    const char* code;
    int status;
    const char* text; // null: success
};

// Tables in the order they are compared; the first match decides.
const CodeRow kUploadCodes[] = {
    {"0000", 0, nullptr},
    {"1111", -3, "交易卡照片上传失败"},
    {"1001", -3, "大商户号为空"},
    {"1002", -3, "终端号为空"},
    {"1003", -3, "批次号为空"},
    {"1004", -3, "终端批次号为空"},
    {"1005", -3, "参数有误，请重新连接设备"},
    {"2222", -3, "交易卡照片上传失败"},
};
// In this table "1111" is a failure (no matching record), while in the upload table it is a photo
// upload failure; each code is read only against its own operation's table.
const CodeRow kDownloadCodes[] = {
    {"0000", 0, nullptr},
    {"1111", -3, "参数有误没有查到相关记录"},
    {"3331", -3, "批次号为空"},
    {"3332", -3, "终端批次号为空"},
    {"3333", -3, "商户号为空"},
    {"3334", -3, "终端号为空"},
    {"3335", -3, "其他参数为空"},
    {"2222", -3, "获取照片出错"},
};
// "1111" here is a success: a photograph is required.
const CodeRow kCheckCodes[] = {
    {"0000", 0, nullptr},
    {"1111", 0, nullptr},
    {"1001", -3, "阀值为空"},
    {"1002", -3, "卡号为空"},
    {"1003", -3, "终端号为空"},
    {"1004", -3, "商户号为空"},
    {"2222", -3, "交易卡照片上传失败"},
};

QString urlOf(pos::HostRole role, const char* path)
{
    // The URL is always plain http. Host and port come from the settings for the role, and path is
    // appended directly after them.
    return QStringLiteral("http://%1%2").arg(pos::Settings::shared().hostAndPort(role), QLatin1String(path));
}

// Values go in unescaped, as the image service reads them; the fields are
// numbers the app itself holds.
QString body(const QStringList& names, const QStringList& values)
{
    // Names and values are paired by position: a missing value becomes empty and surplus values
    // are dropped. For example, ("a","b") with ("1","2") gives "a=1&b=2".
    QStringList parts;
    for (int i = 0; i < names.size(); ++i)
        parts << names.at(i) + QLatin1Char('=') + values.value(i);
    return parts.join(QLatin1Char('&'));
}

} // namespace

QString UploadImageWeb::unknownCodeText(const QString& code)
{
    // The message for a code found in no table; it carries the code itself.
    return QStringLiteral("未识别错误码，code=%1").arg(code);
}

UploadImageWeb::Answer UploadImageWeb::readReply(Operation op, const QByteArray& reply)
{
    Answer a;
    // An empty reply is a no-body error, and its code stays empty.
    if (reply.isEmpty()) {
        a.status = WebErrNoBody;
        return a;
    }
    // A reply that is not a JSON object yields an empty object, so no row can match and it ends as
    // WebErrServerCode.
    const QJsonObject o = QJsonDocument::fromJson(reply).object();
    const QJsonValue v = o.value(QStringLiteral("rspCode"));
    a.code = peer::value(v);
    // The table is chosen by operation; any operation other than Upload and Download reads the
    // check table.
    const CodeRow* begin = op == Operation::Upload ? std::begin(kUploadCodes)
                         : op == Operation::Download ? std::begin(kDownloadCodes) : std::begin(kCheckCodes);
    const CodeRow* end = op == Operation::Upload ? std::end(kUploadCodes)
                       : op == Operation::Download ? std::end(kDownloadCodes) : std::end(kCheckCodes);
    for (const CodeRow* row = begin; row != end; ++row) {
        // An rspCode that is not a JSON string never matches a row.
        if (v.isString() && a.code == QLatin1String(row->code)) {
            a.status = row->status;
            if (row->text)
                a.message = QString::fromUtf8(row->text);
            // For the check, both "0000" and "1111" succeed, and required is true only for "1111".
            if (op == Operation::Check && a.status == 0)
                a.required = a.code == QLatin1String("1111");
            if (op == Operation::Download && a.status == 0) {
                // A missing or undecodable imageStream leaves a null image even though the status
                // is 0.
                const QByteArray data = QByteArray::fromBase64(o.value(QStringLiteral("imageStream")).toString().toLatin1());
                a.image = QImage::fromData(data);
            }
            return a;
        }
    }
    // A code found in no row of the table yields WebErrServerCode, with the code in the message.
    a.status = WebErrServerCode;
    a.message = unknownCodeText(a.code);
    return a;
}

void UploadImageWeb::uploadImage(const QImage& image, const CardImageInfo& info, Done done)
{
    // No size limit for the card photograph: it goes whole.
    FormBody form{{QStringLiteral("batch_number"), info.batchNumber},
                  {QStringLiteral("pos_traceno"), info.posTraceNo},
                  {QStringLiteral("merchant_no"), info.merchantNo},
                  {QStringLiteral("termianl_no"), info.terminalNo}};
    // The photograph goes as a form part next to the four identifiers. done receives the status
    // and message exactly as readReply gives them.
    form.addImage(QStringLiteral("tranCardStream"), image, 0.5);
    Networking::networkingWithHTTPOfPostTo(urlOf(pos::HostRole::Picture, kUploadPath), form.encoded(),
                                           [done](const QByteArray& reply) {
                                               const Answer a = readReply(Operation::Upload, reply);
                                               qCDebug(lcSale) << "card photograph upload:" << a.status << a.code;
                                               if (done)
                                                   done(a.status, a.message);
                                           });
}

void UploadImageWeb::getSignImage(const QString& batch, const QString& trace, const QString& merchantNo,
                                  const QString& termNo, ImageDone done)
{
    // The body lists the terminal before the merchant, while the arguments take the merchant
    // first. body pairs by position, so the two lists must stay in step.
    const QString text = body({QStringLiteral("batch_number"), QStringLiteral("pos_traceno"),
                               QStringLiteral("termianl_no"), QStringLiteral("merchant_no")},
                              {batch, trace, termNo, merchantNo});
    Networking::networkingWithHTTPOfPostTo(urlOf(pos::HostRole::Picture, kDownloadPath), text,
                                           [done](const QByteArray& reply) {
                                               const Answer a = readReply(Operation::Download, reply);
                                               qCDebug(lcSale) << "signature download:" << a.status << a.code;
                                               if (done)
                                                   done(a.status, a.image, a.message);
                                           });
}

void UploadImageWeb::shouldUploadCardImage(const QString& fixAmount, const QString& merchantNo, const QString& termNo,
                                           const QString& cardNo, CheckDone done)
{
    const QString text = body({QStringLiteral("fixAmount"), QStringLiteral("merchant_no"),
                               QStringLiteral("termianl_no"), QStringLiteral("cardNo")},
                              {fixAmount, merchantNo, termNo, cardNo});
    // The check goes to the Reconfirm host, not the Picture host. required reaches done only
    // together with status 0.
    Networking::networkingWithHTTPOfPostTo(urlOf(pos::HostRole::Reconfirm, kCheckPath), text,
                                           [done](const QByteArray& reply) {
                                               const Answer a = readReply(Operation::Check, reply);
                                               qCDebug(lcSale) << "card photograph check:" << a.status << a.code;
                                               if (done)
                                                   done(a.status, a.status == 0 && a.required, a.message);
                                           });
}

UploadImageMgr::UploadImageMgr()
    : m_web(std::make_shared<UploadImageWeb>())
{
}

void UploadImageMgr::uploadImage(const QImage& image, const CardImageInfo& info, UploadImageWeb::Done done)
{
    m_web->uploadImage(image, info, [done](int status, const QString& message) {
        // Failures reach WebErrProcessor before the caller's callback runs; on success the message
        // is replaced by an empty one.
        if (status != 0)
            WebErrProcessor().handleErrStatus(status, message);
        if (done)
            done(status, status == 0 ? QString() : message);
    });
}

void UploadImageMgr::getSignImageWithBatchNum(const QString& batch, const QString& trace, const QString& merchantNo,
                                              const QString& termNo, UploadImageWeb::ImageDone done)
{
    m_web->getSignImage(batch, trace, merchantNo, termNo, [done](int status, const QImage& image, const QString& msg) {
        if (status != 0)
            WebErrProcessor().handleErrStatus(status, msg);
        if (done)
            done(status, status == 0 ? image : QImage(), status == 0 ? QString() : msg);
    });
}

void UploadImageMgr::shouldUploadCardImageWithFixAmount(const QString& fixAmount, const QString& merchantNo,
                                                        const QString& termNo, const QString& cardNo,
                                                        UploadImageWeb::CheckDone done)
{
    // The first answer is discarded, whatever it is; the second one counts. The
    // pending request keeps the request layer alive for the second.
    auto web = m_web;
    // Both requests carry the same four values. The first callback ignores its arguments and only
    // starts the second. Neither answer is sent to WebErrProcessor here, unlike the other two
    // calls.
    web->shouldUploadCardImage(fixAmount, merchantNo, termNo, cardNo,
                               [web, fixAmount, merchantNo, termNo, cardNo, done](int, bool, const QString&) {
                                   web->shouldUploadCardImage(
                                       fixAmount, merchantNo, termNo, cardNo,
                                       [done](int status, bool required, const QString& msg) {
                                           if (done)
                                               done(status, status == 0 && required,
                                                    status == 0 ? QString() : msg);
                                       });
                               });
}
