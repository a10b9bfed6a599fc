// tessano-plcsim: the line's PLC as a Modbus TCP server playing a direct-packing line.
#include "PlcLineServer.h"
#include "PlcSimCommandLine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// This is a socket pair for the signal handler. The handler writes to [0], and the event loop
// watches [1] through a QSocketNotifier.
int signalFds[2] = {-1, -1};

// The handler only writes one byte. The quit itself happens later in the event loop, outside
// signal context.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalFds[0], &byte, 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // The program name is dropped, as parse expects.
    const PlcSimCommandLine::Result parsed =
        PlcSimCommandLine::parse(app.arguments().mid(1), QDateTime::currentDateTime());
    // Help and version are checked before the error. An error found after them still prints usage
    // and exits with 0.
    if (parsed.options.help) {
        out << PlcSimCommandLine::usage();
        return 0;
    }
    if (parsed.options.version) {
        out << "tessano-plcsim " << TESSANO_VERSION << "\n";
        return 0;
    }
    if (!parsed.error.isEmpty()) {
        err << "tessano-plcsim: " << parsed.error << "\n" << PlcSimCommandLine::usage();
        return 2;
    }
    // This is copied so the jobs from --jobs can replace the demo jobs.
    PlcSimCommandLine::Options options = parsed.options;
    if (!options.jobsFile.isEmpty()) {
        QString why;
        options.server.jobs = PlcSimCommandLine::readJobs(options.jobsFile, why);
        // Any failure, including an empty job list, ends the run with code 1 before the port is
        // opened.
        if (!why.isEmpty()) {
            err << "tessano-plcsim: " << why << "\n";
            return 1;
        }
    }

    // SIGTERM and SIGINT end the event loop; the server then closes its port cleanly.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalFds) != 0) {
        err << "tessano-plcsim: kein Signalkanal\n";
        return 1;
    }
    QSocketNotifier notifier(signalFds[1], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        // Reading the byte drains the socket so the notifier does not fire again before the loop
        // ends.
        [[maybe_unused]] const ssize_t n = ::read(signalFds[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    // The handlers are installed only after the socket pair exists, so onSignal always writes to
    // an open descriptor.
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    PlcLineServer server(options.server);
    // start() returns an empty string on success, and otherwise the reason, such as an occupied
    // port.
    if (const QString why = server.start(); !why.isEmpty()) {
        err << "tessano-plcsim: " << why << "\n";
        return 1;
    }
    out << "tessano-plcsim: Port " << server.port() << ", " << options.server.jobs.size() << " Aufträge, Takt "
        << options.server.line.paceMs << " ms, Startwert " << options.server.line.seed << Qt::endl;

    // `shown` counts the events printed so far and is passed to eventsWrittenSince.
    // `commandsShown` is the index of the next command to print.
    std::size_t shown = 0;
    std::size_t commandsShown = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (options.verbose) {
            for (const PlcEvent& e : server.eventsWrittenSince(shown)) {
                out << "Ereignis " << e.describe() << "\n";
                ++shown;
            }
            const auto commands = server.commands();
            for (; commandsShown < commands.size(); ++commandsShown)
                out << "Befehl " << commands[commandsShown].code << "(" << commands[commandsShown].argument << ")\n";
            out.flush();
        }
        // A stopAfter of 0 never stops the run. Otherwise it quits only when enough events exist
        // and all of them are acknowledged.
        if (options.stopAfter > 0 && server.eventCount() >= static_cast<std::size_t>(options.stopAfter)
            && server.allAcknowledged())
            QCoreApplication::quit();
    });
    // The watcher polls every 50 ms, so verbose output and the stop check lag by at most that
    // long.
    watch.start(50);

    const int code = app.exec();
    // The port is closed after the loop ends, on quit from a signal or from stopAfter. The exit
    // code is then exec()'s result.
    server.stop();
    out << "tessano-plcsim: beendet, " << server.eventCount() << " Ereignisse geschrieben, quittiert bis "
        << server.ackSeq() << Qt::endl;
    return code;
}
