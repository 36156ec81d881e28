#pragma once
// The secure credential store: the Secret Service through qtkeychain; where no
// such service runs, a file readable only by the user (credentials.json in the
// documents directory). The setting "credentials/backend" may force "keychain"
// or "file"; the default "auto" tries the keychain first.
// All calls are asynchronous; completions run on the main thread.
#include <QString>
#include <functional>

namespace pos {

class CredentialStore {
public:
    static CredentialStore& shared();

    // value is empty when the item is absent; ok is false only on a store failure.
    void read(const QString& item, std::function<void(QString value, bool ok)> done);
    void write(const QString& item, const QString& value, std::function<void(bool ok)> done = {});
    void remove(const QString& item, std::function<void(bool ok)> done = {});

    // Which backend served the last call: "keychain" or "file".
    QString lastBackend() const { return m_lastBackend; }
    static QString serviceName();

private:
    enum class Backend { Unknown, Keychain, File };
    Backend chosen() const;
    void markKeychainMissing();
    bool fileRead(const QString& item, QString& value) const;
    bool fileWrite(const QString& item, const QString* value) const;
    QString filePath() const;

    bool m_keychainMissing = false;
    QString m_lastBackend;
};

} // namespace pos
