#pragma once
// A window with a navigation stack for screens that no other screen opens:
// each test builds its screen on its own stack, waits for alerts and boxes,
// and saves snapshots for a person to look at.
#include <PopupViewController.h>
#include <SignNavController.h>
#include <TabBarController.h>
#include <Window.h>
#include <ZAlertView.h>

#include <QDir>
#include <QtTest>

struct DormantStack {
    std::unique_ptr<Window> window;
    SignNavController* nav = nullptr;

    // Set by openInTabs: the tab bar controller whose first tab is the stack.
    TabBarController* tabs = nullptr;

    void open()
    {
        window = std::make_unique<Window>();
        nav = new SignNavController(new ViewController);
        tabs = nullptr;
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    // The stack as the first of two tabs, for screens that hide the tab bar.
    void openInTabs()
    {
        window = std::make_unique<Window>();
        nav = new SignNavController(new ViewController);
        tabs = new TabBarController;
        tabs->setViewControllers({nav, new ViewController});
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
    }
    void close()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <class T> T* push(T* screen)
    {
        nav->pushViewController(screen, false);
        if (!QTest::qWaitFor([&] { return screen->isAppeared(); }, 5000))
            qFatal("screen did not appear");
        return screen;
    }
    template <class T> T* presented(int ms = 5000)
    {
        T* p = nullptr;
        (void)QTest::qWaitFor([&] { return (p = qobject_cast<T*>(window->topPresentedViewController())); }, ms);
        return p;
    }
    ZAlertController* alert(int ms = 5000) { return presented<ZAlertController>(ms); }
    PopupViewController* box(int ms = 8000) { return presented<PopupViewController>(ms); }
    // Nothing presented on top any more.
    bool clear(int ms = 5000)
    {
        ViewController* root = tabs ? static_cast<ViewController*>(tabs) : nav;
        return QTest::qWaitFor([&] { return window->topPresentedViewController() == root; }, ms);
    }
    QString saveSnapshot(const QString& name) const
    {
        QTest::qWait(100); // let the last layout paint
        const QString dirPath = qEnvironmentVariable("POS_BUILD_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
        QDir().mkpath(dirPath);
        const QString path = dirPath + QLatin1Char('/') + name + QStringLiteral(".png");
        window->snapshot().save(path);
        return path;
    }
};
