// The app's command line, run as its own process without a display: help, the
// walkthrough list, and a clear message with a non-zero exit for what is wrong;
// a walkthrough against the simulated peers ends without Qt's warnings.
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Launches the built pos binary once per data row and checks its exit code and output. One
// temporary folder serves as the child's HOME and also holds every settings file the rows write.
class TstCli : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // code stays -1 when the process did not start, did not end within a minute, or crashed, so
    // none of these can pass for an expected exit code.
    struct Run {
        int code = -1;
        QString out, err;
    };
    // Runs pos with the given arguments and with POS_SETTINGS set to the given path, then collects
    // the exit code and both output streams.
    Run run(const QStringList& args, const QString& settings)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Dropping all three leaves the child with no display, which the rows named "without a
        // display" rely on.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("POS_SETTINGS"), settings);
        // With HOME at the temporary folder, anything the app puts under its home lands there.
        env.insert(QStringLiteral("HOME"), dir.path());
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("POS_BUILD_DIR") + QStringLiteral("/pos"), args);
        Run r;
        // Waits with this thread's events running: the simulated peers of a
        // walkthrough answer from here.
        if (!p.waitForStarted() || !QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, 60000))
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
        QTest::addColumn<QString>("settings"); // "good", "missing", "folder", or one of the contents below
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");      // a pattern stdout must match
        QTest::addColumn<QString>("err");      // a pattern stderr must match
        // An empty pattern matches any text, so rows like this one put no demand on stderr.
        QTest::newRow("help without a display") << QStringList{QStringLiteral("--help")} << "good" << 0
                                                << "--walkthrough <NAME>.*--list-walkthroughs" << "";
        // (?m) lets ^ match at each line start, and cases() adds DotMatchesEverything for stdout.
        // So this needs a line starting login, tab, first launch, and later a line starting
        // launch, tab, first launch.
        QTest::newRow("list without a display") << QStringList{QStringLiteral("--list-walkthroughs")} << "good" << 0
                                                << "(?m)^login\\tfirst launch.*\\nlaunch\\tfirst launch" << "";
        QTest::newRow("a stray argument") << QStringList{QStringLiteral("login")} << "good" << 2 << ""
                                          << "unexpected argument \"login\"";
        // --shots alone is a usage error and exits 2, like the parser's own errors below.
        QTest::newRow("shots without a walkthrough") << QStringList{QStringLiteral("--shots"), dir.path()} << "good" << 2 << ""
                                                     << "--shots needs --walkthrough";
        QTest::newRow("an unknown walkthrough") << QStringList{QStringLiteral("--walkthrough"), QStringLiteral("nosuch")} << "good"
                                                << 2 << "" << "unknown walkthrough: nosuch";
        // plain-file is a regular file made by cases(), so no folder can be created beneath it.
        QTest::newRow("a shots folder that cannot be written")
            << QStringList{QStringLiteral("--walkthrough"), QStringLiteral("launch"), QStringLiteral("--shots"),
                           dir.path() + QStringLiteral("/plain-file/shots")}
            << "good" << 2 << "" << "shots folder .*plain-file/shots cannot be created";
        // With "folder" the settings path names a directory. The list still comes out with exit 0,
        // and stderr names the path.
        QTest::newRow("a settings file that cannot be read") << QStringList{QStringLiteral("--list-walkthroughs")} << "folder" << 0
                                                             << "(?m)^login\\t" << "settings file .*/settings-folder cannot be read";
        // The list still comes with a settings file the app cannot use; the log names it and why.
        const auto listWith = [](const char* row, const char* settings, const char* err) {
            // Every such row lists the walkthroughs and expects exit 0 and a login line; the rows
            // differ only in file content and in the expected log.
            QTest::newRow(row) << QStringList{QStringLiteral("--list-walkthroughs")} << QString::fromLatin1(settings) << 0
                               << QStringLiteral("(?m)^login\\t") << QString::fromLatin1(err);
        };
        listWith("an unclosed section", "unclosed section", "settings file .*/malformed.ini is malformed");
        // Files that hold no INI at all are named as malformed too, with what they hold.
        listWith("a binary settings file", "binary", "settings file .*/malformed.ini is malformed.*binary");
        listWith("a JSON settings file", "json", "settings file .*/malformed.ini is malformed.*JSON");
        listWith("free text", "free text", "settings file .*/malformed.ini is malformed.*line 1 ");
        listWith("NUL bytes in an INI file", "nul bytes", "settings file .*/malformed.ini is malformed.*NUL");
        listWith("not UTF-8", "latin-1", "settings file .*/malformed.ini is malformed.*UTF-8");
        // Comments, blank lines and a value carried on after a backslash are INI.
        listWith("an INI file with comments", "commented", "(?s)^(?!.*malformed)");
        // "missing" deletes new-folder first, so the app itself must create both the folder and
        // the file.
        listWith("a missing settings file is created", "missing", "settings file .*/new-folder/pos.ini did not exist; created it");
        // Every command-line error exits 2.
        QTest::newRow("a missing option value") << QStringList{QStringLiteral("--walkthrough")} << "good" << 2 << ""
                                                << "pos: Missing value after '--walkthrough'";
        QTest::newRow("a missing shots folder") << QStringList{QStringLiteral("--walkthrough"), QStringLiteral("launch"),
                                                               QStringLiteral("--shots")}
                                                << "good" << 2 << "" << "pos: Missing value after '--shots'";
        QTest::newRow("an unknown option") << QStringList{QStringLiteral("--nosuch")} << "good" << 2 << ""
                                           << "pos: Unknown option 'nosuch'";
        QTest::newRow("an unknown short option") << QStringList{QStringLiteral("-x")} << "good" << 2 << ""
                                                 << "pos: Unknown option 'x'";
    }
    // Builds the settings file the row names, runs pos against it and matches both outputs. The
    // temporary folder is shared by every row, so each row resets what it relies on.
    void cases()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, settings);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // Opening for writing creates plain-file if it is absent, so the shots-folder row always
        // finds a file in its way.
        QFile blocker(dir.path() + QStringLiteral("/plain-file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        QString path = dir.path() + QStringLiteral("/pos.ini");
        if (settings == QLatin1String("folder")) {
            path = dir.path() + QStringLiteral("/settings-folder");
            QVERIFY(QDir().mkpath(path));
        } else if (settings == QLatin1String("missing")) {
            // removeRecursively also returns true when the folder is absent, so this only clears
            // what an earlier row may have left.
            QVERIFY(QDir(dir.path() + QStringLiteral("/new-folder")).removeRecursively());
            path = dir.path() + QStringLiteral("/new-folder/pos.ini");
        } else if (settings != QLatin1String("good")) {
            // QByteArrayLiteral keeps the bytes after an embedded NUL; a plain string literal
            // converted to QByteArray would stop at the first zero.
            static const QHash<QString, QByteArray> contents = {
                {QStringLiteral("unclosed section"), "[hosts\napp=127.0.0.1:1\n"},
                {QStringLiteral("binary"), QByteArrayLiteral("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0")},
                {QStringLiteral("json"), "{\"hosts\": {\"app\": \"127.0.0.1:1\"}}\n"},
                {QStringLiteral("free text"), "Use the back end at 127.0.0.1 port 1\nand the hotline 400-888-8888\n"},
                {QStringLiteral("nul bytes"), QByteArrayLiteral("[hosts]\napp=127.0.0.1:1\0\0\0\n")},
                {QStringLiteral("latin-1"), "[service]\nwebSite=caf\xe9.example\n"},
                {QStringLiteral("commented"), "; the demo's peers\n# hosts\n\n[hosts]\napp = 127.0.0.1:1\n"
                                              "[service]\nqq=12345\\\n678\n"},
            };
            QVERIFY(contents.contains(settings));
            // Every content row writes this same file, and Truncate drops whatever a longer
            // earlier content left there.
            path = dir.path() + QStringLiteral("/malformed.ini");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(contents.value(settings));
        }
        const Run r = run(args, path);
        QVERIFY2(r.code == code, qPrintable(QStringLiteral("exit %1\n%2\n%3").arg(r.code).arg(r.out, r.err)));
        QVERIFY2(QRegularExpression(out, QRegularExpression::DotMatchesEverythingOption).match(r.out).hasMatch(), qPrintable(r.out));
        // stderr patterns get no DotMatchesEverything, so a pattern that must span lines carries
        // (?s) itself.
        QVERIFY2(QRegularExpression(err).match(r.err).hasMatch(), qPrintable(r.err));
        if (settings == QLatin1String("missing")) {
            // Said once, and the file is there for the user to fill.
            QCOMPARE(r.err.count(QStringLiteral("did not exist")), 1);
            QVERIFY(QFile::exists(path));
        }
        if (args.contains(QStringLiteral("--list-walkthroughs"))) {
            // Each walkthrough once.
            QStringList names;
            // The name is the text before the first tab; a duplicate name makes the set smaller
            // than the list.
            for (const QString& line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                names << line.section(QLatin1Char('\t'), 0, 0);
            QCOMPARE(names.size(), QSet<QString>(names.begin(), names.end()).size());
        }
    }

    // A run ends without Qt's warnings: nothing of Qt's network layer is left
    // to close after the application object has gone (a TLS connection of the
    // login's update check closed then warned "QObject::connect(QObject,
    // Unknown): invalid nullptr parameter").
    void walkthroughEndsCleanly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("launch: no request") << "launch";
        QTest::newRow("login: update check over TLS, login") << "login";
    }
    // TestEnv's settings file points pos at the peers started in this process.
    void walkthroughEndsCleanly()
    {
        QFETCH(QString, name);
        TestEnv env;
        env.startSim();
        const Run r = run({QStringLiteral("--walkthrough"), name}, env.settingsFile());
        QVERIFY2(r.code == 0, qPrintable(QStringLiteral("exit %1\n%2\n%3").arg(r.code).arg(r.out, r.err)));
        // The completion line may come on either stream, so both are searched.
        QVERIFY2((r.out + r.err).contains(QStringLiteral("walkthrough %1 reached its last screen").arg(name)),
                 qPrintable(r.out + r.err));
        // Any QObject:: warning fails the row, not only the one quoted above.
        QVERIFY2(!r.err.contains(QLatin1String("QObject::")), qPrintable(r.err));
        QVERIFY2(!r.err.contains(QLatin1String("invalid nullptr parameter")), qPrintable(r.err));
    }
};

// A GUI-less main is enough, since the test only starts processes and shows nothing itself.
QTEST_GUILESS_MAIN(TstCli)
#include "tst_cli.moc"
