#pragma once
// The reader-protocol log: lines collected in memory by the open log and saved
// as files per reader type under the documents directory. Nothing opens a log
// in the running app, so lines are dropped unless a diagnostic caller made the
// instance and opened one.
//
// A line never carries a PIN, a PIN block, a key or track data: long
// hexadecimal runs are replaced and card numbers masked (first 6, last 4)
// before a line is stored.
#include "DelegateSlot.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

class SwipeLog {
public:
    explicit SwipeLog(const QString& name) : m_name(name) {}
    static std::shared_ptr<SwipeLog> initWithName(const QString& name) { return std::make_shared<SwipeLog>(name); }
    void addLog(const QString& text) { m_content += text + QLatin1Char('\n'); }
    QString name() const { return m_name; }
    QString content() const { return m_content; }
    void setContent(const QString& c) { m_content = c; }

private:
    QString m_name;
    QString m_content;
};

class LogObserver {
public:
    virtual ~LogObserver() = default;
    virtual void logChanged(const QString& line) = 0;
};

class LogManager {
public:
    static LogManager* sharedInstance();
    // Class operations: they use the instance only when it exists.
    static void log(const QString& text);
    static void createLog(const QString& name);
    static bool saveLog(const QString& name);
    static bool saveLog(const QString& name, const QString& dir);
    static QStringList pathList();
    static QStringList logList(const QString& dir);
    static std::shared_ptr<SwipeLog> logWithName(const QString& name, const QString& swiper);
    static void delLog(const QString& name, const QString& swiper);
    static QString swiperName(unsigned type);

    // The text as a line may carry it (card numbers masked, secrets removed).
    static QString sanitize(const QString& text);

    void logLine(const QString& text);      // instance log:
    void createLogNamed(const QString& name); // instance createLog:
    std::shared_ptr<SwipeLog> currentLog() const;
    // Told of lines on the thread that writes them (reader threads too):
    // setLogObserver waits for a call in progress, so the old one may then go.
    LogObserver* logObserver() const { return m_observer.get(); }
    void setLogObserver(LogObserver* o) { m_observer.set(o); }

    // Tests: drop the instance again.
    static void resetForTests();

private:
    LogManager() = default;
    mutable std::mutex m_mutex;
    std::shared_ptr<SwipeLog> m_current;
    pos::DelegateSlot<LogObserver> m_observer;
};
