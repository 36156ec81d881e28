/*
 * A rich-text page view that loads either by HTTP GET or from a string. It counts loads started
 * and finished, and tags each request so that only the latest reply is shown.
 */
#include "PageView.h"
#include "Networking.h"

#include <QPointer>

PageView::PageView(QWidget* parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(10);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        // A relative link resolves against the current page's address. Only http and https links
        // are followed; others are ignored.
        const QUrl target = m_url.isValid() ? m_url.resolved(link) : link;
        if (target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https"))
            loadRequest(target);
    });
}

void PageView::loadRequest(const QUrl& url)
{
    ++m_started;
    const quint64 tag = ++m_request;
    QPointer<PageView> self(this);
    Networking::networkingWithHttpOfGetTo(url.toString(QUrl::FullyEncoded), [self, tag, url](const QByteArray& body) {
        // Only the page asked for last is shown.
        if (!self || tag != self->m_request)
            return;
        // An empty body keeps the page and its address, yet the load still counts as finished and
        // signals.
        if (!body.isEmpty()) {
            self->m_url = url;
            self->setHtml(QString::fromUtf8(body));
        }
        ++self->m_finished;
        emit self->didFinishLoad();
    });
}

void PageView::loadHTMLString(const QString& html)
{
    ++m_started;
    // Bumping the tag drops any fetch still in flight, so it cannot overwrite this text.
    ++m_request;
    m_url = QUrl();
    setHtml(html);
    ++m_finished;
    emit didFinishLoad();
}
