#pragma once
// The "cupMobile" XML document of a card read: the record is copied into an
// EncCUPInfo, whose property names are the document's element and attribute
// names ("merchant_id" is the attribute "id" of the element "merchant"), and
// the document is written from those properties in the order of one table.
// Values are XML-escaped.
#include "SwipeInfo.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <memory>

class EncCUPInfo {
public:
    EncCUPInfo() = default;
    // Copies the record's values under the document's names (track 3 stays null).
    explicit EncCUPInfo(const SwipeInfo& info);
    static std::unique_ptr<EncCUPInfo> initWithSwipeInfo(const SwipeInfo* info);
    // A new record filled back from the copy; a chip read exactly when DCData has text.
    SwipeInfoPtr genSwipeInfo() const;

    // The property names in declaration order; that order is the writing order.
    static const QStringList& propertyNames();
    QString value(const QString& name) const;
    void setValue(const QString& name, const QString& value);
    // (name, value) in declaration order.
    QList<QPair<QString, QString>> properties() const;

    QString mac() const { return value(QStringLiteral("mac")); }
    void setMac(const QString& v) { setValue(QStringLiteral("mac"), v); }

private:
    QMap<QString, QString> m_values;
};

// One element of the tree: its attributes and either a text or child elements.
struct XmlNode {
    QMap<QString, QString> attributes;
    QString text;                        // used when there are no children
    QMap<QString, XmlNode> children;
    bool hasText = false;
};
using XmlContent = QMap<QString, XmlNode>;

class UnionPayMessageMaker {
public:
    // The document, or a null text when there is no record.
    static QString generationMessageDataWithSwipeInfo(const SwipeInfo* info, const QString& transactionType);
    // The XML of a content: its elements in table order.
    static QString getXMLWithDictionary(const XmlContent& content);
    // The attribute text of a node (" name=\"value\"" each) for the element `title`.
    static QString getPropertiesWithDictionary(const XmlNode& node, const QString& title);
    // One child per non-empty property; "P_A" adds attribute A to child P.
    static XmlContent properties_apsWithObject(const EncCUPInfo& object);
    // "<name>%@</name>": the format of one text element.
    static QString getXMLPropertyFormatByString(const QString& name);

    // The writing order of a name (0 for names not in the table).
    static double orderOf(const QString& name);
    static QString escape(const QString& value);
};
