/*
 * Collects reader-protocol log lines into one in-memory log and saves, lists, loads and deletes
 * those logs as files under the documents directory. A single LogManager is created on demand by
 * sharedInstance. The static operations read it through an atomic pointer and do nothing while it
 * is absent. Each line is timestamped and sanitized before it is stored in the current SwipeLog
 * and passed to the observer. Files live in a subdirectory named after the reader type, and names
 * containing a slash or ".." are rejected.
 */
#include "LogManager.h"
#include "JNSwiperService.h"

#include "Clock.h"
#include "Log.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <atomic>

namespace {
// Atomic so that log and createLog can read the pointer without the mutex. Only creation and reset
// take the mutex.
std::atomic<LogManager*> g_instance{nullptr};
std::mutex g_instanceMutex;

QString documents()
{
    return pos::Settings::shared().documentsDir();
}
} // namespace

LogManager* LogManager::sharedInstance()
{
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance.load())
        g_instance.store(new LogManager);
    return g_instance.load();
}

void LogManager::resetForTests()
{
    std::lock_guard lock(g_instanceMutex);
    delete g_instance.exchange(nullptr);
}

void LogManager::log(const QString& text)
{
    // Does nothing before the first sharedInstance call, and log lines sent then are lost.
    if (LogManager* m = g_instance.load())
        m->logLine(text);
}

void LogManager::createLog(const QString& name)
{
    if (LogManager* m = g_instance.load())
        m->createLogNamed(name);
}

QString LogManager::sanitize(const QString& text)
{
    // Runs of 16 or more hexadecimal digits are keys, PIN blocks or track data;
    // runs of 12 to 19 digits that are not part of one are card numbers.
    static const QRegularExpression hexRun(QStringLiteral("[0-9A-Fa-f]{16,}"));
    static const QRegularExpression digitRun(QStringLiteral("(?<![0-9])[0-9]{12,19}(?![0-9])"));
    QString out;
    int last = 0;
    auto it = hexRun.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString run = m.captured();
        // A digit-only run of at most 19 characters is kept for the second pass, which masks it as
        // a card number. "6222021234567890" survives to be masked there. "0123456789ABCDEF" or a
        // 20-digit run is hidden outright.
        bool allDigits = run.size() <= 19;
        for (QChar c : run)
            allDigits = allDigits && c.isDigit();
        out += text.mid(last, m.capturedStart() - last);
        out += allDigits ? run : QStringLiteral("<hidden>");
        last = int(m.capturedEnd());
    }
    out += text.mid(last);
    QString masked;
    last = 0;
    // The second pass also catches 12 to 15 digit runs, which the 16-character hex pattern cannot
    // reach. The lookarounds keep it from masking part of a longer digit run.
    auto jt = digitRun.globalMatch(out);
    while (jt.hasNext()) {
        const auto m = jt.next();
        masked += out.mid(last, m.capturedStart() - last) + pos::maskPan(m.captured());
        last = int(m.capturedEnd());
    }
    masked += out.mid(last);
    return masked;
}

void LogManager::logLine(const QString& text)
{
    static const QLocale zh(QStringLiteral("zh_CN"));
    // Only the time of day is stamped, and the stamp is on its own line above the sanitized text.
    const QString line = zh.toString(pos::Clock::instance().now().time(), QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char('\n') + sanitize(text);
    {
        std::lock_guard lock(m_mutex);
        if (m_current)
            m_current->addLog(line);
    }
    const QString told = line + QLatin1Char('\n');
    // The observer is called outside m_mutex, so an observer that calls currentLog or logLine
    // cannot deadlock. It receives the line with one extra trailing newline.
    m_observer.call([&](LogObserver& o) { o.logChanged(told); });
}

void LogManager::createLogNamed(const QString& name)
{
    std::lock_guard lock(m_mutex);
    // Replaces the current log. The old one lives on only while some holder of a currentLog
    // pointer still has it, and unsaved lines are otherwise gone.
    m_current = SwipeLog::initWithName(name);
}

std::shared_ptr<SwipeLog> LogManager::currentLog() const
{
    std::lock_guard lock(m_mutex);
    return m_current;
}

QString LogManager::swiperName(unsigned type)
{
    // Type 1 maps to its own directory, and every other type shares "log".
    return type == 1 ? QStringLiteral("MVMpos") : QStringLiteral("log");
}

bool LogManager::saveLog(const QString& name)
{
    return saveLog(name, swiperName(JNSwiperService::sharedInstance()->swiperType()));
}

bool LogManager::saveLog(const QString& name, const QString& dir)
{
    // Reads the instance directly and never creates it, so saving before sharedInstance returns
    // false.
    LogManager* m = g_instance.load();
    if (!m || dir.isNull())
        return false;
    const auto log = m->currentLog();
    if (!log)
        return false;
    // A name or directory must stay inside the documents directory.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QStringLiteral("..")) || dir.contains(QStringLiteral("..")))
        return false;
    const QString path = documents() + QLatin1Char('/') + dir;
    if (!QDir().mkpath(path))
        return false;
    QFile f(path + QLatin1Char('/') + name);
    // An existing file of that name is overwritten. True is returned only when every byte has been
    // written.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = log->content().toUtf8();
    return f.write(bytes) == bytes.size();
}

QStringList LogManager::pathList()
{
    return QDir(documents()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

QStringList LogManager::logList(const QString& dir)
{
    if (dir.contains(QStringLiteral("..")))
        return {};
    // Sorted by name, so the order does not depend on the file system's listing order.
    QStringList l = QDir(documents() + QLatin1Char('/') + dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    l.sort();
    return l;
}

std::shared_ptr<SwipeLog> LogManager::logWithName(const QString& name, const QString& swiper)
{
    if (name.contains(QLatin1Char('/')) || name.contains(QStringLiteral("..")) || swiper.contains(QStringLiteral("..")))
        return nullptr;
    QFile f(documents() + QLatin1Char('/') + swiper + QLatin1Char('/') + name);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return nullptr;
    auto log = SwipeLog::initWithName(name);
    // A loaded log gets one extra newline after the file content.
    log->setContent(QString::fromUtf8(f.readAll()) + QLatin1Char('\n'));
    return log;
}

void LogManager::delLog(const QString& name, const QString& swiper)
{
    if (name.contains(QLatin1Char('/')) || name.contains(QStringLiteral("..")) || swiper.contains(QStringLiteral("..")))
        return;
    // Removal failure, including a missing file, is silently ignored.
    QFile::remove(documents() + QLatin1Char('/') + swiper + QLatin1Char('/') + name);
}
