// The card-read record, the card-BIN record and the current-sale cache.
#include <SwipeInfo.h>

#include <QtTest>

class TstSwipeInfo : public QObject {
    Q_OBJECT
private slots:
    void new_record_has_only_its_two_constants();
    void join_mac_skips_empty_values_data();
    void join_mac_skips_empty_values();
    void empty_pin_block_differs_from_no_pin_step();
    void plain_fields_find_their_encrypted_twins_by_name();
    void new_card_read_or_failed_lookup_drops_previous_bin_record();
    void card_read_reply_replaces_current_card_number();
    void secret_fields_are_handed_over_not_copied();
};

void TstSwipeInfo::new_record_has_only_its_two_constants()
{
    // A default record has only spID and securityChipTp preset, and every other field reads back
    // as a null QString, not just an empty one; the loop skips those two names.
    SwipeInfo s;
    QCOMPARE(s.spID(), QStringLiteral("0001"));
    QCOMPARE(s.securityChipTp(), QStringLiteral("51"));
    QVERIFY(!s.isICMode());
    for (const QString& name : SwipeInfo::textFieldNames())
        if (name != QLatin1String("spID") && name != QLatin1String("securityChipTp"))
            QVERIFY2(s.valueForKey(name).isNull(), qPrintable(name));
    // The name table has exactly 35 entries, so adding or dropping a field without updating this
    // test fails here.
    QCOMPARE(SwipeInfo::textFieldNames().size(), 35);
}

void TstSwipeInfo::join_mac_skips_empty_values_data()
{
    QTest::addColumn<QStringList>("assignments"); // name=value
    QTest::addColumn<QString>("joined");
    QTest::newRow("time and csn") << QStringList{"time=20261214142530", "csn=SN0001"} << "20261214142530 SN0001";
    QTest::newRow("nothing set") << QStringList{} << "";
    // Empty values are left out of the join entirely: five assignments, two of them empty, give
    // three words with single blanks between them.
    QTest::newRow("empty values leave no double blanks")
        << QStringList{"time=T", "encMerchantID=", "encAccount=ACC", "csn=", "dcData=9F26"} << "T ACC 9F26";
    // The expected text shows the fixed join order: time, encMerchantID, encTerminalID,
    // encOrderID, encAmount, encCurrency, encAccount, encTrack2, csn, encAccount2, encExpireDate,
    // icNumber, dcData. That is 13 fields, whatever order they were set in.
    QTest::newRow("order is fixed, not assignment order")
        << QStringList{"dcData=D", "icNumber=001", "encExpireDate=E", "encAccount2=A2", "csn=C", "encTrack2=T2",
                       "encAccount=A", "encCurrency=CU", "encAmount=AM", "encOrderID=O", "encTerminalID=TI",
                       "encMerchantID=MI", "time=TM"}
        << "TM MI TI O AM CU A T2 C A2 E 001 D";
    // plainAccount and mac can be set by name but are not part of the join, so the result stays
    // empty.
    QTest::newRow("fields outside the join are ignored") << QStringList{"plainAccount=6222", "mac=M"} << "";
}

void TstSwipeInfo::join_mac_skips_empty_values()
{
    QFETCH(QStringList, assignments);
    QFETCH(QString, joined);
    SwipeInfo s;
    for (const QString& a : assignments) {
        // Splitting "csn=" still gives two parts, the second an empty string; that is how the
        // empty values above are set.
        const auto parts = a.split(QLatin1Char('='));
        // setValueForKey returns false for an unknown name, so a misspelt row fails here instead
        // of silently joining less.
        QVERIFY(s.setValueForKey(parts[0], parts[1]));
    }
    QCOMPARE(s.joinMac(), joined);
    // With nothing set, joinMac returns an empty string that is not null.
    QVERIFY(!s.joinMac().isNull());
}

void TstSwipeInfo::empty_pin_block_differs_from_no_pin_step()
{
    // noStep never had a PIN block set; noPin got an empty one, so a null block and an empty block
    // read differently.
    SwipeInfo noStep;
    SwipeInfo noPin;
    noPin.setEncPin(pos::SecretText::fromString(QStringLiteral("")));
    QVERIFY(noStep.encPin().isNull());
    QVERIFY(!noPin.encPin().isNull());
    QVERIFY(noPin.encPin().isEmpty());
    // A shared record: one holder's write is seen by the others.
    auto shared = std::make_shared<SwipeInfo>();
    // SwipeInfoPtr accepts a std::shared_ptr<SwipeInfo>, so both names point at one record.
    SwipeInfoPtr other = shared;
    shared->setMac(QStringLiteral("ABCD1234"));
    QCOMPARE(other->mac(), QStringLiteral("ABCD1234"));
}

void TstSwipeInfo::plain_fields_find_their_encrypted_twins_by_name()
{
    int twins = 0;
    // Each field named "plain..." must have an "enc..." twin with the same rest of the name, e.g.
    // plainAccount and encAccount; there are exactly ten such pairs.
    for (const QString& name : SwipeInfo::textFieldNames()) {
        if (!name.startsWith(QLatin1String("plain")))
            continue;
        const QString twin = SwipeInfo::twinName(name);
        QVERIFY2(!twin.isNull(), qPrintable(name));
        QCOMPARE(twin, QStringLiteral("enc") + name.mid(5));
        ++twins;
    }
    QCOMPARE(twins, 10);
    // A name without the "plain" prefix has no twin, and twinName gives a null string.
    QVERIFY(SwipeInfo::twinName(QStringLiteral("serviceCode")).isNull());
    SwipeInfo s;
    // Unknown names are rejected, not stored as extra fields.
    QVERIFY(!s.setValueForKey(QStringLiteral("noSuchField"), QStringLiteral("x")));
}

void TstSwipeInfo::new_card_read_or_failed_lookup_drops_previous_bin_record()
{
    // The cache is a process-wide singleton: every call returns the same pointer, so its state
    // carries over between tests.
    auto* cache = SwipDataCache::sharedSwipData();
    QCOMPARE(SwipDataCache::sharedSwipData(), cache);
    auto info = std::make_shared<CardInfo>();
    info->setIssName(QStringLiteral("中国工商银行"));
    // A CardInfo with only an issuer name set still has a null BIN.
    QVERIFY(info->cardBin().isNull());

    cache->setCardInfo(info);
    // Starting a card read clears the stored CardInfo, so the previous card's BIN record is not
    // used with the next card.
    cache->cardReadStarted();
    QVERIFY(!cache->cardInfo());

    cache->setCardInfo(info);
    // A failed BIN lookup also clears it, even when a record was stored just before.
    cache->cardBinLookupFailed();
    QVERIFY(!cache->cardInfo());
}

void TstSwipeInfo::card_read_reply_replaces_current_card_number()
{
    auto* cache = SwipDataCache::sharedSwipData();
    cache->setStrCurCardNo(QStringLiteral("6222021234567890"));
    // kept shares the old text with the cache, so the setter must replace the text and must not
    // overwrite the old storage in place.
    const QString kept = cache->strCurCardNo(); // another holder of the text
    cache->setStrCurCardNo(QStringLiteral("6217001234567890"));
    QCOMPARE(cache->strCurCardNo(), QStringLiteral("6217001234567890"));
    QCOMPARE(kept, QStringLiteral("6222021234567890")); // never wiped under its other holder
}

// The card number, PIN block and track data move into the record with their
// storage: the record holds the only copy, read in place, by name as well.
void TstSwipeInfo::secret_fields_are_handed_over_not_copied()
{
    SwipeInfo info;
    pos::SecretText track = pos::SecretText::fromUtf8("42ADC1E9B56CD75A");
    // The raw storage pointer is taken before the move so the record can later be checked to hold
    // those same bytes.
    const char* storage = track.constData();
    info.setEncTrack2(std::move(track));
    // Moving out leaves the source SecretText null.
    QVERIFY(track.isNull());
    QVERIFY(info.encTrack2().constData() == storage);
    // secretForKey returns the address of the field itself, and null for a non-secret name such as
    // mac.
    QCOMPARE(info.secretForKey(QStringLiteral("encTrack2")), &info.encTrack2());
    QVERIFY(!info.secretForKey(QStringLiteral("mac")));
    // By name a secret field is written into its secret text, and reads back the same.
    QVERIFY(info.setValueForKey(QStringLiteral("encPin"), QStringLiteral("19CEFBA4B5DAE8FE")));
    QCOMPARE(info.encPin().latin1(), QLatin1StringView("19CEFBA4B5DAE8FE"));
    QCOMPARE(info.valueForKey(QStringLiteral("encPin")), QStringLiteral("19CEFBA4B5DAE8FE"));
    // Card number, PIN, track 2, dcData and dynamicKey count as secret, whether plain or
    // encrypted.
    const char* const secret[] = {"plainAccount", "encAccount", "plainPin", "encPin", "plainTrack2", "encTrack2", "dcData", "dynamicKey"};
    for (const char* name : secret)
        QVERIFY2(SwipeInfo::isSecretField(QLatin1String(name)), name);
    // plainAmount is a plain text field even though it has an enc twin.
    QVERIFY(!SwipeInfo::isSecretField(QStringLiteral("plainAmount")));
}

QTEST_GUILESS_MAIN(TstSwipeInfo)
#include "tst_swipeinfo.moc"
