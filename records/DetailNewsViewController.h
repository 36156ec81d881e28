#pragma once
// "消息中心": one message: its body is fetched and shown with the title and
// date as a small page (title and date escaped, no script runs).
#include "NewsModel.h"
#include "ViewController.h"

class PageView;

class DetailNewsViewController : public ViewController {
    Q_OBJECT
public:
    explicit DetailNewsViewController(QObject* parent = nullptr);

    void setNewsModel(const NewsModel& m) { m_newsModel = m; }
    NewsModel newsModel() const { return m_newsModel; }
    PageView* webView() const { return m_webView; }
    // The page's markup for a title, a date and a body (the body as markup).
    static QString pageFor(const QString& theme, const QString& date, const QString& content);
    QString lastPage() const { return m_lastPage; }

    void networking();
    void parseData(const QByteArray& body);

protected:
    void viewDidLoad() override;

private:
    NewsModel m_newsModel;
    PageView* m_webView = nullptr;
    QString m_lastPage;
};
