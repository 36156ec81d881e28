/*
 * Forwards each request from the reader driver to its installed hook. When a hook is missing, the
 * completion still runs so a set-up chain ends instead of hanging: the binding check and both
 * steps answer false, binding answers status -1, and the card lookup just calls done. The busy
 * indicator calls do nothing, and the amount screen is null.
 */
#include "ReaderDriverHooks.h"

ReaderDriverHooks& ReaderDriverHooks::shared()
{
    // A function-local static, so there is one instance for the process, made on first use.
    static ReaderDriverHooks hooks;
    return hooks;
}

void ReaderDriverHooks::callIsTerminal(const QString& serial, const QString& tel, std::function<void(bool)> done) const
{
    if (isTerminal)
        isTerminal(serial, tel, std::move(done));
    else if (done)
        done(false);
}

void ReaderDriverHooks::callAddTerminal(const QString& serial, const QString& tel, std::function<void(int)> done) const
{
    // -1 is not the bound status 0, so a missing hook counts as binding refused.
    if (addTerminal)
        addTerminal(serial, tel, std::move(done));
    else if (done)
        done(-1);
}

void ReaderDriverHooks::callDownloadParameters(QObject* owner, Done done) const
{
    if (downloadParameters)
        downloadParameters(owner, std::move(done));
    else if (done)
        done(false);
}

void ReaderDriverHooks::callSettingFee(QObject* owner, Done done) const
{
    if (settingFee)
        settingFee(owner, std::move(done));
    else if (done)
        done(false);
}

void ReaderDriverHooks::callQueryCardInfo(const QString& cardNumber, std::function<void()> done) const
{
    if (queryCardInfo)
        queryCardInfo(cardNumber, std::move(done));
    else if (done)
        done();
}

void ReaderDriverHooks::callShowHud(const QString& text) const
{
    if (showHud)
        showHud(text);
}

void ReaderDriverHooks::callDismissHud() const
{
    if (dismissHud)
        dismissHud();
}

ViewController* ReaderDriverHooks::currentAmountScreen() const
{
    return amountScreen ? amountScreen() : nullptr;
}
