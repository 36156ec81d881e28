/*
 * Fills the reader driver's hook table with lambdas for terminal binding, parameter download,
 * tariff set-up, card queries, the busy indicator and the amount screen. Binding, download and fee
 * steps live in file-level holders, so only the latest step of each kind stays alive. A card query
 * keeps itself alive through its own callback.
 */
#include "ReaderDriverWiring.h"

#include "TerminalMgr.h"

#include <AppDelegate.h>
#include <AutoSettingFee.h>
#include <ReaderDriverHooks.h>
#include <XiajiProcess.h>
#include <ZUIAction.h>

#include <QPointer>

namespace {
// The set-up steps in flight; a new step of the same kind drops the old one.
std::shared_ptr<TerminalMgr> g_binding;
QPointer<XiajiProcess> g_download;
QPointer<AutoSettingFee> g_fee;
} // namespace

void readers::wireReaderDriver()
{
    auto& hooks = ReaderDriverHooks::shared();
    hooks.isTerminal = [](const QString& serial, const QString& tel, std::function<void(bool)> done) {
        g_binding = std::make_shared<TerminalMgr>();
        g_binding->isTerminal(serial, tel, std::move(done));
    };
    hooks.addTerminal = [](const QString& serial, const QString& tel, std::function<void(int)> done) {
        g_binding = std::make_shared<TerminalMgr>();
        g_binding->addTerminal(serial, tel, std::move(done));
    };
    hooks.downloadParameters = [](QObject* owner, ReaderDriverHooks::Done done) {
        // Deleting the previous download first ends any run still in flight. The QPointer reads
        // null if the owner already deleted that download, and deleting null does nothing.
        delete g_download.data();
        g_download = new XiajiProcess(owner);
        g_download->start(std::move(done));
    };
    hooks.settingFee = [](QObject* owner, ReaderDriverHooks::Done done) {
        delete g_fee.data();
        g_fee = new AutoSettingFee(owner);
        g_fee->autoSettingFeeWithCompleteBlock(std::move(done));
    };
    hooks.queryCardInfo = [](const QString& cardNumber, std::function<void()> done) {
        // Kept alive by its own completion.
        auto mgr = std::make_shared<TerminalMgr>();
        mgr->queryCardInfo(cardNumber, [mgr, done = std::move(done)](int, std::shared_ptr<CardInfo>) {
            if (done)
                done();
        });
    };
    hooks.showHud = [](const QString& text) { ZUIAction::showDarkHUD(text); };
    hooks.dismissHud = [] { ZUIAction::dismissHUD(); };
    hooks.amountScreen = []() -> ViewController* {
        auto* nav = AppDelegate::shared()->zNaviController();
        if (!nav)
            return nullptr;
        const auto screens = nav->viewControllers();
        // The amount screen is the second controller on the navigation stack. With no navigation
        // controller, or fewer than two screens, the hook answers null.
        return screens.size() >= 2 ? screens.at(1) : nullptr;
    };
}
