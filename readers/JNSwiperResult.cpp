/*
 * Every factory builds its result through initWithCode into a shared_ptr; the variants differ only
 * in the code, message and value they pass. resultWithCode turns the success code into
 * successResult and any other code into a failure carrying that code.
 */
#include "JNSwiperResult.h"

JNSwiperResult::JNSwiperResult(int code, const QString& message, const QVariant& value)
    : m_code(code)
    , m_message(message)
    , m_value(value)
{
}

JNSwiperResultPtr JNSwiperResult::initWithCode(int code, const QString& message, const QVariant& value)
{
    return std::make_shared<JNSwiperResult>(code, message, value);
}

JNSwiperResultPtr JNSwiperResult::successResult(const QVariant& value)
{
    return initWithCode(JNSwiperResultSuccess, QString(), value);
}

JNSwiperResultPtr JNSwiperResult::failResult(const QVariant& value)
{
    return initWithCode(JNSwiperResultFail, QString(), value);
}

JNSwiperResultPtr JNSwiperResult::failResultWithMsg(const QString& message)
{
    return initWithCode(JNSwiperResultFail, message, QVariant());
}

JNSwiperResultPtr JNSwiperResult::failResultWithCode(int code)
{
    return initWithCode(code, QString(), QVariant());
}

JNSwiperResultPtr JNSwiperResult::resultWithCode(int code)
{
    // Example: resultWithCode(7) gives code 7 with a null message and an invalid value.
    return code == JNSwiperResultSuccess ? successResult(QVariant()) : failResultWithCode(code);
}

void JNSwiperResult::setProperty(const QVariant& value, const QString& key)
{
    // A null or invalid value never overwrites a key, so this call cannot remove an existing
    // entry.
    if (!value.isValid() || value.isNull())
        return;
    m_properties.insert(key, value);
}

QVariant JNSwiperResult::propertyForKey(const QString& key) const
{
    return m_properties.value(key);
}
