#pragma once
// Fills the encrypted twins of a card-read record through the reader: first the
// PIN typed in clear (when no PIN block is there yet), then every non-empty clear
// field ("plainAccount" ...) whose twin ("encAccount" ...) is still empty, one
// reader call per field, in reverse declaration order. The pairs come from the
// record's fixed table of text fields, found by name.
// Main thread only; one run at a time per process.
#include "JNSwiperFunction.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>

class JNSwiper;
class SwipeInfo;

// One text field of the record, with access to its value.
class PropertyItem {
public:
    QString propertyName;
    QString typeEncoding = QStringLiteral("QString");
    QString ivarName; // the storage's name ("_" + property name)

    QString getValueFromObj(const SwipeInfo& obj) const;
    void setValue(const QString& value, SwipeInfo& obj) const;
};

// A clear field and its encrypted twin in one record.
class EncodePair {
public:
    bool isEncoded() const { return encoded; }
    QString getPlainValue() const;
    QString getEncValue() const;
    void setEncValue(const QString& value);

    bool encoded = false;
    std::shared_ptr<PropertyItem> plainItem;
    std::shared_ptr<PropertyItem> encItem;
    std::shared_ptr<SwipeInfo> obj;
};

class JNSwiperEncoder {
public:
    static JNSwiperEncoder* sharedInstance();
    // Forwards to the shared instance.
    static void encode(const std::shared_ptr<SwipeInfo>& info, JNSwiperCompletion complete);

    void encodeWith(const std::shared_ptr<SwipeInfo>& info, JNSwiperCompletion complete);

    // Steps of a run (also reached by tests).
    void encryptPin();
    void encryptKeyData();
    QList<std::shared_ptr<EncodePair>> genEncodePairArray();
    void beginEncodeKeyData();
    void finishedWithResult(JNSwiperResultPtr result);
    std::shared_ptr<PropertyItem> itemWithPropertyName(const QString& name) const;
    std::shared_ptr<EncodePair> pairWithEncItem(const PropertyItem& item) const;

    // The record's field descriptors, in declaration order.
    static QList<std::shared_ptr<PropertyItem>> propertyArrayFromClass();
    static std::shared_ptr<PropertyItem> propertyItemFromProperty(const QString& name);
    // Field name -> value for every non-null field.
    static QVariantMap dictFromObj(const SwipeInfo& obj);

    std::shared_ptr<EncodePair> currentPair() const { return m_currentPair; }
    QList<std::shared_ptr<EncodePair>> encodePairArray() const { return m_encodePairArray; }
    QList<std::shared_ptr<PropertyItem>> propertyArray() const { return m_propertyArray; }

private:
    JNSwiperEncoder() = default;
    // The record of the run; a run whose record went away ends.
    std::shared_ptr<SwipeInfo> record() const { return m_swipeInfo.lock(); }

    std::shared_ptr<EncodePair> m_currentPair;
    QList<std::shared_ptr<EncodePair>> m_encodePairArray;
    QList<std::shared_ptr<PropertyItem>> m_propertyArray;
    std::weak_ptr<SwipeInfo> m_swipeInfo;
    JNSwiper* m_swiper = nullptr;
    JNSwiperCompletion m_callBack;
    quint64 m_run = 0; // answers of an earlier run are dropped
};
