// The per-phone audio parameters: the built-in table by model, the cache
// written from it and read back, and a damaged cache falling back.
#include <AppleAudioDriver.h>
#include <AppleAudioManager.h>
#include <Settings.h>
#include <UIDeviceHardware.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Each case works on settings and an audio cache inside one temporary dir, which QTemporaryDir
// removes when the test object goes.
class TstAudioConfig : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Stands in for the phone's hardware id, which picks the table row.
    void useModel(const QString& hardware)
    {
        pos::Settings::shared().setValue(QStringLiteral("device/hardware"), hardware);
    }
    // Resetting the manager first makes getAudioConfig choose again instead of reusing an earlier
    // result. A failed choice gives an empty Config, so the value checks fail.
    AppleAudioManager::Config chooseFresh()
    {
        AppleAudioManager::resetForTest();
        if (!AppleAudioManager::getAudioManagerInstance()->getAudioConfig())
            return {};
        return AppleAudioManager::configuration();
    }

private slots:
    void initTestCase()
    {
        pos::Settings::useFile(dir.filePath(QStringLiteral("settings.ini")));
        AppleAudioManager::setCacheFolder(dir.filePath(QStringLiteral("cache")));
    }
    // Each case starts with no cache, so the first choice comes from the table and writes the
    // file.
    void init() { QFile::remove(AppleAudioManager::cachePath()); }

    void modelNames()
    {
        QCOMPARE(UIDeviceHardware::nameFor(QStringLiteral("iPhone4,1")), QStringLiteral("iPhone 4s"));
        QCOMPARE(UIDeviceHardware::nameFor(QStringLiteral("x86_64")), QStringLiteral("iPhone Simulator"));
        // An id with no known name comes back unchanged.
        QCOMPARE(UIDeviceHardware::nameFor(QStringLiteral("iPhone14,2")), QStringLiteral("iPhone14,2"));
    }

    void rowByModel_data()
    {
        QTest::addColumn<QString>("hardware");
        QTest::addColumn<QString>("amplitude");
        QTest::addColumn<QString>("zero");
        QTest::newRow("iPhone 4s") << "iPhone4,1" << "32767" << "9000";
        QTest::newRow("iPhone 4") << "iPhone3,1" << "6553" << "9000";
        QTest::newRow("iPhone 5s") << "iPhone6,1" << "32767" << "3000";
        // A model missing from the table gets the Default row, which here equals the iPhone 4s
        // values.
        QTest::newRow("newer phone: Default") << "iPhone14,2" << "32767" << "9000";
    }
    void rowByModel()
    {
        QFETCH(QString, hardware);
        QFETCH(QString, amplitude);
        QFETCH(QString, zero);
        useModel(hardware);
        const auto c = chooseFresh();
        QCOMPARE(c.value(QStringLiteral("ChannelAmplitude")), amplitude);
        QCOMPARE(c.value(QStringLiteral("AbsZeroValue")), zero);
        QCOMPARE(c.value(QStringLiteral("ResponseDelay")), QStringLiteral("0"));
        QCOMPARE(c.value(QStringLiteral("ResponsePreLength")), QStringLiteral("10"));
        QCOMPARE(c.value(QStringLiteral("PreLength")), QStringLiteral("10"));
        QCOMPARE(c.value(QStringLiteral("AudioDriver")), QStringLiteral("AppleAudioDriver"));
        // Exactly six entries: the six checked above and no others.
        QCOMPARE(c.size(), 6);
        QVERIFY(QFile::exists(AppleAudioManager::cachePath()));
    }

    void cacheReadBack()
    {
        useModel(QStringLiteral("iPhone4,1"));
        chooseFresh();
        // A later start reads the file, not the table.
        QFile f(AppleAudioManager::cachePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        // 9000 is the AbsZeroValue the iPhone 4s row wrote. The iPhone6,1 row has 3000, so reading
        // 4321 after the switch shows that the cache wins over the table.
        text.replace("<string>9000</string>", "<string>4321</string>");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        useModel(QStringLiteral("iPhone6,1"));
        QCOMPARE(chooseFresh().value(QStringLiteral("AbsZeroValue")), QStringLiteral("4321"));
    }

    void damagedCacheFallsBack_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        // An empty from replaces the whole file with to.
        QTest::newRow("not XML") << QByteArray() << QByteArray("garbage");
        QTest::newRow("foreign driver") << QByteArray("<string>AppleAudioDriver</string>") << QByteArray("<string>OtherDriver</string>");
        // 99999 lies past 32767, the largest 16-bit sample value.
        QTest::newRow("amplitude out of range") << QByteArray("<string>32767</string>") << QByteArray("<string>99999</string>");
        QTest::newRow("not a number") << QByteArray("<string>10</string>") << QByteArray("<string>ten</string>");
        // Removing the closing tag leaves the file cut short.
        QTest::newRow("cut short") << QByteArray("</dict>") << QByteArray("");
    }
    void damagedCacheFallsBack()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        useModel(QStringLiteral("iPhone4,1"));
        chooseFresh();
        QFile f(AppleAudioManager::cachePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        text = from.isEmpty() ? to : text.replace(from, to);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        // Every damaged form falls back to the iPhone 4s table row.
        const auto c = chooseFresh();
        QCOMPARE(c.value(QStringLiteral("ChannelAmplitude")), QStringLiteral("32767"));
        QCOMPARE(c.value(QStringLiteral("ResponsePreLength")), QStringLiteral("10"));
        QCOMPARE(c.value(QStringLiteral("AudioDriver")), QStringLiteral("AppleAudioDriver"));
        // ... and the file is good again.
        AppleAudioManager::resetForTest();
        // A fresh manager reads the rewritten cache and gets the same Config back.
        QVERIFY(AppleAudioManager::getAudioManagerInstance()->getAudioConfig());
        QCOMPARE(AppleAudioManager::configuration(), c);
    }

    void tableWithoutRowChoosesNothing()
    {
        auto* m = AppleAudioManager::getAudioManagerInstance();
        // The row is looked up by the name in platform. A table whose only row is named Other
        // leaves the key list empty, while the driver's own table yields five key/value pairs for
        // the iPhone 4s.
        m->platform = QStringLiteral("iPhone 4s");
        m->keyArray.clear();
        m->valueArray.clear();
        m->parseXML(QStringLiteral("<?xml version=\"1.0\"?><configs><mobile>Other<PreLength>1</PreLength></mobile></configs>"));
        QVERIFY(m->keyArray.isEmpty());
        m->parseXML(AppleAudioDriver::getMobileConfig());
        QCOMPARE(m->keyArray.size(), 5);
        QCOMPARE(m->valueArray.size(), 5);
    }

    void versions()
    {
        QCOMPARE(AppleAudioManager::getAAMVersion(), QStringLiteral("V1.00.00.R4964"));
        QCOMPARE(AppleAudioDriver::getAADVersion(), QStringLiteral("V1.00.00.R4963"));
        QCOMPARE(AppleAudioDriver::getVersion(), QStringLiteral("V4.00.00R982"));
    }
};

QTEST_GUILESS_MAIN(TstAudioConfig)
#include "tst_audio_config.moc"
