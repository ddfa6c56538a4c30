#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QRegularExpression>

#include <cstdio>
#include <cstring>

#include "plotexport.h"
#include "plotwindow.h"

namespace {

// The newest data file of a campaign in data/ (their names sort by start).
QString newestDataFile()
{
    const QStringList names = QDir(QStringLiteral("data")).entryList({QStringLiteral("data_TPG300_*.txt")},
                                                                     QDir::Files, QDir::Name);
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        if (*it != QLatin1String("data_TPG300_current.txt"))
            return QStringLiteral("data/") + *it;
    }
    return QString();
}

// An export or the help needs no screen.
bool needsNoScreen(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--png", 5) == 0 || std::strncmp(argv[i], "--svg", 5) == 0
            || std::strncmp(argv[i], "--help", 6) == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("tpg300-plot " TPG300_VERSION);
            return 0;
        }
    }
    if (needsNoScreen(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tpg300-plot"));
    QApplication::setApplicationVersion(QStringLiteral(TPG300_VERSION));
    Q_INIT_RESOURCE(resources);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tpg300-logger.png")));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral(
        "Courbes de pression d'un fichier de données de campagne, suivies pendant son écriture.\n"
        "Sans fichier : le plus récent de data/, sinon une fenêtre de choix."));
    options.addHelpOption();
    const QCommandLineOption versionOption(QStringLiteral("version"), QStringLiteral("Affiche la version."));
    options.addOption(versionOption);
    const QCommandLineOption pngOption(QStringLiteral("png"),
                                       QStringLiteral("Enregistre les courbes en PNG sans ouvrir de fenêtre."),
                                       QStringLiteral("image.png"));
    const QCommandLineOption svgOption(QStringLiteral("svg"),
                                       QStringLiteral("Enregistre les courbes en SVG sans ouvrir de fenêtre."),
                                       QStringLiteral("image.svg"));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("Taille de l'image exportée en pixels (1200x700)."),
                                        QStringLiteral("LxH"), QStringLiteral("1200x700"));
    options.addOption(pngOption);
    options.addOption(svgOption);
    options.addOption(sizeOption);
    options.addPositionalArgument(QStringLiteral("fichier"), QStringLiteral("Le fichier data_TPG300_....txt"),
                                  QStringLiteral("[fichier]"));
    options.process(app);

    QString dataFile = options.positionalArguments().value(0);
    if (dataFile.isEmpty())
        dataFile = newestDataFile();

    if (options.isSet(pngOption) || options.isSet(svgOption)) {
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("^(\\d+)[xX](\\d+)$")).match(options.value(sizeOption));
        if (!size.hasMatch() || size.captured(1).toInt() < 100 || size.captured(2).toInt() < 100) {
            std::fprintf(stderr, "tpg300-plot: taille invalide : %s\n", qPrintable(options.value(sizeOption)));
            return 2;
        }
        if (dataFile.isEmpty()) {
            std::fprintf(stderr, "tpg300-plot: aucun fichier de données\n");
            return 2;
        }
        const QSize pixels(size.captured(1).toInt(), size.captured(2).toInt());
        for (const QCommandLineOption &option : {pngOption, svgOption}) {
            if (!options.isSet(option))
                continue;
            QString error;
            if (!PlotExport::writeDataFile(dataFile, options.value(option), pixels, &error)) {
                std::fprintf(stderr, "tpg300-plot: %s\n", qPrintable(error));
                return 1;
            }
        }
        return 0;
    }

    if (dataFile.isEmpty()) {
        dataFile = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Ouvrir un fichier de données"),
                                                QStringLiteral("data"),
                                                QStringLiteral("Fichiers de données (data_TPG300_*.txt);;Tous les fichiers (*)"));
        if (dataFile.isEmpty())
            return 0;
    }

    PlotWindow window;
    window.openFile(dataFile);
    window.show();
    return app.exec();
}
