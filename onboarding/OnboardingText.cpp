/*
 * Helpers shared by the registration screens: number masking for logs, reply values read through
 * peer::value, the fixed industry list and the photograph slots. The slot list is rebuilt on each
 * call.
 */
#include "OnboardingText.h"
#include "PeerValue.h"

#include <QJsonValue>

namespace onboarding {

QString maskNumber(const QString& number)
{
    // A 12-character value such as "123456789012" becomes "123456**9012". An 8-character value
    // becomes eight stars.
    if (number.size() <= 10)
        return QString(number.size(), QLatin1Char('*'));
    return number.left(6) + QString(number.size() - 10, QLatin1Char('*')) + number.right(4);
}

QString text(const QJsonObject& o, const QString& key)
{
    return peer::value(o, key);
}

const QStringList& industryNames()
{
    // A function-local static, built on the first call, so the returned reference stays valid.
    static const QStringList names = {
        QStringLiteral("数字点卡"), QStringLiteral("教育培训"), QStringLiteral("网络游戏"), QStringLiteral("旅游票务"),
        QStringLiteral("鲜花礼品"), QStringLiteral("电子产品"), QStringLiteral("图书音像"), QStringLiteral("会员论坛"),
        QStringLiteral("网站建设"), QStringLiteral("软件产品"), QStringLiteral("运动休闲"), QStringLiteral("彩票"),
        QStringLiteral("影视娱乐"), QStringLiteral("日常用品"), QStringLiteral("医疗保健"), QStringLiteral("虚拟主机"),
        QStringLiteral("其他"),
    };
    return names;
}

QList<PhotoSlot> photoSlots(bool openT0)
{
    QList<PhotoSlot> slotList = {
        {QStringLiteral("个人门店照片"), QStringLiteral("门店"), QStringLiteral("storePhoto")},
        {QStringLiteral("身份证(正面)照片"), QStringLiteral("身份证_正"), QStringLiteral("frontIdentityCardPhoto")},
        {QStringLiteral("身份证(反面)照片"), QStringLiteral("身份证_反"), QStringLiteral("reverseIdentityCardPhoto")},
        {QStringLiteral("手持身份证照片"), QStringLiteral("身份证_手持"), QStringLiteral("handIdentityCardPhoto")},
        {QStringLiteral("结算银行卡(正面)照片"), QStringLiteral("银行卡"), QStringLiteral("settlementCardPhoto")},
    };
    // With openT0 there are 7 slots and the credit card is the sixth; without it there are 6.
    // Either way the licence is appended last.
    if (openT0)
        slotList.append({QStringLiteral("信用卡(正面)照片"), QStringLiteral("信用卡"), QStringLiteral("creditCardPhoto")});
    slotList.append({QStringLiteral("企业营业执照照片"), QStringLiteral("执照"), QStringLiteral("licensePhoto")});
    return slotList;
}

} // namespace onboarding
