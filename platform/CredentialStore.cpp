/*
 * Implements the credential store over three backends, chosen on each call from the backend
 * setting: an in-memory map, a JSON file, or qtkeychain jobs. Memory and file calls do their work
 * at once but report through dispatchMain; keychain calls report from the job's finished signal.
 * In auto mode, a keychain error that means no service sets m_keychainMissing; the same call is
 * then retried, and later calls go to memory for the rest of the process. m_lastBackend records
 * which backend answered a read or a write.
 */
#include "CredentialStore.h"
#include "Dispatch.h"
#include "Log.h"
#include "SecureBuffer.h"
#include "Settings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <qt6keychain/keychain.h>

namespace pos {

CredentialStore& CredentialStore::shared()
{
    static CredentialStore store;
    return store;
}

QString CredentialStore::serviceName()
{
    return Settings::shared().string(QStringLiteral("credentials/service"), QStringLiteral("pos-merchant"));
}

CredentialStore::Backend CredentialStore::chosen() const
{
    const QString mode = Settings::shared().string(QStringLiteral("credentials/backend"), QStringLiteral("auto"));
    if (mode == QLatin1String("file"))
        return Backend::File;
    if (mode == QLatin1String("keychain"))
        return Backend::Keychain;
    if (mode == QLatin1String("memory"))
        return Backend::Memory;
    // Any unrecognised mode behaves like auto.
    return m_keychainMissing ? Backend::Memory : Backend::Keychain;
}

CredentialStore::~CredentialStore()
{
    // Values still in the memory map are wiped when the singleton is destroyed.
    for (auto it = m_memory.begin(); it != m_memory.end(); ++it)
        secureWipe(it.value());
}

void CredentialStore::memoryWrite(const QString& item, const QString* value)
{
    // The old value is wiped before it is erased. A null value removes the item and stores
    // nothing.
    auto it = m_memory.find(item);
    if (it != m_memory.end()) {
        secureWipe(it.value());
        m_memory.erase(it);
    }
    if (value)
        m_memory.insert(item, *value);
}

void CredentialStore::markKeychainMissing()
{
    // Only auto mode falls back; with an explicit keychain mode the error goes to the caller
    // instead. The warning is logged just once per process.
    if (Settings::shared().string(QStringLiteral("credentials/backend"), QStringLiteral("auto")) == QLatin1String("auto")) {
        if (!m_keychainMissing)
            qCWarning(lcPlatform).noquote()
                << "no Secret Service: credentials are kept in memory for this session only;"
                << "\"记住密码\" needs a Secret Service to survive a restart";
        m_keychainMissing = true;
    }
}

static bool keychainUnavailable(QKeychain::Error e)
{
    // OtherError also counts as unavailable, so in auto mode any unclassified keychain error
    // switches to memory.
    return e == QKeychain::NoBackendAvailable || e == QKeychain::NotImplemented || e == QKeychain::OtherError;
}

QString CredentialStore::filePath() const
{
    return Settings::shared().documentsDir() + QStringLiteral("/credentials.json");
}

bool CredentialStore::fileRead(const QString& item, QString& value) const
{
    QFile f(filePath());
    // A missing file is a successful empty read, like an absent item; only a file that cannot be
    // opened fails. JSON that does not parse gives an empty object, so the value reads as empty.
    if (!f.exists()) {
        value.clear();
        return true;
    }
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const auto obj = QJsonDocument::fromJson(f.readAll()).object();
    value = obj.value(item).toString();
    return true;
}

bool CredentialStore::fileWrite(const QString& item, const QString* value) const
{
    // Rewrites the whole object, so other items are kept. QSaveFile writes to a temporary file and
    // replaces the target only on commit.
    QJsonObject obj;
    {
        QFile f(filePath());
        if (f.exists() && f.open(QIODevice::ReadOnly))
            obj = QJsonDocument::fromJson(f.readAll()).object();
    }
    if (value)
        obj.insert(item, *value);
    else
        obj.remove(item);
    QSaveFile out(filePath());
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(QJsonDocument(obj).toJson(QJsonDocument::Compact));
    return out.commit();
}

void CredentialStore::read(const QString& item, std::function<void(QString, bool)> done)
{
    if (chosen() == Backend::Memory) {
        const QString v = m_memory.value(item);
        m_lastBackend = QStringLiteral("memory");
        // The value is taken before the dispatch, so a write made before the callback runs does
        // not change what this read reports.
        dispatchMain([done, v] { if (done) done(v, true); });
        return;
    }
    if (chosen() == Backend::File) {
        QString v;
        bool ok = fileRead(item, v);
        m_lastBackend = QStringLiteral("file");
        dispatchMain([done, v, ok] { if (done) done(v, ok); });
        return;
    }
    auto* job = new QKeychain::ReadPasswordJob(serviceName());
    // The job deletes itself after emitting finished.
    job->setAutoDelete(true);
    job->setKey(item);
    // An absent entry counts as success with an empty value, matching the other backends.
    QObject::connect(job, &QKeychain::Job::finished, [this, item, done](QKeychain::Job* j) {
        auto* rj = static_cast<QKeychain::ReadPasswordJob*>(j);
        if (j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound) {
            m_lastBackend = QStringLiteral("keychain");
            if (done) done(j->error() == QKeychain::NoError ? rj->textData() : QString(), true);
        } else if (keychainUnavailable(j->error())
                   && Settings::shared().string(QStringLiteral("credentials/backend"), QStringLiteral("auto")) == QLatin1String("auto")) {
            // (Another call may have found the service missing meanwhile.)
            markKeychainMissing();
            // After marking, chosen() returns memory, so the retry answers from the in-memory map,
            // which holds only values written there in this session.
            read(item, done);
        } else {
            qCWarning(lcPlatform) << "credential read failed:" << j->errorString();
            if (done) done(QString(), false);
        }
    });
    job->start();
}

void CredentialStore::write(const QString& item, const QString& value, std::function<void(bool)> done)
{
    if (chosen() == Backend::Memory) {
        memoryWrite(item, &value);
        m_lastBackend = QStringLiteral("memory");
        dispatchMain([done] { if (done) done(true); });
        return;
    }
    if (chosen() == Backend::File) {
        bool ok = fileWrite(item, &value);
        m_lastBackend = QStringLiteral("file");
        dispatchMain([done, ok] { if (done) done(ok); });
        return;
    }
    auto* job = new QKeychain::WritePasswordJob(serviceName());
    job->setAutoDelete(true);
    job->setKey(item);
    job->setTextData(value);
    QObject::connect(job, &QKeychain::Job::finished, [this, item, value, done](QKeychain::Job* j) {
        if (j->error() == QKeychain::NoError) {
            m_lastBackend = QStringLiteral("keychain");
            if (done) done(true);
        } else if (keychainUnavailable(j->error())
                   && Settings::shared().string(QStringLiteral("credentials/backend"), QStringLiteral("auto")) == QLatin1String("auto")) {
            markKeychainMissing();
            // The retry keeps the value in memory for the rest of the session.
            write(item, value, done);
        } else {
            qCWarning(lcPlatform) << "credential write failed:" << j->errorString();
            if (done) done(false);
        }
    });
    job->start();
}

void CredentialStore::remove(const QString& item, std::function<void(bool)> done)
{
    // A copy kept for the session goes whichever store is in use.
    memoryWrite(item, nullptr);
    if (chosen() == Backend::Memory) {
        dispatchMain([done] { if (done) done(true); });
        return;
    }
    if (chosen() == Backend::File) {
        bool ok = fileWrite(item, nullptr);
        dispatchMain([done, ok] { if (done) done(ok); });
        return;
    }
    auto* job = new QKeychain::DeletePasswordJob(serviceName());
    job->setAutoDelete(true);
    job->setKey(item);
    QObject::connect(job, &QKeychain::Job::finished, [this, item, done](QKeychain::Job* j) {
        // Deleting an entry that does not exist also counts as success.
        if (j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound) {
            if (done) done(true);
        } else if (keychainUnavailable(j->error())
                   && Settings::shared().string(QStringLiteral("credentials/backend"), QStringLiteral("auto")) == QLatin1String("auto")) {
            markKeychainMissing();
            remove(item, done);
        } else {
            if (done) done(false);
        }
    });
    job->start();
}

} // namespace pos
