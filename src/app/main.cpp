// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QStyle>

#include <cstdio>
#include <cstring>
#include <string>

#include "appicon.h"
#include "guienvironment.h"
#include "lastwindowwatch.h"
#include "tpg300.h"
#include "translations.h"

namespace {

const char helpText[] = QT_TRANSLATE_NOOP(
    "main",
    "Utilisation : tpg300-logger [options]\n"
    "Enregistreur de données pour un contrôleur de jauges de pression TPG 300 relié\n"
    "par une liaison RS-232. Il lit ses réglages dans config/ et écrit ses fichiers\n"
    "de données dans data/, deux dossiers du dossier courant qu'il ne crée pas\n"
    "(mkdir -p config data) ; tpg300-logger-launcher le démarre dans un dossier à\n"
    "vous et les crée. Alarmes : config/config_alarmes.ini ; point d'accès HTTP :\n"
    "config/config_http.ini ; sans fenêtre, en service : tpg300-logd.\n"
    "\n"
    "Options :\n"
    "  -h, --help            Affiche cette aide et quitte.\n"
    "  -v, --version         Affiche la version et quitte.\n"
    "  --message TEXTE       Affiche TEXTE dans une fenêtre d'erreur et quitte avec\n"
    "                        le code 1 (tpg300-logger-launcher s'en sert pour ses\n"
    "                        erreurs).\n"
    "\n"
    "Les options de Qt sont acceptées aussi, par exemple -platform xcb ou\n"
    "-style fusion.\n");

// Options that QApplication itself takes, with a value or without one; Qt
// accepts them with one dash or two.
const char *const qtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "display", "geometry", "name", "title", "style", "stylesheet"};
const char *const qtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

struct Arguments {
    enum Action { Run, Help, Version, Message, Error } action = Run;
    QString text; // the --message text, or the error
};

template <std::size_t N>
bool contains(const char *const (&names)[N], const std::string &name)
{
    for (const char *n : names) {
        if (name == n)
            return true;
    }
    return false;
}

// Read before any QApplication exists, so that --help, --version and a
// mistake answer without a display.
Arguments parseArguments(int argc, char *argv[])
{
    Arguments result;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0)
            return {Arguments::Help, {}};
        if (std::strcmp(arg, "-v") == 0 || std::strcmp(arg, "--version") == 0)
            return {Arguments::Version, {}};
        if (std::strcmp(arg, "--message") == 0) {
            if (i + 1 == argc)
                return {Arguments::Error, QCoreApplication::translate("main", "l'option --message attend un texte")};
            result = {Arguments::Message, QString::fromLocal8Bit(argv[++i])};
            continue;
        }
        if (arg[0] != '-' || arg[1] == '\0')
            return {Arguments::Error, QCoreApplication::translate("main", "argument inattendu : %1").arg(QString::fromLocal8Bit(arg))};
        const char *name = arg + (arg[1] == '-' ? 2 : 1);
        const char *equals = std::strchr(name, '=');
        const std::string bare = equals ? std::string(name, equals) : std::string(name);
        if (equals) {
            // Only these take their value after "=".
            if (bare == "style" || bare == "stylesheet" || bare == "qmljsdebugger")
                continue;
        } else if (contains(qtOptionsWithValue, bare)) {
            if (++i == argc)
                return {Arguments::Error, QCoreApplication::translate("main", "l'option %1 attend une valeur").arg(QString::fromLocal8Bit(arg))};
            continue;
        } else if (contains(qtFlags, bare)) {
            continue;
        }
        return {Arguments::Error, QCoreApplication::translate("main", "option inconnue : %1").arg(QString::fromLocal8Bit(arg))};
    }
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    Arguments arguments = parseArguments(argc, argv);
    if (arguments.action != Arguments::Run && arguments.action != Arguments::Message)
        GuiEnvironment::useParentConsole();
    if (arguments.action == Arguments::Help || arguments.action == Arguments::Error) {
        // Read again with the locale's translation, still without a display.
        QCoreApplication core(argc, argv);
        Translations::install();
        arguments = parseArguments(argc, argv);
        if (arguments.action == Arguments::Help) {
            std::fputs(QCoreApplication::translate("main", helpText).toUtf8().constData(), stdout);
            return 0;
        }
        std::fprintf(stderr, "tpg300-logger: %s\n%s\n", arguments.text.toLocal8Bit().constData(),
                     QCoreApplication::translate("main", "Essayez « tpg300-logger --help ».").toUtf8().constData());
        return 2;
    }
    switch (arguments.action) {
    case Arguments::Help:
    case Arguments::Error:
        break;
    case Arguments::Version:
        std::puts("tpg300-logger " TPG300_VERSION);
        return 0;
    case Arguments::Message:
    case Arguments::Run:
        break;
    }

    GuiEnvironment::prepare();
    QApplication app(argc, argv);
    QApplication::setWindowIcon(applicationIcon());
    Translations::install();

    if (arguments.action == Arguments::Message) {
        QMessageBox::critical(nullptr, QCoreApplication::translate("main", "Enregistreur TPG 300"), arguments.text);
        return 1;
    }

    TPG300 window;
    // The style asked for may not exist; the window then keeps the default one.
    QStyle *style = QApplication::setStyle(QStringLiteral("plastique"));
    if (style)
        window.setStyle(style);
    window.show();
    const LastWindowWatch watch;

    // The program ends normally however the event loop ended.
    (void)app.exec();
    return 0;
}
