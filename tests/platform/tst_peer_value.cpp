// Reply values read by their JSON type, and the integer value of a text.
#include "PeerValue.h"

#include <QJsonDocument>
#include <QtTest>
#include <limits>

class TstPeerValue : public QObject {
    Q_OBJECT
private slots:
    void value_data()
    {
        // Each row gives a JSON reply, the key to read, whether peer::value must give a non-null
        // string, and the exact text expected. value() checks all three.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("text");
        // The lambda keeps each row on one line. The key passes through QString::fromLatin1, so
        // keys here must stay ASCII.
        auto row = [](const char* name, const char* json, const char* key, bool present, const QString& text) {
            QTest::newRow(name) << QByteArray(json) << QString::fromLatin1(key) << present << text;
        };
        // Text values come back untouched, surrounding blanks included, so any trimming is left to
        // the caller.
        row("string as it is", R"({"v":" 登录成功 "})", "v", true, QStringLiteral(" 登录成功 "));
        // An empty string is present: the result is empty but not null. Null is kept for values
        // that are absent or cannot be shown as text.
        row("empty string", R"({"v":""})", "v", true, QString(""));
        row("string of digits keeps its zeros", R"({"v":"0000"})", "v", true, QStringLiteral("0000"));
        row("integer", R"({"v":1001})", "v", true, QStringLiteral("1001"));
        row("negative integer", R"({"v":-42})", "v", true, QStringLiteral("-42"));
        // Leading zeros make the whole document invalid JSON. present=false is then checked on the
        // parse-failure path in value().
        row("zero written as 0000", R"({"v":0000})", "v", false, QString());
        // This is 2^53+1, which a double would round to 9007199254740992. The row therefore needs
        // the integer's exact digits.
        row("integer beyond double precision", R"({"v":9007199254740993})", "v", true, QStringLiteral("9007199254740993"));
        row("largest 64-bit integer", R"({"v":9223372036854775807})", "v", true, QStringLiteral("9223372036854775807"));
        row("smallest 64-bit integer", R"({"v":-9223372036854775808})", "v", true, QStringLiteral("-9223372036854775808"));
        // Past 64 bits only the double's nearest value, about 1.2345678901234568e22, remains. The
        // row expects it written out in full with zeros, not in exponent form.
        row("integer past 64 bits, no exponent", R"({"v":12345678901234567890123})", "v", true,
            QStringLiteral("12345678901234568000000"));
        row("fraction", R"({"v":5000.5})", "v", true, QStringLiteral("5000.5"));
        row("amount with a zero cent", R"({"v":0.05})", "v", true, QStringLiteral("0.05"));
        // Small fractions are expected as plain decimal digits, never in exponent notation.
        row("small fraction, no exponent", R"({"v":1e-7})", "v", true, QStringLiteral("0.0000001"));
        row("exponent written integer", R"({"v":1e3})", "v", true, QStringLiteral("1000"));
        // Booleans are expected as "1" and "0", not as words.
        row("true", R"({"v":true})", "v", true, QStringLiteral("1"));
        row("false", R"({"v":false})", "v", true, QStringLiteral("0"));
        row("null", R"({"v":null})", "v", false, QString());
        row("missing", R"({"w":"x"})", "v", false, QString());
        // Arrays and objects have no text form, so the result is a null string, even when they are
        // empty or nested.
        row("array", R"({"v":["登录成功","x"]})", "v", false, QString());
        row("empty array", R"({"v":[]})", "v", false, QString());
        row("object", R"({"v":{"rspMsg":"x"}})", "v", false, QString());
        row("nested object", R"({"v":{"a":{"b":[1,{"c":null}]}}})", "v", false, QString());
    }
    void value()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, key);
        QFETCH(bool, present);
        QFETCH(QString, text);
        QJsonParseError err{};
        const QJsonObject o = QJsonDocument::fromJson(json, &err).object();
        // When parsing fails, only the row's present flag is checked, since there is no object to
        // read.
        if (err.error != QJsonParseError::NoError) {
            // "0000" is not a JSON number: the whole reply is unreadable.
            QVERIFY(!present);
            return;
        }
        const QString v = peer::value(o, key);
        // isNull() keeps "missing" apart from an empty string that is present.
        QCOMPARE(v.isNull(), !present);
        QCOMPARE(v, text);
        // The overload taking a QJsonValue must agree with the object-and-key form. For a missing
        // key, o.value(key) is Undefined and must also give null.
        QCOMPARE(peer::value(o.value(key)), v);
    }

    void nestedObjectValues()
    {
        const QJsonObject o = QJsonDocument::fromJson(
            R"({"shopperinform":{"t0Fee":0.38,"openT+0":"0","feelist":[{"FEE":"0.6"}]},"list":["a"]})").object();
        const QJsonObject p = peer::object(o, QStringLiteral("shopperinform"));
        QCOMPARE(peer::value(p, QStringLiteral("t0Fee")), QStringLiteral("0.38"));
        QCOMPARE(peer::value(p, QStringLiteral("openT+0")), QStringLiteral("0"));
        // An array under a key yields a null string, as in the value() rows.
        QVERIFY(peer::value(p, QStringLiteral("feelist")).isNull());
        // A value that is not an object gives an empty one, never a failure.
        QVERIFY(peer::object(o, QStringLiteral("list")).isEmpty());
        QVERIFY(peer::object(o, QStringLiteral("absent")).isEmpty());
    }

    // Taken together, these rows fix a prefix parse: optional leading blanks, then at most one
    // sign directly followed by ASCII digits, stopping at the first other character, with results
    // clamped to the 64-bit range.
    void integerValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        constexpr qint64 kMax = std::numeric_limits<qint64>::max();
        constexpr qint64 kMin = std::numeric_limits<qint64>::min();
        QTest::newRow("plain") << QStringLiteral("5000") << qint64(5000);
        QTest::newRow("amount with decimals") << QStringLiteral("5000.00") << qint64(5000);
        // The fraction is cut off, not rounded, so 4999.99 gives 4999.
        QTest::newRow("decimals dropped, not rounded") << QStringLiteral("4999.99") << qint64(4999);
        QTest::newRow("letters") << QStringLiteral("abc") << qint64(0);
        QTest::newRow("empty") << QString() << qint64(0);
        QTest::newRow("blanks only") << QStringLiteral("   ") << qint64(0);
        QTest::newRow("leading blanks") << QStringLiteral("  \t12") << qint64(12);
        QTest::newRow("leading zeros") << QStringLiteral("0003") << qint64(3);
        QTest::newRow("3.0 pages") << QStringLiteral("3.0") << qint64(3);
        QTest::newRow("plus sign") << QStringLiteral("+7") << qint64(7);
        QTest::newRow("minus sign") << QStringLiteral("-7") << qint64(-7);
        QTest::newRow("digits then letters") << QStringLiteral("12abc") << qint64(12);
        QTest::newRow("sign alone") << QStringLiteral("-") << qint64(0);
        // A blank between the sign and the digits ends the parse before any digit, giving 0.
        QTest::newRow("sign then blank") << QStringLiteral("- 5") << qint64(0);
        QTest::newRow("two signs") << QStringLiteral("+-5") << qint64(0);
        QTest::newRow("blank inside") << QStringLiteral("1 2") << qint64(1);
        // Only the digits before the 'e' count, so "1e3" gives 1, not 1000.
        QTest::newRow("exponent not read") << QStringLiteral("1e3") << qint64(1);
        QTest::newRow("leading point") << QStringLiteral(".5") << qint64(0);
        // Only ASCII 0-9 count as digits.
        QTest::newRow("full-width digits are not digits") << QStringLiteral("５") << qint64(0);
        QTest::newRow("error code 0000") << QStringLiteral("0000") << qint64(0);
        QTest::newRow("error code 0001") << QStringLiteral("0001") << qint64(1);
        QTest::newRow("largest") << QStringLiteral("9223372036854775807") << kMax;
        // One past the maximum clamps to kMax instead of wrapping to kMin.
        QTest::newRow("past the largest stays there") << QStringLiteral("9223372036854775808") << kMax;
        QTest::newRow("far past the largest") << QStringLiteral("99999999999999999999999") << kMax;
        QTest::newRow("smallest") << QStringLiteral("-9223372036854775808") << kMin;
        QTest::newRow("past the smallest stays there") << QStringLiteral("-9223372036854775809") << kMin;
    }
    void integerValue()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QCOMPARE(peer::integerValue(text), value);
    }

    // The object form reads text values like integerValue(text) and truncates numbers toward zero,
    // so 3.9 gives 3. Null, missing, array and object values all give 0.
    void integerValueOfReplyValues_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("value");
        QTest::newRow("text") << QByteArray(R"({"v":"5000.00"})") << qint64(5000);
        QTest::newRow("number") << QByteArray(R"({"v":3})") << qint64(3);
        QTest::newRow("fractional number") << QByteArray(R"({"v":3.9})") << qint64(3);
        QTest::newRow("null") << QByteArray(R"({"v":null})") << qint64(0);
        QTest::newRow("missing") << QByteArray(R"({})") << qint64(0);
        QTest::newRow("array") << QByteArray(R"({"v":[5]})") << qint64(0);
        QTest::newRow("object") << QByteArray(R"({"v":{"v":5}})") << qint64(0);
    }
    void integerValueOfReplyValues()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, value);
        QCOMPARE(peer::integerValue(QJsonDocument::fromJson(json).object(), QStringLiteral("v")), value);
    }

    void codeAndMessage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // Code and message are joined with '|' when both are non-blank. Otherwise the one
        // non-blank part is shown alone.
        QTest::newRow("both") << QStringLiteral("1002") << QStringLiteral("无记录") << QStringLiteral("1002|无记录");
        QTest::newRow("code only") << QStringLiteral("1002") << QString() << QStringLiteral("1002");
        QTest::newRow("message only") << QString() << QStringLiteral("无记录") << QStringLiteral("无记录");
        QTest::newRow("neither") << QString() << QString() << QStringLiteral("失败");
        // A code of one blank counts as none, so the fallback text is shown.
        QTest::newRow("blanks count as none") << QStringLiteral(" ") << QStringLiteral("") << QStringLiteral("失败");
    }
    void codeAndMessage()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(peer::codeAndMessage(code, message, QStringLiteral("失败")), shown);
    }
};

// Only QtCore is needed; no GUI application is created.
QTEST_GUILESS_MAIN(TstPeerValue)
#include "tst_peer_value.moc"
