// A picture of each of the wizard's first screens, saved under the build tree
// (screenshots/wizard-*.png) for a person to look at: the start cards, the
// profile confirmation, the mobile number and code steps, both identity forms
// and the settlement account with a list open.
#include "DropdownListView.h"
#include "IdentitySteps.h"
#include "InterviewOneViewController.h"
#include "InterviewStepEightViewController.h"
#include "InterviewViewController.h"
#include "MobileNumberSteps.h"
#include "WizardFixture.h"
#include "WizardViews.h"

#include <QDir>

using namespace wizardtest;

// Each test pushes one or two wizard screens on the fixture's stack and saves pictures of them.
// Saving is checked, but what the pictures show is not.
class TstWizardGallery : public QObject {
    Q_OBJECT
    Fixture f;

    void save(const QString& name)
    {
        // Waits 400 ms and flushes events so the picture shows the settled screen.
        QTest::qWait(400); // let the push animation end before the picture
        QCoreApplication::processEvents();
        // The folder comes from POS_BUILD_DIR, falling back to the system temp folder. For
        // example, POS_BUILD_DIR=/b and the name "1-start" give /b/screenshots/wizard-1-start.png.
        const QString dir = qEnvironmentVariable("POS_BUILD_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        const QImage shot = f.window->snapshot();
        // Fails if the window could not be captured, or if the file could not be written.
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(dir + QStringLiteral("/wizard-") + name + QStringLiteral(".png")));
    }
    // Builds a fresh record with a fixed phone number, the given merchant type and a name. start()
    // passes an empty type.
    std::shared_ptr<RegisterModel> record(const QString& type)
    {
        auto r = std::make_shared<RegisterModel>();
        r->setTel(QStringLiteral("13800000077"));
        r->setShopperType(type);
        r->setName(QStringLiteral("李云川"));
        return r;
    }

private slots:
    void initTestCase() { QVERIFY(f.start()); }
    // Each test opens a fresh fixture, and the fixture must close cleanly afterwards.
    void init() { f.open(); }
    void cleanup() { QVERIFY(f.close()); }

    void start()
    {
        // These four values are set before the start screen is pushed, so its cards are built with
        // them.
        f.dm()->setPersonal_credit(QStringLiteral("20000"));
        f.dm()->setPersonal_month(QStringLiteral("100000"));
        f.dm()->setShopper_credit(QStringLiteral("50000"));
        f.dm()->setShopper_month(QStringLiteral("300000"));
        f.push(new InterviewViewController, record(QString()));
        save(QStringLiteral("1-start"));
    }
    void profile()
    {
        f.push(new InterviewOneViewController, record(QStringLiteral("0")));
        save(QStringLiteral("2-profile"));
    }
    void mobileAndCode()
    {
        auto* m = f.push(new ChangeMobileNumberViewController);
        m->mobileTextField()->setText(QStringLiteral("13800000001"));
        save(QStringLiteral("3-mobile"));
        m->nextButtonAction();
        // The code step is whatever screen the next action pushes; the wait is for it to replace
        // the mobile step on top and appear.
        QTRY_VERIFY(f.nav->topViewController() != m && f.nav->topViewController()->isAppeared());
        save(QStringLiteral("4-code"));
    }
    void identity()
    {
        auto* i = f.push(new IndividualViewController, record(QStringLiteral("0")));
        i->nameTextField()->setText(QStringLiteral("李云川"));
        i->IDTextField()->setText(QStringLiteral("990101199001010044"));
        save(QStringLiteral("5-identity-individual"));
        auto* e = f.push(new InterviewStepThreeViewController, record(QStringLiteral("1")));
        e->nameTextField()->setText(QStringLiteral("李云川"));
        save(QStringLiteral("6-identity-enterprise"));
    }
    void settlement()
    {
        auto r = record(QStringLiteral("0"));
        // Three banks, one province and one city are placed on the record before the push, so the
        // settlement screen's lists have something to show.
        wizard::setBanks(*r, {Bank{QStringLiteral("远川银行"), {}, {}, {}, QStringLiteral("B01"), {}},
                              Bank{QStringLiteral("白沙农商银行"), {}, {}, {}, QStringLiteral("B02"), {}},
                              Bank{QStringLiteral("云川商业银行"), {}, {}, {}, QStringLiteral("B03"), {}}});
        wizard::setProvinces(*r, {Provincial{QStringLiteral("990000"), QStringLiteral("白沙省")}});
        wizard::setCities(*r, {City{{}, QStringLiteral("990100"), QStringLiteral("白沙市"), {}, QStringLiteral("白沙省")}});
        auto* s = f.push(new InterviewStepEightViewController, r);
        // Typed one character at a time through insertText, as a keyboard would.
        for (QChar c : QStringLiteral("9901011234567890123"))
            s->cardNumberTextField()->insertText(QString(c));
        // Starting to edit the province field opens the dropdown, and choosing row 0 fills it in.
        s->textFieldShouldBeginEditing(s->provinceTextField());
        s->dropdownView()->didSelectRow(0);
        s->subbranchNameTextField()->setText(QStringLiteral("远川银行白沙滨河支行"));
        save(QStringLiteral("7-settlement"));
        // Starting to edit the bank name opens the bank list, which is left open for the last
        // picture.
        s->textFieldShouldBeginEditing(s->bankNameTextField());
        QVERIFY(s->dropdownView());
        save(QStringLiteral("8-settlement-banks"));
    }
};

QTEST_MAIN(TstWizardGallery)
#include "tst_wizard_gallery.moc"
