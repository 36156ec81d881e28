#pragma once
// The application delegate: the window and the launch choice, the registrations
// other parts reach through the application (main stack, signature screen of
// the sale in progress and its driver), the local object store, and keeping an
// unsent signature when the application terminates.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "NavigationController.h"
#include "ObjectStore.h"
#include "Window.h"

class Window;
class ViewController;
class NavigationController;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    static AppDelegate* shared();

    // The launch choice; returns true.
    bool application(const QVariantMap& launchOptions = {});
    void applicationWillResignActive() {}
    void applicationDidEnterBackground() {}
    void applicationWillEnterForeground() {}
    void applicationDidBecomeActive() {}
    void applicationWillTerminate();

    void saveImage();
    void goToMainTab();
    QString applicationDocumentsDirectory() const;

    // The local object store "LYT5.sqlite", built on first use.
    QList<pos::EntityModel> managedObjectModel() const;
    QString persistentStoreCoordinator();
    pos::ObjectContext* managedObjectContext();
    void saveContext();
    // The tariff rows, as the set-up stores them (AutoSettingFee::kTariffEntity).
    static inline const QString kTariffEntity = QStringLiteral("DezevTariff");

    Window* window() const { return m_window; }
    NavigationController* naviController() const { return nullptr; } // never set
    NavigationController* zNaviController() const { return m_zNaviController; }
    void setZNaviController(NavigationController* nav) { m_zNaviController = nav; }
    ViewController* zTabBarController() const { return m_zTabBarController; }
    void setZTabBarController(ViewController* vc) { m_zTabBarController = vc; }
    ViewController* zViewController() const { return m_zViewController; }
    void setZViewController(ViewController* vc) { m_zViewController = vc; }

    // The signature screen of the sale that reached the signature last. A new
    // signature screen starts a new sale: the previous sale's driver no longer
    // describes it, so its registration is dropped, and so is the drawing kept
    // of the previous screen.
    ViewController* signatureVC() const { return m_signatureVC; }
    void setSignatureVC(ViewController* vc);
    // The registered signature screen hands over its drawing (and whether it
    // has strokes) when it goes away, so that an unsent signature is still
    // kept at termination after the screen was closed. Other screens are ignored.
    void keepSignature(ViewController* vc);
    QObject* saveImageProcess() const { return m_saveImageProcess; }
    void setSaveImageProcess(QObject* process) { m_saveImageProcess = process; }

    // Where an unsent signature is kept (the app's photo album by default).
    void setAlbumSaver(std::function<void(const QImage&)> saver) { m_albumSaver = std::move(saver); }
    static QString albumName();

    // Ends the current window (walkthroughs and tests launch the app again in one process).
    void tearDown();

private:
    AppDelegate() = default;
    QPointer<Window> m_window;
    QPointer<NavigationController> m_zNaviController;
    QPointer<ViewController> m_zTabBarController;
    QPointer<ViewController> m_zViewController;
    QPointer<ViewController> m_signatureVC;
    QPointer<QObject> m_saveImageProcess;
    // What the last signature screen showed when it went away.
    struct KeptSignature {
        bool kept = false;     // a screen went away since the last registration
        bool strokes = false;  // it had completed strokes
        bool uploaded = false; // its sale's upload had been accepted by then
        QImage image;
    };
    KeptSignature m_kept;
    std::unique_ptr<pos::ObjectContext> m_context;
    bool m_storeTried = false;
    std::function<void(const QImage&)> m_albumSaver;
};
