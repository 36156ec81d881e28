/*
 * Carries one encoding run at a time on a shared instance. encodeWith keeps the record weakly
 * along with the completion and the current reader, then either encrypts the clear PIN first or
 * goes straight to the field pairs. genEncodePairArray pairs each "plain" field with its "enc"
 * twin. beginEncodeKeyData encrypts the last pair, writes the answer into the twin, drops the pair
 * and starts again from the reader's callback until no pair is left. finishedWithResult clears the
 * run and calls the completion; a run counter silences the callbacks of earlier runs.
 */
#include "JNSwiperEncoder.h"

#include "JNSwiper.h"
#include "JNSwiperService.h"

#include "SwipeInfo.h"

QString PropertyItem::getValueFromObj(const SwipeInfo& obj) const
{
    return obj.valueForKey(propertyName);
}

void PropertyItem::setValue(const QString& value, SwipeInfo& obj) const
{
    obj.setValueForKey(propertyName, value);
}

QString EncodePair::getPlainValue() const
{
    // Empty when the pair lacks a record or an item.
    return obj && plainItem ? plainItem->getValueFromObj(*obj) : QString();
}

QString EncodePair::getEncValue() const
{
    return obj && encItem ? encItem->getValueFromObj(*obj) : QString();
}

void EncodePair::setEncValue(const QString& value)
{
    if (obj && encItem)
        encItem->setValue(value, *obj);
}

JNSwiperEncoder* JNSwiperEncoder::sharedInstance()
{
    // Made on the first call and kept for the rest of the process.
    static JNSwiperEncoder* instance = new JNSwiperEncoder;
    return instance;
}

void JNSwiperEncoder::encode(const std::shared_ptr<SwipeInfo>& info, JNSwiperCompletion complete)
{
    sharedInstance()->encodeWith(info, std::move(complete));
}

std::shared_ptr<PropertyItem> JNSwiperEncoder::propertyItemFromProperty(const QString& name)
{
    auto item = std::make_shared<PropertyItem>();
    item->propertyName = name;
    // "plainAccount" gives "_plainAccount".
    item->ivarName = QLatin1Char('_') + name;
    return item;
}

QList<std::shared_ptr<PropertyItem>> JNSwiperEncoder::propertyArrayFromClass()
{
    QList<std::shared_ptr<PropertyItem>> out;
    for (const QString& name : SwipeInfo::textFieldNames())
        out << propertyItemFromProperty(name);
    return out;
}

QVariantMap JNSwiperEncoder::dictFromObj(const SwipeInfo& obj)
{
    QVariantMap out;
    for (const QString& name : SwipeInfo::textFieldNames()) {
        const QString v = obj.valueForKey(name);
        // Null values are left out, while empty ones are kept.
        if (!v.isNull())
            out.insert(name, v);
    }
    return out;
}

std::shared_ptr<PropertyItem> JNSwiperEncoder::itemWithPropertyName(const QString& name) const
{
    for (const auto& item : m_propertyArray)
        if (item->propertyName == name)
            return item;
    return nullptr;
}

std::shared_ptr<EncodePair> JNSwiperEncoder::pairWithEncItem(const PropertyItem& item) const
{
    // mid(3) drops the first three characters: "encAccount" gives "Account", matching the pair
    // whose twin ends with it.
    const QString tail = item.propertyName.mid(3);
    for (const auto& pair : m_encodePairArray)
        if (pair->encItem && pair->encItem->propertyName.endsWith(tail))
            return pair;
    return nullptr;
}

void JNSwiperEncoder::encodeWith(const std::shared_ptr<SwipeInfo>& info, JNSwiperCompletion complete)
{
    // Each reader callback captured the run number, so bumping it makes the answers of an earlier
    // run return unheard.
    ++m_run;
    m_swipeInfo = info;
    m_callBack = std::move(complete);
    m_swiper = JNSwiperService::sharedInstance()->currentSwiper();
    if (!info || !m_swiper) {
        // A null record fails; a record with no current reader answers not-available.
        finishedWithResult(JNSwiperResult::failResultWithCode(info ? JNSwiperResultNotAvailable : JNSwiperResultFail));
        return;
    }
    // A non-null PIN block means the PIN is already encrypted, so that step is skipped.
    if (!info->encPin().isNull())
        encryptKeyData();
    else
        encryptPin();
}

void JNSwiperEncoder::encryptPin()
{
    auto info = record();
    if (!info) {
        finishedWithResult(JNSwiperResult::failResultWithCode(JNSwiperResultFail));
        return;
    }
    const quint64 run = m_run;
    m_swiper->encryptPin(info->plainPin(), [this, run](JNSwiperResultPtr r) {
        if (run != m_run)
            return;
        auto info = record();
        if (!r || !r->isSuccess() || !info) {
            // The reader's own failure is passed on while the record lives; otherwise a generic
            // failure is given.
            finishedWithResult(r && info ? r : JNSwiperResult::failResultWithCode(JNSwiperResultFail));
            return;
        }
        info->setEncPin(pos::SecretText::fromString(r->value().toString()));
        encryptKeyData();
    });
}

QList<std::shared_ptr<EncodePair>> JNSwiperEncoder::genEncodePairArray()
{
    auto info = record();
    // Rebuilt on each run, because finishedWithResult clears it.
    m_propertyArray = propertyArrayFromClass();
    QList<std::shared_ptr<EncodePair>> pairs;
    if (!info)
        return pairs;
    for (const auto& item : m_propertyArray) {
        if (!item->propertyName.startsWith(QLatin1String("plain")) || item->getValueFromObj(*info).isEmpty())
            continue;
        auto pair = std::make_shared<EncodePair>();
        pair->plainItem = item;
        pair->obj = info;
        pairs << pair;
    }
    for (const auto& pair : pairs) {
        QString twin = pair->plainItem->propertyName;
        // Every "plain" becomes "enc": "plainAccount" becomes "encAccount".
        twin.replace(QLatin1String("plain"), QLatin1String("enc"));
        pair->encItem = itemWithPropertyName(twin);
        if (pair->encItem)
            pair->encoded = !pair->encItem->getValueFromObj(*info).isEmpty();
    }
    // Walking backwards keeps the indexes still to be visited from shifting. It drops pairs that
    // have no twin or whose twin is already filled.
    for (qsizetype i = pairs.size() - 1; i >= 0; --i)
        if (!pairs[i]->encItem || pairs[i]->encoded)
            pairs.removeAt(i);
    return pairs;
}

void JNSwiperEncoder::encryptKeyData()
{
    m_encodePairArray = genEncodePairArray();
    beginEncodeKeyData();
}

void JNSwiperEncoder::beginEncodeKeyData()
{
    auto info = record();
    if (!info) {
        finishedWithResult(JNSwiperResult::failResultWithCode(JNSwiperResultFail));
        return;
    }
    if (m_encodePairArray.isEmpty()) {
        // Success carries the record itself, with its twins now filled.
        finishedWithResult(JNSwiperResult::successResult(QVariant::fromValue(info)));
        return;
    }
    // The last pair goes first: pairs A, B, C are encrypted as C, then B, then A.
    m_currentPair = m_encodePairArray.last();
    const quint64 run = m_run;
    m_swiper->encryptKeyData(m_currentPair->getPlainValue(), [this, run](JNSwiperResultPtr r) {
        if (run != m_run)
            return;
        if (!r || !r->isSuccess()) {
            finishedWithResult(r ? r : JNSwiperResult::failResultWithCode(JNSwiperResultFail));
            return;
        }
        if (m_currentPair)
            m_currentPair->setEncValue(r->value().toString());
        if (!m_encodePairArray.isEmpty())
            m_encodePairArray.removeLast();
        beginEncodeKeyData();
    });
}

void JNSwiperEncoder::finishedWithResult(JNSwiperResultPtr result)
{
    // The state is cleared before the call, so a completion that starts a new encode does not have
    // its new state wiped afterwards.
    auto cb = std::move(m_callBack);
    m_callBack = nullptr;
    m_swipeInfo.reset();
    m_encodePairArray.clear();
    m_propertyArray.clear();
    m_currentPair.reset();
    // A null result ends the run without calling the completion.
    if (cb && result)
        cb(result);
}
