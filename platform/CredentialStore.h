#pragma once
// The secure credential store: the Secret Service through qtkeychain. The
// setting "credentials/backend" chooses: "auto" (the default) uses the Secret
// Service and, where none runs, keeps credentials in memory for the session
// only, so a password is never written in clear; "keychain" the Secret Service
// alone; "memory" the session only; "file" a file readable only by the user
// (credentials.json in the documents directory), only when asked for.
// All calls are asynchronous; completions run on the main thread.
#include <QHash>
#include <QString>
#include <functional>

namespace pos {

class CredentialStore {
public:
    static CredentialStore& shared();
    ~CredentialStore();

    // value is empty when the item is absent; ok is false only on a store failure.
    void read(const QString& item, std::function<void(QString value, bool ok)> done);
    void write(const QString& item, const QString& value, std::function<void(bool ok)> done = {});
    void remove(const QString& item, std::function<void(bool ok)> done = {});

    // Which backend served the last call: "keychain", "memory" or "file".
    QString lastBackend() const { return m_lastBackend; }
    static QString serviceName();

private:
    enum class Backend { Unknown, Keychain, File, Memory };
    Backend chosen() const;
    void markKeychainMissing();
    bool fileRead(const QString& item, QString& value) const;
    bool fileWrite(const QString& item, const QString* value) const;
    QString filePath() const;

    void memoryWrite(const QString& item, const QString* value);

    bool m_keychainMissing = false;
    QHash<QString, QString> m_memory; // wiped when replaced or removed
    QString m_lastBackend;
};

} // namespace pos
