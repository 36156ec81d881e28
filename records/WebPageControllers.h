#pragma once
// The web-site page ("官方网站") and the help page ("使用帮助"): one web page each.
#include "ViewController.h"

#include <QUrl>

class PageView;

class GovernmentWebController : public ViewController {
    Q_OBJECT
public:
    explicit GovernmentWebController(QObject* parent = nullptr);
    PageView* webView() const { return m_webView; }
    static QUrl pageUrl();
    void createUI();

protected:
    void viewDidLoad() override { createUI(); }

private:
    PageView* m_webView = nullptr;
};

class HelpViewController : public ViewController {
    Q_OBJECT
public:
    explicit HelpViewController(QObject* parent = nullptr);
    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }
    PageView* webView() const { return m_webView; }
    static QUrl pageUrl();
    void createUI();
    // After every finished load: no long-press menu on links and images.
    void webViewDidFinishLoad();

protected:
    void viewDidLoad() override { createUI(); }

private:
    PageView* m_webView = nullptr;
};
