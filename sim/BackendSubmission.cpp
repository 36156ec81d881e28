/*
 * Registers the photograph upload and update routes on the image service and the merchantreg and
 * updateshopper operations on the back end. A SubmissionStore parented to the picture peer is
 * shared by both photo routes through a captured pointer. Each handler first checks the form's key
 * order, after endsWithVersion has removed the trailing version and type keys. Photo forms are
 * matched against the photoKeysInSlotOrder tables, and record forms against fixed static lists. An
 * accepted record rewrites the fixture merchant through updateMerchant, and every refusal goes out
 * as photoReply or recordReply JSON.
 */
#include "BackendSubmission.h"
#include "BackendOnboarding.h"
#include "BackendPeer.h"
#include "WebPeers.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRandomGenerator>

Q_LOGGING_CATEGORY(lcSimSubmission, "pos.sim.submission")

namespace sim {

namespace {
using Pairs = QList<QPair<QString, QString>>;

// The code and message are added to any extra fields, such as the photoid, and they overwrite an
// extra key of the same name.
HttpReply photoReply(const QString& code, const QString& msg, QJsonObject extra = {})
{
    extra.insert(QStringLiteral("returnCode"), code);
    extra.insert(QStringLiteral("msg"), msg);
    return HttpReply::json(QJsonDocument(extra).toJson(QJsonDocument::Compact));
}

// The record operations answer in the convention the fixtures ask for.
HttpReply recordReply(const BackendPeer& peer, const QString& code, const QString& msg, QJsonObject extra = {})
{
    // Only the exact string "returnCode" selects the older names. A missing key, any other string
    // or a non-object "submission" gives rspCode/rspMsg.
    const bool older = peer.fixtures().value(QStringLiteral("submission")).toObject().value(QStringLiteral("recordReply")).toString()
                       == QLatin1String("returnCode");
    extra.insert(older ? QStringLiteral("returnCode") : QStringLiteral("rspCode"), code);
    extra.insert(older ? QStringLiteral("msg") : QStringLiteral("rspMsg"), msg);
    return HttpReply::json(QJsonDocument(extra).toJson(QJsonDocument::Compact));
}

// Keeps the form's order and any repeats, because the order checks below compare whole lists.
QStringList keysOf(const Pairs& pairs)
{
    QStringList keys;
    for (const auto& p : pairs)
        keys << p.first;
    return keys;
}

// A repeated key yields its first value. An absent key yields a null QString, which callers treat
// as empty.
QString valueOf(const Pairs& pairs, const QString& key)
{
    for (const auto& p : pairs)
        if (p.first == key)
            return p.second;
    return {};
}

// The client's suffix closes every form POST.
bool endsWithVersion(QStringList& keys)
{
    // On success the list loses its last two keys, so callers compare only the operation's own
    // keys. For example, [tel, version, type] becomes [tel]. On failure the list is left as it
    // was.
    if (keys.size() < 2 || keys.at(keys.size() - 2) != QLatin1String("version") || keys.last() != QLatin1String("type"))
        return false;
    keys.removeLast();
    keys.removeLast();
    return true;
}

// An upload's image field as a JPEG: escaped as image fields are, decoding to
// an image the JPEG reader accepts.
QByteArray jpegOf(const HttpRequest& req, const QString& key)
{
    // An empty field or one the JPEG reader rejects gives an empty array, which callers report as
    // unreadable.
    const QByteArray jpeg = req.imageField(key);
    QImage image;
    if (jpeg.isEmpty() || !image.loadFromData(jpeg, "JPG") || image.isNull())
        return {};
    return jpeg;
}

// Whether `photoKeys` are slots of the slot table in slot order, each at most once.
bool inSlotOrder(const QStringList& photoKeys, const QStringList& table)
{
    // Indexes must rise strictly from -1. A key missing from the table (index -1) or a repeated
    // key (equal index) fails at once. For example, [storePhoto, settlementCardPhoto] gives 0 then
    // 4 and passes, while the reverse gives 4 then 0 and fails. An empty list passes, so the
    // caller checks for emptiness itself.
    int at = -1;
    for (const QString& k : photoKeys) {
        const int i = table.indexOf(k);
        if (i <= at)
            return false;
        at = i;
    }
    return true;
}

const QStringList& merchantregOrder(bool enterprise)
{
    // The exact merchantreg key order, 31 keys, for any shopperType other than "1". Both lists are
    // built once and reused.
    static const QStringList individual = {
        QStringLiteral("tel"), QStringLiteral("cardProvince"), QStringLiteral("cardCity"), QStringLiteral("shopperType"),
        QStringLiteral("fee"), QStringLiteral("Name"), QStringLiteral("identityId"), QStringLiteral("industryType"),
        QStringLiteral("address"), QStringLiteral("shopperLimit"), QStringLiteral("bankCard"), QStringLiteral("branchBankName"),
        QStringLiteral("shopperidp"), QStringLiteral("t0type"), QStringLiteral("t1type"), QStringLiteral("t0fixedamount"),
        QStringLiteral("t0additionfee"), QStringLiteral("t0topamount"), QStringLiteral("t0minamount"),
        QStringLiteral("t0maxamount"), QStringLiteral("t0Fee"), QStringLiteral("t1fee"), QStringLiteral("t1topamount"),
        QStringLiteral("cardType"), QStringLiteral("City"), QStringLiteral("Province"), QStringLiteral("longitude"),
        QStringLiteral("latitude"), QStringLiteral("currentLocation"), QStringLiteral("bankName"), QStringLiteral("topamount"),
    };
    // The enterprise order adds scompany right after shopperidp and licenseNo right after
    // cardType, giving 33 keys.
    static const QStringList enterpriseOrder = [] {
        QStringList l = individual;
        l.insert(l.indexOf(QStringLiteral("shopperidp")) + 1, QStringLiteral("scompany"));
        l.insert(l.indexOf(QStringLiteral("cardType")) + 1, QStringLiteral("licenseNo"));
        return l;
    }();
    return enterprise ? enterpriseOrder : individual;
}

const QStringList& updateshopperOrder()
{
    // The exact 17-key updateshopper order. It names the merchant by shopperid instead of tel,
    // carries scompany for every type and has no fee or limit fields.
    static const QStringList order = {
        QStringLiteral("cardProvince"), QStringLiteral("cardCity"), QStringLiteral("shopperType"), QStringLiteral("Name"),
        QStringLiteral("identityId"), QStringLiteral("industryType"), QStringLiteral("address"), QStringLiteral("bankCard"),
        QStringLiteral("branchBankName"), QStringLiteral("shopperid"), QStringLiteral("scompany"), QStringLiteral("City"),
        QStringLiteral("Province"), QStringLiteral("longitude"), QStringLiteral("latitude"),
        QStringLiteral("currentLocation"), QStringLiteral("bankName"),
    };
    return order;
}

// Whether another merchant than the one with `mobile` holds this identity number.
bool identityTaken(const BackendPeer& peer, const QString& identityId, const QString& mobile)
{
    // QJsonArray::contains compares JSON values, so only string entries equal to the identity
    // number match.
    const QJsonObject reg = peer.fixtures().value(QStringLiteral("registration")).toObject();
    if (reg.value(QStringLiteral("registeredIds")).toArray().contains(QJsonValue(identityId)))
        return true;
    // The merchant with the given mobile is skipped, so a merchant submitting its own number again
    // is not refused.
    for (const auto& m : peer.merchants()) {
        const QJsonObject o = m.toObject();
        if (o.value(QStringLiteral("mobile")).toString() != mobile && o.value(QStringLiteral("idNo")).toString() == identityId)
            return true;
    }
    return false;
}

// The stored record of a merchant under the back end's upper-case names, as
// the record query reads it back.
QJsonObject storedRecord(const QJsonObject& merchant, const QMap<QString, QString>& f, const QString& shopperid)
{
    // Starts from the previously stored record, so fields absent from this form (such as the fee
    // fields on updateshopper) keep their earlier values. Only keys the form carries are
    // overwritten, and SHOPPERID is always rewritten.
    QJsonObject r = merchant.value(QStringLiteral("record")).toObject();
    const auto set = [&r, &f](const char* upper, const char* key) {
        if (f.contains(QLatin1String(key)))
            r.insert(QLatin1String(upper), f.value(QLatin1String(key)));
    };
    set("NAME", "Name");
    set("ID_NO", "identityId");
    set("MERCHANT_TYPE", "shopperType");
    set("INDUSTRY", "industryType");
    set("SADDRESS", "address");
    set("ACCOUNT_BANK_NO", "bankCard");
    set("ACCOUNT_BANK_NAME", "branchBankName");
    set("ACCOUNT_BANK_PROV_CODE", "cardProvince");
    set("ACCOUNT_BANK_CITY_CODE", "cardCity");
    set("ACCOUNT_BANK_DICTVAL", "bankName");
    set("SCOMPANY", "scompany");
    set("CITY", "City");
    set("PROVINCE", "Province");
    set("LICENSE_NO", "licenseNo");
    set("SHOPPERLIMIT", "shopperLimit");
    set("T0FEE", "t0Fee");
    set("T0FIXEDAMOUNT", "t0fixedamount");
    set("T0MINAMOUNT", "t0minamount");
    set("T0MAXAMOUNT", "t0maxamount");
    r.insert(QStringLiteral("SHOPPERID"), shopperid);
    return r;
}
} // namespace

// Gives six keys without same-day withdrawal and seven with it. readPhotos tries both tables.
QStringList photoKeysInSlotOrder(bool openT0)
{
    QStringList keys = {QStringLiteral("storePhoto"), QStringLiteral("frontIdentityCardPhoto"),
                        QStringLiteral("reverseIdentityCardPhoto"), QStringLiteral("handIdentityCardPhoto"),
                        QStringLiteral("settlementCardPhoto")};
    if (openT0)
        keys << QStringLiteral("creditCardPhoto");
    keys << QStringLiteral("licensePhoto");
    return keys;
}

// findChild searches the picture's children and returns nullptr until addSubmissionOperations has
// created the store.
SubmissionStore* SubmissionStore::of(const PicturePeer& picture)
{
    return picture.findChild<SubmissionStore*>();
}

void addSubmissionOperations(BackendPeer& backend, PicturePeer& picture)
{
    // Parented to the picture peer, which owns and deletes it; SubmissionStore::of finds it by
    // this parentage.
    auto* store = new SubmissionStore(&picture);

    // Reads the photographs and the trailing fields of an upload; an empty
    // reply when they are in order, else the refusal.
    const auto readPhotos = [](const HttpRequest& req, const QStringList& trailing, bool all, SubmissionStore::PhotoSet& set,
                               HttpReply& refusal) {
        const Pairs pairs = req.formPairs();
        QStringList keys = keysOf(pairs);
        // After stripping, the layout must be: photo keys, signaturePhoto, then exactly the
        // trailing keys. For example, [storePhoto, …, signaturePhoto, identityId, shopperType,
        // version, type]. The size check leaves room for signaturePhoto before the trailing keys.
        if (!endsWithVersion(keys) || keys.size() < trailing.size() + 1 || keys.mid(keys.size() - trailing.size()) != trailing) {
            refusal = photoReply(QStringLiteral("0005"), QStringLiteral("参数顺序有误"));
            return false;
        }
        // The photo keys are everything before signaturePhoto's index, which is keys.size() -
        // trailing.size() - 1.
        const QStringList photoKeys = keys.mid(0, keys.size() - trailing.size() - 1);
        if (keys.at(photoKeys.size()) != QLatin1String("signaturePhoto")) {
            refusal = photoReply(QStringLiteral("0005"), QStringLiteral("参数顺序有误"));
            return false;
        }
        const QString type = valueOf(pairs, QStringLiteral("shopperType"));
        bool ordered = false;
        // The form does not say whether same-day withdrawal is open, so a match against either
        // table is accepted.
        for (bool open : {true, false}) {
            const QStringList table = photoKeysInSlotOrder(open);
            if (all) {
                // A new registration sends every slot it shows: the licence exactly for an enterprise.
                QStringList expected = table;
                // An upload must send every slot exactly. shopperType "1" keeps licensePhoto last,
                // and any other type drops it. So an individual sends 5 photos, or 6 with the
                // credit card, and an enterprise sends 6 or 7.
                if (type != QLatin1String("1"))
                    expected.removeLast();
                ordered = ordered || photoKeys == expected;
            } else {
                // An update may send any non-empty selection of slots, as long as they are in slot
                // order.
                ordered = ordered || (!photoKeys.isEmpty() && inSlotOrder(photoKeys, table));
            }
        }
        if (!ordered) {
            refusal = photoReply(QStringLiteral("0005"), QStringLiteral("照片参数有误"));
            return false;
        }
        // signaturePhoto must decode too. The first unreadable key is named in the refusal, and
        // any JPEGs already put into set are discarded with it by the caller.
        for (const QString& k : photoKeys + QStringList{QStringLiteral("signaturePhoto")}) {
            const QByteArray jpeg = jpegOf(req, k);
            if (jpeg.isEmpty()) {
                refusal = photoReply(QStringLiteral("0002"), QStringLiteral("图片无法读取: %1").arg(k));
                return false;
            }
            set.jpegs.insert(k, jpeg);
        }
        // Checked only after the images, so an unreadable image is reported before an empty
        // identity number or shopper type.
        set.identityId = valueOf(pairs, QStringLiteral("identityId"));
        set.shopperType = type;
        if (set.identityId.isEmpty() || set.shopperType.isEmpty()) {
            refusal = photoReply(QStringLiteral("0001"), QStringLiteral("身份证号或商户类型为空"));
            return false;
        }
        return true;
    };

    picture.addRoute(kUploadphotoPath, [store, readPhotos](const HttpRequest& req) {
        SubmissionStore::PhotoSet set;
        HttpReply refusal;
        if (!readPhotos(req, {QStringLiteral("identityId"), QStringLiteral("shopperType")}, true, set, refusal))
            return refusal;
        // The photoid is "P" plus the counter padded to six digits: first P000001, then P000002.
        // The width is a minimum, so past 999999 the id has seven digits. The counter advances
        // only on accepted uploads.
        const QString photoid = QStringLiteral("P%1").arg(store->m_next++, 6, 10, QLatin1Char('0'));
        qCInfo(lcSimSubmission).noquote() << "photographs of" << maskedNumber(set.identityId) << "kept as" << photoid;
        store->m_sets.insert(photoid, set);
        return photoReply(QStringLiteral("0000"), QStringLiteral("上传成功"), {{QStringLiteral("photoid"), photoid}});
    });

    picture.addRoute(kUpdatephotoPath, [store, readPhotos](const HttpRequest& req) {
        SubmissionStore::PhotoSet set;
        HttpReply refusal;
        // Read again here because readPhotos does not hand back the photoid value.
        const Pairs pairs = req.formPairs();
        if (!readPhotos(req, {QStringLiteral("identityId"), QStringLiteral("shopperType"), QStringLiteral("photoid")},
                        false, set, refusal))
            return refusal;
        const QString photoid = valueOf(pairs, QStringLiteral("photoid"));
        // readPhotos already required the photoid key, but its value can still be empty.
        if (photoid.isEmpty())
            return photoReply(QStringLiteral("0003"), QStringLiteral("照片信息不存在"));
        // Sent slots replace the same-named ones in the kept set, and slots not sent stay as they
        // were. Identity and type take the new values.
        SubmissionStore::PhotoSet& kept = store->m_sets[photoid];
        for (auto it = set.jpegs.cbegin(); it != set.jpegs.cend(); ++it)
            kept.jpegs.insert(it.key(), it.value());
        kept.identityId = set.identityId;
        kept.shopperType = set.shopperType;
        qCInfo(lcSimSubmission).noquote() << "photographs" << photoid << "updated:" << set.jpegs.keys().join(QLatin1Char(','));
        return photoReply(QStringLiteral("0000"), QStringLiteral("更新成功"));
    });

    BackendPeer* peer = &backend;
    BackendPeer::Operation merchantreg;
    merchantreg.handler = [peer](const HttpRequest& req, const QMap<QString, QString>& f) {
        const Pairs pairs = req.formPairs();
        QStringList keys = keysOf(pairs);
        // shopperType "1" marks an enterprise and selects the 33-key order; any other value
        // selects the 31-key order.
        const bool enterprise = f.value(QStringLiteral("shopperType")) == QLatin1String("1");
        if (!endsWithVersion(keys) || keys != merchantregOrder(enterprise))
            return recordReply(*peer, QStringLiteral("0005"), QStringLiteral("参数顺序有误"));
        const QString tel = f.value(QStringLiteral("tel"));
        const QJsonObject merchant = peer->merchantBy(QStringLiteral("mobile"), tel);
        if (merchant.isEmpty())
            return recordReply(*peer, QStringLiteral("0001"), QStringLiteral("手机号未注册"));
        // Only flag "1" may register. Success sets flag "3", so a second merchantreg for the same
        // tel gets "0002".
        if (merchant.value(QStringLiteral("flag")).toString() != QLatin1String("1"))
            return recordReply(*peer, QStringLiteral("0002"), QStringLiteral("商户已提交过注册信息"));
        const QString identityId = f.value(QStringLiteral("identityId"));
        if (identityTaken(*peer, identityId, tel))
            return recordReply(*peer, QStringLiteral("1111"), QStringLiteral("该身份证号码被注册过"));
        // For example, tel 13800138000 gives 200013800138000. right(11) takes the whole tel when
        // it is shorter.
        const QString shopperid = QStringLiteral("2000%1").arg(tel.right(11));
        QString key;
        // Draws 32 upper-case hex digits from the global generator. The key is stored as
        // merchantKey and returned in the reply.
        for (int i = 0; i < 32; ++i)
            key += QLatin1Char("0123456789ABCDEF"[QRandomGenerator::global()->bounded(16)]);
        const QString name = f.value(QStringLiteral("Name"));
        qCInfo(lcSimSubmission).noquote() << "merchant" << tel << "registered as" << shopperid << "identity"
                                          << maskedNumber(identityId);
        // An individual's scompany is set to its Name. The record keeps the earlier record's
        // fields that this form lacks.
        peer->updateMerchant(QStringLiteral("mobile"), tel,
                             {{QStringLiteral("flag"), QStringLiteral("3")},
                              {QStringLiteral("firstLogin"), QStringLiteral("false")},
                              {QStringLiteral("shopperid"), shopperid},
                              {QStringLiteral("merchantKey"), key},
                              {QStringLiteral("scompany"), enterprise ? f.value(QStringLiteral("scompany")) : name},
                              {QStringLiteral("name"), name},
                              {QStringLiteral("idNo"), identityId},
                              {QStringLiteral("bankno"), f.value(QStringLiteral("bankCard"))},
                              {QStringLiteral("shoppertype"), f.value(QStringLiteral("shopperType"))},
                              {QStringLiteral("branchBankName"), f.value(QStringLiteral("branchBankName"))},
                              {QStringLiteral("record"), storedRecord(merchant, f, shopperid)}});
        return recordReply(*peer, QStringLiteral("0000"), QStringLiteral("注册成功"),
                           {{QStringLiteral("shopperid"), shopperid}, {QStringLiteral("merchantKey"), key}});
    };
    backend.addOperation(kMerchantregRoute, merchantreg);

    BackendPeer::Operation updateshopper;
    updateshopper.handler = [peer](const HttpRequest& req, const QMap<QString, QString>& f) {
        QStringList keys = keysOf(req.formPairs());
        // The key list must equal the 17-key order exactly, with nothing added or missing.
        if (!endsWithVersion(keys) || keys != updateshopperOrder())
            return recordReply(*peer, QStringLiteral("0005"), QStringLiteral("参数顺序有误"));
        const QString shopperid = f.value(QStringLiteral("shopperid"));
        const QJsonObject merchant = peer->merchantBy(QStringLiteral("shopperid"), shopperid);
        if (shopperid.isEmpty() || merchant.isEmpty())
            return recordReply(*peer, QStringLiteral("0001"), QStringLiteral("商户不存在"));
        // Only flag "2" may resubmit. Success sets flag "3" and clears rejectReason to an empty
        // string, so an immediate second resubmission gets "0002".
        if (merchant.value(QStringLiteral("flag")).toString() != QLatin1String("2"))
            return recordReply(*peer, QStringLiteral("0002"), QStringLiteral("商户当前状态不可修改"));
        const QString identityId = f.value(QStringLiteral("identityId"));
        // The merchant's own mobile is excluded, so keeping its own identity number passes.
        if (identityTaken(*peer, identityId, merchant.value(QStringLiteral("mobile")).toString()))
            return recordReply(*peer, QStringLiteral("1111"), QStringLiteral("该身份证号码被注册过"));
        qCInfo(lcSimSubmission).noquote() << "merchant" << shopperid << "resubmitted, identity" << maskedNumber(identityId);
        peer->updateMerchant(QStringLiteral("shopperid"), shopperid,
                             {{QStringLiteral("flag"), QStringLiteral("3")},
                              {QStringLiteral("rejectReason"), QString()},
                              {QStringLiteral("name"), f.value(QStringLiteral("Name"))},
                              {QStringLiteral("idNo"), identityId},
                              {QStringLiteral("bankno"), f.value(QStringLiteral("bankCard"))},
                              {QStringLiteral("shoppertype"), f.value(QStringLiteral("shopperType"))},
                              {QStringLiteral("branchBankName"), f.value(QStringLiteral("branchBankName"))},
                              {QStringLiteral("record"), storedRecord(merchant, f, shopperid)}});
        return recordReply(*peer, QStringLiteral("0000"), QStringLiteral("提交成功"));
    };
    backend.addOperation(kUpdateshopperRoute, updateshopper);
}

} // namespace sim
