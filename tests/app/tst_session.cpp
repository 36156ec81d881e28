// The merchant's data: the login-reply mapping, text forms and the reset.
#include "DefaultMessage.h"
#include "JsonText.h"

#include <QJsonDocument>
#include <QtTest>

namespace {
// Parses a JSON literal into an object. Malformed text or a non-object top level yields an empty
// object, so a typo in a test reply shows up as missing fields rather than as a parse error.
QJsonObject obj(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}
} // namespace

// Every case works on the one shared DefaultMessage, so fields written by one case would carry
// into the next if init did not reset them.
class TstSession : public QObject {
    Q_OBJECT
    DefaultMessage* dm() { return DefaultMessage::shareDefaultMessage(); }

private slots:
    // Resetting before each case gives every case empty fields, so no case depends on the order
    // the cases run in.
    void init() { resetValueOfDefaultMessage(); }

    // json::textForm keeps two kinds of nothing apart: an absent key reads "(null)" and an
    // explicit JSON null reads "<null>". A fifteen-digit number comes out as whole digits, not in
    // exponent form.
    void textForms_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("string unchanged") << QByteArray(R"({"v":"0"})") << QStringLiteral("0");
        QTest::newRow("number as digits") << QByteArray(R"({"v":0})") << QStringLiteral("0");
        QTest::newRow("large number") << QByteArray(R"({"v":100000000000001})") << QStringLiteral("100000000000001");
        QTest::newRow("fraction") << QByteArray(R"({"v":0.6})") << QStringLiteral("0.6");
        QTest::newRow("absent") << QByteArray(R"({})") << QStringLiteral("(null)");
        QTest::newRow("null") << QByteArray(R"({"v":null})") << QStringLiteral("<null>");
    }
    void textForms()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QCOMPARE(json::textForm(QJsonDocument::fromJson(json).object(), QStringLiteral("v")), text);
    }

    // A flag 0 reply fills identity, bank and profile fields, with numbers kept as text: 0 becomes
    // "0", 5000 becomes "5000" and 0.5 becomes "0.5". The top-level "openT+0" and "t0Fee" keys
    // land in the shopperinform profile, while T0fee on the message itself stays empty.
    void approvedMerchantFillsIdentityBankAndProfile()
    {
        dm()->fillFromLoginReply(obj(R"({"rspCode":"0000","flag":0,"firstLogin":"false","rspMsg":"ok",
            "shopperid":"100000000000001","merchantKey":"K1","scompany":"维塔","informationCount":3,
            "idNo":"310","bankno":"622","shoppertype":"0","name":"张三","bankname":"工行","cardprovince":"沪",
            "cardcity":"上海","branchBankName":"支行","fixamount":5000,"openT+0":"0","t0Fee":0.5,"t0fixedamount":"2"})"));
        QCOMPARE(dm()->flag(), QStringLiteral("0"));
        QCOMPARE(dm()->shopperid(), QStringLiteral("100000000000001"));
        QCOMPARE(dm()->informationCount(), QStringLiteral("3"));
        QCOMPARE(dm()->fixamount(), QStringLiteral("5000"));
        QCOMPARE(dm()->bankno(), QStringLiteral("622"));
        QCOMPARE(dm()->shopperinform()->openT0(), QStringLiteral("0"));
        QCOMPARE(dm()->shopperinform()->t0Fee(), QStringLiteral("0.5"));
        QCOMPARE(dm()->T0fee(), QString()); // nothing fills it
        QCOMPARE(dm()->rspMsg(), QStringLiteral("ok"));
    }

    // A flag "1" reply takes its profile from the nested shopperinform object and its limits from
    // the top level. The absent shopperid stays empty, and a profile key the nested object lacks,
    // such as t0Type, reads "(null)".
    void unregisteredMerchantGetsNewProfileAndLimits()
    {
        dm()->fillFromLoginReply(obj(R"({"rspCode":"0000","flag":"1","firstLogin":"true","fixamount":"5000",
            "shopper_credit":"50000","personal_month":"200000",
            "shopperinform":{"t0Fee":"0.5","openT+0":"1","agentid":"A1","t1fee":0.6,"feelist":[{"FEE":"0.6","TOP_AMOUNT":"25"}]}})"));
        QCOMPARE(dm()->flag(), QStringLiteral("1"));
        QCOMPARE(dm()->firstLogin(), QStringLiteral("true"));
        QCOMPARE(dm()->shopper_credit(), QStringLiteral("50000"));
        QCOMPARE(dm()->shopperid(), QString()); // not touched
        QCOMPARE(dm()->shopperinform()->agentid(), QStringLiteral("A1"));
        QCOMPARE(dm()->shopperinform()->t1fee(), QStringLiteral("0.6"));
        QCOMPARE(dm()->shopperinform()->t0Type(), QStringLiteral("(null)"));
        QCOMPARE(dm()->shopperinform()->feelist().size(), 1);
    }

    // Without a nested profile object, t0Fee reads empty while cardType reads "(null)", and no fee
    // list exists.
    void unregisteredWithoutProfileObject()
    {
        dm()->fillFromLoginReply(obj(R"({"rspCode":"0000","flag":"1"})"));
        QCOMPARE(dm()->shopperinform()->t0Fee(), QString());
        QCOMPARE(dm()->shopperinform()->cardType(), QStringLiteral("(null)"));
        QVERIFY(!dm()->shopperinform()->hasFeelist());
    }

    // With flag "2", the reply's message is kept but identity fields are not written: the idNo set
    // beforehand survives even though the reply carries a shopperid.
    void rejectedMerchantKeepsIdentityFieldsUntouched()
    {
        dm()->setIdNo(QStringLiteral("kept"));
        dm()->fillFromLoginReply(obj(R"({"rspCode":"0000","flag":"2","rspMsg":"照片不清晰","shopperid":"2"})"));
        QCOMPARE(dm()->idNo(), QStringLiteral("kept"));
        QCOMPARE(dm()->rspMsg(), QStringLiteral("照片不清晰"));
    }

    // Nothing of one merchant survives a logout into the next merchant's session.
    void resetLeavesNothingOfTheMerchant()
    {
        // The first fill (flag 1) builds the profile. The second (flag 0) keeps that profile
        // object, so the reset below is checked against fields written by both kinds of reply.
        dm()->fillFromLoginReply(obj(R"({"rspCode":"0000","flag":"1","shopper_credit":"1",
            "shopperinform":{"t0Fee":"0.5","agentid":"A1","t1fee":"0.6","feelist":[{"FEE":"0.6"}]}})"));
        dm()->fillFromLoginReply(obj(R"({"rspCode":"0000","flag":"0","shopperid":"9","merchantKey":"K","informationCount":"7"})"));
        ShopperinformModel* before = dm()->shopperinform();
        QCOMPARE(before->agentid(), QStringLiteral("A1")); // an approved login keeps the profile object
        resetValueOfDefaultMessage();
        QCOMPARE(dm()->flag(), QString());
        QCOMPARE(dm()->firstLogin(), QString());
        QCOMPARE(dm()->merchantKey(), QString());
        QCOMPARE(dm()->informationCount(), QString());
        QCOMPARE(dm()->shopper_credit(), QString());
        QCOMPARE(dm()->shopperinform()->agentid(), QString());
        QCOMPARE(dm()->shopperinform()->t1fee(), QString());
        QVERIFY(!dm()->shopperinform()->hasFeelist());
        // The next unregistered merchant sees no count of the previous one.
        dm()->fillFromLoginReply(obj(R"({"rspCode":"0000","flag":"1"})"));
        QCOMPARE(dm()->informationCount(), QString());
    }

    // Eight threads ask for the shared instance at once, and each must get the same pointer the
    // main thread gets, so concurrent first calls still produce a single instance.
    void sharedInstanceIsMadeOnce()
    {
        // The list is sized up front so each thread writes only its own slot and the list is never
        // reallocated while threads run.
        QList<DefaultMessage*> seen(8);
        QList<QThread*> threads;
        for (int i = 0; i < 8; ++i)
            threads << QThread::create([&seen, i] { seen[i] = DefaultMessage::shareDefaultMessage(); });
        for (auto* t : threads)
            t->start();
        // Each thread is waited for before it is deleted, since destroying a running QThread is an
        // error. The wait also makes that thread's write to its slot visible before the checks.
        for (auto* t : threads) {
            t->wait();
            delete t;
        }
        for (auto* p : seen)
            QCOMPARE(p, dm());
    }
};

QTEST_MAIN(TstSession)
#include "tst_session.moc"
