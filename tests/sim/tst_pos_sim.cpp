// pos-sim as its own process: it reads the app's settings for its ports, and a
// test scripts it and reads its request log over HTTP.
#include "Settings.h"
#include "SimHost.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Port 0 lets the system choose a free loopback port; the server closes when s leaves scope, so
// the port is only free, not held, and 0 comes back if listening failed.
quint16 freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}
} // namespace

// One pos-sim process serves every case: initTestCase starts it on fresh ports and cleanupTestCase
// stops it; appPort is where it takes the app host's requests, and post() talks to it there.
class TstPosSim : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QProcess sim;
    quint16 appPort = 0;
    QNetworkAccessManager nam;

    // Blocks for at most 5 s; an empty result means either a time-out or an empty body, and the
    // two cannot be told apart.
    QByteArray post(const QString& path, const QByteArray& body)
    {
        QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(appPort).arg(path)));
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkReply* reply = nam.post(req, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!done.wait(5000))
            return {};
        const QByteArray out = reply->readAll();
        reply->deleteLater();
        return out;
    }

private slots:
    void initTestCase()
    {
        // The ports are picked free here and bound by pos-sim a moment later; a
        // parallel test can take one in between, which pos-sim reports by
        // exiting: pick again then.
        QByteArray out;
        // Up to three attempts, each with a fresh set of ports.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const QString settings = dir.path() + QStringLiteral("/pos.ini");
            {
                // The QSettings lives in its own block so the file is written out when it is
                // destroyed, before pos-sim reads it.
                QSettings s(settings, QSettings::IniFormat);
                appPort = freePort();
                s.setValue(QStringLiteral("hosts/app"), QStringLiteral("127.0.0.1:%1").arg(appPort));
                // Eight further roles, each on its own free port.
                for (const char* role : {"hosts/picture", "hosts/reconfirm", "hosts/cardbin", "hosts/website", "hosts/tms",
                                         "hosts/acquirer", "device/bluetoothReader", "device/audioReader"})
                    s.setValue(QLatin1String(role), QStringLiteral("127.0.0.1:%1").arg(freePort()));
            }
            // Merged so the ready line is found on either output stream.
            sim.setProcessChannelMode(QProcess::MergedChannels);
            sim.start(qEnvironmentVariable("POS_BUILD_DIR") + QStringLiteral("/pos-sim"), {QStringLiteral("--settings"), settings});
            QVERIFY(sim.waitForStarted(5000));
            out.clear();
            // Ends on the ready line, on exit (a taken port) or after 20 s; everything read during
            // the wait accumulates in out for the failure message.
            const bool ready = QTest::qWaitFor([&] {
                out += sim.readAll();
                return out.contains("pos-sim ready") || sim.state() == QProcess::NotRunning;
            }, 20000);
            out += sim.readAll();
            if (ready && out.contains("pos-sim ready"))
                break;
            sim.kill();
            sim.waitForFinished(5000);
        }
        QVERIFY2(out.contains("pos-sim ready"), out.constData());
        // pos-sim names the app address it bound, which shows it read this settings file and not
        // its defaults.
        QVERIFY2(out.contains(QStringLiteral("hosts/app 127.0.0.1:%1").arg(appPort).toUtf8()), out.constData());
    }
    void cleanupTestCase()
    {
        sim.terminate();
        sim.waitForFinished(5000);
    }

    // Without a settings file pos-sim listens where an app without one looks.
    void defaultPortsAreTheAppsOwn_data()
    {
        QTest::addColumn<int>("role");
        for (auto r : {pos::HostRole::App, pos::HostRole::Picture, pos::HostRole::Reconfirm, pos::HostRole::CardBin,
                       pos::HostRole::WebSite, pos::HostRole::Tms})
            QTest::newRow(qPrintable(pos::Settings::keyFor(r))) << int(r);
    }
    void defaultPortsAreTheAppsOwn()
    {
        QFETCH(int, role);
        const auto r = pos::HostRole(role);
        const QString appDefault = pos::Settings::defaultHostAndPort(r);
        QCOMPARE(sim::SimHost::defaultPort(pos::Settings::keyFor(r)), quint16(appDefault.section(QLatin1Char(':'), -1).toUInt()));
    }

    // The script answers the next request to its path once (times 1) with status 200 and the given
    // body; the login carries a query string yet still matches the scripted path.
    void scriptedReplyAndRequestLog()
    {
        const QByteArray script = QJsonDocument(QJsonObject{{QStringLiteral("path"), QStringLiteral("/small_agent/appLogin.htm")},
                                                            {QStringLiteral("status"), 200},
                                                            {QStringLiteral("body"), QStringLiteral("{\"rspCode\":\"0042\"}")},
                                                            {QStringLiteral("times"), 1}})
                                      .toJson(QJsonDocument::Compact);
        QVERIFY(post(QStringLiteral("/__sim/script"), script).contains("ok"));
        QCOMPARE(post(QStringLiteral("/small_agent/appLogin.htm?method=merchantlogin"), "tel=1&password=2"),
                 QByteArray("{\"rspCode\":\"0042\"}"));
        // The script applied once: the peer's own answer comes next.
        const QByteArray own = post(QStringLiteral("/small_agent/appLogin.htm?method=merchantlogin"), "tel=1&password=2");
        QVERIFY(!own.contains("0042"));
        QVERIFY(own.contains("rspCode"));
        // Only the two logins are logged; the earlier script call is not among the entries.
        const QJsonArray log = QJsonDocument::fromJson(post(QStringLiteral("/__sim/requests"), {})).array();
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[0].toObject().value(QStringLiteral("body")).toString(), QStringLiteral("tel=1&password=2"));
    }
};

QTEST_MAIN(TstPosSim)
#include "tst_pos_sim.moc"
