// The result rows of the sale's screens, the response-code texts, the
// transaction parameter dictionary and the card-data XML document.
#include <ErrMsgMgr.h>
#include <LYTConfig.h>
#include <PurchaseProcess.h>
#include <TransactionUi.h>
#include <UnionPayMessageMaker.h>

#include <Settings.h>
#include <TestEnv.h>

#include <QtTest>

namespace {

// Builds the answer's field list from (index, value) pairs. A pair that createWithIndex does not
// accept is dropped without notice.
FieldList answerFields(const QList<QPair<int, QString>>& values)
{
    FieldList out;
    for (const auto& [i, v] : values)
        if (auto f = FieldVal::createWithIndex(i, v))
            out.push_back(std::move(*f));
    return out;
}

QString rowValue(const ResultRows& rows, const QString& label)
{
    for (const auto& r : rows)
        if (r.value(0) == label)
            return r.value(1);
    return QStringLiteral("<absent>");
}

// Returns the first cells of the rows, in order, so that a test can compare the exact order of the
// rows.
QStringList labels(const ResultRows& rows)
{
    QStringList out;
    for (const auto& r : rows)
        out << r.value(0);
    return out;
}

// Sets up the terminal's tariff. Failure rows take their merchant number (898310000000001) and
// terminal number (10000001) from here, while success rows take theirs from the TransactionUi
// hooks.
void configure()
{
    Tariff t;
    t.setMerchantID(QStringLiteral("898310000000001"));
    t.setTerminalID(QStringLiteral("10000001"));
    t.setMerchantName(QStringLiteral("维塔便利店"));
    t.setT0IP(QStringLiteral("127.0.0.1"));
    t.setT0Port(QStringLiteral("7000"));
    t.setT1IP(QStringLiteral("127.0.0.1"));
    t.setT1Port(QStringLiteral("7001"));
    t.setFee(QStringLiteral("0.006_25"));
    t.setSrc(QStringLiteral("00"));
    LYTConfig::initWithTariff(t);
}

} // namespace

// QtTest calls init() before every data row, so each row gets a fresh environment, configuration,
// card number and request state.
class TstSaleLists : public QObject {
    Q_OBJECT
private slots:
    void init();
    void response_code_table_holds_every_code_data();
    void response_code_table_holds_every_code();
    void card_number_mask_data();
    void card_number_mask();
    void host_date_takes_the_year_of_the_request_data();
    void host_date_takes_the_year_of_the_request();
    void success_rows_follow_the_answer_data();
    void success_rows_follow_the_answer();
    void failure_rows_data();
    void failure_rows();
    void parameter_dictionary();
    void xml_of_a_new_record_holds_the_defaults_and_the_mac();
    void xml_groups_attributes_and_leaves_out_empty_values_data();
    void xml_groups_attributes_and_leaves_out_empty_values();
    void xml_escapes_values();
    void xml_copy_round_trips_a_record();

private:
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<PurchaseProcess> m_sale;
};

void TstSaleLists::init()
{
    m_env = std::make_unique<TestEnv>();
    // The certificate and the shared configuration are reset before configure(), so initWithTariff
    // does not start from an earlier test's tariff.
    LYTCertificate::shareLYTCertificate()->reset();
    LYTConfig::resetShared();
    configure();
    SaleUi::shared().reset();
    // Both success and failure rows show this merchant name under 商户名称.
    SaleUi::shared().merchantName = [] { return QStringLiteral("维塔便利店"); };
    // This value appears in the failure rows under 商户手机号.
    pos::Settings::shared().setValue(QStringLiteral("mobile"), QStringLiteral("13800000000"));
    // With no card info, the failure rows show 发卡行 present but empty. The success test sets its
    // own card info.
    SwipDataCache::sharedSwipData()->setCardInfo(nullptr);
    m_sale = std::make_unique<PurchaseProcess>();
    m_sale->setAmount(QStringLiteral("000000012345"));
    auto info = std::make_shared<SwipeInfo>();
    info->setPlainAccount(pos::SecretText::fromString(QStringLiteral("6222021234567890123")));
    m_sale->setSwipeInfo(info);
    // Sets the request time (2026-12-14 14:25:30), batch 100003 and trace 100042. These values
    // come back as 批次号, as 凭证号 and 流水号, as the fallback date, and in tran_id, tran_num, tran_date
    // and tran_time.
    m_sale->setRequestState(QDateTime(QDate(2026, 12, 14), QTime(14, 25, 30)), QStringLiteral("100003"),
                            QStringLiteral("100042"));
}

void TstSaleLists::response_code_table_holds_every_code_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("approved") << "00" << "pos机交易成功承兑或交易成功";
    QTest::newRow("insufficient funds") << "51" << "余额不足，请查询帐户内余额不足，小额刷卡";
    QTest::newRow("MAC error") << "A0" << "校验错，请重新签到再作交易";
    QTest::newRow("own no-answer code") << "1000" << "手机网络不畅,未收到系统应答";
    QTest::newRow("host side W2") << "W2" << "此卡是外卡，暂不支持外卡交易";
    QTest::newRow("risk") << "R1" << "风险交易";
}

void TstSaleLists::response_code_table_holds_every_code()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    const auto& table = ErrMsgMgr::sharedErrMsgMgr()->transErrDictionary();
    // The size is checked in every row, so adding or removing any code in the table fails all
    // rows.
    QCOMPARE(table.size(), 78);
    QCOMPARE(table.value(code), text);
}

void TstSaleLists::card_number_mask_data()
{
    QTest::addColumn<QString>("pan");
    QTest::addColumn<QString>("masked");
    QTest::newRow("19 digits") << "6222021234567890123" << "622202*****0123";
    QTest::newRow("16 digits") << "6222021234567890" << "622202*****7890";
    QTest::newRow("10 digits") << "1234567890" << "123456*****7890";
    QTest::newRow("8 digits: no digit twice") << "12345678" << "1234*****5678";
    QTest::newRow("3 digits") << "123" << "*****123";
    QTest::newRow("empty") << "" << "*****";
}

void TstSaleLists::card_number_mask()
{
    QFETCH(QString, pan);
    QFETCH(QString, masked);
    QCOMPARE(PurchaseProcess::maskCardNumber(pan), masked);
}

void TstSaleLists::host_date_takes_the_year_of_the_request_data()
{
    QTest::addColumn<QDateTime>("request");
    QTest::addColumn<QString>("mmdd");
    QTest::addColumn<QString>("text");
    QTest::newRow("same day") << QDateTime(QDate(2026, 12, 14), QTime(14, 25, 30)) << "1214" << "2026-12-14 14:25:31";
    QTest::newRow("answer after new year")
        << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)) << "0101" << "2027-01-01 14:25:31";
    QTest::newRow("host still in the old year")
        << QDateTime(QDate(2027, 1, 1), QTime(0, 0, 1)) << "1231" << "2026-12-31 14:25:31";
    QTest::newRow("29 February of a leap year") << QDateTime(QDate(2028, 2, 29), QTime(8, 0)) << "0229"
                                                << "2028-02-29 14:25:31";
    QTest::newRow("not a date") << QDateTime(QDate(2026, 6, 1), QTime(8, 0)) << "1332" << "";
}

void TstSaleLists::host_date_takes_the_year_of_the_request()
{
    QFETCH(QDateTime, request);
    QFETCH(QString, mmdd);
    QFETCH(QString, text);
    // The time of day in the text always comes from the host's 142531, never from the request
    // time. That is why "same day" shows :31 where the request had :30.
    QCOMPARE(PurchaseProcess::hostDateText(mmdd, QStringLiteral("142531"), request), text);
}

void TstSaleLists::success_rows_follow_the_answer_data()
{
    QTest::addColumn<QList<int>>("fields");
    QTest::addColumn<QStringList>("labels");
    const QStringList head{"商户名称", "商户编号", "终端编号", "卡号", "发卡行", "交易类别"};
    const QStringList tail{"交易金额", "交易位置"};
    QTest::newRow("full answer") << QList<int>{12, 13, 37, 38, 39, 60}
                                 << head + QStringList{"参考号", "批次号", "授权码", "凭证号", "流水号", "日期/时间"} + tail;
    QTest::newRow("no 38, no 60") << QList<int>{12, 13, 37, 39}
                                  << head + QStringList{"参考号", "凭证号", "流水号", "日期/时间"} + tail;
    QTest::newRow("field 13 alone: no date") << QList<int>{13, 39} << head + QStringList{"凭证号", "流水号"} + tail;
    // A lost answer, re-confirmed: what the sale knows by itself is still shown.
    QTest::newRow("no answer fields (re-confirmed lost answer)")
        << QList<int>{} << head + QStringList{"批次号", "凭证号", "流水号", "日期/时间"} + tail;
}

void TstSaleLists::success_rows_follow_the_answer()
{
    QFETCH(QList<int>, fields);
    QFETCH(QStringList, labels);
    // Field 39 is "00" in every row that has fields; each row picks only the indexes it lists.
    const QMap<int, QString> values{{12, "142531"}, {13, "1214"},  {37, "261214000001"},
                                    {38, "123456"}, {39, "00"},    {60, "22100003000"}};
    QList<QPair<int, QString>> chosen;
    for (int f : fields)
        chosen.append({f, values.value(f)});
    TransactionUi::shared().reset();
    // On success rows the merchant number and the terminal number come from these hooks; the
    // terminal number is the reader's CSN, not the tariff's terminal ID.
    TransactionUi::shared().merchantIdentifier = [] { return QStringLiteral("100000000000001"); };
    TransactionUi::shared().currentReaderCsn = [] { return QStringLiteral("QDM00000001"); };
    auto bin = std::make_shared<CardInfo>();
    bin->setIssName(QStringLiteral("中国工商银行"));
    SwipDataCache::sharedSwipData()->setCardInfo(bin);

    const ResultRows rows = m_sale->createResultList(answerFields(chosen));
    // Every row has exactly two cells: a label and a value.
    for (const auto& r : rows)
        QCOMPARE(r.size(), 2);
    QCOMPARE(::labels(rows), labels);
    QCOMPARE(rowValue(rows, "商户名称"), QStringLiteral("维塔便利店"));
    QCOMPARE(rowValue(rows, "商户编号"), QStringLiteral("100000000000001"));
    QCOMPARE(rowValue(rows, "终端编号"), QStringLiteral("QDM00000001"));
    QCOMPARE(rowValue(rows, "卡号"), QStringLiteral("622202*****0123"));
    QCOMPARE(rowValue(rows, "发卡行"), QStringLiteral("中国工商银行"));
    QCOMPARE(rowValue(rows, "交易类别"), QStringLiteral("消费/SALE"));
    // Both 凭证号 and 流水号 show the trace 100042 given to setRequestState. The answer fields never
    // supply it.
    QCOMPARE(rowValue(rows, "凭证号"), QStringLiteral("100042"));
    QCOMPARE(rowValue(rows, "流水号"), QStringLiteral("100042"));
    // The amount 000000012345 is read as minor units: 12345 becomes ￥123.45.
    QCOMPARE(rowValue(rows, "交易金额"), QStringLiteral("￥123.45"));
    // 交易位置 is present with an empty value. An empty QString differs from the "<absent>" marker.
    QCOMPARE(rowValue(rows, "交易位置"), QString());
    // The sale's own batch number, also when the terminal's has moved on since.
    if (fields.contains(60) || fields.isEmpty())
        QCOMPARE(rowValue(rows, "批次号"), QStringLiteral("100003"));
    if (fields.contains(12) && fields.contains(13))
        QCOMPARE(rowValue(rows, "日期/时间"), QStringLiteral("2026-12-14 14:25:31"));
    if (fields.isEmpty()) // the moment of the request
        QCOMPARE(rowValue(rows, "日期/时间"), QStringLiteral("2026-12-14 14:25:30"));
    // The hooks are cleared again so they do not carry over into later tests.
    TransactionUi::shared().reset();
}

void TstSaleLists::failure_rows_data()
{
    QTest::addColumn<QList<int>>("fields");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("descr");
    // If no answer came, the date is the request time. An empty code shows as "-" with the
    // description, or with the generic text when the description is empty too. A code that is not
    // in the table gets the fallback text. Field 39, when present, gives the code, and the date
    // then needs fields 12 and 13.
    QTest::addColumn<QStringList>("tail"); // date, code, reason
    QTest::newRow("no answer, own code")
        << QList<int>{} << "1000" << "" << QStringList{"2026-12-14 14:25:30", "1000", "手机网络不畅,未收到系统应答"};
    QTest::newRow("no answer, unknown code") << QList<int>{} << "7777" << ""
                                             << QStringList{"2026-12-14 14:25:30", "7777", "未识别错误"};
    QTest::newRow("no answer, description only") << QList<int>{} << "" << "通信失败"
                                                 << QStringList{"2026-12-14 14:25:30", "-", "通信失败"};
    QTest::newRow("no answer, nothing") << QList<int>{} << "" << ""
                                        << QStringList{"2026-12-14 14:25:30", "-", "未知错误"};
    QTest::newRow("declined 51") << QList<int>{12, 13, 39} << "" << ""
                                 << QStringList{"2026-12-14 14:25:31", "51", "余额不足，请查询帐户内余额不足，小额刷卡"};
    QTest::newRow("declined outside the table, no host date")
        << QList<int>{39} << "" << "" << QStringList{"<absent>", "Z9", "未识别错误"};
}

void TstSaleLists::failure_rows()
{
    QFETCH(QList<int>, fields);
    QFETCH(QString, code);
    QFETCH(QString, descr);
    QFETCH(QStringList, tail);
    const QMap<int, QString> values{{12, "142531"}, {13, "1214"},
                                    {39, QTest::currentDataTag() == QByteArray("declined 51") ? "51" : "Z9"}};
    QList<QPair<int, QString>> chosen;
    for (int f : fields)
        chosen.append({f, values.value(f)});
    // The declined rows pass an empty code, so the code shown there comes from the answer's field
    // 39.
    const ResultRows rows = m_sale->createResultListForFailedByList(answerFields(chosen), code, descr);
    QCOMPARE(rowValue(rows, "商户名称"), QStringLiteral("维塔便利店"));
    // The merchant and terminal numbers come from the tariff set in configure(), not from the
    // TransactionUi hooks.
    QCOMPARE(rowValue(rows, "商户编号"), QStringLiteral("898310000000001"));
    QCOMPARE(rowValue(rows, "终端编号"), QStringLiteral("10000001"));
    QCOMPARE(rowValue(rows, "商户手机号"), QStringLiteral("13800000000"));
    QCOMPARE(rowValue(rows, "卡号"), QStringLiteral("622202*****0123"));
    QCOMPARE(rowValue(rows, "发卡行"), QString());
    QCOMPARE(rowValue(rows, "交易金额"), QStringLiteral("￥123.45"));
    QCOMPARE(rowValue(rows, "日期/时间"), tail.at(0));
    QCOMPARE(rowValue(rows, "失败原因码"), tail.at(1));
    QCOMPARE(rowValue(rows, "失败原因"), tail.at(2));
    // The reason is always the last row.
    QCOMPARE(rows.last().value(0), QStringLiteral("失败原因"));
}

void TstSaleLists::parameter_dictionary()
{
    // tran_id joins the sale's batch 100003 and field 37 with "-". tran_date and tran_time split
    // the request time 2026-12-14 14:25:30.
    const TransParams p = m_sale->transParamsFor(answerFields({{37, "261214000001"}, {39, "00"}}));
    QCOMPARE(p.value("tran_id"), QStringLiteral("100003-261214000001"));
    QCOMPARE(p.value("tran_num"), QStringLiteral("100042"));
    QCOMPARE(p.value("tran_date"), QStringLiteral("20261214"));
    QCOMPARE(p.value("tran_time"), QStringLiteral("142530"));
    QCOMPARE(p.value("tran_type"), QStringLiteral("1"));
    QCOMPARE(p.value("tran_flag"), QStringLiteral("0"));
    QCOMPARE(p.value("merchant_no"), QStringLiteral("898310000000001"));
    QCOMPARE(p.value("termianl_no"), QStringLiteral("10000001"));
    // Exactly eight keys, so the answer's field 39 adds no entry of its own.
    QCOMPARE(p.size(), 8);
}

void TstSaleLists::xml_of_a_new_record_holds_the_defaults_and_the_mac()
{
    SwipeInfo info;
    info.setMac(QStringLiteral("1A2B3C4D"));
    // A record with only a MAC set still gets the two fixed elements inside the transaction. The
    // MAC follows the transaction, and the transaction type is written as an attribute.
    QCOMPARE(UnionPayMessageMaker::generationMessageDataWithSwipeInfo(&info, QStringLiteral("T")),
             QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                            "<cupMobile application=\"UPCards\" version=\"1.01\">"
                            "<transaction type=\"T\"><securityChipTp>51</securityChipTp><SpId>0001</SpId></transaction>"
                            "<mac>1A2B3C4D</mac></cupMobile>"));
    // No record gives a null string, not only an empty one.
    QVERIFY(UnionPayMessageMaker::generationMessageDataWithSwipeInfo(nullptr, QStringLiteral("T")).isNull());
}

void TstSaleLists::xml_groups_attributes_and_leaves_out_empty_values_data()
{
    QTest::addColumn<QStringList>("setValues"); // name=value pairs of the record
    QTest::addColumn<QString>("inner");         // the transaction's content before securityChipTp
    QTest::newRow("merchant attributes in order")
        << QStringList{"merchantCountry=156", "encMerchantID=M1", "merchantName=Shop"}
        << "<merchant id=\"M1\" name=\"Shop\" country=\"156\"/>";
    QTest::newRow("amount with currency") << QStringList{"encAmount=AB12", "encCurrency=156"}
                                          << "<transAmount currency=\"156\">AB12</transAmount>";
    QTest::newRow("currency alone: empty element") << QStringList{"encCurrency=156"}
                                                   << "<transAmount currency=\"156\"/>";
    QTest::newRow("empty texts left out") << QStringList{"encAccount=", "encPin=", "time=20261214142530"}
                                          << "<submitTime>20261214142530</submitTime>";
    QTest::newRow("document order") << QStringList{"encTrack2=T2", "encAccount=A1", "encPin=P1", "csn=C1"}
                                    << "<accountNumber1>A1</accountNumber1><pin>P1</pin><track2Data>T2</track2Data>"
                                       "<cardSerialNumber>C1</cardSerialNumber>";
}

void TstSaleLists::xml_groups_attributes_and_leaves_out_empty_values()
{
    QFETCH(QStringList, setValues);
    QFETCH(QString, inner);
    SwipeInfo info;
    for (const auto& kv : setValues) {
        // The split is at the first '=', so "encAccount=" sets an empty value.
        const int eq = kv.indexOf('=');
        // setValueForKey reports whether it knows the key, so a misspelt key fails the row here
        // instead of being left out of the XML unnoticed.
        QVERIFY(info.setValueForKey(kv.left(eq), kv.mid(eq + 1)));
    }
    info.setMac(QStringLiteral("M"));
    const QString xml = UnionPayMessageMaker::generationMessageDataWithSwipeInfo(&info, QStringLiteral("PUR"));
    // The record's elements must start right after the opening transaction tag and end just before
    // securityChipTp, so the fixed elements always come after them.
    QVERIFY2(xml.contains(QStringLiteral("<transaction type=\"PUR\">") + inner + QStringLiteral("<securityChipTp>")),
             qPrintable(xml));
    QVERIFY(xml.endsWith(QStringLiteral("</transaction><mac>M</mac></cupMobile>")));
    QVERIFY(!xml.contains(QStringLiteral("track3Data")));
}

void TstSaleLists::xml_escapes_values()
{
    SwipeInfo info;
    // The name goes into an attribute and the DC data into element text. Both must have &, < and >
    // escaped, and the attribute must also escape the quote.
    info.setMerchantName(QStringLiteral("A&B <\"shop\">"));
    info.setDcData(pos::SecretText::fromString(QStringLiteral("9F26<x>")));
    const QString xml = UnionPayMessageMaker::generationMessageDataWithSwipeInfo(&info, QStringLiteral("T"));
    QVERIFY2(xml.contains(QStringLiteral("<merchant name=\"A&amp;B &lt;&quot;shop&quot;&gt;\"/>")), qPrintable(xml));
    QVERIFY(xml.contains(QStringLiteral("<DCData>9F26&lt;x&gt;</DCData></transaction>")));
}

void TstSaleLists::xml_copy_round_trips_a_record()
{
    SwipeInfo info;
    info.setEncAccount(pos::SecretText::fromString(QStringLiteral("ACC")));
    info.setDcData(pos::SecretText::fromString(QStringLiteral("DC")));
    info.setTime(QStringLiteral("20261214142530"));
    const EncCUPInfo copy(info);
    // The copy is keyed by the XML element names, not by the record's setter names. A value that
    // was never set reads as null.
    QCOMPARE(copy.value(QStringLiteral("accountNumber1")), QStringLiteral("ACC"));
    QCOMPARE(copy.value(QStringLiteral("submitTime")), QStringLiteral("20261214142530"));
    QVERIFY(copy.value(QStringLiteral("track3Data")).isNull());
    const SwipeInfoPtr back = copy.genSwipeInfo();
    QCOMPARE(back->encAccount().copyToString(), QStringLiteral("ACC"));
    QCOMPARE(back->dcData().copyToString(), QStringLiteral("DC"));
    // The record rebuilt by genSwipeInfo keeps the account and the DC data, and it reports IC
    // mode.
    QVERIFY(back->isICMode());
}

QTEST_MAIN(TstSaleLists)
#include "tst_sale_lists.moc"
