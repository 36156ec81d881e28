#include "ZUIAction.h"

namespace {
int g_hud = 0;
}

ZUIAction* ZUIAction::shareZUIAction()
{
    static ZUIAction* instance = new ZUIAction;
    return instance;
}

void ZUIAction::showDarkHUD(const QString&) { ++g_hud; }
void ZUIAction::showLightHUD(const QString&) { ++g_hud; }
void ZUIAction::showProgress(float, const QString&, bool) { ++g_hud; }
void ZUIAction::dismissHUD() { if (g_hud > 0) --g_hud; }
void ZUIAction::dismissHUDWithSucess(const QString&) { dismissHUD(); }
void ZUIAction::dismissHUDWithFail(const QString&) { dismissHUD(); }
void ZUIAction::showInfoHUD(const QString&) {}
int ZUIAction::hudCount() { return g_hud; }
