// SPDX-License-Identifier: GPL-3.0-or-later
// tpg300-logd: the logger as a service, without a window.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
#include <optional>

#include "controlrequests.h"
#include "helptext.h"
#include "logservice.h"
#include "servicecommands.h"
#include "servicehost.h"
#include "translations.h"

namespace {

void printError(const QString &text)
{
    std::fprintf(stderr, "tpg300-logd : %s\n", text.toUtf8().constData());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tpg300-logd"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TPG300_VERSION));

    // Ours in the locale's language; Qt's own messages (a mistake on the
    // command line) in French too, when its translations are installed.
    const bool french = Translations::install().isEmpty();
    QTranslator qtFrench;
    if (french && qtFrench.load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtFrench);

    QCommandLineParser parser;
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QCoreApplication::translate("LogdMain", "Affiche cette aide et quitte."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QCoreApplication::translate("LogdMain", "Affiche la version et quitte."));
    const QCommandLineOption dirOption(QStringLiteral("dir"),
                                       QCoreApplication::translate("LogdMain", "Dossier de travail (par défaut : le dossier courant)."),
                                       QCoreApplication::translate("LogdMain", "DOSSIER"));
    const QCommandLineOption httpOption(
        QStringLiteral("http"),
        QCoreApplication::translate("LogdMain", "Sert /metrics, /api/current et la page en direct sur ADRESSE:PORT "
                       "(par exemple 127.0.0.1:19300), à la place de config/config_http.ini."),
        QCoreApplication::translate("LogdMain", "ADRESSE:PORT"));
    const QCommandLineOption webConfigOption(
        QStringLiteral("web-config"),
        QCoreApplication::translate("LogdMain", "Lit TLS, mots de passe et en-têtes du serveur HTTP dans FICHIER (le format "
                       "web-config des exportateurs Prometheus), à la place de config/config_web.yml."),
        QCoreApplication::translate("LogdMain", "FICHIER"));
    QList<QCommandLineOption> options{helpOption, versionOption, dirOption, httpOption, webConfigOption};
    // Where the program registers itself with the system's service manager.
    const ServiceCommands serviceCommands;
    if (ServiceHost::available())
        options << serviceCommands.options();
    parser.addOptions(options);
    if (!parser.parse(QCoreApplication::arguments())) {
        printError(parser.errorText() + QCoreApplication::translate("LogdMain", " (voir --help)"));
        return 2;
    }
    if (parser.isSet(helpOption)) {
        const QString about = ServiceHost::available()
            ? QCoreApplication::translate("LogdMain",
                "Enregistreur TPG 300 sans fenêtre, pour un service Windows (tpg300-logd).\n"
                "Il lit config\\ dans le dossier de travail, démarre une campagne au lancement\n"
                "et écrit les mêmes fichiers data\\ que la fenêtre ; les lignes du Moniteur vont\n"
                "sur la sortie standard (en service : dans tpg300-logd.log du dossier), les\n"
                "erreurs sur la sortie d'erreur.\n"
                "Ctrl+C : fin ; en service, « sc control tpg300-logd paramchange » ou\n"
                "--reload-service : relit les réglages et démarre une nouvelle campagne.")
            : QCoreApplication::translate("LogdMain",
                "Enregistreur TPG 300 sans fenêtre, pour un service systemd (tpg300-logd@NOM).\n"
                "Il lit config/ dans le dossier de travail, démarre une campagne au lancement\n"
                "et écrit les mêmes fichiers data/ que la fenêtre ; les lignes du Moniteur vont\n"
                "sur la sortie standard, les erreurs sur la sortie d'erreur.\n"
                "SIGTERM ou SIGINT : fin ; SIGHUP : relit les réglages et démarre une nouvelle\n"
                "campagne.");
        const QString help = HelpText::format(QCoreApplication::translate("LogdMain", "tpg300-logd [options]"), about, options);
        std::fputs(help.toUtf8().constData(), stdout);
        return 0;
    }
    if (parser.isSet(versionOption)) {
        std::puts("tpg300-logd " TPG300_VERSION);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        printError(QCoreApplication::translate("LogdMain", "argument inattendu : %1 (voir --help)").arg(parser.positionalArguments().first()));
        return 2;
    }
    if (ServiceHost::available()) {
        const std::optional<int> done = serviceCommands.runCommand(parser, printError);
        if (done)
            return *done;
    }
    // Named from where the program was started, before --dir moves it.
    const QString webConfig =
        parser.isSet(webConfigOption) ? QDir::current().absoluteFilePath(parser.value(webConfigOption)) : QString();
    if (parser.isSet(dirOption) && !QDir::setCurrent(parser.value(dirOption))) {
        printError(QCoreApplication::translate("LogdMain", "dossier inaccessible : %1").arg(parser.value(dirOption)));
        return 1;
    }

    // The Monitor lines go to `output` (standard output unless given).
    const auto runLogger = [&](FILE *output) {
        LogService service;
        if (output)
            service.setOutput(output);
        service.setHttpAddress(parser.value(httpOption));
        service.setWebConfigPath(webConfig);
        ControlRequests requests;
        QObject::connect(&requests, &ControlRequests::terminateRequested, &app, &QCoreApplication::quit);
        QObject::connect(&requests, &ControlRequests::reloadRequested, &service, &LogService::restart,
                         Qt::QueuedConnection);
        // Started from the event loop, so that a request during the first start ends it too.
        QMetaObject::invokeMethod(&service, &LogService::begin, Qt::QueuedConnection);
        (void)app.exec();
        service.end();
        return 0;
    };
    if (ServiceHost::available() && serviceCommands.runsAsService(parser))
        return serviceCommands.runService(parser, runLogger, printError);
    return runLogger(nullptr);
}
