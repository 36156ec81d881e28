// Field 54 of a balance answer: whole 20-character blocks only, each with its
// sign and currency; a short or malformed field gives no balance.
#include "AdditionalAmounts.h"

#include <QtTest>

class TstAdditionalAmounts : public QObject {
    Q_OBJECT
private slots:
    void balance_of_a_field_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("shown");
        QTest::newRow("credit yuan") << "1002156C000000123456" << true << qint64(123456) << "156" << "￥1234.56";
        QTest::newRow("debit shows negative") << "1002156D000000001230" << true << qint64(-1230) << "156" << "-￥12.30";
        QTest::newRow("zero") << "1002156C000000000000" << true << qint64(0) << "156" << "￥0.00";
        QTest::newRow("twelve nines") << "1002156C999999999999" << true << qint64(999999999999) << "156"
                                      << "￥9999999999.99";
        QTest::newRow("another currency keeps its code") << "1002840D000000000005" << true << qint64(-5) << "840"
                                                         << "-0.05 (840)";
        QTest::newRow("two blocks: the last one") << "1001156C0000000099991002156D000000000100" << true
                                                  << qint64(-100) << "156" << "-￥1.00";
        QTest::newRow("trailing part of a block ignored") << "1002156C000000123456100215" << true << qint64(123456)
                                                          << "156" << "￥1234.56";
        QTest::newRow("empty") << "" << false << qint64(0) << "" << "";
        QTest::newRow("short: 12 digits only") << "000000123456" << false << qint64(0) << "" << "";
        QTest::newRow("short by one") << "1002156C00000012345" << false << qint64(0) << "" << "";
        QTest::newRow("unknown sign") << "1002156X000000123456" << false << qint64(0) << "" << "";
        QTest::newRow("blank in the amount") << "1002156C0000001234 6" << false << qint64(0) << "" << "";
        QTest::newRow("letters in the currency") << "1002CNYC000000123456" << false << qint64(0) << "" << "";
        QTest::newRow("a bad first block spoils the field") << "1002156?0000000099991002156C000000000100" << false
                                                           << qint64(0) << "" << "";
    }
    void balance_of_a_field()
    {
        QFETCH(QString, field);
        QFETCH(bool, readable);
        QFETCH(qint64, cents);
        QFETCH(QString, currency);
        QFETCH(QString, shown);
        const auto b = additional_amounts::balance(field);
        QCOMPARE(bool(b), readable);
        if (!b)
            return;
        QCOMPARE(b->minorUnits, cents);
        QCOMPARE(b->currency, currency);
        QCOMPARE(additional_amounts::display(*b), shown);
        QCOMPARE(b->digits.size(), 12);
    }

    void every_block_is_read_in_order()
    {
        const auto all = additional_amounts::parse(QStringLiteral("1001156C0000000099991002156D000000000100"));
        QVERIFY(all);
        QCOMPARE(all->size(), 2);
        QCOMPARE(all->at(0).amountType, QStringLiteral("01"));
        QCOMPARE(all->at(0).minorUnits, qint64(9999));
        QCOMPARE(all->at(1).accountType, QStringLiteral("10"));
        QCOMPARE(all->at(1).amountType, QStringLiteral("02"));
    }
};

QTEST_MAIN(TstAdditionalAmounts)
#include "tst_additional_amounts.moc"
