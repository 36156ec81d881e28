/*
 * Formats the registration record as one console line, masking the identity and card numbers.
 */
#include "RegisterModel.h"
#include "OnboardingText.h"

QString RegisterModel::description() const
{
    // An absent value reads as empty text.
    const auto v = [](const QString& s) { return s.isNull() ? QStringLiteral("") : s; };
    // The signature shows only as its size, for example "<image 300x200>", and as empty text when
    // there is none.
    const QString sign = m_signImage.isNull() ? QString()
                                              : QStringLiteral("<image %1x%2>").arg(m_signImage.width()).arg(m_signImage.height());
    // Filled by three arg calls of at most nine values. Each call replaces the lowest-numbered
    // markers left, so the first takes %1 to %9, the second %10 to %18 and the last %19 to %21.
    return QStringLiteral("tel = %1,cardProvince = %2,cardCity = %3,city = %4,shopperType = %5,fee = %6,licenseNo = %7,"
                          "eviceNumber = %8,Name = %9,clientName = %10,identityId = %11,industryType = %12,address = %13,"
                          "billName = %14,T0Fee = %15,shopperLimit = %16,bankCard = %17,branchBankName = %18,"
                          "shopperidp = %19, signimage = %20,remark = %21")
        .arg(v(m_tel), v(m_cardProvince), v(m_cardCity), v(m_billCity), v(m_shopperType), v(m_fee), v(m_licenseNo),
             v(m_eviceNumber), v(m_Name))
        .arg(v(m_clientName), v(onboarding::maskNumber(m_identityId)), v(m_industryType), v(m_address), v(m_billName),
             v(m_T0Fee), v(m_shopperLimit), v(onboarding::maskNumber(m_bankCard)), v(m_branchBankName))
        .arg(v(m_shopperidp), sign, v(m_remark));
}
