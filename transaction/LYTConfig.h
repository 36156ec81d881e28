#pragma once
// The terminal configuration made from the downloaded record, its persistent
// batch and trace counters, the choice of payment host, and the state of the
// last parameter download.
#include "Tariff.h"

#include <QByteArray>
#include <QString>
#include <memory>

// The state of the last terminal parameter download (one per process).
class LYTCertificate {
public:
    static LYTCertificate* shareLYTCertificate();

    const QByteArray& totalData() const { return m_totalData; }
    void setTotalData(const QByteArray& d) { m_totalData = d; }
    TariffPtr tariff() const { return m_tariff; }
    void setTariff(TariffPtr t) { m_tariff = std::move(t); }
    // "yes" while the terminal configuration came from a usable record; "no"
    // after a download that did not yield one; null before any.
    const QString& isSuccessOfPrevious() const { return m_isSuccessOfPrevious; }
    void setIsSuccessOfPrevious(const QString& v) { m_isSuccessOfPrevious = v; }
    const QByteArray& certificateData() const { return m_certificateData; }
    void setCertificateData(const QByteArray& d) { m_certificateData = d; }
    bool isSign() const { return m_isSign; }
    void setIsSign(bool v) { m_isSign = v; }

    // Back to the state of a fresh start (tests).
    void reset();

private:
    LYTCertificate() = default;
    QByteArray m_totalData;
    TariffPtr m_tariff;
    QString m_isSuccessOfPrevious;
    QByteArray m_certificateData;
    bool m_isSign = false;
};

// The configuration is a record: the nine fields and their accessors are
// Tariff's (valueString and isSelect stay empty here).
class LYTConfig : public Tariff, public std::enable_shared_from_this<LYTConfig> {
public:
    // Settings keys of the counters and of the host choice.
    static inline const QString kPiciKey = QStringLiteral("LYTPici");
    static inline const QString kTraceNumKey = QStringLiteral("LYTTraceNum");
    static inline const QString kServerKey = QStringLiteral("LYTServer");
    // Batch and trace numbers run from 100000 to 999999 and then start again,
    // so that they always fill their six-digit fields.
    static constexpr int kNumberBase = 100000;
    static constexpr int kNumberSpan = 900000;

    // The shared configuration, made from the last downloaded record on the
    // first call after a download; null while no record has been downloaded.
    static LYTConfig* getInstance();
    // Copies the record's nine fields. A usable record makes this the shared
    // configuration and marks the download a success; status "03" or another
    // status shows its alert one second later.
    static std::shared_ptr<LYTConfig> initWithTariff(const Tariff& tariff);
    // Copies the nine fields, no alert; marks the download a success only when
    // the record is usable.
    void setTariff(const Tariff& tariff);

    static QString getPici();
    static void updatePici();
    static QString getTraceNum();
    static int getServerType();
    static void setServerType(int type);

    // YES when the current reader is connected; otherwise the alert
    // "刷卡器未连接" and NO. The automate variant never shows anything.
    static bool checkConnectSwiper();
    static bool automateCheckConnectSwiper();

    // The payment host of the current server type: 1 -> t1, otherwise t0.
    QString hostIp() const;
    QString hostPort() const;

    QString description() const;
    static QString deleteBlankSpace(const QString& text);
    // Asks the merchant-validation host whether the terminal and merchant
    // numbers belong together; a reply makes this the shared configuration.
    void networkingWithTerminalNo(const QString& terminalNo, const QString& merchantNo);

    bool isUpdate() const { return m_isUpdate; }
    void setIsUpdate(bool v) { m_isUpdate = v; }
    const QByteArray& resposeData() const { return m_resposeData; }
    void setResposeData(const QByteArray& v) { m_resposeData = v; }

    // Drops the shared configuration (tests: a fresh start).
    static void resetShared();
    // The shared configuration as it is, and putting one back (a screen that
    // tries another record and must undo it).
    static std::shared_ptr<LYTConfig> currentShared();
    static void restoreShared(std::shared_ptr<LYTConfig> config);

private:
    LYTConfig() = default;
    void copyFields(const Tariff& t);
    static int readCounter(const QString& key);

    bool m_isUpdate = false;
    QByteArray m_resposeData;
};
