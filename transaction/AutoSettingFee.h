#pragma once
// The automatic terminal set-up after a parameter download: the downloaded
// record becomes the terminal configuration, sales go to the next-day
// settlement host, the terminal signs in and loads its working keys, and the
// record is stored as the one `DezevTariff` row together with the reader's
// serial number ("csn"), for the amount screen's fee label.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class SignProcess;
namespace pos { class ObjectContext; }

class AutoSettingFee : public QObject {
    Q_OBJECT
public:
    explicit AutoSettingFee(QObject* parent = nullptr);
    ~AutoSettingFee() override;

    // YES once the tariff is stored; NO when there is no downloaded record,
    // the sign-in failed, or the store could not be written (see storeTariff).
    void autoSettingFeeWithCompleteBlock(std::function<void(bool)> complete);

    SignProcess* signProc() const;

    // Called once the reader is signed in with the kept tariff: replaces the
    // stored `DezevTariff` rows by it and stores the reader's serial under
    // "csn". NO when it cannot: the older row then stays in the store, but
    // "csn" is gone, so it is not taken for any reader's tariff until a later
    // store succeeds.
    static bool storeTariff();

    // The app's object store that holds the tariff rows (the app wires it at
    // start-up: app/main.cpp); without one the tariff cannot be stored.
    using ContextSource = std::function<pos::ObjectContext*()>;
    static void setTariffContext(ContextSource source);
    // The entity of the tariff rows in that store.
    static inline const QString kTariffEntity = QStringLiteral("DezevTariff");

private:

    QPointer<SignProcess> m_signProc;
};
