/*
 * Makes the back-office screens creatable by name. Each registerScreen call maps a name to a
 * factory that builds a new controller every time it is called, and each registered name is the
 * class name of the controller it builds. registerRecords ends by calling
 * registerBackofficeWalkthrough.
 */
#include "RecordsSetup.h"
#include "ContactOurController.h"
#include "ForgetPasswordVerificateViewController.h"
#include "InquiryViewController.h"
#include "QueryViewController.h"
#include "CollectionQueryViewController.h"
#include "TabShellSettings.h"
#include "ChangePasswordViewController.h"
#include "ModifyPasswordController.h"
#include "MyAccountViewController.h"
#include "NewsViewController.h"
#include "OptionViewController.h"
#include "ScreenRegistry.h"
#include "VersionController.h"
#include "WebPageControllers.h"

namespace records {

// Declared here so that registerRecords can call it after the screen registrations.
void registerBackofficeWalkthrough();

void registerRecords()
{
    ScreenRegistry::registerScreen(QStringLiteral("MyAccountViewController"), [] { return new MyAccountViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("InquiryViewController"), [] { return new InquiryViewController; });
    // The controller is built without criteria, so its setters must be called before it loads,
    // because its first request goes out from viewDidLoad.
    ScreenRegistry::registerScreen(QStringLiteral("QueryViewController"), [] { return new QueryViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("CollectionQueryViewController"), [] { return new CollectionQueryViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("TodayQueryViewController"), [] { return new TodayQueryViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("SettingsViewController"), [] { return new SettingsViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("AboutOurViewController"), [] { return new AboutOurViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("ChangePasswordViewController"), [] { return new ChangePasswordViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("NewsViewController"), [] { return new NewsViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("OptionViewController"), [] { return new OptionViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("ModifyPasswordController"), [] { return new ModifyPasswordController; });
    ScreenRegistry::registerScreen(QStringLiteral("ForgetPasswordVerificateViewController"),
                                   [] { return new ForgetPasswordVerificateViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("ContactOurController"), [] { return new ContactOurController; });
    ScreenRegistry::registerScreen(QStringLiteral("HelpViewController"), [] { return new HelpViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("VersionController"), [] { return new VersionController; });
    // This runs after all fifteen screens have been registered.
    registerBackofficeWalkthrough();
}

} // namespace records
