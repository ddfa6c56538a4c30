// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QApplication>
#include <QCommandLineParser>
#include <QFileDialog>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QTranslator>

#include <cstdio>

#include "csvexport.h"
#include "datafilelist.h"
#include "helptext.h"
#include "openmetricsexport.h"
#include "plotexport.h"
#include "plotwindow.h"
#include "translations.h"

namespace {

// The command line, with the options as members so that the parser, the help text and main refer
// to the same objects. main builds it twice: first before the application object exists, when
// translate returns the French source text, and again once the translations are installed.
struct Options
{
    QCommandLineParser parser;
    // Plain options rather than the parser's built-in ones: main tests them itself after parse,
    // prints its own text and picks the exit code.
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QCoreApplication::translate("PlotMain", "Affiche cette aide et quitte.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QCoreApplication::translate("PlotMain", "Affiche la version et quitte.")};
    QCommandLineOption png{QStringLiteral("png"), QCoreApplication::translate("PlotMain", "Enregistre les courbes en PNG, sans fenêtre."),
                           QCoreApplication::translate("PlotMain", "image.png")};
    QCommandLineOption svg{QStringLiteral("svg"), QCoreApplication::translate("PlotMain", "Enregistre les courbes en SVG, sans fenêtre."),
                           QCoreApplication::translate("PlotMain", "image.svg")};
    // The default value lets the size check in main run without the option: value then returns
    // 1200x700.
    QCommandLineOption size{QStringLiteral("size"), QCoreApplication::translate("PlotMain", "Taille de l'image en pixels (1200x700)."),
                            QCoreApplication::translate("PlotMain", "LxH"), QStringLiteral("1200x700")};
    QCommandLineOption csv{QStringLiteral("csv"),
                           QCoreApplication::translate("PlotMain", "Enregistre les mesures en CSV (heure ISO 8601, temps écoulé, "
                                          "pressions, état de chaque circuit), sans fenêtre."),
                           QCoreApplication::translate("PlotMain", "mesures.csv")};

    QCommandLineOption openmetrics{QStringLiteral("openmetrics"),
                                   QCoreApplication::translate("PlotMain", "Enregistre les mesures en OpenMetrics avec leur heure, pour "
                                                  "l'historique de Prometheus (promtool tsdb create-blocks-from "
                                                  "openmetrics), sans fenêtre."),
                                   QCoreApplication::translate("PlotMain", "historique.om")};
    QCommandLineOption controller{QStringLiteral("controller"),
                                  QCoreApplication::translate("PlotMain", "Avec --openmetrics : le label controller des séries, celui que "
                                                 "Prometheus donne au logger de ce contrôleur."),
                                  QCoreApplication::translate("PlotMain", "NOM")};

    Options()
    {
        // The parser keeps copies; the members then serve as keys for isSet and value. An option
        // left out of this list would be refused by parse as unknown.
        parser.addOptions({help, version, png, svg, size, csv, openmetrics, controller});
    }

    QString helpText() const
    {
        // The options are listed by hand here too, in the constructor's order, so a new one has to
        // be added in both places.
        return HelpText::format(
            QCoreApplication::translate("PlotMain", "tpg300-plot [options] [fichier|dossier...]"),
            QCoreApplication::translate("PlotMain", "Courbes de pression des fichiers de données du logger, sur un même axe du temps,\n"
                           "suivies pendant leur écriture.\n"
                           "Sans argument : les fichiers de ./data, sinon ceux du logger lancé depuis le\n"
                           "menu ($TPG300_DIR/data, sinon tpg300/data dans le dossier Documents), sinon une\n"
                           "fenêtre de choix."),
            {help, version, png, svg, size, csv, openmetrics, controller},
            {{QCoreApplication::translate("PlotMain", "fichier|dossier"),
              QCoreApplication::translate("PlotMain", "Des fichiers data_TPG300_....txt ou des dossiers qui en contiennent.")}});
    }
};

// French unless the locale asks for a language the program is translated
// into; then Qt's own texts and formats stay the locale's.
void installLanguage(QCoreApplication *app)
{
    // A non-empty result means that a translation is in place, which the French defaults below
    // must not override.
    if (!Translations::install().isEmpty())
        return;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // The application owns the translator, which has to stay alive while it is installed. When
    // Qt's French texts are not found, Qt's own dialogs keep their built-in English.
    auto *translator = new QTranslator(app);
    if (translator->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

// Qt's note that it chose a runtime folder itself says nothing to the user.
QtMessageHandler defaultHandler = nullptr;
void filterMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Matched by its beginning, so the rest of the text does not matter. Other messages go on to
    // the handler that was in place before.
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    defaultHandler(type, context, message);
}

void complain(const QString &message)
{
    // Written to stderr, apart from what --help and --version print on stdout.
    std::fprintf(stderr, "tpg300-plot : %s\n", qPrintable(message));
}

// The data files of the arguments, or of the default folder; the files that
// are no data files are left out with a message.
QStringList dataFiles(const QStringList &arguments, QStringList *problems)
{
    // Names are collected first, then isDataFile decides one by one: a rejected file adds its
    // reason to problems and the others go on. With no argument and no default folder, the result
    // is empty and no problem is added, a case for which main has a message of its own.
    QStringList candidates;
    if (arguments.isEmpty()) {
        const QString folder = DataFileList::defaultFolder();
        if (!folder.isEmpty())
            candidates = DataFileList::collect({folder}, problems);
    } else {
        candidates = DataFileList::collect(arguments, problems);
    }
    QStringList files;
    for (const QString &name : std::as_const(candidates)) {
        QString problem;
        if (DataFileList::isDataFile(name, &problem))
            files.append(name);
        else
            problems->append(problem);
    }
    return files;
}

} // namespace

int main(int argc, char *argv[])
{
    // Installed first, so that messages from creating the application pass the filter too. The
    // handler returned here is the one filterMessages hands messages on to.
    defaultHandler = qInstallMessageHandler(filterMessages);
    // Copied before the application object exists, because that object removes Qt's own options
    // from argv. The program name stays first, where parse expects it.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // Help, version and mistakes need no display, nor do the exports.
    bool parsed, quick, headless;
    {
        // A first parse just to choose the kind of application, which has to be settled before it
        // is created. Errors are not printed yet, since the same arguments are parsed again below.
        Options probe;
        parsed = probe.parser.parse(arguments);
        // Pictures need a QApplication, CSV and OpenMetrics do not: --csv a.csv alone is quick,
        // but with --png b.png added it is not.
        quick = !parsed || probe.parser.isSet(probe.help) || probe.parser.isSet(probe.version)
            || ((probe.parser.isSet(probe.csv) || probe.parser.isSet(probe.openmetrics)) && !probe.parser.isSet(probe.png)
                && !probe.parser.isSet(probe.svg));
        headless = probe.parser.isSet(probe.png) || probe.parser.isSet(probe.svg);
    }
    // Has to be set before the QApplication is built, which reads it then. A platform already
    // chosen in the environment is kept.
    if (headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Whatever makes quick true also leads to a return before the file dialog and the window, so
    // no widget is created under a plain QCoreApplication.
    std::unique_ptr<QCoreApplication> app(quick ? new QCoreApplication(argc, argv) : new QApplication(argc, argv));
    QCoreApplication::setApplicationName(QStringLiteral("tpg300-plot"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TPG300_VERSION));
    installLanguage(app.get());

    Options options; // parsed again, its messages now translated
    QCommandLineParser &parser = options.parser;
    if (!parser.parse(arguments)) {
        complain(parser.errorText());
        std::fprintf(stderr, "Essayez « tpg300-plot --help ».\n");
        // 2 stands for a command line or input that cannot be used, 1 further down for an export
        // that failed.
        return 2;
    }
    if (parser.isSet(options.help)) {
        std::fputs(options.helpText().toUtf8().constData(), stdout);
        return 0;
    }
    if (parser.isSet(options.version)) {
        std::puts("tpg300-plot " TPG300_VERSION);
        return 0;
    }
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("^(\\d+)[xX](\\d+)$")).match(parser.value(options.size));
    // toInt gives 0 for a number too large for an int, so that is refused just as 99x700 is;
    // 100x100 is the smallest size accepted.
    if (!size.hasMatch() || size.captured(1).toInt() < 100 || size.captured(2).toInt() < 100) {
        complain(QCoreApplication::translate("PlotMain", "taille invalide : %1 (par exemple 1200x700)").arg(parser.value(options.size)));
        return 2;
    }

    if (parser.isSet(options.controller) && !parser.isSet(options.openmetrics)) {
        complain(QCoreApplication::translate("PlotMain", "--controller ne sert qu'avec --openmetrics"));
        return 2;
    }

    QStringList problems;
    QStringList files = dataFiles(parser.positionalArguments(), &problems);
    for (const QString &problem : std::as_const(problems))
        complain(problem);
    const bool exporting = parser.isSet(options.png) || parser.isSet(options.svg) || parser.isSet(options.csv)
        || parser.isSet(options.openmetrics);
    // Without files, an export or a named argument ends here, while a plain start goes on to the
    // file dialog. The general message is left out when problems already gave a reason.
    if (files.isEmpty() && (exporting || !parser.positionalArguments().isEmpty())) {
        if (problems.isEmpty())
            complain(QCoreApplication::translate("PlotMain", "aucun fichier de données (ni ./data, ni $TPG300_DIR/data, ni Documents/tpg300/data)"));
        return 2;
    }

    if (exporting) {
        QString error;
        // The exports asked for run one after the other: CSV, OpenMetrics, PNG, SVG. The first
        // failure skips the rest, and files written before it are not removed here.
        if (parser.isSet(options.csv) && !CsvExport::write(files, parser.value(options.csv), &error)) {
            complain(error);
            return 1;
        }
        if (parser.isSet(options.openmetrics)
            && !OpenMetricsExport::write(files, parser.value(options.openmetrics), parser.value(options.controller),
                                         &error)) {
            complain(error);
            return 1;
        }
        const QSize pixels(size.captured(1).toInt(), size.captured(2).toInt());
        for (const QCommandLineOption &option : {options.png, options.svg}) {
            if (parser.isSet(option) && !PlotExport::writeDataFiles(files, parser.value(option), pixels, &error)) {
                complain(error);
                return 1;
            }
        }
        return 0;
    }

    // The embedded resources have to be registered before the icon is looked up in them.
    Q_INIT_RESOURCE(resources);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tpg300-logger.png")));
    if (files.isEmpty()) {
        // Cancelling gives an empty list and is no error: the program ends with 0.
        files = QFileDialog::getOpenFileNames(nullptr, QCoreApplication::translate("PlotMain", "Ouvrir des fichiers de données"),
                                              QStringLiteral("data"),
                                              QCoreApplication::translate("PlotMain", "Fichiers de données (data_TPG300_*.txt);;Tous les fichiers (*)"));
        if (files.isEmpty())
            return 0;
    }

    // Declared after app and so destroyed before it, as a widget must be. With 1366x728 available
    // on the screen, the resize below allows at most 1350x680.
    PlotWindow window;
    window.openFiles(files);
    window.setProblems(problems);
    // Never larger than the screen, its panels and the window's frame.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.resize(window.size().boundedTo(screen->availableSize() - QSize(16, 48)));
    window.show();
    return app->exec();
}
