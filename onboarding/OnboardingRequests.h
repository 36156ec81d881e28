#pragma once
// Addresses of the registration's back-end operations on the app host.
#include <QString>

namespace onboarding {
QString findparamUrl();
QString querybankUrl();
QString querybankbranchUrl();
QString ajaxtelidUrl();
QString queryshopperUrl();
QString querystatusUrl();
// The card-BIN lookup of a card number (digits only); empty for anything else.
QString cardBinUrl(const QString& cardNo);
} // namespace onboarding
