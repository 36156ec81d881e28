// Every screen the app opens by class name, with the libraries registered as
// the app's own build registers them and no stand-in of the test's own: each
// opening gets a screen of the class it names that offers the operations its
// opener calls, and nothing is logged as missing. Then what a miss does once
// every library is registered: an error in the log, never a silent stand-in.
#include "Libraries.h"
#include "RegistrationSignature.h"
#include "ScreenContracts.h"
#include "ScreenRegistry.h"
#include "TestEnv.h"
#include "WizardFlow.h"

#include <QMutex>
#include <QtTest>

namespace {
using Make = ViewController* (*)(const QString&);

// One opening: who opens, the class it names and what it calls on the screen
// (the same call the opener makes).
struct Opening {
    const char* opener;
    const char* className;
    Make make;
};

template <class... Contracts>
ViewController* offering(const QString& cls)
{
    return ScreenRegistry::createOffering<Contracts...>(cls);
}
ViewController* plain(const QString& cls) { return ScreenRegistry::create(cls); }

const Opening kOpenings[] = {
    // The live login.
    {"login: first-login agreement", "InterviewTwoViewController", offering<AgreementScreen>},
    {"login: forgotten password", "ForgetPasswordVerificateViewController", plain},
    // The home's tiles and its start-up box.
    {"home: collect money", "ZCalculatorController", offering<TitledScreen>},
    {"home: withdrawal", "Withdraw_ST_ViewController", plain},
    {"home: approved review", "PassCheckController", offering<ReviewResultScreen>},
    {"home: rejected review", "NotPassCheckingViewController", offering<ReviewResultScreen>},
    {"home: review under way", "NowCheckingController", offering<ReviewResultScreen>},
    {"home: registration", "RegisterPhaseTwoViewController", plain},
    {"home: account hub", "MyAccountViewController", plain},
    {"home: record queries", "InquiryViewController", offering<InquiryScreen>},
    {"home: help", "HelpViewController", plain},
    {"home: settings", "OptionViewController", plain},
    {"home: contact", "ContactOurController", plain},
    {"home: messages", "NewsViewController", plain},
    {"home: password change", "ModifyPasswordController", plain},
    {"home: about", "VersionController", plain},
    // The account hub.
    {"account hub: record queries", "InquiryViewController", offering<InquiryScreen>},
    {"account hub: approved review", "PassCheckController", offering<ReviewResultScreen>},
    {"account hub: rejected review", "NotPassCheckingViewController", offering<ReviewResultScreen>},
    {"account hub: review under way", "NowCheckingController", offering<ReviewResultScreen>},
    // The alternative login, its tab shell and the account tab.
    {"second login: face-sign wizard", "InterviewViewController", offering<RegistrationWizardScreen>},
    {"second login: forgotten password", "ForgetPasswordVerificateViewController", plain},
    {"second login: mobile number step", "ChangeMobileNumberViewController", plain},
    {"tab shell: collect", "ZCalculatorController", offering<TitledScreen>},
    {"tab shell: withdraw", "WithDrawViewController", plain},
    {"tab shell: more", "SettingsViewController", plain},
    {"account tab: today's collections", "TodayQueryViewController", plain},
    {"account tab: collection history", "CollectionQueryViewController", offering<CollectionQueryScreen>},
    {"account tab: same-day credits", "CollectionQueryViewController", offering<CollectionQueryScreen>},
    {"account tab: password change", "ChangePasswordViewController", plain},
    // The amount screen and the sale's receipt.
    {"amount screen: reader selection", "TerminalManageViewController", offering<TitledScreen, ReaderConnectScreen>},
    {"receipt: same-day withdrawal", "WithdrawStepTwoViewController", plain},
    // The review screens, the registration and the resubmission.
    {"review under way: approved", "PassCheckController", offering<ReviewResultScreen>},
    {"review under way: rejected", "NotPassCheckingViewController", offering<ReviewResultScreen>},
    {"rejected review: resubmission", "PatchBoltViewController", plain},
    {"registration: signature", "SignViewController", offering<RegistrationSignatureScreen>},
    {"registration: review under way", "NowCheckingController", offering<ReviewResultScreen>},
    {"resubmission: signature", "SignViewController", offering<RegistrationSignatureScreen>},
    {"resubmission: review under way", "NowCheckingController", offering<ReviewResultScreen>},
    // The withdrawal's result.
    {"withdrawal result: withdrawal records", "InquiryViewController", offering<InquiryScreen>},
    // The agreement's next step, and the face-sign wizard's own steps.
    {"agreement: individual identity", "IndividualViewController", plain},
    {"agreement: enterprise identity", "InterviewStepThreeViewController", plain},
    {"wizard: agreement", "InterviewTwoViewController", offering<AgreementScreen>},
    {"wizard: signature", "InterviewThreeViewController", offering<WizardSignatureScreen>},
    {"wizard: profile confirmation", "InterviewOneViewController", offering<WizardStep>},
    {"wizard: individual identity", "IndividualViewController", offering<WizardStep>},
    {"wizard: enterprise identity", "InterviewStepThreeViewController", offering<WizardStep>},
    {"wizard: photographs", "ImagePickerViewController", offering<WizardStep>},
    {"wizard: industry", "IndustryViewController", offering<WizardStep>},
    {"wizard: bill information", "InterviewStepSixViewController", offering<WizardStep>},
    {"wizard: settlement account", "InterviewStepEightViewController", offering<WizardStep>},
    {"wizard: verification code", "PersonalIdentificationNumberViewController", offering<WizardStep>},
};

// What the app logs while the cases run, warnings and worse of the app core.
QMutex logLock;
QStringList appErrors;
QtMessageHandler previousHandler = nullptr;
void keepAppErrors(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && context.category && QByteArray(context.category) == "pos.app") {
        QMutexLocker lock(&logLock);
        appErrors << message;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}
QStringList takeAppErrors()
{
    QMutexLocker lock(&logLock);
    return std::exchange(appErrors, {});
}

// A screen that offers none of the contracts.
class BareScreen : public ViewController {
};
} // namespace

class TstScreenOpenings : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>();
        QVERIFY(!ScreenRegistry::everyLibraryRegistered());
        app::registerEveryLibrary();
        QVERIFY(ScreenRegistry::everyLibraryRegistered());
        previousHandler = qInstallMessageHandler(keepAppErrors);
    }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }
    void init() { takeAppErrors(); }

    void everyOpeningReachesItsScreen_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(kOpenings)); ++i)
            QTest::newRow(kOpenings[i].opener) << i;
    }
    void everyOpeningReachesItsScreen()
    {
        QFETCH(int, index);
        const Opening& o = kOpenings[index];
        std::unique_ptr<ViewController> screen(o.make(QString::fromLatin1(o.className)));
        QVERIFY2(screen, "no screen, or one without the operations its opener calls");
        QCOMPARE(screen->metaObject()->className(), o.className);
        QCOMPARE(takeAppErrors(), QStringList());
    }

    // Once every library is registered, a miss is an error in the log; the
    // opener's own fall-back is then its business, but it is never silent.
    void aMissIsAnErrorInTheLog()
    {
        ScreenRegistry::registerScreen(QStringLiteral("BareScreen"), [] { return new BareScreen; });
        QVERIFY(!ScreenRegistry::create(QStringLiteral("NoSuchViewController")));
        QStringList errors = takeAppErrors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(QStringLiteral("NoSuchViewController")), qPrintable(errors[0]));

        QVERIFY((!ScreenRegistry::createOffering<TitledScreen, ReaderConnectScreen>(QStringLiteral("BareScreen"))));
        errors = takeAppErrors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(QStringLiteral("BareScreen")) && errors[0].contains(QStringLiteral("TitledScreen"))
                     && errors[0].contains(QStringLiteral("ReaderConnectScreen")),
                 qPrintable(errors[0]));

        // A build that has not registered every library (a test of one area)
        // keeps its stand-ins without an error.
        ScreenRegistry::setEveryLibraryRegistered(false);
        QVERIFY(!ScreenRegistry::create(QStringLiteral("NoSuchViewController")));
        QVERIFY(!ScreenRegistry::createOffering<TitledScreen>(QStringLiteral("BareScreen")));
        ScreenRegistry::setEveryLibraryRegistered(true);
        QCOMPARE(takeAppErrors(), QStringList());
    }
};

QTEST_MAIN(TstScreenOpenings)
#include "tst_screen_openings.moc"
