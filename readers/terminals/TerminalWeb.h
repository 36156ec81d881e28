#pragma once
// The back-end requests of terminal binding and the card-BIN lookup, and the
// reading of their replies into objects and a WebErrStatus.
//
//   terminal list  form POST "/small_agent/appBundlingController.htm?method=selectdevice"   "tel=..."
//   binding        15 s POST "/small_agent/appBundlingController.htm?method=devicenumbunding" "tel=...&deviceNum=..."
//   card BIN       GET "/web_cardbin/cardbin/get.lyt?cardNo=..." on the card-BIN host
#include "DeviceModel.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class CardInfo;

class TerminalWeb {
public:
    using ListBlock = std::function<void(int status, const QList<DeviceModel>& list)>;
    using MessageBlock = std::function<void(int status, const QString& message)>;
    using CardBlock = std::function<void(int status, std::shared_ptr<CardInfo> info)>;

    void getTerminalListForTel(const QString& tel, ListBlock returnBlock);
    void addTerminal(const QString& deviceNum, const QString& tel, MessageBlock returnBlock);
    void queryCardInfo(const QString& cardNo, CardBlock returnBlock);

    // Reply readers (status per WebErrStatus).
    static int parseTerminalList(const QByteArray& body, QList<DeviceModel>* list);
    static int parseBinding(const QByteArray& body, QString* message);
    static int parseCardInfo(const QByteArray& body, std::shared_ptr<CardInfo>* info);

    static QString terminalListUrl();
    static QString bindingUrl();
    // Null when the card number is not 12 to 19 digits: nothing else may reach the query.
    static QString cardBinUrl(const QString& cardNo);
};
