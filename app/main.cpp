// The app: registers and wires the libraries and starts the application delegate, or runs a walkthrough.
#include "AppDelegate.h"
#include "AppSetup.h"
#include "Libraries.h"
#include "Settings.h"
#include "Walkthrough.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

int main(int argc, char** argv)
{
    // Without a display (a server, a terminal), --help, the list and the
    // walkthroughs still run: offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qa(argc, argv);
    app::setupApplication(qa);
    app::registerEveryLibrary();

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Merchant point of sale"));
    cli.addHelpOption();
    QCommandLineOption walk(QStringLiteral("walkthrough"), QStringLiteral("Run the named walkthrough."), QStringLiteral("NAME"));
    QCommandLineOption shots(QStringLiteral("shots"), QStringLiteral("Save a PNG of each screen into DIR."), QStringLiteral("DIR"));
    QCommandLineOption list(QStringLiteral("list-walkthroughs"),
                            QStringLiteral("List the walkthroughs, the longest first: name, a tab, what it shows."));
    cli.addOptions({walk, shots, list});
    // Every command-line error exits 2, a missing option value and an
    // unknown option included (the parser's own handling would exit 1).
    if (!cli.parse(qa.arguments())) {
        std::fprintf(stderr, "pos: %s (see --help)\n", qPrintable(cli.errorText()));
        return 2;
    }
    if (cli.isSet(QStringLiteral("help")) || cli.optionNames().contains(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(cli.helpText()), stdout);
        return 0;
    }

    if (!cli.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "pos: unexpected argument \"%s\" (see --help)\n", qPrintable(cli.positionalArguments().first()));
        return 2;
    }
    if (cli.isSet(shots) && !cli.isSet(walk)) {
        std::fprintf(stderr, "pos: --shots needs --walkthrough NAME (see --help)\n");
        return 2;
    }
    // A settings file that cannot be read or is malformed: said on the terminal too.
    if (const QString problem = pos::Settings::shared().problem(); !problem.isEmpty())
        std::fprintf(stderr, "pos: %s\n", qPrintable(problem));
    if (cli.isSet(list)) {
        for (const auto& n : pos::Walkthrough::namesLongestFirst())
            std::printf("%s\t%s\n", qPrintable(n), qPrintable(pos::Walkthrough::description(n)));
        return 0;
    }
    QObject::connect(&qa, &QCoreApplication::aboutToQuit, [] { AppDelegate::shared()->applicationWillTerminate(); });
    if (cli.isSet(walk)) {
        if (!pos::Walkthrough::start(cli.value(walk), cli.value(shots)))
            return 2;
        return qa.exec();
    }
    AppDelegate::shared()->application();
    return qa.exec();
}
