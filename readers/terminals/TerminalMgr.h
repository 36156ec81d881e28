#pragma once
// The terminal-binding wrapper the reader driver, the reader selection screen
// and the PIN screen use: it shows failures in the standard message box
// (WebErrProcessor) and answers their questions. Keep it alive until its
// completion has run.
#include "TerminalWeb.h"

#include <memory>

class TerminalMgr {
public:
    TerminalMgr();

    // (0, list) on success; otherwise the failure is shown and (status, empty list) passed on.
    void getTerminalListForTel(const QString& tel, TerminalWeb::ListBlock returnBlock);
    // YES when the merchant's list holds the serial number exactly.
    void isTerminal(const QString& serial, const QString& tel, std::function<void(bool bound)> returnBlock);
    // Status 0 when bound; any other status has been shown.
    void addTerminal(const QString& serial, const QString& tel, std::function<void(int status)> returnBlock);
    // On success the card's BIN record becomes the current card's (SwipDataCache).
    void queryCardInfo(const QString& cardNo, TerminalWeb::CardBlock returnBlock);

    TerminalWeb& tw() { return *m_tw; }

private:
    std::shared_ptr<TerminalWeb> m_tw;
};
