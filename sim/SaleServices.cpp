/*
 * Adds simulated sale services as routes on two HTTP peers. The picture routes keep signature and
 * card photo JPEGs in memory, keyed by batch, trace, merchant and terminal, and serve stored
 * signatures back. The reconfirm routes check an MD5 signature made with the merchant key. They
 * then answer from the acquirer's approved purchases, from the stored signatures, or from the
 * photo-required flag. The object is a child of the picture peer, which is how of() finds it. A
 * signature saved through the picture route is what makes the image validation succeed.
 */
#include "SaleServices.h"

#include "AcquirerPeer.h"
#include "SimHost.h"
#include "WebPeers.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace sim {

namespace {

// Builds a compact JSON reply with the code under codeKey and the message under "rspMsg" for
// "rspCode", otherwise under "msg"; extra fields are kept. Example: rsp("returnCode", "0000", m)
// gives {"returnCode":"0000","msg":m}.
HttpReply rsp(const char* codeKey, const QString& code, const QString& msg, QJsonObject extra = {})
{
    extra.insert(QLatin1String(codeKey), code);
    extra.insert(codeKey == QByteArrayView("rspCode") ? QStringLiteral("rspMsg") : QStringLiteral("msg"), msg);
    return HttpReply::json(QJsonDocument(extra).toJson(QJsonDocument::Compact));
}

// The re-confirmation's signature: every pair before "mac" as sent, then
// "&merchantKey=" and the key, MD5 in upper-case hexadecimal.
bool macOk(const QList<QPair<QString, QString>>& pairs, const QString& key)
{
    // Pairs are signed in the order sent, and those after "mac" are left out. Example:
    // a=1&b=2&mac=X with key K signs "a=1&b=2&merchantKey=K". With no mac pair, mac stays empty
    // and the check fails.
    QStringList signedPairs;
    QString mac;
    for (const auto& [name, value] : pairs) {
        if (name == QLatin1String("mac")) {
            mac = value;
            break;
        }
        signedPairs << name + QLatin1Char('=') + value;
    }
    const QString text = signedPairs.join(QLatin1Char('&')) + QStringLiteral("&merchantKey=") + key;
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
    return !mac.isEmpty() && mac == digest;
}

} // namespace

// The merchant key keeps its built-in default unless POS_SETTINGS names an INI file with a
// non-empty reconfirm/key.
SaleServices::SaleServices(PicturePeer& picture, ReconfirmPeer& reconfirm, AcquirerPeer& acquirer)
    : QObject(&picture)
{
    m_key = QStringLiteral("123456");
    const QByteArray settings = qgetenv("POS_SETTINGS");
    if (!settings.isEmpty()) {
        const QString v = QSettings(QString::fromLocal8Bit(settings), QSettings::IniFormat)
                              .value(QStringLiteral("reconfirm/key")).toString();
        if (!v.isEmpty())
            m_key = v;
    }

    picture.addRoute(kSaveSignature, [this](const HttpRequest& req) {
        const auto f = req.form();
        const QString batch = f.value(QStringLiteral("batch_number")), trace = f.value(QStringLiteral("pos_traceno"));
        const QString merchant = f.value(QStringLiteral("merchant_no")), term = f.value(QStringLiteral("termianl_no"));
        // Any missing key field, or a date not of 8 characters or a time not of 6, gives 1005
        // before the image is read.
        if (batch.isEmpty() || trace.isEmpty() || merchant.isEmpty() || term.isEmpty()
            || f.value(QStringLiteral("tran_date")).size() != 8 || f.value(QStringLiteral("tran_time")).size() != 6)
            return rsp("rspCode", QStringLiteral("1005"), QStringLiteral("参数有误"));
        const QByteArray jpeg = req.imageField(QStringLiteral("tranStream"));
        if (jpeg.isEmpty())
            return rsp("rspCode", QStringLiteral("2222"), QStringLiteral("签名图片无法读取"));
        // Saving again under the same key replaces the earlier signature.
        m_signatures.insert(keyOf(batch, trace, merchant, term), jpeg);
        return rsp("rspCode", QStringLiteral("0000"), QStringLiteral("保存成功"));
    });
    picture.addRoute(kSaveCardPhoto, [this](const HttpRequest& req) {
        const auto f = req.form();
        const QByteArray jpeg = req.imageField(QStringLiteral("tranCardStream"));
        if (jpeg.isEmpty())
            return rsp("rspCode", QStringLiteral("1111"), QStringLiteral("交易卡照片上传失败"));
        // Unlike signatures, the card photo's fields are not checked, so missing ones just become
        // empty parts of the key.
        m_cardPhotos.insert(keyOf(f.value(QStringLiteral("batch_number")), f.value(QStringLiteral("pos_traceno")),
                                  f.value(QStringLiteral("merchant_no")), f.value(QStringLiteral("termianl_no"))),
                            jpeg);
        return rsp("rspCode", QStringLiteral("0000"), QStringLiteral("上传成功"));
    });
    picture.addRoute(kGetSignature, [this](const HttpRequest& req) {
        const auto f = req.form();
        const QString key = keyOf(f.value(QStringLiteral("batch_number")), f.value(QStringLiteral("pos_traceno")),
                                  f.value(QStringLiteral("merchant_no")), f.value(QStringLiteral("termianl_no")));
        if (!m_signatures.contains(key))
            return rsp("rspCode", QStringLiteral("1111"), QStringLiteral("参数有误没有查到相关记录"));
        // Found signatures come back base64-encoded under "imageStream" with an empty message.
        return rsp("rspCode", QStringLiteral("0000"), QString(),
                   {{QStringLiteral("imageStream"), QString::fromLatin1(m_signatures.value(key).toBase64())}});
    });

    // The acquirer is captured by address, so it must outlive the reconfirm routes.
    AcquirerPeer* host = &acquirer;
    reconfirm.addRoute(kTransValidate, [this, host](const HttpRequest& req) {
        const auto pairs = req.formPairs();
        if (!macOk(pairs, m_key)) {
            // Every rejected signature, on either validation route, is counted in m_badMacs.
            ++m_badMacs;
            return rsp("returnCode", QStringLiteral("9996"), QStringLiteral("签名错误"));
        }
        const auto f = req.form();
        // Approval is looked up by order id, order time, batch, trace, terminal and merchant
        // exactly as sent.
        const bool approved = host->purchases().wasApproved(
            {f.value(QStringLiteral("orderId")), f.value(QStringLiteral("orderTime")),
             f.value(QStringLiteral("batchNumber")), f.value(QStringLiteral("posTraceNo")),
             f.value(QStringLiteral("terminalNo")), f.value(QStringLiteral("merchantNo"))});
        return approved ? rsp("returnCode", QStringLiteral("0000"), QStringLiteral("交易成功"))
                        : rsp("returnCode", QStringLiteral("1111"), QStringLiteral("交易不存在"));
    });
    reconfirm.addRoute(kImageValidate, [this](const HttpRequest& req) {
        const auto pairs = req.formPairs();
        if (!macOk(pairs, m_key)) {
            ++m_badMacs;
            return rsp("returnCode", QStringLiteral("9996"), QStringLiteral("签名错误"));
        }
        const auto f = req.form();
        // The form names here differ from the picture routes, but keyOf gets them in the same
        // order, so a signature saved there is found here.
        const bool stored = m_signatures.contains(keyOf(f.value(QStringLiteral("batchNumber")),
                                                        f.value(QStringLiteral("posTraceNo")),
                                                        f.value(QStringLiteral("merchantNo")),
                                                        f.value(QStringLiteral("terminalNo"))));
        return stored ? rsp("returnCode", QStringLiteral("0000"), QStringLiteral("签名已保存"))
                      : rsp("returnCode", QStringLiteral("1111"), QStringLiteral("签名不存在"));
    });
    // No signature check on this route; fixAmount is checked before cardNo, and once both are
    // present the answer depends only on m_photoRequired.
    reconfirm.addRoute(kFixedValidate, [this](const HttpRequest& req) {
        const auto f = req.form();
        if (f.value(QStringLiteral("fixAmount")).isEmpty())
            return rsp("rspCode", QStringLiteral("1001"), QStringLiteral("阀值为空"));
        if (f.value(QStringLiteral("cardNo")).isEmpty())
            return rsp("rspCode", QStringLiteral("1002"), QStringLiteral("卡号为空"));
        return m_photoRequired ? rsp("rspCode", QStringLiteral("1111"), QStringLiteral("需要拍照"))
                               : rsp("rspCode", QStringLiteral("0000"), QStringLiteral("无需拍照"));
    });
}

// Looks through the host's picture peer, since the constructor made the services its child; null
// when there is no picture peer or no services on it.
SaleServices* SaleServices::of(const SimHost& host)
{
    auto* picture = host.peerOf<PicturePeer>();
    return picture ? picture->findChild<SaleServices*>() : nullptr;
}

// Joins the four fields with '|', e.g. batch "000001" and trace "000123" give
// "000001|000123|merchant|terminal".
QString SaleServices::keyOf(const QString& batch, const QString& trace, const QString& merchant,
                            const QString& terminal)
{
    return QStringList{batch, trace, merchant, terminal}.join(QLatin1Char('|'));
}

} // namespace sim
