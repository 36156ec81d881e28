// The sound-card audio session where Qt Multimedia is built: chosen by the
// setting, it reports what devices there are and never blocks or crashes the
// link when there are none (a server, a container).
#include <AudioSession.h>
#include <QtAudioSession.h>
#include <Settings.h>
#include <SimAudioRoute.h>
#include <TestEnv.h>

#include <QAudioDevice>
#include <QMediaDevices>
#include <QtTest>

class TstAudioQtSession : public QObject {
    Q_OBJECT
    TestEnv env; // a scratch settings file

private slots:
    void chosenBySetting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("qt");
        QTest::newRow("qt") << "qt" << true;
        QTest::newRow("default: the simulated route") << "" << false;
    }
    void chosenBySetting()
    {
        QFETCH(QString, value);
        QFETCH(bool, qt);
        pos::Settings::shared().setValue(QStringLiteral("device/audio"), value);
        const auto s = AudioSession::fromSettings();
        QCOMPARE(dynamic_cast<QtAudioSession*>(s.get()) != nullptr, qt);
        QCOMPARE(dynamic_cast<SimAudioRoute*>(s.get()) != nullptr, !qt);
        pos::Settings::shared().setValue(QStringLiteral("device/audio"), QString());
    }

    void devicesAsTheyAre()
    {
        QtAudioSession s;
        const bool inputs = !QMediaDevices::audioInputs().isEmpty();
        QCOMPARE(s.inputAvailable(), inputs);
        const QString route = s.routeName();
        QVERIFY(route == QLatin1String("HeadsetInOut") || route == QLatin1String("Speaker"));
        // Playing and recording go through, or do nothing when there is no device.
        s.enqueueOutput(std::vector<int16_t>(441, 1000));
        s.stopOutput();
        std::atomic<int> blocks{0};
        const bool recording = s.startInput([&](const int16_t*, int, int, int) { ++blocks; });
        if (!inputs)
            QVERIFY(!recording);
        s.stopInput();
    }
};

QTEST_GUILESS_MAIN(TstAudioQtSession)
#include "tst_audio_qt_session.moc"
