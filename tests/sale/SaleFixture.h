#pragma once
// A phone window for the sale screens: a scratch settings file and documents
// folder, a fast clock, the home stand-in at the root of the main stack, the
// app's hooks behind the engine with a reader the test controls, and helpers
// that read the boxes and alerts on screen. When a case ends no indicator,
// box or alert may be left.
#include "AppDelegate.h"
#include "Devices.h"
#include "Dispatch.h"
#include "Gestures.h"
#include "InteractionEvents.h"
#include "LYTConfig.h"
#include "PopupAction.h"
#include "PopupViewController.h"
#include "SaleScreens.h"
#include "SaleUi.h"
#include "Settings.h"
#include "SignNavController.h"
#include "TestEnv.h"
#include "TransactionUi.h"
#include <EngineHooks.h>
#include "Window.h"
#include "ZAlertView.h"
#include "ZUIAction.h"

#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

struct SaleFixture {
    SaleFixture()
    {
        testsupport::wireEngine();
        auto& ui = TransactionUi::shared();
        ui.isReaderConnected = [this] { return readerConnected; };
        ui.currentReaderCsn = [this] { return readerCsn; };
        window = std::make_unique<Window>();
        home = new ViewController;
        home->setTitle(QStringLiteral("首页"));
        nav = new SignNavController(home);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        AppDelegate::shared()->setZNaviController(nav);
        QCoreApplication::processEvents();
    }
    ~SaleFixture()
    {
        pos::endIgnoringInteractionEvents();
        AppDelegate::shared()->setZNaviController(nullptr);
        window.reset();
        TransactionUi::shared().reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // The system alerts on screen, oldest first.
    QList<ZAlertView*> alerts() const
    {
        QList<ZAlertView*> out;
        for (auto* a : window->findChildren<ZAlertView*>())
            if (a->isVisibleAlert())
                out << a;
        return out;
    }
    ZAlertView* lastAlert() const
    {
        const auto all = alerts();
        return all.isEmpty() ? nullptr : all.last();
    }
    // The box or hosted alert on top of everything (boxes lie over their host's stack).
    ViewController* presented() const
    {
        ViewController* top = window->topPresentedViewController();
        return top && top->presentationStyle() == PresentationStyle::OverCurrentContext ? top : nullptr;
    }
    PopupViewController* popup() const { return qobject_cast<PopupViewController*>(presented()); }
    ZAlertController* hostedAlert() const { return qobject_cast<ZAlertController*>(presented()); }
    // What the merchant is told, whichever kind of box says it.
    QString shownMessage() const
    {
        if (auto* p = popup())
            return p->message();
        if (auto* h = hostedAlert())
            return h->message();
        if (auto* a = lastAlert())
            return a->message();
        return QString();
    }
    // The box on screen ("" when none), closed.
    QString takePopup()
    {
        QCoreApplication::processEvents();
        auto* box = popup();
        if (!box)
            return QString();
        const QString text = box->message();
        PopupAction::defaultPopupAction()->dismissPopupView();
        if (!QTest::qWaitFor([this] { return !popup(); }, 5000))
            return QStringLiteral("<box stayed up>");
        return text;
    }
    // The sale's real result screens and image service over recording screens
    // that installRecording puts in place (which keep their signature and card read).
    static void useRealResultScreens(const std::function<void()>& installRecording)
    {
        sale::registerSaleScreens();
        const SaleUi real = SaleUi::shared();
        installRecording();
        auto& ui = SaleUi::shared();
        ui.pushCardImage = real.pushCardImage;
        ui.pushReceipt = real.pushReceipt;
        ui.pushFailure = real.pushFailure;
        ui.getSignImage = real.getSignImage;
        ui.shouldUploadCardImage = real.shouldUploadCardImage;
    }
    static void tapAlertButton(ZAlertView* alert, int index)
    {
        QVERIFY(alert);
        QVERIFY(alert->buttonAtIndex(index));
        alert->buttonAtIndex(index)->click();
    }
    // Closes whatever a case left open on purpose, then checks nothing else is left.
    void closeAllBoxes()
    {
        for (int guard = 0; guard < 5 && presented(); ++guard)
            presented()->dismissViewControllerAnimated(false);
        for (auto* a : alerts())
            a->dismissWithClickedButtonIndex(0, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void verifyNothingLeft() const
    {
        QCOMPARE(ZUIAction::hudCount(), 0);
        QVERIFY(!ZUIAction::hudView());
        QVERIFY(!presented());
        QVERIFY(alerts().isEmpty());
        QVERIFY(!pos::isIgnoringInteractionEvents());
    }
    // Saves the window's picture (or `other`'s) under the build tree.
    QString saveSnapshot(const QString& name, Window* other = nullptr) const
    {
        QCoreApplication::processEvents();
        const QString dirPath = qEnvironmentVariable("POS_BUILD_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
        QDir().mkpath(dirPath);
        const QString path = dirPath + QLatin1Char('/') + name + QStringLiteral(".png");
        (other ? other : window.get())->snapshot().save(path);
        return path;
    }

    bool readerConnected = true;
    QString readerCsn = QStringLiteral("SN0001");
    std::unique_ptr<Window> window;
    ViewController* home = nullptr;
    SignNavController* nav = nullptr;
};
