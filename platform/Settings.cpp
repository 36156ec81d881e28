/*
 * Keeps one process-wide settings object over a QSettings INI file, made lazily by shared() and
 * replaced by useFile(), each under its own recursive mutex. The constructor creates a missing
 * file, checks that an existing one can be read and looks like INI, and records what is wrong
 * through noteProblem. Each read takes the object's mutex, and each change is synced to disk at
 * once and then checked for a write error. problem() returns the last recorded text, which
 * noteProblem also logs when it first differs from the one before.
 */
#include "Settings.h"

#include "Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <mutex>

namespace pos {

namespace {
// Holds the single instance; only shared() and useFile() touch it, both under slotMutex().
std::unique_ptr<Settings>& slot()
{
    static std::unique_ptr<Settings> s;
    return s;
}
std::recursive_mutex& slotMutex()
{
    static std::recursive_mutex m;
    return m;
}

// Why a file's bytes are not an INI file, or empty when they read as one:
// binary data, JSON, or a line that is neither a [section], a key=value nor a
// comment (free text, an unclosed "[section").
QString notIniReason(const QByteArray& bytes)
{
    // The checks run in order, binary, then encoding, then JSON, then line shapes, so the first
    // reason found is the one reported.
    if (bytes.contains('\0'))
        return QStringLiteral("it holds binary data (NUL bytes)");
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QStringLiteral("it is not UTF-8 text");
    QJsonParseError jsonError;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &jsonError);
    // A JSON object or array is reported as such instead of as the bad line it would otherwise
    // fail on.
    if (jsonError.error == QJsonParseError::NoError && (json.isObject() || json.isArray()))
        return QStringLiteral("it holds JSON");
    // The byte order mark is dropped only after decoding, so that it does not make the first line
    // look like free text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool continued = false; // a value carried on after a backslash
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        const bool wasContinued = continued;
        // A line after one ending in a backslash is skipped unchecked: for "key=a\" then "b", the
        // "b" line counts as the rest of the value.
        continued = line.endsWith(QLatin1Char('\\'));
        if (wasContinued || line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                return QStringLiteral("line %1 opens a [section] it does not close").arg(i + 1);
            continue;
        }
        // The line is already trimmed, so "=x" (eq 0) and "plain text" (eq -1) are both rejected;
        // line numbers are reported 1-based.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || line.left(eq).trimmed().isEmpty())
            return QStringLiteral("line %1 is neither a [section], a key=value nor a comment").arg(i + 1);
    }
    return {};
}

} // namespace

QString Settings::defaultPath()
{
    // A non-empty POS_SETTINGS wins outright; an empty one falls through to the platform location.
    const QByteArray env = qgetenv("POS_SETTINGS");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config/pos");
    return dir + QStringLiteral("/pos.ini");
}

Settings::Settings(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        // A first start: the file is made now, so that the user finds it
        // where the app looks, and the log says where that is.
        QDir().mkpath(info.absolutePath());
        QFile file(path);
        // NewOnly fails if the file appeared meanwhile, so an existing file is never truncated
        // here.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            qCInfo(lcPlatform).noquote() << QStringLiteral("settings file %1 did not exist; created it (built-in defaults apply)").arg(path);
        else
            noteProblem(QStringLiteral("settings file %1 does not exist and cannot be created (%2); changes last only until the app ends")
                            .arg(path, file.errorString()));
    }
    m_store = std::make_unique<QSettings>(path, QSettings::IniFormat);
    // info was taken before any file was created here, so a file just made skips this check.
    if (info.exists() && (!info.isFile() || !info.isReadable())) {
        noteProblem(QStringLiteral("settings file %1 cannot be read; built-in defaults are used").arg(path));
        return;
    }
    QFile file(path);
    // If the file cannot be opened, the reason stays empty and only QSettings' own FormatError
    // status is consulted.
    const QString reason = file.open(QIODevice::ReadOnly) ? notIniReason(file.readAll()) : QString();
    if (!reason.isEmpty())
        noteProblem(QStringLiteral("settings file %1 is malformed (not an INI file: %2); built-in defaults are used for what it does not say").arg(path, reason));
    else if (m_store->status() == QSettings::FormatError)
        noteProblem(QStringLiteral("settings file %1 is malformed (not an INI file); values after the first bad line are lost").arg(path));
}

void Settings::noteProblem(const QString& text)
{
    // Only a repeat of the most recent text is suppressed; two problems that alternate are logged
    // each time.
    if (text == m_problem)
        return;
    m_problem = text;
    qCWarning(lcPlatform).noquote() << text;
}

void Settings::checkWritten()
{
    // Called after each sync, so a read-only file is reported on the first change and then quietly
    // kept in memory.
    if (m_store->status() == QSettings::AccessError)
        noteProblem(QStringLiteral("settings file %1 cannot be written; changes last only until the app ends").arg(m_store->fileName()));
}

QString Settings::problem() const
{
    std::lock_guard lock(m_mutex);
    return m_problem;
}

Settings& Settings::shared()
{
    std::lock_guard lock(slotMutex());
    auto& s = slot();
    // Made on first use from defaultPath(); later calls return the same object until useFile
    // replaces it.
    if (!s)
        s.reset(new Settings(defaultPath()));
    return *s;
}

void Settings::useFile(const QString& path)
{
    std::lock_guard lock(slotMutex());
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The previous object is deleted and a new one made, running the constructor's checks against
    // the new path.
    slot().reset(new Settings(path));
}

QString Settings::path() const
{
    std::lock_guard lock(m_mutex);
    return m_store->fileName();
}

QVariant Settings::value(const QString& key, const QVariant& fallback) const
{
    std::lock_guard lock(m_mutex);
    return m_store->value(key, fallback);
}

QString Settings::string(const QString& key, const QString& fallback) const
{
    std::lock_guard lock(m_mutex);
    return m_store->value(key, fallback).toString();
}

bool Settings::boolValue(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    return m_store->value(key, false).toBool();
}

int Settings::intValue(const QString& key, int fallback) const
{
    std::lock_guard lock(m_mutex);
    bool ok = false;
    // A missing or non-numeric value gives fallback: "12" gives 12, "abc" or no key gives
    // fallback.
    int v = m_store->value(key).toInt(&ok);
    return ok ? v : fallback;
}

bool Settings::contains(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    return m_store->contains(key);
}

void Settings::setValue(const QString& key, const QVariant& v)
{
    std::lock_guard lock(m_mutex);
    m_store->setValue(key, v);
    // Syncing after every change is what makes the store write-through; remove() does the same.
    m_store->sync();
    checkWritten();
}

void Settings::remove(const QString& key)
{
    std::lock_guard lock(m_mutex);
    m_store->remove(key);
    m_store->sync();
    checkWritten();
}

void Settings::synchronize()
{
    std::lock_guard lock(m_mutex);
    m_store->sync();
    checkWritten();
}

QString Settings::keyFor(HostRole role)
{
    switch (role) {
    case HostRole::App: return QStringLiteral("hosts/app");
    case HostRole::Picture: return QStringLiteral("hosts/picture");
    case HostRole::Reconfirm: return QStringLiteral("hosts/reconfirm");
    case HostRole::CardBin: return QStringLiteral("hosts/cardbin");
    case HostRole::WebSite: return QStringLiteral("hosts/website");
    case HostRole::Tms: return QStringLiteral("hosts/tms");
    }
    // Reached only for a value outside the enumerators, giving an empty key.
    return {};
}

QString Settings::defaultHostAndPort(HostRole role)
{
    switch (role) {
    case HostRole::App: return QStringLiteral("127.0.0.1:19082");
    case HostRole::Picture: return QStringLiteral("127.0.0.1:18081");
    case HostRole::Reconfirm: return QStringLiteral("127.0.0.1:38081");
    case HostRole::CardBin: return QStringLiteral("127.0.0.1:19081");
    case HostRole::WebSite: return QStringLiteral("localhost:18443");
    case HostRole::Tms: return QStringLiteral("127.0.0.1:8883");
    }
    return {};
}

QString Settings::hostAndPort(HostRole role) const
{
    return string(keyFor(role), defaultHostAndPort(role));
}

QString Settings::probeHost() const { return string(QStringLiteral("network/probeHost"), QStringLiteral("127.0.0.1")); }
QString Settings::hotlineDigits() const { return string(QStringLiteral("hotline/digits"), QStringLiteral("4008888888")); }
QString Settings::hotlineDisplay() const { return string(QStringLiteral("hotline/display"), QStringLiteral("400-888-8888")); }
QString Settings::reconfirmKey() const { return string(QStringLiteral("reconfirm/key")); }
QString Settings::caFile() const { return string(QStringLiteral("tls/caFile")); }

QString Settings::documentsDir() const
{
    // A configured directory is used as given; otherwise AppDataLocation, or a home fallback, with
    // "/Documents" appended.
    QString dir = string(QStringLiteral("paths/documents"));
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (dir.isEmpty())
            dir = QDir::homePath() + QStringLiteral("/.local/share/pos");
        dir += QStringLiteral("/Documents");
    }
    // Created on every call; the path is returned even if creation fails.
    QDir().mkpath(dir);
    return dir;
}

} // namespace pos
