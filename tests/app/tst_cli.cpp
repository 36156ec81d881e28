// The app's command line, run as its own process without a display: help, the
// walkthrough list, and a clear message with a non-zero exit for what is wrong.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TstCli : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    struct Run {
        int code = -1;
        QString out, err;
    };
    Run run(const QStringList& args, const QString& settings)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("POS_SETTINGS"), settings);
        env.insert(QStringLiteral("HOME"), dir.path());
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("POS_BUILD_DIR") + QStringLiteral("/pos"), args);
        Run r;
        if (!p.waitForFinished(60000))
            return r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private slots:
    void cases_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("settings"); // "good", "folder", "malformed"
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");      // a pattern stdout must match
        QTest::addColumn<QString>("err");      // a pattern stderr must match
        QTest::newRow("help without a display") << QStringList{QStringLiteral("--help")} << "good" << 0
                                                << "--walkthrough <NAME>.*--list-walkthroughs" << "";
        QTest::newRow("list without a display") << QStringList{QStringLiteral("--list-walkthroughs")} << "good" << 0
                                                << "^login\\tfirst launch.*\\nlaunch\\tfirst launch" << "";
        QTest::newRow("a stray argument") << QStringList{QStringLiteral("login")} << "good" << 2 << ""
                                          << "unexpected argument \"login\"";
        QTest::newRow("shots without a walkthrough") << QStringList{QStringLiteral("--shots"), dir.path()} << "good" << 2 << ""
                                                     << "--shots needs --walkthrough";
        QTest::newRow("an unknown walkthrough") << QStringList{QStringLiteral("--walkthrough"), QStringLiteral("nosuch")} << "good"
                                                << 2 << "" << "unknown walkthrough: nosuch";
        QTest::newRow("a shots folder that cannot be written")
            << QStringList{QStringLiteral("--walkthrough"), QStringLiteral("launch"), QStringLiteral("--shots"),
                           dir.path() + QStringLiteral("/plain-file/shots")}
            << "good" << 2 << "" << "shots folder .*plain-file/shots cannot be created";
        QTest::newRow("a settings file that cannot be read") << QStringList{QStringLiteral("--list-walkthroughs")} << "folder" << 0
                                                             << "^login\\t" << "settings file .*/settings-folder cannot be read";
        QTest::newRow("a malformed settings file") << QStringList{QStringLiteral("--list-walkthroughs")} << "malformed" << 0
                                                   << "^login\\t" << "settings file .*/malformed.ini is malformed";
    }
    void cases()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, settings);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFile blocker(dir.path() + QStringLiteral("/plain-file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        QString path = dir.path() + QStringLiteral("/pos.ini");
        if (settings == QLatin1String("folder")) {
            path = dir.path() + QStringLiteral("/settings-folder");
            QVERIFY(QDir().mkpath(path));
        } else if (settings == QLatin1String("malformed")) {
            path = dir.path() + QStringLiteral("/malformed.ini");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[hosts\napp=127.0.0.1:1\n");
        }
        const Run r = run(args, path);
        QVERIFY2(r.code == code, qPrintable(QStringLiteral("exit %1\n%2\n%3").arg(r.code).arg(r.out, r.err)));
        QVERIFY2(QRegularExpression(out, QRegularExpression::DotMatchesEverythingOption).match(r.out).hasMatch(), qPrintable(r.out));
        QVERIFY2(QRegularExpression(err).match(r.err).hasMatch(), qPrintable(r.err));
        if (args.contains(QStringLiteral("--list-walkthroughs"))) {
            // Each walkthrough once.
            QStringList names;
            for (const QString& line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                names << line.section(QLatin1Char('\t'), 0, 0);
            QCOMPARE(names.size(), QSet<QString>(names.begin(), names.end()).size());
        }
    }
};

QTEST_GUILESS_MAIN(TstCli)
#include "tst_cli.moc"
