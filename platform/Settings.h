#pragma once
// The key-value settings store: an INI file, written through on every change.
// POS_SETTINGS names the file; otherwise the platform's config location.
// Safe to use from any thread.
// Keys of the system's own ("isFirstInstall", "mobile", "LYTPici" ...) stand at
// the top level exactly as named; the app's configuration (hosts, hotline,
// device stand-ins) lives in groups.
#include <QString>
#include <QVariant>
#include <memory>
#include <mutex>

class QSettings;

namespace pos {

enum class HostRole {
    App,        // back end, paths under /small_agent/
    Picture,    // image service
    Reconfirm,  // re-confirmation service
    CardBin,    // card-BIN lookup
    WebSite,    // HTTPS: version file and web pages
    Tms,        // terminal management system (TCP)
};

class Settings {
public:
    static Settings& shared();
    // Points the shared store at another file (tests, walkthroughs).
    static void useFile(const QString& path);
    static QString defaultPath();

    QString path() const;
    // What is wrong with the settings file, in words that name it: it cannot
    // be read, is malformed or cannot be written. Empty when nothing is. Each
    // problem is also logged once when found.
    QString problem() const;

    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    QString string(const QString& key, const QString& fallback = {}) const;
    bool boolValue(const QString& key) const; // absent is false
    int intValue(const QString& key, int fallback = 0) const;
    bool contains(const QString& key) const;
    void setValue(const QString& key, const QVariant& v);
    void remove(const QString& key);
    void synchronize();

    // "host:port" text of a host role, as the URL formats expect it.
    QString hostAndPort(HostRole role) const;
    static QString keyFor(HostRole role);
    static QString defaultHostAndPort(HostRole role);

    // Configuration read in several places.
    QString probeHost() const;          // reachability probe
    QString hotlineDigits() const;      // for the dialler
    QString hotlineDisplay() const;     // as shown to the merchant
    QString reconfirmKey() const;       // shared with the re-confirmation service
    QString caFile() const;             // extra CA trusted for the HTTPS hosts
    QString documentsDir() const;       // the app's documents directory (created)

private:
    explicit Settings(const QString& path);
    void noteProblem(const QString& text);
    void checkWritten();
    QString m_problem;
    std::unique_ptr<QSettings> m_store;
    mutable std::recursive_mutex m_mutex; // reader worker threads read settings too
};

} // namespace pos
