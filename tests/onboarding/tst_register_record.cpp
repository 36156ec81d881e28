// The registration record's console line, the masking of numbers, the slot
// table and the size a photograph keeps.
#include "OnboardingText.h"
#include "RegisterModel.h"
#include "RegisterPhaseTwoViewController.h"

#include <QJsonObject>
#include <QtTest>

class TstRegisterRecord : public QObject {
    Q_OBJECT
private slots:
    void descriptionMasksIdentityAndCard()
    {
        // Only name, identity and card are set; every other field must print as empty text, never
        // as "(null)".
        RegisterModel m;
        m.setName(QStringLiteral("李云川"));
        m.setIdentityId(QStringLiteral("990101199001010028"));
        m.setBankCard(QStringLiteral("9901011234567890123"));
        const QString line = m.description();
        QVERIFY(!line.contains(QStringLiteral("990101199001010028")));
        QVERIFY(!line.contains(QStringLiteral("9901011234567890123")));
        // Masking keeps the first six and the last four characters: the 18-character identity gets
        // 8 stars and the 19-digit card 9.
        QVERIFY(line.contains(QStringLiteral("identityId = 990101********0028,")));
        QVERIFY(line.contains(QStringLiteral("bankCard = 990101*********0123,")));
        // The line opens with tel and cardProvince, both empty here.
        QVERIFY(line.startsWith(QStringLiteral("tel = ,cardProvince = ,")));
        QVERIFY(!line.contains(QStringLiteral("(null)")));
    }

    void maskNumber_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("masked");
        // Eleven or more characters keep six in front and four behind, so 11 characters get one
        // star; 10 or fewer are starred whole, and empty stays empty.
        QTest::newRow("18-digit identity") << "990101199001010028" << "990101********0028";
        QTest::newRow("11 characters") << "12345678901" << "123456*8901";
        QTest::newRow("10 characters masked whole") << "1234567890" << "**********";
        QTest::newRow("short") << "123" << "***";
        QTest::newRow("empty") << "" << "";
    }
    void maskNumber()
    {
        QFETCH(QString, number);
        QFETCH(QString, masked);
        QCOMPARE(onboarding::maskNumber(number), masked);
    }

    void replyValuesAreNeverNullText()
    {
        // A JSON null and a missing key both give a null QString; a number comes back as its
        // decimal text.
        const QJsonObject o{{QStringLiteral("a"), QJsonValue::Null}, {QStringLiteral("n"), 25}, {QStringLiteral("s"), QStringLiteral("x")}};
        QCOMPARE(onboarding::text(o, QStringLiteral("a")), QString());
        QCOMPARE(onboarding::text(o, QStringLiteral("missing")), QString());
        QCOMPARE(onboarding::text(o, QStringLiteral("n")), QStringLiteral("25"));
        QCOMPARE(onboarding::text(o, QStringLiteral("s")), QStringLiteral("x"));
    }

    void slotsFollowSameDayWithdrawal()
    {
        // With same-day withdrawal open there are seven slots and without it six; the credit-card
        // slot at 5 is only in the open set, which moves the licence slot from 5 to 6.
        const auto open = onboarding::photoSlots(true);
        const auto closed = onboarding::photoSlots(false);
        QCOMPARE(open.size(), 7);
        QCOMPARE(closed.size(), 6);
        QCOMPARE(open.at(5).title, QStringLiteral("信用卡(正面)照片"));
        // The licence slot is always the last; without same-day withdrawal it sits at 5.
        QCOMPARE(open.last().placeholder, QStringLiteral("执照"));
        QCOMPARE(closed.at(5).placeholder, QStringLiteral("执照"));
        QCOMPARE(closed.at(5).uploadKey, QStringLiteral("licensePhoto"));
    }

    void keptSize_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QSize>("kept");
        // Screen height 667 points.
        QTest::newRow("portrait 2448x3264") << QSize(2448, 3264) << QSize(500, 667);
        QTest::newRow("landscape 3264x2448") << QSize(3264, 2448) << QSize(667, 500);
        QTest::newRow("640x480 unchanged") << QSize(640, 480) << QSize(640, 480);
        QTest::newRow("640x640 unchanged") << QSize(640, 640) << QSize(640, 640);
        QTest::newRow("square 1000") << QSize(1000, 1000) << QSize(667, 667);
        QTest::newRow("one side 641") << QSize(641, 100) << QSize(667, 104);
    }
    void keptSize()
    {
        QFETCH(QSize, photo);
        QFETCH(QSize, kept);
        QCOMPARE(RegisterPhaseTwoViewController::keptSize(photo, 667), kept);
        // Drawing the photograph at the kept size must give exactly that size.
        const QImage drawn = RegisterPhaseTwoViewController::imageByScalingToSize(QImage(photo, QImage::Format_RGB32), kept);
        QCOMPARE(drawn.size(), kept);
    }
};

QTEST_MAIN(TstRegisterRecord)
#include "tst_register_record.moc"
