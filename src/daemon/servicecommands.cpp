// SPDX-License-Identifier: GPL-3.0-or-later
#include "servicecommands.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

#include "servicehost.h"

ServiceCommands::ServiceCommands()
    : install(QStringLiteral("install-service"),
              QCoreApplication::translate("ServiceCommands", "Installe le service Windows (démarré avec le système, "
                                          "dossier %ProgramData%\\tpg300 avec config\\ et data\\), avec --http et "
                                          "--web-config s'ils sont donnés, et quitte."))
    , remove(QStringLiteral("remove-service"),
             QCoreApplication::translate("ServiceCommands", "Arrête et retire le service Windows (son dossier reste), et quitte."))
    , reload(QStringLiteral("reload-service"),
             QCoreApplication::translate("ServiceCommands", "Demande au service de relire ses réglages et de démarrer une "
                                         "nouvelle campagne, et quitte."))
    , instanceName(QStringLiteral("instance"),
                   QCoreApplication::translate("ServiceCommands", "Avec les options de service : le service tpg300-logd-NOM, "
                                               "dossier %ProgramData%\\tpg300\\NOM (un par contrôleur)."),
                   QCoreApplication::translate("ServiceCommands", "NOM"))
    , service(QStringLiteral("service"),
              QCoreApplication::translate("ServiceCommands", "Fonctionne en service (donné par le gestionnaire de services)."))
{
}

QList<QCommandLineOption> ServiceCommands::options() const
{
    return {install, remove, reload, instanceName, service};
}

QString ServiceCommands::instance(const QCommandLineParser &parser) const
{
    return parser.value(instanceName);
}

std::optional<int> ServiceCommands::runCommand(const QCommandLineParser &parser, const PrintError &printError) const
{
    const bool installing = parser.isSet(install);
    if (!installing && !parser.isSet(remove) && !parser.isSet(reload))
        return std::nullopt;
    const QString name = instance(parser);
    if (parser.isSet(instanceName) && !ServiceHost::acceptableInstance(name)) {
        printError(QCoreApplication::translate("ServiceCommands", "nom d'instance refusé : %1 (lettres, chiffres, - et _)").arg(name));
        return 2;
    }
    const QString service = ServiceHost::serviceName(name);
    ServiceHost::Outcome outcome;
    QString done;
    if (installing) {
        QStringList arguments;
        for (const char *option : {"http", "web-config"}) {
            const QString key = QLatin1String(option);
            if (!parser.isSet(key))
                continue;
            const QString value = key == QLatin1String("web-config")
                                      ? QDir::toNativeSeparators(QDir::current().absoluteFilePath(parser.value(key)))
                                      : parser.value(key);
            arguments << QStringLiteral("--") + key << value;
        }
        outcome = ServiceHost::install(
            name, QCoreApplication::translate("ServiceCommands", "Enregistreur TPG 300 (%1)").arg(service),
            QCoreApplication::translate("ServiceCommands", "Enregistre un contrôleur TPG 300 dans %1").arg(ServiceHost::folder(name)),
            arguments);
        done = QCoreApplication::translate("ServiceCommands", "service %1 installé ; réglages dans %2\\config, fichiers dans "
                                           "%2\\data, Moniteur dans %2\\tpg300-logd.log ; démarrage : sc start %1")
                   .arg(service, ServiceHost::folder(name));
    } else if (parser.isSet(remove)) {
        outcome = ServiceHost::remove(name);
        done = QCoreApplication::translate("ServiceCommands", "service %1 retiré").arg(service);
    } else {
        outcome = ServiceHost::reload(name);
        done = QCoreApplication::translate("ServiceCommands", "service %1 : nouvelle campagne demandée").arg(service);
    }
    if (!outcome.ok) {
        printError(QCoreApplication::translate("ServiceCommands", "service %1 : %2").arg(service, outcome.systemText));
        return 1;
    }
    std::printf("%s\n", done.toUtf8().constData());
    return 0;
}

bool ServiceCommands::runsAsService(const QCommandLineParser &parser) const
{
    return parser.isSet(service);
}

int ServiceCommands::runService(const QCommandLineParser &parser, const std::function<int(FILE *)> &logger,
                                const PrintError &printError) const
{
    const QString name = instance(parser);
    if (parser.isSet(instanceName) && !ServiceHost::acceptableInstance(name)) {
        printError(QCoreApplication::translate("ServiceCommands", "nom d'instance refusé : %1 (lettres, chiffres, - et _)").arg(name));
        return 2;
    }
    QString systemText;
    // A service has no console: its Monitor lines and its errors go to a file
    // of its folder (text mode, so with the system's line ends), which any
    // editor opens as it is.
    const int code = ServiceHost::run(name, QStringLiteral("tpg300-logd.log"), logger, &systemText);
    if (code < 0) {
        printError(QCoreApplication::translate("ServiceCommands", "pas lancé par le gestionnaire de services : %1").arg(systemText));
        return 1;
    }
    return code;
}
