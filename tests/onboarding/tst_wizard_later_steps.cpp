// The face-sign wizard's industry, bill information and signature steps and
// the city picker against the simulated back end over real HTTP.
#include "BackendPeer.h"
#include "CitySelectViewController.h"
#include "Clock.h"
#include "IdentitySteps.h"
#include "IndustryViewController.h"
#include "InterviewStepSixViewController.h"
#include "InterviewThreeViewController.h"
#include "Keyboard.h"
#include "OnboardingScreens.h"
#include "OnboardingText.h"
#include "PlaceholderViewController.h"
#include "RegisterModel.h"
#include "ScreenRegistry.h"
#include "ServeForVCOfTextfield.h"
#include "Settings.h"
#include "SignNavController.h"
#include "SimHost.h"
#include "TestEnv.h"
#include "Walkthrough.h"
#include "Window.h"
#include "WizardViews.h"
#include "WizardFlow.h"
#include "ZAlertView.h"
#include "ZSignView.h"
#include "ZUIAction.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Returns the first visible alert found among all widgets, or null.
ZAlertView* systemAlert()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* a = qobject_cast<ZAlertView*>(w); a && a->isVisibleAlert())
            return a;
    return nullptr;
}

QString systemAlertMessage()
{
    ZAlertView* a = nullptr;
    (void)QTest::qWaitFor([&] { return (a = systemAlert()) != nullptr; }, 5000);
    return a ? a->message() : QString();
}

// Dismisses visible alerts one by one and deletes each one, flushing events each time so the next
// lookup sees the change.
void closeSystemAlerts()
{
    while (ZAlertView* a = systemAlert()) {
        a->dismissWithClickedButtonIndex(0, false);
        a->deleteLater();
        QCoreApplication::processEvents();
    }
}

// Stands in for the signature screen's delegate. It keeps the last image delivered and counts the
// deliveries.
class SignatureReceiver : public InterviewThreeViewControllerDelegate {
public:
    QImage signature;
    int calls = 0;
    void pushNextViewController(const QImage& image) override
    {
        signature = image;
        ++calls;
    }
};

// The request path through which the bill step loads its parameter lists; scripts on it change the
// back end's reply.
const QString kFindparamPath = QStringLiteral("/small_agent/appReg.htm");
} // namespace

class TstWizardLaterSteps : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<Window> window;
    SignNavController* nav = nullptr;

    sim::BackendPeer* backend() { return env->sim()->peerOf<sim::BackendPeer>(); }
    bool settled() { return QTest::qWaitFor([] { return ZUIAction::hudCount() == 0; }, 8000); }

    // Sets the record before the push, so the screen has it when it appears. It cannot use
    // QVERIFY, which needs a void function, so a screen that fails to appear within 5 s aborts the
    // whole run.
    template <class T> T* push(T* screen, std::shared_ptr<RegisterModel> model)
    {
        screen->setRegisterModel(std::move(model));
        nav->pushViewController(screen, false);
        if (!QTest::qWaitFor([&] { return screen->isAppeared(); }, 5000))
            qFatal("screen did not appear");
        return screen;
    }
    // Waits up to 15 s for the parameter request to finish before the test reads the lists.
    InterviewStepSixViewController* openBill(std::shared_ptr<RegisterModel> model)
    {
        auto* bill = push(new InterviewStepSixViewController, std::move(model));
        if (!QTest::qWaitFor([&] { return bill->loaded(); }, 15000))
            qFatal("parameters did not load");
        return bill;
    }
    // Tapping the city area should push the picker. Null is returned if the picker is not on top
    // and appeared within 5 s, and callers check for it.
    CitySelectViewController* openCities(InterviewStepSixViewController* bill)
    {
        bill->tapGestureAction();
        CitySelectViewController* cities = nullptr;
        (void)QTest::qWaitFor([&] { return (cities = qobject_cast<CitySelectViewController*>(nav->topViewController())) && cities->isAppeared(); },
                              5000);
        return cities;
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>(TestEnv::kReplyScale);
        QVERIFY(env->startSim());
        onboarding::registerScreens();
    }
    void init()
    {
        // Each test starts with the same clock scale, no logged requests or scripts, and a new
        // window. The window's stack holds one blank root controller, so a tested screen lands
        // second on it.
        pos::Clock::instance().setScale(0.05);
        backend()->clearRequests();
        backend()->clearScripts();
        window = std::make_unique<Window>();
        nav = new SignNavController(new ViewController);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    void cleanup()
    {
        // A test must end with no HUD. Leftover alerts are closed before the window goes.
        QVERIFY(settled());
        closeSystemAlerts();
        window.reset();
        QCoreApplication::processEvents();
    }

    // A row tap chooses and advances at once, once; coming back shows the mark,
    // and 下一步 advances with it.
    void industry_row_advances_with_its_industry()
    {
        auto model = std::make_shared<RegisterModel>();
        auto* industry = push(new IndustryViewController, model);
        // The industry list has 17 entries.
        QCOMPARE(industry->listArray().size(), 17);
        // Advancing with nothing chosen raises an alert and stays on the industry step.
        industry->settingButtonAction();
        QCOMPARE(systemAlertMessage(), QStringLiteral("请选择行业"));
        closeSystemAlerts();
        QCOMPARE(nav->topViewController(), industry);

        industry->didSelectRow(5);
        // The second tap must not push again. Three controllers means root, industry and one bill
        // step.
        industry->didSelectRow(5); // a second tap while the first push is under way
        QTRY_VERIFY(qobject_cast<InterviewStepSixViewController*>(nav->topViewController()));
        QCOMPARE(nav->viewControllers().size(), 3);
        // Row 5 chooses 电子产品.
        QCOMPARE(model->industryType(), QStringLiteral("电子产品"));
        QVERIFY(settled());
        nav->popViewControllerAnimated(false);
        QTRY_COMPARE(nav->topViewController(), industry);
        // Returning shows the mark on row 5 only.
        QVERIFY(industry->rowShowsCheckMark(5));
        QVERIFY(!industry->rowShowsCheckMark(4));
        // With a choice already made, the button advances and keeps the same industry.
        industry->settingButton()->click();
        QTRY_VERIFY(qobject_cast<InterviewStepSixViewController*>(nav->topViewController()));
        QCOMPARE(model->industryType(), QStringLiteral("电子产品"));
    }

    // The parameter lists reach the record, banks included.
    void bill_step_loads_the_lists()
    {
        auto model = std::make_shared<RegisterModel>();
        auto* bill = openBill(model);
        // The simulated back end has 4 provinces and 7 cities. The record receives copies of the
        // same lists, and each bank gets a dictionary id.
        QCOMPARE(bill->provincialListArray().size(), 4);
        QCOMPARE(bill->cityListArray().size(), 7);
        QVERIFY(!bill->bankListArray().isEmpty());
        QCOMPARE(wizard::provinces(*model).at(2).provincialname, QStringLiteral("澜"));
        QCOMPARE(wizard::cities(*model).at(0).cityname, QStringLiteral("白沙市"));
        QCOMPARE(wizard::banks(*model).size(), bill->bankListArray().size());
        QVERIFY(!wizard::banks(*model).at(0).b2cDictId.isEmpty());
        // Before any city is chosen, the label shows the prompt.
        QCOMPARE(bill->oneLabel()->text(), QStringLiteral("请选择所在城市"));
    }

    // A province without cities is an empty section; a one-character name is its own index entry.
    void city_picker_sections()
    {
        auto model = std::make_shared<RegisterModel>();
        auto* bill = openBill(model);
        CitySelectViewController* cities = openCities(bill);
        QVERIFY(cities);
        QCOMPARE(cities->title(), QStringLiteral("城市选择"));
        // Sections follow the 4 provinces. Their rows, 3 + 2 + 2 + 0, add up to the 7 cities, and
        // 望川省 keeps an empty section.
        QCOMPARE(cities->numberOfSections(), 4);
        QCOMPARE(cities->numberOfRowsInSection(0), 3);
        QCOMPARE(cities->numberOfRowsInSection(1), 2);
        QCOMPARE(cities->numberOfRowsInSection(2), 2);
        QCOMPARE(cities->numberOfRowsInSection(3), 0);
        QCOMPARE(cities->titleForHeaderInSection(3), QStringLiteral("望川省"));
        // The header 望川省 gives the index entry 望川, while the one-character 澜 is kept as it is.
        QCOMPARE(cities->sectionIndexTitles(),
                 (QStringList{QStringLiteral("云泽"), QStringLiteral("青禾"), QStringLiteral("澜"), QStringLiteral("望川")}));
        // An empty name is indexed as "#".
        QCOMPARE(CitySelectViewController::indexTitle(QString()), QStringLiteral("#"));
        cities->sectionForSectionIndexTitle(3);
        // An index past the last section must do nothing, with no crash and no move.
        cities->sectionForSectionIndexTitle(9); // past the end: nothing

        // "新城市" of the second province: its own code and its province's.
        cities->didSelectRow(1, 0);
        QTRY_COMPARE(nav->topViewController(), bill);
        QCOMPARE(bill->oneLabel()->text(), QStringLiteral("新城市"));
        QCOMPARE(model->billCity(), QStringLiteral("920100"));
        QCOMPARE(model->billProvince(), QStringLiteral("920000"));
    }

    // Going back from the picker delivers nothing.
    void city_picker_back_delivers_nothing()
    {
        auto model = std::make_shared<RegisterModel>();
        auto* bill = openBill(model);
        CitySelectViewController* cities = openCities(bill);
        // Popping the picker directly is the back path, with no row chosen.
        nav->popViewControllerAnimated(false);
        QTRY_COMPARE(nav->topViewController(), bill);
        QCOMPARE(bill->oneLabel()->text(), QStringLiteral("请选择所在城市"));
        QVERIFY(model->billCity().isEmpty());

        // The picker is opened only to be left; it is not otherwise used.
        Q_UNUSED(cities);
    }

    // The next action checks city, then address, then bill name. Each missing one raises its own
    // alert and stays on the step, and only when all three are set does it move on to the
    // settlement step.
    void bill_checks_in_order()
    {
        auto model = std::make_shared<RegisterModel>();
        auto* bill = openBill(model);
        bill->nextButtonAction();
        QCOMPARE(systemAlertMessage(), QStringLiteral("请选择所在城市"));
        closeSystemAlerts();
        CitySelectViewController* cities = openCities(bill);
        // Section 0, row 0 chooses city 910100.
        cities->didSelectRow(0, 0);
        QTRY_COMPARE(nav->topViewController(), bill);
        bill->nextButtonAction();
        QCOMPARE(systemAlertMessage(), QStringLiteral("请输入具体地址"));
        closeSystemAlerts();
        QCOMPARE(model->billCity(), QStringLiteral("910100"));
        QVERIFY(model->address().isEmpty());
        bill->twoTextField()->setText(QStringLiteral("白沙市滨河路18号"));
        bill->nextButtonAction();
        QCOMPARE(systemAlertMessage(), QStringLiteral("请填写票据名"));
        closeSystemAlerts();
        bill->threeTextField()->setText(QStringLiteral("云川百货"));
        bill->nextButton()->click();
        QTRY_VERIFY(nav->topViewController() != bill);
        QCOMPARE(QString::fromLatin1(nav->topViewController()->metaObject()->className()),
                 QStringLiteral("InterviewStepEightViewController"));
        QCOMPARE(model->address(), QStringLiteral("白沙市滨河路18号"));
        QCOMPARE(model->billName(), QStringLiteral("云川百货"));
    }

    // Return in the address moves to the bill name.
    void return_moves_to_the_bill_name()
    {
        auto* bill = openBill(std::make_shared<RegisterModel>());
        bill->twoTextField()->setFocus();
        // Return in the address moves focus to the bill name. Return there just gives up focus,
        // with no further field to move to.
        bill->textFieldShouldReturn(bill->twoTextField());
        QTRY_VERIFY(bill->threeTextField()->hasFocus());
        bill->textFieldShouldReturn(bill->threeTextField());
        QVERIFY(!bill->threeTextField()->hasFocus());
    }

    // The bill step's whole view, resting at the top, lifts so that the edited
    // field stays above the keyboard and comes back to rest when the keyboard
    // goes, whatever resting place the identity step before it left in the
    // shared keyboard service.
    void bill_view_lifts_over_the_keyboard_and_comes_back_data()
    {
        // Two cases: a short keyboard over the address and a tall keyboard over the bill name.
        QTest::addColumn<double>("keyboard");
        QTest::addColumn<bool>("billName"); // else the address
        QTest::newRow("address above a short keyboard") << 216.0 << false;
        QTest::newRow("bill name under a tall keyboard") << 560.0 << true;
    }
    void bill_view_lifts_over_the_keyboard_and_comes_back()
    {
        QFETCH(double, keyboard);
        QFETCH(bool, billName);
        auto model = std::make_shared<RegisterModel>();
        model->setShopperType(QStringLiteral("0"));
        // Editing the identity step leaves a resting place of 64 in the shared keyboard service.
        // The bill step must still rest at y = 0 despite this.
        auto* identity = push(new IndividualViewController, model);
        QVERIFY(identity->nameTextField()->beginEditing());
        identity->nameTextField()->endEditing();
        QCOMPARE(ServeForVCOfTextfield::defaultServeForVCOfTextfield()->originY(), 64.0);

        auto* bill = openBill(model);
        QWidget* v = bill->view();
        QCOMPARE(v->y(), 0);
        QLineEdit* f = billName ? bill->threeTextField() : bill->twoTextField();
        f->setFocus();
        pos::Keyboard::shared().show(keyboard);
        // The field's bottom plus 10 stays above the keyboard's top.
        const int height = f->mapTo(v, QPoint(0, f->height() - 1)).y() + 10;
        const int cover = height - (v->height() - int(keyboard));
        // When cover is zero or less, the field is already clear and the view stays at 0.
        QTRY_COMPARE(v->y(), cover > 0 ? -cover : 0);
        pos::Keyboard::shared().hide();
        QTRY_COMPARE(v->y(), 0);
    }

    void bill_without_parameters_leaves()
    {
        sim::HttpScript script;
        // A reset script makes the parameter request fail outright.
        script.reset = true;
        backend()->script(kFindparamPath, script);
        auto* root = nav->topViewController();
        // Pushed directly because openBill would wait for a load that never completes. The step
        // alerts and pops itself back to the root.
        auto* bill = new InterviewStepSixViewController;
        bill->setRegisterModel(std::make_shared<RegisterModel>());
        nav->pushViewController(bill, false);
        QCOMPARE(systemAlertMessage(), QStringLiteral("服务器连接失败, 请稍后重试"));
        QTRY_COMPARE(nav->topViewController(), root);
    }

    // A reply that is not an object: three empty lists and no alert.
    void bill_with_a_reply_that_is_not_an_object()
    {
        sim::HttpScript script;
        // A JSON array instead of an object.
        script.reply = sim::HttpReply::json("[]");
        backend()->script(kFindparamPath, script);
        auto* bill = openBill(std::make_shared<RegisterModel>());
        QVERIFY(bill->provincialListArray().isEmpty());
        QVERIFY(bill->bankListArray().isEmpty());
        QVERIFY(!systemAlert());
    }

    // ------------------------------------------------------------ signature

    void signature_step()
    {
        // The signature step is presented inside its own navigation stack and only supports
        // landscape.
        auto* sign = new InterviewThreeViewController;
        SignatureReceiver receiver;
        sign->setDelegate(&receiver);
        auto* signNav = new SignNavController(sign);
        nav->presentViewController(signNav, false);
        QTRY_VERIFY(sign->isAppeared());
        QCOMPARE(sign->title(), QStringLiteral("个性签名"));
        QCOMPARE(sign->supportedInterfaceOrientations(), Orientation::Landscape);
        // Saving an empty pad raises an alert.
        sign->saveButton()->click();
        QCOMPARE(systemAlertMessage(), QStringLiteral("请进行签名!"));
        closeSystemAlerts();
        ZSignView* pad = sign->signatureView();
        pad->touchesBegan({QPointF(40, 40)});
        pad->touchesMoved({QPointF(120, 90)});
        pad->touchesMoved({QPointF(200, 60)});
        pad->touchesEnded();
        // Clearing after drawing makes the pad count as empty again, so saving alerts and the
        // delegate is not called.
        sign->clearButtonAction();
        sign->saveButtonAction();
        QCOMPARE(systemAlertMessage(), QStringLiteral("请进行签名!"));
        closeSystemAlerts();
        QCOMPARE(receiver.calls, 0);
        pad->touchesBegan({QPointF(40, 40)});
        pad->touchesMoved({QPointF(120, 90)});
        pad->touchesEnded();
        // With a stroke on the pad, saving hands one non-null image to the delegate and dismisses
        // the presented stack.
        sign->saveButton()->click();
        QCOMPARE(receiver.calls, 1);
        QVERIFY(!receiver.signature.isNull());
        QTRY_VERIFY(!nav->presentedViewController());
    }

    void signature_back_arrow_closes_without_the_delegate()
    {
        auto* sign = new InterviewThreeViewController;
        SignatureReceiver receiver;
        sign->setDelegate(&receiver);
        nav->presentViewController(new SignNavController(sign), false);
        QTRY_VERIFY(sign->isAppeared());
        sign->signatureView()->touchesBegan({QPointF(40, 40)});
        sign->signatureView()->touchesMoved({QPointF(90, 70)});
        sign->signatureView()->touchesEnded();
        // The back arrow is the navigation item's left action. It closes the presented stack
        // without delivering a signature.
        QVERIFY(sign->navigationItem().leftAction);
        sign->navigationItem().leftAction();
        QTRY_VERIFY(!nav->presentedViewController());
        QCOMPARE(receiver.calls, 0);
    }

    // The wizard is walked through by its own walkthrough, which the demo
    // never picks by itself (the running app shows no way into the wizard).
    void only_the_walkthrough_reaches_the_wizard()
    {
        // The wizard is registered and has a walkthrough named "wizard", but longest() never picks
        // it.
        QVERIFY(ScreenRegistry::has(QStringLiteral("InterviewViewController")));
        QVERIFY(pos::Walkthrough::names().contains(QStringLiteral("wizard")));
        QVERIFY(pos::Walkthrough::longest() != QLatin1String("wizard"));
    }

    void remark_screen()
    {
        auto* remark = new InterviewStepNineViewController;
        nav->pushViewController(remark, false);
        QTRY_VERIFY(remark->isAppeared());
        QCOMPARE(remark->title(), QStringLiteral("商户面签进件备注"));
        // Submitting with nothing entered leaves the remark screen on top.
        remark->submitButton()->click();
        QCOMPARE(nav->topViewController(), remark);
    }
};

QTEST_MAIN(TstWizardLaterSteps)
#include "tst_wizard_later_steps.moc"
