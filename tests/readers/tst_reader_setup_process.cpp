// The terminal set-up as the running app does it: pos-sim in its own process
// (as scripts/demo starts it), the reader reached through the socket backend
// of the Bluetooth central.
#include "ReaderWorld.h"

#include <QDMSwiper.h>

#include <AppDelegate.h>
#include <ObjectStore.h>
#include <ZUIAction.h>

#include <Settings.h>

#include <QtTest>

class TstReaderSetupProcess : public QObject {
    Q_OBJECT
private slots:
    void set_up_over_a_pos_sim_process();
};

void TstReaderSetupProcess::set_up_over_a_pos_sim_process()
{
    ReaderWorld world(true);
    QVERIFY2(world.ok(), qPrintable(world.error()));
    const auto p = world.search();
    QCOMPARE(p.name, QStringLiteral("ZT-M60-SIM"));
    QCOMPARE(world.connectAndSetUp(p), 1);
    QCOMPARE(QDMSwiper::sharedInstance()->csn(), ReaderWorld::kSerial);
    const QJsonObject log = world.reader(QStringLiteral("log"));
    QVERIFY(log.value(QStringLiteral("dataKey")).toBool());
    QVERIFY(log.value(QStringLiteral("pinKey")).toBool());
    QVERIFY(log.value(QStringLiteral("macKey")).toBool());
    const auto rows = AppDelegate::shared()->managedObjectContext()->fetch(AppDelegate::kTariffEntity);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(QStringLiteral("merchantName")), QStringLiteral("维塔便利店"));
    QCOMPARE(pos::Settings::shared().string(QStringLiteral("csn")), ReaderWorld::kSerial);
    QCOMPARE(ZUIAction::hudCount(), 0);
    QCOMPARE(world.takeBox(), QString());
}

QTEST_MAIN(TstReaderSetupProcess)
#include "tst_reader_setup_process.moc"
