/*
 * Builds the card message as XML text from a card-read record. EncCUPInfo copies the record's
 * fields into named properties through one table and can build a new record back from them.
 * properties_apsWithObject turns the non-empty properties into an element map, where a name with
 * an underscore becomes an attribute of the element named by its first part. getXMLWithDictionary
 * writes that map recursively, ordering elements and attributes by a second table.
 * generationMessageDataWithSwipeInfo wraps the transaction and MAC elements in a cupMobile root
 * and prepends the XML declaration.
 */
#include "UnionPayMessageMaker.h"

#include <algorithm>

namespace {

// EncCUPInfo property <- SwipeInfo field, in declaration order.
const QList<QPair<QString, QString>>& copyTable()
{
    // Pairs of property and mirrored record field; their order is the order of propertyNames and
    // properties(). track3Data has no field, so no record fills it and genSwipeInfo writes nothing
    // back for it.
    static const QList<QPair<QString, QString>> t = {
        {QStringLiteral("mac"), QStringLiteral("mac")},
        {QStringLiteral("submitTime"), QStringLiteral("time")},
        {QStringLiteral("merchant_id"), QStringLiteral("encMerchantID")},
        {QStringLiteral("merchant_name"), QStringLiteral("merchantName")},
        {QStringLiteral("merchant_country"), QStringLiteral("merchantCountry")},
        {QStringLiteral("terminal_id"), QStringLiteral("encTerminalID")},
        {QStringLiteral("order_id"), QStringLiteral("encOrderID")},
        {QStringLiteral("transAmount"), QStringLiteral("encAmount")},
        {QStringLiteral("transAmount_currency"), QStringLiteral("encCurrency")},
        {QStringLiteral("accountNumber1"), QStringLiteral("encAccount")},
        {QStringLiteral("pin"), QStringLiteral("encPin")},
        {QStringLiteral("track2Data"), QStringLiteral("encTrack2")},
        {QStringLiteral("track3Data"), QString()},
        {QStringLiteral("cardSerialNumber"), QStringLiteral("csn")},
        {QStringLiteral("accountNumber2"), QStringLiteral("encAccount2")},
        {QStringLiteral("expireDate"), QStringLiteral("encExpireDate")},
        {QStringLiteral("serviceInfo"), QStringLiteral("serviceInfo")},
        {QStringLiteral("dynamicKeyData"), QStringLiteral("dynamicKey")},
        {QStringLiteral("SpId"), QStringLiteral("spID")},
        {QStringLiteral("ICNumber"), QStringLiteral("icNumber")},
        {QStringLiteral("SysProvide"), QStringLiteral("sysProvide")},
        {QStringLiteral("DCData"), QStringLiteral("dcData")},
        {QStringLiteral("securityChipTp"), QStringLiteral("securityChipTp")},
    };
    return t;
}

const QMap<QString, double>& orderTable()
{
    // Output position keyed by element name, or by element_attribute for an attribute; lower
    // numbers come first. Among elements, merchant (4.5) sorts between submitTime (4) and terminal
    // (7.5), while merchant_id, merchant_name and merchant_country (5, 6, 7) only order that
    // element's attributes.
    static const QMap<QString, double> t = {
        {QStringLiteral("cupMobile_application"), -2}, {QStringLiteral("cupMobile_version"), -1},
        {QStringLiteral("transaction"), 0.5},           {QStringLiteral("transaction_type"), 3},
        {QStringLiteral("submitTime"), 4},              {QStringLiteral("merchant"), 4.5},
        {QStringLiteral("merchant_id"), 5},             {QStringLiteral("merchant_name"), 6},
        {QStringLiteral("merchant_country"), 7},        {QStringLiteral("terminal"), 7.5},
        {QStringLiteral("terminal_id"), 8},             {QStringLiteral("order"), 8.5},
        {QStringLiteral("order_id"), 9},                {QStringLiteral("mac"), 255},
        {QStringLiteral("TEXT_DOMAIN_SIGNKEY"), 9999},  {QStringLiteral("transAmount"), 11},
        {QStringLiteral("transAmount_currency"), 12},   {QStringLiteral("accountNumber1"), 16},
        {QStringLiteral("pin"), 17},                    {QStringLiteral("track2Data"), 25},
        {QStringLiteral("track3Data"), 26},             {QStringLiteral("cardSerialNumber"), 28},
        {QStringLiteral("accountNumber2"), 33},         {QStringLiteral("expireDate"), 34},
        {QStringLiteral("serviceInfo"), 35},            {QStringLiteral("dynamicKeyData"), 36},
        {QStringLiteral("securityChipTp"), 37},         {QStringLiteral("SpId"), 38},
        {QStringLiteral("ICNumber"), 39},               {QStringLiteral("SysProvide"), 40},
        {QStringLiteral("DCData"), 251},
    };
    return t;
}

// Names sorted by the table (prefix + name); equal numbers by name, so the
// output does not depend on hashing.
QStringList sortedNames(QStringList names, const QString& prefix)
{
    std::stable_sort(names.begin(), names.end(), [&prefix](const QString& a, const QString& b) {
        const double oa = UnionPayMessageMaker::orderOf(prefix + a);
        const double ob = UnionPayMessageMaker::orderOf(prefix + b);
        // Ties, including every name the table lacks (all 0), fall back to name order, so the
        // comparison is a strict total order.
        return oa != ob ? oa < ob : a < b;
    });
    return names;
}

} // namespace

EncCUPInfo::EncCUPInfo(const SwipeInfo& info)
{
    // Each mapped field is copied even when empty; properties_apsWithObject drops the empty ones
    // later.
    for (const auto& [prop, field] : copyTable())
        if (!field.isEmpty())
            setValue(prop, info.valueForKey(field));
}

std::unique_ptr<EncCUPInfo> EncCUPInfo::initWithSwipeInfo(const SwipeInfo* info)
{
    if (!info)
        return nullptr;
    return std::make_unique<EncCUPInfo>(*info);
}

SwipeInfoPtr EncCUPInfo::genSwipeInfo() const
{
    auto info = std::make_shared<SwipeInfo>();
    for (const auto& [prop, field] : copyTable())
        if (!field.isEmpty())
            info->setValueForKey(field, value(prop));
    // The chip flag has no property of its own; a non-empty DCData stands for a chip read.
    info->setIcMode(!value(QStringLiteral("DCData")).isEmpty());
    return info;
}

const QStringList& EncCUPInfo::propertyNames()
{
    static const QStringList names = [] {
        QStringList n;
        for (const auto& p : copyTable())
            n << p.first;
        return n;
    }();
    return names;
}

QString EncCUPInfo::value(const QString& name) const
{
    return m_values.value(name);
}

void EncCUPInfo::setValue(const QString& name, const QString& value)
{
    // Names outside the table are dropped without notice, so the map holds no key that
    // properties() would not list.
    if (propertyNames().contains(name))
        m_values.insert(name, value);
}

QList<QPair<QString, QString>> EncCUPInfo::properties() const
{
    QList<QPair<QString, QString>> out;
    for (const auto& name : propertyNames())
        out.append({name, value(name)});
    return out;
}

double UnionPayMessageMaker::orderOf(const QString& name)
{
    // Unlisted names order as 0, after cupMobile_application (-2) and before transaction (0.5).
    return orderTable().value(name, 0);
}

QString UnionPayMessageMaker::escape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    // Each UTF-16 unit is checked on its own; the five XML special characters are replaced so
    // element text and double-quoted attribute values stay well-formed.
    for (QChar c : value) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        default: out += c;
        }
    }
    return out;
}

XmlContent UnionPayMessageMaker::properties_apsWithObject(const EncCUPInfo& object)
{
    XmlContent content;
    for (const auto& [name, value] : object.properties()) {
        if (value.isEmpty())
            continue;
        const QStringList parts = name.split(QLatin1Char('_'));
        if (parts.size() == 1) {
            // operator[] creates the node or reuses it, so text and attributes may arrive in
            // either order: transAmount's text and transAmount_currency give <transAmount
            // currency="...">...</transAmount>.
            XmlNode& node = content[name];
            node.text = value;
            node.hasText = true;
        } else {
            // merchant_id splits into merchant and id: the value becomes attribute id of element
            // merchant, which, lacking text, is later written self-closed.
            content[parts.at(0)].attributes.insert(parts.at(1), value);
        }
    }
    return content;
}

QString UnionPayMessageMaker::getPropertiesWithDictionary(const XmlNode& node, const QString& title)
{
    QString out;
    // Attributes are ranked by element_attribute: for title merchant, attribute name looks up
    // merchant_name (6).
    const QString prefix = title + QLatin1Char('_');
    for (const auto& name : sortedNames(node.attributes.keys(), prefix))
        out += QStringLiteral(" %1=\"%2\"").arg(name, escape(node.attributes.value(name)));
    return out;
}

QString UnionPayMessageMaker::getXMLWithDictionary(const XmlContent& content)
{
    QString out;
    for (const auto& name : sortedNames(content.keys(), QString())) {
        const XmlNode& node = content[name];
        // Children win over text; a node with neither, or with empty text, gives an empty inner
        // part.
        const QString inner = node.children.isEmpty() ? (node.hasText ? escape(node.text) : QString())
                                                      : getXMLWithDictionary(node.children);
        const QString attrs = getPropertiesWithDictionary(node, name);
        // An empty inner part makes a self-closed element. The multi-argument arg() substitutes in
        // one pass, so a percent sign inside the escaped values is not taken as a marker.
        if (inner.isEmpty())
            out += QStringLiteral("<%1%2/>").arg(name, attrs);
        else
            out += QStringLiteral("<%1%2>%3</%1>").arg(name, attrs, inner);
    }
    return out;
}

QString UnionPayMessageMaker::getXMLPropertyFormatByString(const QString& name)
{
    // Only %1 is a marker: for pin the result is <pin>%@</pin>, with %@ kept as written.
    return QStringLiteral("<%1>%@</%1>").arg(name);
}

QString UnionPayMessageMaker::generationMessageDataWithSwipeInfo(const SwipeInfo* info, const QString& transactionType)
{
    auto cup = EncCUPInfo::initWithSwipeInfo(info);
    // A null record gives a null text.
    if (!cup)
        return QString();
    // The MAC goes out as root's own element after transaction (255 against 0.5), not among the
    // fields it covers.
    const QString mac = cup->mac();
    cup->setMac(QString());

    XmlNode transaction;
    transaction.children = properties_apsWithObject(*cup);
    // An empty type adds no attribute; the attribute orders by transaction_type (3).
    if (!transactionType.isEmpty())
        transaction.attributes.insert(QStringLiteral("type"), transactionType);
    XmlNode macNode;
    macNode.text = mac;
    // An empty MAC gives <mac/>.
    macNode.hasText = !mac.isEmpty();
    XmlNode root;
    // application orders before version through cupMobile_application (-2) and cupMobile_version
    // (-1).
    root.attributes.insert(QStringLiteral("application"), QStringLiteral("UPCards"));
    root.attributes.insert(QStringLiteral("version"), QStringLiteral("1.01"));
    root.children.insert(QStringLiteral("transaction"), transaction);
    root.children.insert(QStringLiteral("mac"), macNode);
    XmlContent top;
    top.insert(QStringLiteral("cupMobile"), root);
    // The result reads <?xml ...?><cupMobile application="UPCards" version="1.01"><transaction
    // ...>...</transaction><mac>...</mac></cupMobile>.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + getXMLWithDictionary(top);
}
