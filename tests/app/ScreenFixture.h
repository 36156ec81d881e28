#pragma once
// A phone window with a main stack for widget tests of the app's dialogs and
// screen helpers: a temporary settings file, a SignNavController registered
// as the main stack, a scaled clock, and a sample form screen to lie under boxes.
#include "AppDelegate.h"
#include "BaseViewController.h"
#include "Clock.h"
#include "Dispatch.h"
#include "Gestures.h"
#include "Settings.h"
#include "ScreenRegistry.h"
#include "SignNavController.h"
#include "TitleAndContentView.h"
#include "Window.h"
#include "ZAlertView.h"
#include "ZUIAction.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The sample screen: a title bar, a few label rows, a field and a button that counts taps.
class SampleFormScreen : public BaseViewController {
public:
    explicit SampleFormScreen(const QString& title = QStringLiteral("收款"))
        : BaseViewController(title, TitleBarButtonBoth)
    {
    }
    int taps = 0;
    QPushButton* button = nullptr;
    QLineEdit* field = nullptr;
    int appearances = 0;
    int disappearances = 0;

protected:
    void viewDidLoad() override
    {
        BaseViewController::viewDidLoad();
        titleBarView()->rightButton()->setText(QStringLiteral("记录"));
        QWidget* v = view();
        const int w = v->width();
        const QList<QPair<QString, QString>> rows = {{QStringLiteral("商户名称"), QStringLiteral("上海测试商户")},
                                                     {QStringLiteral("终端号"), QStringLiteral("10000001")},
                                                     {QStringLiteral("交易金额"), QStringLiteral("¥ 128.00")}};
        int y = 80;
        for (const auto& r : rows) {
            auto* row = new TitleAndContentView(QRect(0, y, w, 44), v);
            row->titleLabel()->setText(r.first);
            row->contentLabel()->setText(r.second);
            y += 45;
        }
        field = new QLineEdit(v);
        field->setPlaceholderText(QStringLiteral("请输入手机号"));
        field->setGeometry(20, y + 20, w - 40, 40);
        button = new QPushButton(QStringLiteral("确认收款"), v);
        button->setObjectName(QStringLiteral("sampleButton"));
        button->setGeometry(20, y + 90, w - 40, 44);
        button->setStyleSheet(QStringLiteral("QPushButton{background:rgb(0,92,162);color:white;border:none;"
                                             "border-radius:4px;font-size:17px}"));
        QObject::connect(button, &QPushButton::clicked, button, [this] { ++taps; });
    }
    void viewDidAppear(bool) override { ++appearances; }
    void viewDidDisappear(bool) override { ++disappearances; }
};

struct ScreenFixture {
    explicit ScreenFixture(QSize screen = QSize(375, 667), ViewController* root = nullptr)
    {
        pos::Settings::useFile(dir.path() + QStringLiteral("/settings.ini"));
        auto& s = pos::Settings::shared();
        s.setValue(QStringLiteral("window/width"), screen.width());
        s.setValue(QStringLiteral("window/height"), screen.height());
        pos::Clock::instance().setScale(0.001);
        window = std::make_unique<Window>();
        nav = new SignNavController(root ? root : new SampleFormScreen);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        AppDelegate::shared()->setZNaviController(nav);
        QCoreApplication::processEvents();
    }
    ~ScreenFixture()
    {
        checkNothingLeftOver();
        AppDelegate::shared()->setZNaviController(nullptr);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    SampleFormScreen* sample() const { return dynamic_cast<SampleFormScreen*>(nav->topViewController()); }
    ViewController* top() const { return window->topPresentedViewController(); }
    // A tap at the widget's centre, delivered to whatever lies on top at that point of the window.
    void tapThroughWindow(QWidget* w) const { pos::tap(window.get(), w->mapTo(window.get(), w->rect().center())); }
    // Saves the window's picture under the build tree.
    QString saveSnapshot(const QString& name) const
    {
        QCoreApplication::processEvents();
        const QString dirPath = qEnvironmentVariable("POS_BUILD_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
        QDir().mkpath(dirPath);
        const QString path = dirPath + QLatin1Char('/') + name + QStringLiteral(".png");
        window->snapshot().save(path);
        return path;
    }

    // Once every library is registered (app::registerEveryLibrary), a case
    // that opened a screen by name that no library registered, or one without
    // what its opener calls, fails here, naming it; a test of one area gets
    // the opener's stand-in and no failure. A test that registers every
    // library without a ScreenFixture calls this from its cleanup().
    static void checkNoScreenMissed()
    {
        const QStringList misses = ScreenRegistry::takeMisses();
        QTest::qVerify(misses.isEmpty(), "ScreenRegistry::takeMisses().isEmpty()",
                       qPrintable(QStringLiteral("screens opened by name missed: ") + misses.join(QStringLiteral("; "))),
                       __FILE__, __LINE__);
    }

    // The busy indicator is counted: a case that shows it more often than it
    // hides it, or leaves an alert or a notice up, fails here, in its own name.
    // Notices and self-closing alerts get their time to go; what is left is
    // then cleared so that the next case starts clean. A screen missed by
    // name fails the case too (checkNoScreenMissed).
    void checkNothingLeftOver()
    {
        checkNoScreenMissed();
        const auto alertsUp = [this] {
            int n = 0;
            for (auto* a : window->findChildren<ZAlertView*>())
                n += a->isVisible() ? 1 : 0;
            return n;
        };
        const int shows = ZUIAction::hudCount();
        const bool gone = shows == 0 && QTest::qWaitFor([&] { return !ZUIAction::hudView() && alertsUp() == 0; }, 5000);
        QTest::qVerify(shows == 0, "ZUIAction::hudCount() == 0",
                       qPrintable(QStringLiteral("the busy indicator was shown %1 more time(s) than hidden").arg(shows)),
                       __FILE__, __LINE__);
        QTest::qVerify(gone || shows > 0, "!ZUIAction::hudView() && no alert",
                       "a busy indicator, notice or alert is still up at the end of the case", __FILE__, __LINE__);
        while (ZUIAction::hudCount() > 0)
            ZUIAction::dismissHUD();
    }

    QTemporaryDir dir;
    std::unique_ptr<Window> window;
    SignNavController* nav = nullptr;
};
