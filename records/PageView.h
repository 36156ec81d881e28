#pragma once
// A web page view for the back-office pages: fetches a page over HTTP through
// the app's client, or shows an HTML text without a base address. Pages are
// shown as rich text: no script of a page ever runs. Links inside a page load
// in the same view. A page that cannot be loaded leaves the view as it was.
#include <QTextBrowser>
#include <QUrl>
#include <functional>

class PageView : public QTextBrowser {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

    void loadRequest(const QUrl& url);
    void loadHTMLString(const QString& html);
    QUrl currentUrl() const { return m_url; }
    int loadsFinished() const { return m_finished; }
    int loadsStarted() const { return m_started; }

signals:
    void didFinishLoad();

private:
    QUrl m_url;
    int m_started = 0;
    int m_finished = 0;
    quint64 m_request = 0;
};
