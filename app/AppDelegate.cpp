/*
 * Creates the window and picks the first screen on launch. It also holds guarded pointers that
 * other screens register (navigation stack, tab bar, signature screen and its upload driver) and
 * opens the object store on first use. At termination it saves the store and any unsent signature.
 * On the signature side, setSignatureVC registers a screen and clears earlier state, keepSignature
 * snapshots the screen when it leaves, and saveImage picks either the live screen or that
 * snapshot. tearDown drops the window and the registrations so that application() can run again in
 * the same process.
 */
#include "AppDelegate.h"
#include "Devices.h"
#include "GuideViewController.h"
#include "Log.h"
#include "LoginController.h"
#include "NavigationController.h"
#include "Settings.h"
#include "SignNavController.h"
#include "SignatureRegistration.h"
#include "Window.h"

#include <QCoreApplication>

AppDelegate* AppDelegate::shared()
{
    // Built on first call and never deleted. C++ initialises a function-local static once, even if
    // several threads call at the same time.
    static AppDelegate* instance = new AppDelegate;
    return instance;
}

bool AppDelegate::application(const QVariantMap&)
{
    m_window = new Window;
    auto& settings = pos::Settings::shared();
    // With the flag true, launch goes straight to login. With it absent or false, the guide shows
    // and the flag is set.
    if (settings.boolValue(QStringLiteral("isFirstInstall"))) {
        m_window->setRootViewController(new SignNavController(new LoginController));
    } else {
        // Written and synchronised before the guide shows: the guide comes once.
        settings.setValue(QStringLiteral("isFirstInstall"), true);
        settings.synchronize();
        m_window->setRootViewController(new GuideViewController);
    }
    m_window->makeKeyAndVisible();
    return true;
}

void AppDelegate::applicationWillTerminate()
{
    saveContext();
    saveImage();
}

QString AppDelegate::albumName()
{
    const QString name = QCoreApplication::applicationName();
    // An empty application name falls back to "POS".
    return name.isEmpty() ? QStringLiteral("POS") : name;
}

void AppDelegate::setSignatureVC(ViewController* vc)
{
    // Only a different screen resets the driver and the snapshot; registering the same screen
    // again keeps both.
    if (vc != m_signatureVC) {
        m_saveImageProcess = nullptr;
        m_kept = {};
    }
    m_signatureVC = vc;
}

void AppDelegate::keepSignature(ViewController* vc)
{
    if (!vc || vc != m_signatureVC)
        return;
    auto* pad = dynamic_cast<SignaturePadSource*>(vc);
    // A screen that is not a SignaturePadSource leaves the snapshot unchanged.
    if (!pad)
        return;
    const auto* state = dynamic_cast<SignatureUploadState*>(m_saveImageProcess.data());
    m_kept.kept = true;
    m_kept.strokes = pad->hasCompletedLines();
    // `uploaded` is false when there is no driver or the driver is not a SignatureUploadState.
    m_kept.uploaded = state && state->isSaveImage();
    // The drawing is captured only when there are completed strokes; otherwise a null image is
    // stored.
    m_kept.image = m_kept.strokes ? pad->captureImage() : QImage();
}

void AppDelegate::saveImage()
{
    const auto* state = dynamic_cast<SignatureUploadState*>(m_saveImageProcess.data());
    QImage image;
    // m_signatureVC is a QPointer, so it reads null once the screen is deleted. The dynamic_cast
    // then yields null, which selects the snapshot branch.
    if (auto* pad = dynamic_cast<SignaturePadSource*>(m_signatureVC.data())) {
        // The screen is still shown: its pad as it stands now.
        if ((state && state->isSaveImage()) || !pad->hasCompletedLines())
            return;
        image = pad->captureImage();
    } else {
        // The screen went away: what it handed over. A driver that is gone
        // too is taken at its word of that moment.
        if (!m_kept.kept || !m_kept.strokes || (state ? state->isSaveImage() : m_kept.uploaded))
            return;
        image = m_kept.image;
    }
    // A saver installed with setAlbumSaver replaces the photo album.
    if (m_albumSaver)
        m_albumSaver(image);
    else
        pos::PhotoAlbum::saveImage(image, albumName());
}

void AppDelegate::goToMainTab()
{
    if (m_zNaviController)
        m_zNaviController->popToRootViewControllerAnimated(true);
}

QString AppDelegate::applicationDocumentsDirectory() const
{
    return pos::Settings::shared().documentsDir();
}

QList<pos::EntityModel> AppDelegate::managedObjectModel() const
{
    return {{kTariffEntity,
             {QStringLiteral("merchantID"), QStringLiteral("terminalID"), QStringLiteral("merchantName"),
              QStringLiteral("t1IP"), QStringLiteral("t1Port"), QStringLiteral("t0IP"), QStringLiteral("t0Port"),
              QStringLiteral("fee"), QStringLiteral("src")}}};
}

QString AppDelegate::persistentStoreCoordinator()
{
    return applicationDocumentsDirectory() + QStringLiteral("/LYT5.sqlite");
}

pos::ObjectContext* AppDelegate::managedObjectContext()
{
    // The context is built once. After a failed open it is still kept and returned on every later
    // call, without another attempt.
    if (!m_context) {
        m_context = std::make_unique<pos::ObjectContext>(persistentStoreCoordinator(), managedObjectModel());
        if (!m_context->openedOnDisk() || !m_context->lastError().isEmpty()) {
            // The process goes on with a context that works in memory.
            qCWarning(lcApp) << "YOUR_ERROR_DOMAIN 9999: Failed to initialize the application's saved data;"
                             << "There was an error creating or loading the application's saved data."
                             << m_context->lastError();
        }
    }
    return m_context.get();
}

void AppDelegate::saveContext()
{
    // Saves only when the context exists and holds changes; a failed save is logged and nothing
    // else happens.
    if (m_context && m_context->hasChanges() && !m_context->save())
        qCWarning(lcApp) << "saving the object store failed:" << m_context->lastError();
}

void AppDelegate::tearDown()
{
    if (m_window) {
        m_window->hide();
        delete m_window.data();
    }
    // Clearing these lets the next application() start without stale screens or a previous sale's
    // signature state. The object context is kept.
    m_zNaviController = nullptr;
    m_zTabBarController = nullptr;
    m_signatureVC = nullptr;
    m_saveImageProcess = nullptr;
    m_kept = {};
}
