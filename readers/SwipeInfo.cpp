/*
 * Implements the card-read record's wiping, its MAC text and its by-name field access, all driven
 * by one static table that maps each field name to either a QString member or a SecretText member.
 * The destructor, joinMac, the key accessors, textFieldNames and twinName all walk that table, so
 * a field added to the class is seen by them only once it is listed here. The file also holds the
 * process-wide SwipDataCache and its card-number setter, which wipes the previous number before
 * replacing it.
 */
#include "SwipeInfo.h"

#include <SecureBuffer.h>

#include <array>
#include <iterator>
#include <utility>

namespace {
// A field is either a text or a secret text: exactly one member is set.
struct NamedField {
    const char* name;
    // Set for plain text fields. Only these are wiped by the destructor; secret fields are left to
    // SecretText.
    QString SwipeInfo::*member;
    pos::SecretText SwipeInfo::*secret;
};
} // namespace

// One table names every text field; the MAC join, the wipe and the by-name
// access all read it.
#define POS_F(n) NamedField{#n, &SwipeInfo::m_##n, nullptr}
#define POS_S(n) NamedField{#n, nullptr, &SwipeInfo::m_##n}
struct SwipeInfoFields {
    // The array size must equal the number of entries listed. A new field needs an entry here as
    // well as its property in the class.
    static const std::array<NamedField, 35>& all()
    {
        // Built once on first use. Its order is the order textFieldNames returns.
        static const std::array<NamedField, 35> t = {{
            POS_F(time), POS_F(csn), POS_F(cardType), POS_S(dynamicKey), POS_S(dcData), POS_F(icNumber),
            POS_S(encTrack2), POS_S(encAccount), POS_S(encPin), POS_S(plainAccount), POS_F(serviceCode),
            POS_S(plainTrack2), POS_F(plainExpireDate), POS_S(plainPin), POS_F(plainMerchantID),
            POS_F(plainTerminalID), POS_F(plainOrderID), POS_F(plainAmount), POS_F(plainCurrency),
            POS_F(plainAccount2), POS_F(encExpireDate), POS_F(encMerchantID), POS_F(encTerminalID),
            POS_F(encOrderID), POS_F(encAmount), POS_F(encCurrency), POS_F(encAccount2), POS_F(mac), POS_F(spID),
            POS_F(securityChipTp), POS_F(sysProvide), POS_F(merchantName), POS_F(merchantCountry),
            POS_F(serviceInfo), POS_F(upXML),
        }};
        return t;
    }
};
#undef POS_F
#undef POS_S

SwipeInfo::SwipeInfo()
    : m_spID(QStringLiteral("0001"))
    , m_securityChipTp(QStringLiteral("51"))
{
}

SwipeInfo::~SwipeInfo()
{
    // Only buffers no one else holds are wiped; a shared text belongs to its
    // other holder too. The secret texts wipe themselves.
    for (const auto& f : SwipeInfoFields::all()) {
        if (!f.member)
            continue;
        QString& v = this->*f.member;
        if (!v.isEmpty() && v.isDetached())
            pos::secureWipe(v);
    }
}

void SwipeInfo::appendMacValue(const QString& value, QString& target)
{
    // Null and empty values are both skipped, so an absent field adds no blank.
    if (value.size() != 0) {
        target += QLatin1Char(' ');
        target += value;
    }
}

QString SwipeInfo::joinMac() const
{
    // This list sets the order of the MAC text. A name that is not in the table leaves its slot
    // null, and that part is skipped without notice.
    static const char* const parts[] = {"time", "encMerchantID", "encTerminalID", "encOrderID", "encAmount",
                                        "encCurrency", "encAccount", "encTrack2", "csn", "encAccount2",
                                        "encExpireDate", "icNumber", "dcData"};
    const NamedField* fields[std::size(parts)] = {};
    qsizetype room = 0;
    for (std::size_t i = 0; i < std::size(parts); ++i)
        for (const auto& f : SwipeInfoFields::all())
            if (qstrcmp(f.name, parts[i]) == 0) {
                fields[i] = &f;
                // Counts one blank plus the value length for every part, empty ones included, so
                // the reserve is an upper bound. For example, with time "abc", csn "12" and every
                // other part empty, room is 13 + 5 = 18 and the output is " abc 12" before the
                // trim.
                room += 1 + (f.member ? (this->*f.member).size() : (this->*f.secret).size());
            }
    // The text carries track data: sized once, so that no grown-out buffer
    // is left behind unwiped.
    QString out;
    out.reserve(room);
    for (const NamedField* f : fields) {
        if (!f)
            continue;
        if (f->member) {
            appendMacValue(this->*f->member, out);
        } else if (!(this->*f->secret).isEmpty()) {
            // The secret is appended straight into the output, without an intermediate QString
            // holding it.
            out += QLatin1Char(' ');
            (this->*f->secret).appendTo(out);
        }
    }
    // Each appended part starts with a blank, so a non-empty result always begins with one. The
    // empty case returns before the trim.
    if (out.isEmpty())
        return QLatin1String("");
    out.remove(0, 1); // the leading blank, in place
    return out;
}

// A linear search over the table. A secret field comes back as a fresh QString copy, and an
// unknown name as a null QString.
QString SwipeInfo::valueForKey(const QString& name) const
{
    for (const auto& f : SwipeInfoFields::all())
        if (name == QLatin1String(f.name))
            return f.member ? this->*f.member : (this->*f.secret).copyToString();
    return {};
}

// A text field's name also gives nullptr, although that field exists.
const pos::SecretText* SwipeInfo::secretForKey(const QString& name) const
{
    for (const auto& f : SwipeInfoFields::all())
        if (f.secret && name == QLatin1String(f.name))
            return &(this->*f.secret);
    return nullptr;
}

// Answers false both for text fields and for names that are not in the table.
bool SwipeInfo::isSecretField(const QString& name)
{
    for (const auto& f : SwipeInfoFields::all())
        if (name == QLatin1String(f.name))
            return f.secret != nullptr;
    return false;
}

// An unknown name returns false and leaves the record unchanged. A secret is rebuilt from the
// given text.
bool SwipeInfo::setValueForKey(const QString& name, const QString& value)
{
    for (const auto& f : SwipeInfoFields::all())
        if (name == QLatin1String(f.name)) {
            if (f.member)
                this->*f.member = value;
            else
                this->*f.secret = pos::SecretText::fromString(value);
            return true;
        }
    return false;
}

// Lists every table entry, secret fields included, in table order.
QStringList SwipeInfo::textFieldNames()
{
    QStringList out;
    for (const auto& f : SwipeInfoFields::all())
        out << QLatin1String(f.name);
    return out;
}

QString SwipeInfo::twinName(const QString& plainName)
{
    if (!plainName.startsWith(QLatin1String("plain")))
        return {};
    // mid(5) drops the "plain" prefix. For example, "plainAccount" gives "encAccount", which is
    // listed and so is returned, while "plainFoo" gives "encFoo", which is not listed, so a null
    // text comes back.
    const QString twin = QStringLiteral("enc") + plainName.mid(5);
    return textFieldNames().contains(twin) ? twin : QString();
}

SwipDataCache* SwipDataCache::sharedSwipData()
{
    // Created on first call and kept until the process ends.
    static SwipDataCache* instance = new SwipDataCache;
    return instance;
}

void SwipDataCache::setStrCurCardNo(const QString& v)
{
    // The old number is wiped only when this cache is its sole holder. The assignment then shares
    // v's buffer.
    if (!m_strCurCardNo.isEmpty() && m_strCurCardNo.isDetached())
        pos::secureWipe(m_strCurCardNo);
    m_strCurCardNo = v;
}
