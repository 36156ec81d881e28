// Reachability of the probe host, from the "device/network" override or from
// Qt's network information, and one location fix with its address over the
// platform's simulated location backend.
#include "LocationUtil.h"
#include "NetworkUtil.h"
#include "Clock.h"
#include "Settings.h"

#include <QNetworkInformation>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// One call of the location block: the position and the address, which stays null when geocoding
// failed.
struct Report {
    double latitude;
    double longitude;
    QString address;
};

// Keeps every status pushed to it, in order, so a case can compare the whole sequence or its
// length.
class RecordingObserver : public NetworkStatusObserver {
public:
    QList<int> statuses;
    void networkStatusChanged(int status) override { statuses << status; }
};

// The platform's reachability lines of the log, from the first case on.
QStringList g_reachabilityLines;
// The handler that was installed before ours; every message is still passed on to it so normal
// output is kept.
QtMessageHandler g_previousHandler = nullptr;

// Only lines in the pos.platform category that start with the reachability prefix are collected;
// they accumulate over all cases and are never cleared.
void keepReachabilityLines(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (qstrcmp(context.category, "pos.platform") == 0 && text.startsWith(QLatin1String("network reachability:")))
        g_reachabilityLines << text;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}
} // namespace

class TestReachLocation : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    static void set(const QString& key, const QVariant& v) { pos::Settings::shared().setValue(key, v); }

private slots:
    // Installed once for the whole run and put back in cleanupTestCase, so the collected lines
    // span every case in order.
    void initTestCase() { g_previousHandler = qInstallMessageHandler(keepReachabilityLines); }
    void cleanupTestCase() { qInstallMessageHandler(g_previousHandler); }

    // Runs before each case: a settings file named after the case gives it fresh settings, and the
    // clock scale of 0.001 makes app-time delays short in real time.
    void init()
    {
        pos::Settings::useFile(m_dir.path() + QStringLiteral("/settings-%1.ini").arg(QTest::currentTestFunction()));
        pos::Clock::instance().setScale(0.001);
    }

    void network_status_data()
    {
        QTest::addColumn<QString>("network");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("enabled");
        // The overrides map to statuses none 0, wwan 1 and wifi 2; the network counts as enabled
        // exactly when the status is not 0.
        QTest::newRow("flight mode") << "none" << 0 << false;
        QTest::newRow("cellular only") << "wwan" << 1 << true;
        QTest::newRow("wi-fi") << "wifi" << 2 << true;
    }
    void network_status()
    {
        QFETCH(QString, network);
        QFETCH(int, status);
        QFETCH(bool, enabled);
        set(QStringLiteral("device/network"), network);
        QCOMPARE(NetworkUtil::networkStatus(), status);
        QCOMPARE(NetworkUtil::isNetworkEnabled(), enabled);
        // The raw flags must agree with the status: the reachable bit is set only when enabled,
        // the WWAN bit only for status 1.
        const quint32 flags = NetworkUtil::networkFlags();
        QCOMPARE(bool(flags & ReachabilityMonitor::kFlagReachable), enabled);
        QCOMPARE(bool(flags & ReachabilityMonitor::kFlagIsWWAN), status == 1);
        // Each question is answered by a fresh monitor for the probe host.
        set(QStringLiteral("network/probeHost"), QStringLiteral("probe.example"));
        NetworkUtil::networkStatus();
        QCOMPARE(NetworkUtil::instance()->reachability()->host(), QStringLiteral("probe.example"));
    }

    // Without an override ("auto", the default) the answer is Qt's network
    // information of this machine; where no backend can tell, the network
    // counts as reachable. Either way the log says once where it came from.
    void auto_asks_qt_network_information()
    {
        // The case's settings file is new, so the key is unset and the default "auto" applies.
        QCOMPARE(pos::Settings::shared().string(QStringLiteral("device/network"), QStringLiteral("auto")),
                 QStringLiteral("auto"));
        const int status = NetworkUtil::networkStatus();
        QCOMPARE(NetworkUtil::isNetworkEnabled(), status != 0);
        QCOMPARE(NetworkUtil::networkStatus(), status);
        const QStringList lines = g_reachabilityLines;
        QVERIFY2(!lines.isEmpty(), "the log names the source of the answer");
        const QNetworkInformation* info = QNetworkInformation::instance();
        // tells is true only when a backend exists, supports reachability and gives a known
        // answer; in every other case the fallback line is expected.
        const bool tells = info && info->supports(QNetworkInformation::Feature::Reachability)
            && info->reachability() != QNetworkInformation::Reachability::Unknown;
        // When the backend supports reachability, the first kept line names it, even if its answer
        // turns out to be Unknown.
        if (info && info->supports(QNetworkInformation::Feature::Reachability))
            QCOMPARE(lines.first(), QStringLiteral("network reachability: Qt's network information, backend \"%1\"")
                                        .arg(info->backendName()));
        if (tells) {
            QCOMPARE(lines.size(), 1);
            // Qt's answer maps onto the override codes: Disconnected gives 0, a cellular medium 1
            // and anything else 2.
            const int expected = info->reachability() == QNetworkInformation::Reachability::Disconnected ? 0
                : info->transportMedium() == QNetworkInformation::TransportMedium::Cellular         ? 1
                                                                                                      : 2;
            QCOMPARE(status, expected);
        } else {
            QVERIFY2(lines.last().endsWith(QLatin1String("; the network counts as reachable")), qPrintable(lines.last()));
            QCOMPARE(status, 2);
        }
        // Prints the kept lines into the run's output for reading; it checks nothing.
        qInfo() << "reachability:" << lines;
        // An override still wins, and asking again says nothing more.
        set(QStringLiteral("device/network"), QStringLiteral("none"));
        QCOMPARE(NetworkUtil::networkStatus(), 0);
        set(QStringLiteral("device/network"), QStringLiteral("auto"));
        QCOMPARE(NetworkUtil::networkStatus(), status);
        QCOMPARE(g_reachabilityLines, lines);
    }

    void observer_hears_changes_until_removed()
    {
        set(QStringLiteral("device/network"), QStringLiteral("wifi"));
        RecordingObserver obs;
        NetworkUtil::setNetworkStatusObserver(&obs);
        set(QStringLiteral("device/network"), QStringLiteral("none"));
        // QTRY is needed because the observer hears the change through the monitor's notifier, not
        // from set() itself.
        QTRY_COMPARE(obs.statuses, QList<int>{0});
        // A status question in between does not cut the reports off.
        QCOMPARE(NetworkUtil::networkStatus(), 0);
        set(QStringLiteral("device/network"), QStringLiteral("wwan"));
        QTRY_COMPARE(obs.statuses, (QList<int>{0, 1}));
        NetworkUtil::removeObserver();
        // removeObserver clears the observer that NetworkUtil holds, so later changes reach
        // nobody.
        QVERIFY(!NetworkUtil::instance()->observer());
        set(QStringLiteral("device/network"), QStringLiteral("wifi"));
        // Waits five notifier periods in real time plus a 10 ms margin; the change to wifi must
        // not add a third status.
        QTest::qWait(int(pos::Clock::instance().toRealMs(ReachabilityMonitor::kNotifierSeconds * 5)) + 10);
        QCOMPARE(obs.statuses.size(), 2);
    }

    void address_is_province_district_street()
    {
        set(QStringLiteral("device/location/latitude"), 39.9087);
        set(QStringLiteral("device/location/longitude"), 116.3975);
        set(QStringLiteral("device/location/state"), QStringLiteral("北京市"));
        set(QStringLiteral("device/location/subLocality"), QStringLiteral("东城区"));
        set(QStringLiteral("device/location/street"), QStringLiteral("东长安街"));
        LocationUtil util;
        QList<Report> reports;
        // The block receives latitude, longitude and address as separate arguments.
        util.startUpdateLocationWithReturnBlock([&](double la, double lo, const QString& a) { reports << Report{la, lo, a}; });
        QTRY_COMPARE(reports.size(), 1);
        QCOMPARE(reports[0].latitude, 39.9087);
        QCOMPARE(reports[0].longitude, 116.3975);
        // State, sub-locality and street are joined in that order with no separator.
        QCOMPARE(reports[0].address, QStringLiteral("北京市东城区东长安街"));
        QVERIFY(!util.isUpdating()); // an address ends the updates
        // Waits four update periods: no second report arrives, because updating stopped with the
        // first address.
        QTest::qWait(int(pos::Clock::instance().toRealMs(LocationManager::kUpdateSeconds * 4)) + 10);
        QCOMPARE(reports.size(), 1);
    }

    void missing_part_adds_nothing()
    {
        // Parts are looked up by key; the absent sub-locality contributes nothing and leaves no
        // gap or separator.
        QCOMPARE(LocationUtil::addressFromParts({{QStringLiteral("State"), QStringLiteral("上海市")},
                                                 {QStringLiteral("Street"), QStringLiteral("南京东路")}}),
                 QStringLiteral("上海市南京东路"));
    }

    void geocoding_error_reports_position_without_address_and_goes_on()
    {
        set(QStringLiteral("device/location/geocode"), QStringLiteral("fail"));
        LocationUtil util;
        QList<Report> reports;
        util.startUpdateLocationWithReturnBlock([&](double la, double lo, const QString& a) { reports << Report{la, lo, a}; });
        // Updates go on while geocoding fails: under load more than one may have come by now.
        QTRY_VERIFY(!reports.isEmpty());
        // A failed geocode yields a null address rather than an empty one, which is what isNull
        // checks.
        QVERIFY(reports[0].address.isNull());
        QCOMPARE(reports[0].latitude, 31.2304);
        QVERIFY(util.isUpdating());
        // A later position geocodes well: the address comes, the updates stop.
        set(QStringLiteral("device/location/geocode"), QStringLiteral("ok"));
        // Looks at the last report, since several failed ones may have come before the first good
        // geocode.
        QTRY_VERIFY(!reports.last().address.isNull());
        QCOMPARE(reports.last().address, QStringLiteral("上海市黄浦区人民大道200号"));
        QVERIFY(!util.isUpdating());
    }

    void denied_location_calls_nothing_and_stops()
    {
        set(QStringLiteral("device/location/authorization"), QStringLiteral("denied"));
        LocationUtil util;
        int calls = 0;
        util.startUpdateLocationWithReturnBlock([&](double, double, const QString&) { ++calls; });
        // Denial ends the updates on its own; the 20 ms wait after that gives any late call time
        // to show.
        QTRY_VERIFY(!util.isUpdating());
        QTest::qWait(20);
        QCOMPARE(calls, 0);
    }

    // A fix failure other than denial keeps updating: three update periods pass with no report and
    // updating still on, and once fixes work a single report with an address arrives.
    void other_fix_failure_keeps_waiting()
    {
        set(QStringLiteral("device/location/fix"), QStringLiteral("fail"));
        LocationUtil util;
        QList<Report> reports;
        util.startUpdateLocationWithReturnBlock([&](double la, double lo, const QString& a) { reports << Report{la, lo, a}; });
        QTest::qWait(int(pos::Clock::instance().toRealMs(LocationManager::kUpdateSeconds * 3)) + 10);
        QVERIFY(reports.isEmpty());
        QVERIFY(util.isUpdating());
        set(QStringLiteral("device/location/fix"), QStringLiteral("ok"));
        QTRY_COMPARE(reports.size(), 1);
        QVERIFY(!reports[0].address.isEmpty());
    }

    void owner_may_drop_the_object_in_its_callback()
    {
        // Made on the heap so the block can delete it; the QPointer turns null when the object is
        // destroyed.
        auto* util = new LocationUtil;
        QPointer<LocationUtil> guard(util);
        int calls = 0;
        util->startUpdateLocationWithReturnBlock([&](double, double, const QString&) {
            ++calls;
            // The owner deletes the object from inside its own callback; calls staying at 1 after
            // a further 20 ms shows that no report comes after the delete.
            delete util;
        });
        QTRY_VERIFY(!guard);
        QTest::qWait(20);
        QCOMPARE(calls, 1);
    }
};

QTEST_MAIN(TestReachLocation)
#include "tst_reach_location.moc"
