// The secret text: owns its characters, moves without a copy, wipes its
// storage in place, and keeps null and empty apart.
#include "SecretText.h"

#include <QtTest>

class TstSecretText : public QObject {
    Q_OBJECT

private slots:
    void clear_zeroes_the_characters_in_place()
    {
        pos::SecretText t = pos::SecretText::fromUtf8("6222021234567890123");
        // The pointer and size are saved before clear(), because the text is null afterwards.
        // Reading the pointer later is only meaningful because clear() zeroes the buffer where it
        // is instead of handing it back.
        const char* storage = t.constData();
        const qsizetype n = t.size();
        t.clear();
        QVERIFY(t.isNull());
        // The emptied buffer keeps its storage: every byte of it is zero.
        QCOMPARE(QByteArray(storage, n), QByteArray(n, '\0'));
    }

    void moves_hand_over_the_same_storage()
    {
        pos::SecretText a = pos::SecretText::fromUtf8("1917bd1e7f94c4fa");
        const char* storage = a.constData();
        // Equal pointers, not equal text, prove the move made no copy. The source is left both
        // null and empty.
        pos::SecretText b(std::move(a));
        QVERIFY(b.constData() == storage); // the same storage, not equal text
        QVERIFY(a.isNull());
        QVERIFY(a.isEmpty());
        pos::SecretText c;
        // Move assignment hands over the same buffer and leaves its source null.
        c = std::move(b);
        QVERIFY(c.constData() == storage);
        QVERIFY(b.isNull());
    }

    void a_clone_has_storage_of_its_own()
    {
        pos::SecretText a = pos::SecretText::fromUtf8("421060f863e266f6");
        // The clone gets a buffer of its own, so clearing a leaves b's characters intact.
        pos::SecretText b = a.clone();
        QVERIFY(b.constData() != a.constData());
        a.clear();
        QCOMPARE(b.latin1(), QLatin1StringView("421060f863e266f6"));
    }

    void take_wipes_the_callers_text_but_not_another_holders()
    {
        QString mine = QStringLiteral("123456");
        const QString other = mine; // shared
        // take() empties the caller's QString, yet other, which shared its data, still reads the
        // original digits.
        const pos::SecretText t = pos::SecretText::take(mine);
        QCOMPARE(t.latin1(), QLatin1StringView("123456"));
        QVERIFY(mine.isEmpty());
        QCOMPARE(other, QStringLiteral("123456"));
    }

    void null_and_empty_stay_apart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNull");
        QTest::addColumn<bool>("isEmpty");
        // A null string is null and empty, while "" is empty but not null. The non-ASCII row
        // checks that multi-byte text survives the round trip.
        QTest::newRow("null") << QString() << true << true;
        QTest::newRow("empty") << QStringLiteral("") << false << true;
        QTest::newRow("digits") << QStringLiteral("0123") << false << false;
        QTest::newRow("not ASCII") << QStringLiteral("无密码") << false << false;
    }
    void null_and_empty_stay_apart()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNull);
        QFETCH(bool, isEmpty);
        const pos::SecretText t = pos::SecretText::fromString(text);
        QCOMPARE(t.isNull(), isNull);
        QCOMPARE(t.isEmpty(), isEmpty);
        // The null/empty distinction must also survive copyToString() and clone().
        const QString back = t.copyToString();
        QCOMPARE(back.isNull(), isNull);
        QCOMPARE(back, text);
        QCOMPARE(t.clone().isNull(), isNull);
    }

    void hex_and_filler()
    {
        // hexOf writes each byte as two lowercase digits, so six bytes give twelve characters.
        const std::uint8_t pan[] = {0x62, 0x22, 0x02, 0x12, 0x34, 0x5f};
        const pos::SecretText hex = pos::SecretText::hexOf(pan, sizeof pan);
        QCOMPARE(hex.latin1(), QLatin1StringView("62220212345f"));
        // without('f') drops every 'f'; here only the last character goes, leaving 11 digits.
        QCOMPARE(hex.without('f').latin1(), QLatin1StringView("62220212345"));
        // With a count of 2, only the first two bytes are printed.
        QCOMPARE(pos::SecretText::hexOf(pan, 2, true).latin1(), QLatin1StringView("6222"));
        // Zero bytes give a null text, not an empty one.
        QVERIFY(pos::SecretText::hexOf(pan, 0).isNull());
        // mid(4, 4) starts at the fifth digit and mid(10) runs to the end. mid(20), past the
        // 12-digit end, is empty.
        QCOMPARE(hex.mid(4, 4).latin1(), QLatin1StringView("0212"));
        QCOMPARE(hex.mid(10).latin1(), QLatin1StringView("5f"));
        QVERIFY(hex.mid(20).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstSecretText)
#include "tst_secret_text.moc"
