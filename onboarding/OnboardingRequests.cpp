/*
 * Builds the registration's back-end addresses. Each one is a plain http address on the host and
 * port that Settings gives for the app role, with the operation's path appended. The card-BIN
 * lookup is passed on to TerminalWeb.
 */
#include "OnboardingRequests.h"
#include "Settings.h"
#include "terminals/TerminalWeb.h"

namespace onboarding {

namespace {
QString onAppHost(const char* path)
{
    // The path is appended as given, so it must start with "/".
    return QStringLiteral("http://%1%2").arg(pos::Settings::shared().hostAndPort(pos::HostRole::App), QLatin1String(path));
}
} // namespace

QString findparamUrl() { return onAppHost("/small_agent/appReg.htm?method=findparam"); }
QString querybankUrl() { return onAppHost("/small_agent/bankController.htm?method=querybank"); }
QString querybankbranchUrl() { return onAppHost("/small_agent/bankController.htm?method=querybankbranch"); }
QString ajaxtelidUrl() { return onAppHost("/small_agent/appmerchantController.htm?method=ajaxtelid"); }
QString queryshopperUrl() { return onAppHost("/small_agent/appmerchantController.htm?method=queryshopper"); }
QString querystatusUrl() { return onAppHost("/small_agent/appmerchantController.htm?method=querystatus"); }
QString cardBinUrl(const QString& cardNo) { return TerminalWeb::cardBinUrl(cardNo); }

} // namespace onboarding
