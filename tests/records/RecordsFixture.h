#pragma once
// A logged-in merchant: the simulated peers on free ports, the login stack as
// the window's root and the home stack presented over it, as a login leaves them.
#include "AppDelegate.h"
#include "BackendPeer.h"
#include "Clock.h"
#include "DefaultMessage.h"
#include "FirstSheetViewController.h"
#include "NavigationController.h"
#include "PopupViewController.h"
#include "RecordsSetup.h"
#include "Settings.h"
#include "SignNavController.h"
#include "SimHost.h"
#include "TestEnv.h"
#include "Window.h"
#include "ZUIAction.h"

#include <QDir>
#include <QLabel>
#include <QtTest>
#include <memory>

struct LoggedIn {
    // The demo merchant of the simulated back end.
    static inline const QString kShopperid = QStringLiteral("100000000000001");
    static inline const QString kKey = QStringLiteral("DEMOKEY0000000000000000000000001");
    static inline const QString kMobile = QStringLiteral("13800000000");

    LoggedIn()
    {
        auto& dm = *DefaultMessage::shareDefaultMessage();
        resetValueOfDefaultMessage();
        dm.setShopperid(kShopperid);
        dm.setMerchantKey(kKey);
        dm.setScompany(QStringLiteral("维塔便利店"));
        dm.setFlag(QStringLiteral("0"));
        dm.setFirstLogin(QStringLiteral("false"));
        pos::Settings::shared().setValue(QStringLiteral("mobile"), kMobile);
        window = std::make_unique<Window>();
        login = new SignNavController(new ViewController);
        window->setRootViewController(login);
        window->makeKeyAndVisible();
        home = new FirstSheetViewController;
        nav = new SignNavController(home);
        AppDelegate::shared()->setZNaviController(nav);
        login->presentViewController(nav, false);
    }
    ~LoggedIn()
    {
        AppDelegate::shared()->setZNaviController(nullptr);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Pushes a screen on the home stack and waits until it has appeared.
    template <class T> T* open(T* vc)
    {
        nav->pushViewController(vc, false);
        if (!QTest::qWaitFor([vc] { return vc->isAppeared(); }, 5000))
            qWarning("screen did not appear");
        return vc;
    }
    ViewController* top() const { return nav->topViewController(); }
    // The box over a screen (null when none).
    static PopupViewController* boxOn(ViewController* host)
    {
        if (!host)
            return nullptr;
        if (auto* b = qobject_cast<PopupViewController*>(host->presentedViewController()))
            return b;
        // A screen on a stack presents through its stack.
        auto* nav = host->navigationController();
        return nav && nav->topViewController() == host ? qobject_cast<PopupViewController*>(nav->presentedViewController())
                                                       : nullptr;
    }
    // Waits for a box over host, checks its message and presses its first button.
    static bool answerBox(ViewController* host, const QString& message, const QString& title = QString())
    {
        if (!QTest::qWaitFor([host] { return boxOn(host) != nullptr; }, 10000)) {
            qWarning("no box appeared, waited for \"%s\"", qPrintable(message));
            return false;
        }
        PopupViewController* b = boxOn(host);
        const bool same = b->message() == message && (title.isEmpty() || b->titleString() == title);
        if (!same)
            qWarning("box \"%s\" / \"%s\", expected \"%s\"", qPrintable(b->titleString()), qPrintable(b->message()), qPrintable(message));
        b->okButtonAction();
        const bool closed = QTest::qWaitFor([host] { return boxOn(host) == nullptr; }, 5000);
        if (!closed)
            qWarning("box \"%s\" stayed up", qPrintable(message));
        return same && closed;
    }
    // Saves the window's picture under the build tree (build/screenshots).
    QString saveSnapshot(const QString& name) const
    {
        QCoreApplication::processEvents();
        const QString dirPath = qEnvironmentVariable("POS_BUILD_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
        QDir().mkpath(dirPath);
        const QString path = dirPath + QLatin1Char('/') + name + QStringLiteral(".png");
        window->snapshot().save(path);
        return path;
    }
    static sim::BackendPeer* backend(TestEnv& env) { return env.sim()->peerOf<sim::BackendPeer>(); }
    static QMap<QString, QString> lastForm(TestEnv& env, const QString& path)
    {
        const auto reqs = backend(env)->requestsTo(path);
        return reqs.isEmpty() ? QMap<QString, QString>() : reqs.last().form();
    }

    std::unique_ptr<Window> window;
    SignNavController* login = nullptr;
    SignNavController* nav = nullptr;
    FirstSheetViewController* home = nullptr;
};
