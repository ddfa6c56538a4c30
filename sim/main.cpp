// SPDX-License-Identifier: GPL-3.0-or-later
// tpg300-sim: a simulated TPG 300 controller on a pseudo-terminal, for trying
// the logger without the instrument and for talking to by hand.
#include "controllersim.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>

#ifndef TPG300_VERSION
// Must be a string literal, since QStringLiteral below adds a prefix to the token itself.
#define TPG300_VERSION "0"
#endif

namespace {

// Pairs the spelling used on the command line with the kind it selects.
struct FaultName {
    const char *name;
    ControllerSim::FaultKind kind;
};
// None is left out on purpose of the lookup: parseFault() reads it as "no name matched". A new
// kind needs a row here, a mention in the help text and, if it takes an argument, a case in
// parseFault().
const FaultName faultNames[] = {
    {"silent", ControllerSim::FaultKind::Silent},
    {"nak", ControllerSim::FaultKind::Nak},
    {"no-enq-reply", ControllerSim::FaultKind::NoEnqReply},
    {"pieces", ControllerSim::FaultKind::Pieces},
    {"noise-before-ack", ControllerSim::FaultKind::NoiseBeforeAck},
    {"over-long", ControllerSim::FaultKind::OverLong},
    {"nul-in-line", ControllerSim::FaultKind::NulInLine},
    {"endless-line", ControllerSim::FaultKind::EndlessLine},
    {"pause-mid-line", ControllerSim::FaultKind::PauseMidLine},
    {"late-ack", ControllerSim::FaultKind::LateAck},
    {"late-data", ControllerSim::FaultKind::LateData},
    {"stray-line-before-ack", ControllerSim::FaultKind::StrayLineBeforeAck},
    {"stray-line-after-data", ControllerSim::FaultKind::StrayLineAfterData},
    {"noise-before-data", ControllerSim::FaultKind::NoiseBeforeData},
};

// One parsed --fault, holding the four arguments that main() passes to setFault(). The defaults
// describe a fault without an @ part.
struct FaultOption {
    QString mnemonic;
    ControllerSim::Fault fault;
    int transactions = -1; // for ever
    int after = 0;
};

// Exits with 2, the code for a bad argument. std::exit does not destroy main's local objects, so
// call it only before sim.start(), while there is no pty or link to clean up. Being noreturn, it
// lets callers carry on below without a return of their own.
[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "tpg300-sim: %s\n", qPrintable(message));
    std::exit(2);
}

// Both limits are included. Empty text, trailing letters such as "12x" and values too large for an
// int make toInt report failure, so they end in the same message as a value out of range.
int number(const QString &text, const char *what, int low, int high)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < low || n > high)
        fail(QStringLiteral("%1 must be a whole number from %2 to %3, not \"%4\"")
                 .arg(QLatin1String(what)).arg(low).arg(high).arg(text));
    return n;
}

// MNE:KIND[=ARGUMENT][@N[+M]], for example PA1:pieces=3/100 or
// PA1:late-data=800@1+2 (once, after two healthy PA1 transactions).
FaultOption parseFault(const QString &text)
{
    const int colon = text.indexOf(':');
    // Refuses both a missing colon (-1) and an empty mnemonic (0).
    if (colon <= 0)
        fail(QStringLiteral("--fault wants MNE:KIND, not \"%1\"").arg(text));
    FaultOption option;
    option.mnemonic = text.left(colon);
    QString kindText = text.mid(colon + 1);
    // The counts are cut off before the argument is looked for. "PA1:late-data=800@1+2" gives the
    // mnemonic PA1, then 1 transaction after 2 healthy ones, and leaves "late-data=800", which
    // splits into the kind and 800.
    const int at = kindText.indexOf('@');
    if (at >= 0) {
        const QStringList counts = kindText.mid(at + 1).split('+');
        if (counts.size() > 2)
            fail(QStringLiteral("--fault wants @N or @N+M after the kind, not \"%1\"").arg(text));
        // At least 1, because a negative count means for ever and that is already what leaving out
        // the @ part gives. A bare "@" yields an empty text, which number() refuses.
        option.transactions = number(counts.value(0), "the number of transactions", 1, INT_MAX);
        if (counts.size() == 2)
            option.after = number(counts.value(1), "the healthy transactions before", 0, INT_MAX);
        kindText.truncate(at);
    }
    const int equals = kindText.indexOf('=');
    const QString kindName = equals < 0 ? kindText : kindText.left(equals);
    const QString argument = equals < 0 ? QString() : kindText.mid(equals + 1);
    ControllerSim::Fault &fault = option.fault;
    // A name that is not in the table leaves the kind untouched, and the test that follows takes
    // None as unknown.
    for (const FaultName &f : faultNames)
        if (kindName == QLatin1String(f.name))
            fault.kind = f.kind;
    if (fault.kind == ControllerSim::FaultKind::None)
        fail(QStringLiteral("unknown fault \"%1\" (see --help)").arg(kindName));
    // An empty argument counts as none, so "pieces=" behaves like "pieces" and keeps the defaults
    // of Fault.
    if (!argument.isEmpty()) {
        switch (fault.kind) {
        case ControllerSim::FaultKind::Pieces: {
            // "3/100" means pieces of 3 bytes with 100 ms between them; "3" alone sets the size
            // and leaves the gap at its default.
            const QStringList parts = argument.split('/');
            fault.pieceSize = number(parts.value(0), "the piece size", 1, 1000);
            if (parts.size() > 1)
                fault.gapMs = number(parts.value(1), "the gap", 0, 60000);
            break;
        }
        case ControllerSim::FaultKind::PauseMidLine:
            fault.gapMs = number(argument, "the pause", 0, 60000);
            break;
        case ControllerSim::FaultKind::OverLong:
            fault.length = number(argument, "the length", 0, 100000);
            break;
        case ControllerSim::FaultKind::NoiseBeforeAck:
        case ControllerSim::FaultKind::NoiseBeforeData:
            // fromHex skips characters that are not hex digits, so "0d0a" and "0d 0a" both give
            // the two bytes CR and LF.
            fault.noise = QByteArray::fromHex(argument.toLatin1());
            break;
        case ControllerSim::FaultKind::StrayLineBeforeAck:
        case ControllerSim::FaultKind::StrayLineAfterData:
            fault.strayLine = QByteArray::fromHex(argument.toLatin1());
            break;
        case ControllerSim::FaultKind::LateAck:
        case ControllerSim::FaultKind::LateData:
            fault.delayMs = number(argument, "the delay", 0, 60000);
            break;
        default:
            // Reached by silent, nak, no-enq-reply, nul-in-line and endless-line. A new kind with
            // an argument is refused here until it has its own case.
            fail(QStringLiteral("the fault \"%1\" takes no argument").arg(kindName));
        }
    }
    return option;
}

// START/SECONDS[/PEAK], for example 180/60 or 180/60/5e-3.
VacuumModel::Leak parseLeak(const QString &text)
{
    const QStringList parts = text.split('/');
    VacuumModel::Leak leak;
    // The peak is optional, so its flag starts true; the other two start false, so that a wrong
    // number of parts fails the same test as a bad number. "180/60" sets start and duration and
    // keeps the default peak, while "180" alone never sets the flags and is refused.
    bool ok[3] = {false, false, true};
    if (parts.size() == 2 || parts.size() == 3) {
        leak.start = parts[0].toDouble(&ok[0]);
        leak.seconds = parts[1].toDouble(&ok[1]);
        if (parts.size() == 3)
            leak.peak = parts[2].toDouble(&ok[2]);
    }
    if (!ok[0] || !ok[1] || !ok[2] || leak.start < 0 || leak.seconds < 0 || !(leak.peak > 0 && leak.peak <= 1.0e3))
        fail(QStringLiteral("--leak wants START/SECONDS[/PEAK]: seconds from the pump-down's start, "
                            "how long it stays open, its pressure in mbar up to 1000; not \"%1\"").arg(text));
    return leak;
}

} // namespace

// Everything is parsed and set on the simulator before it starts; then this thread only waits for
// a signal while the worker answers the host. Returns 0 after a signal and 1 if the simulator
// cannot start; bad arguments leave through fail().
int main(int argc, char *argv[])
{
    // Needed for the arguments and the application name and version. Its event loop is never run,
    // because the simulator has a thread of its own.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tpg300-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TPG300_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A simulated TPG 300 controller on a pseudo-terminal.\n"
        "Prints the path of its serial device on the first line of output and answers\n"
        "until SIGINT or SIGTERM. By hand: open the path with a terminal program,\n"
        "type a mnemonic such as PA1 and Enter (the reply is ACK), then Ctrl-E (ENQ)\n"
        "for the data line, e.g. 0,8.3000E-03.\n"
        "\n"
        "The pump-down on A1 and A2 starts at the first command after a host opens\n"
        "the port, so each campaign begins at atmosphere.\n"
        "\n"
        "Faults: --fault MNE:KIND[=ARG][@N[+M]], MNE \"*\" for every mnemonic\n"
        "without a fault of its own; @N: for the next N transactions of MNE only\n"
        "(+M: after M healthy ones), else for ever. Kinds: silent, nak,\n"
        "no-enq-reply, pieces[=SIZE[/GAP_MS]], noise-before-ack[=HEX],\n"
        "noise-before-data[=HEX], over-long[=LENGTH], nul-in-line, endless-line,\n"
        "pause-mid-line[=MS], late-ack[=MS], late-data[=MS] (default 500),\n"
        "stray-line-before-ack[=HEX], stray-line-after-data[=HEX] (default \"xx\" CR LF).\n"
        "Example: --fault 'PA1:late-data=800@1+2' delays the third PA1 data line.\n"
        "Transcript lines: seconds, in (from the host) or out, the bytes in hex,\n"
        "then the bytes as text.\n"
        "\n"
        "A leak: --leak 180/60 lets air into the chamber 180 s after the pump-down\n"
        "began, for 60 s: A1 and A2 rise to about 1E-03 mbar, then fall back to the\n"
        "base pressure within a minute."));
    parser.addHelpOption();
    parser.addVersionOption();
    // Defaults are given as text, so they pass through the same conversion and range checks as
    // values from the user.
    const QCommandLineOption baud("baud", "Line speed, 10 bits per byte (default 9600).", "RATE", "9600");
    const QCommandLineOption latency("latency", "Delay before each reply (default 3).", "MS", "3");
    const QCommandLineOption link("link", "Make a symbolic link to the serial device at PATH.", "PATH");
    const QCommandLineOption transcript("transcript", "Write every byte chunk to FILE.", "FILE");
    const QCommandLineOption set("set", "Fixed data line for a mnemonic, e.g. PNR=123456-X (repeatable).",
                                 "MNE=VALUE");
    const QCommandLineOption fault("fault", "A fault for a mnemonic (repeatable, kinds above).", "MNE:KIND");
    const QCommandLineOption pumpDown("pump-down", "Time from atmosphere to base pressure (default 600).",
                                      "SECONDS", "600");
    const QCommandLineOption seed("seed", "Seed of the pressure noise (default 1).", "N", "1");
    const QCommandLineOption switchOff("switch-off-after", "Fall silent after N data lines.", "N");
    const QCommandLineOption leak("leak",
                                  "A leak into the chamber (A1 and A2), opened START seconds after the pump-down "
                                  "began, for SECONDS: the pressure rises by up to PEAK mbar (default 1E-03), "
                                  "then falls back as the pump takes the air out.",
                                  "START/SECONDS[/PEAK]");
    parser.addOptions({baud, latency, link, transcript, set, fault, pumpDown, seed, switchOff, leak});
    // Not process(): an unknown option must end with exit code 2, like every
    // other bad argument here.
    if (!parser.parse(app.arguments()))
        fail(parser.errorText() + QStringLiteral(" (see --help)"));
    // process() would have handled help and version itself; after parse() they must be tested
    // here. showHelp() and showVersion() both end the program, so nothing below runs.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (!parser.positionalArguments().isEmpty())
        fail(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));

    ControllerSim::Options options;
    options.baud = number(parser.value(baud), "--baud", 50, 230400);
    options.latencyMs = number(parser.value(latency), "--latency", 0, 60000);
    options.linkPath = parser.value(link);
    options.transcriptFile = parser.value(transcript);
    bool ok = false;
    options.pumpDownSeconds = parser.value(pumpDown).toDouble(&ok);
    if (!ok || options.pumpDownSeconds < 0)
        fail(QStringLiteral("--pump-down must be a number of seconds"));
    // toUInt also refuses negative numbers and values above 4294967295, the range of the seed.
    options.seed = parser.value(seed).toUInt(&ok);
    if (!ok)
        fail(QStringLiteral("--seed must be a whole number"));
    if (parser.isSet(leak))
        options.leak = parseLeak(parser.value(leak));

    // Builds the simulator without opening anything, so the values, faults and silence set below
    // are in force before the first byte can arrive.
    ControllerSim sim(options);
    for (const QString &assignment : parser.values(set)) {
        // Splits at the first equals sign, so the value may contain others: "PNR=123456-X" gives
        // PNR and 123456-X. An empty value is allowed, an empty mnemonic is not.
        const int equals = assignment.indexOf('=');
        if (equals <= 0)
            fail(QStringLiteral("--set wants MNE=VALUE, not \"%1\"").arg(assignment));
        sim.setValue(assignment.left(equals), assignment.mid(equals + 1).toLatin1());
    }
    for (const QString &text : parser.values(fault)) {
        const FaultOption f = parseFault(text);
        sim.setFault(f.mnemonic, f.fault, f.transactions, f.after);
    }
    // Has no default value, so it must be tested for; without it the limit is never set. 0 is
    // accepted as well.
    if (parser.isSet(switchOff))
        sim.stopAfterTransactions(number(parser.value(switchOff), "--switch-off-after", 0, INT_MAX));

    // The signals are taken by sigwait below; blocked before the worker
    // starts, so that it inherits the mask and never receives them.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    // Closing the terminal sends this one; taking it too means the link is removed in that case as
    // well.
    sigaddset(&endSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

    QString error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "tpg300-sim: %s\n", qPrintable(error));
        return 1;
    }
    // The path goes alone to stdout so that a script can read it as the first line; the messages
    // for people go to stderr. It is the slave path even when a link was asked for.
    std::printf("%s\n", qPrintable(sim.slavePath()));
    // stdout is fully buffered when it is a pipe, so without the flush a script waiting for the
    // path would get it only when the simulator ends.
    std::fflush(stdout);
    std::fprintf(stderr, "tpg300-sim: controller on %s%s, %d baud; SIGINT or SIGTERM ends it\n",
                 qPrintable(sim.slavePath()),
                 options.linkPath.isEmpty() ? "" : qPrintable(" (link " + options.linkPath + ")"),
                 options.baud);

    int received = 0;
    // A signal that came after the mask was set, even during start(), is still pending and is
    // taken here at once.
    sigwait(&endSignals, &received);
    // Stops before the last message, so that the link is gone and the transcript file closed when
    // it appears. The destructor's own stop() then finds nothing started and returns.
    sim.stop();
    std::fprintf(stderr, "tpg300-sim: stopped (%s)\n", strsignal(received));
    return 0;
}
