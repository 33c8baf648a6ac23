// qiantai-cardd with no command: serves the tills until SIGINT or SIGTERM.
#include "cardserver.h"
#include "cardservice.h"
#include "commandline.h"
#include "commands.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

namespace qiantai::cardd {

namespace {

// Holds every server option. The constructor builds them with their defaults, addTo registers
// them, and read() converts them after parsing.
struct ServeOptions {
    ServeOptions();
    void addTo(QCommandLineParser& parser) const;
    // The service's and the server's settings; false (reason printed) on a
    // bad value.
    bool read(const QCommandLineParser& parser, ServiceSettings* settings, ServerLimits* limits) const;

    DatabaseOptions database;
    QCommandLineOption version, listen, port, demo, resetAll, lockAttempts, lockMinutes, queryRate,
        tokenSeconds, reportTills, tills, cert, key, clientCa, bodyLimit, connections, perClient, idle,
        headTime, requestTime, threads, connectionMemory;
};

// A limit's option, its default shown in --help.
template <typename T>
QCommandLineOption Limit(const char* name, const char* text, const char* value, T fallback)
{
    // The fallback serves both as the default shown in the help text and as the option's default
    // value, so the two always agree.
    return QCommandLineOption(QString::fromLatin1(name),
                              QStringLiteral("%1 Default: %2.").arg(QString::fromUtf8(text)).arg(fallback),
                              QString::fromLatin1(value), QString::number(fallback));
}

QCommandLineOption Option(const char* name, const char* text, const char* value = nullptr,
                          const char* fallback = nullptr)
{
    // Without a value name the option is a flag; with one it takes a value, whose default is the
    // fallback or else empty.
    return value ? QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(text),
                                      QString::fromLatin1(value),
                                      fallback ? QString::fromLatin1(fallback) : QString())
                 : QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(text));
}

// A default-constructed ServerLimits supplies the defaults of the limit options, both the ones
// shown and the ones used.
const ServerLimits Defaults;

// -v/--version is an ordinary flag here, answered by ServeCommand.
ServeOptions::ServeOptions()
    : version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
              QStringLiteral("Displays version information.")),
      listen(Option("listen", "Address to listen on.", "address", "127.0.0.1")),
      port(Option("port", "Port to listen on (0: any free port).", "port", "8529")),
      demo(Option("init-demo", "Create (or reset) the demo cards and certificates, then exit; refused on a "
                               "database that has journalled charges unless --reset-all is given too.")),
      resetAll(
          Option("reset-all", "With --init-demo: delete every card, certificate and journal row first.")),
      lockAttempts(Option("lock-attempts", "Wrong passwords that lock a member card.", "n", "5")),
      lockMinutes(Option("lock-minutes", "How long a locked member card stays locked.", "minutes", "15")),
      queryRate(
          Option("queries-per-minute",
                 "Card, certificate and payment status queries one till may make per minute (0: no limit).",
                 "n", "30")),
      tokenSeconds(Option("token-seconds",
                          "How long a query's proof of the password stays good for a charge.", "seconds",
                          "300")),
      reportTills(
          Option("report-tills",
                 "Tills (names, comma-separated) that read every till's journal in full, for the store's "
                 "reports; the others read their own charges, card numbers masked.",
                 "names")),
      tills(Option(
          "till-keys",
          "File of \"till-name key\" lines, readable by its owner only: serve only tills that send one "
          "of the keys ([CardFrontEnd] TillKey); the journal records the till's name.",
          "file")),
      cert(Option("tls-cert", "PEM certificate: serve HTTPS (TLS 1.2 and 1.3).", "file")),
      key(Option("tls-key", "PEM private key of --tls-cert, readable by its owner only.", "file")),
      clientCa(
          Option("tls-client-ca",
                 "PEM certificate of the authority that signs the tills' certificates (which must be for "
                 "client authentication): serve only tills that present one ([CardFrontEnd] CertFile, "
                 "KeyFile); the journal records its common name. Instead of --till-keys; needs --tls-cert.",
                 "file")),
      bodyLimit(Limit("max-body-bytes",
                      "Largest request body; a larger one is refused (HTTP 413, or a chunked one cut off).",
                      "bytes", Defaults.bodyBytes)),
      connections(
          Limit("max-connections",
                "Connections open at once, all clients together; a new one takes the place of the oldest "
                "whose request is not yet in.",
                "n", Defaults.connections)),
      perClient(Limit("max-connections-per-client",
                      "Connections open at once from one address (0: no limit); more are closed at once.",
                      "n", Defaults.connectionsPerClient)),
      idle(Limit("idle-seconds", "A connection that sends or reads nothing this long is closed.", "seconds",
                 Defaults.idleSeconds)),
      headTime(Limit("head-seconds", "Longest time from opening a connection to the end of its request head.",
                     "seconds", Defaults.headSeconds)),
      requestTime(
          Limit("request-seconds",
                "Longest time from opening a connection to the end of its request; also the longest wait "
                "for requests under way when stopping.",
                "seconds", Defaults.requestSeconds)),
      threads(Limit("threads", "Threads that serve requests.", "n", Defaults.threads)),
      connectionMemory(Limit("connection-memory-bytes",
                             "Memory per connection for the request head; a larger head is refused.", "bytes",
                             Defaults.connectionMemory))
{
}

void ServeOptions::addTo(QCommandLineParser& parser) const
{
    database.addTo(parser);
    parser.addOptions({version,         listen,       port,        demo,  resetAll, lockAttempts, lockMinutes,
                       queryRate,       tokenSeconds, reportTills, tills, cert,     key,          clientCa,
                       bodyLimit,       connections,  perClient,   idle,  headTime, requestTime,  threads,
                       connectionMemory});
}

bool ServeOptions::read(const QCommandLineParser& parser, ServiceSettings* settings,
                        ServerLimits* limits) const
{
    unsigned bodyBytes = 0, memoryBytes = 0;
    // Reading stops at the first bad option, with earlier fields already set; callers exit on
    // false, so that partial state is never used.
    if (!NumberOption(parser, lockAttempts, 1, &settings->lock.attempts) ||
        !NumberOption(parser, lockMinutes, 0, &settings->lock.minutes) ||
        !NumberOption(parser, queryRate, 0, &settings->queriesPerMinute) ||
        !NumberOption(parser, tokenSeconds, 1, &settings->tokenSeconds) ||
        !NumberOption(parser, bodyLimit, 1, &bodyBytes) ||
        !NumberOption(parser, connections, 1, &limits->connections) ||
        !NumberOption(parser, perClient, 0, &limits->connectionsPerClient) ||
        !NumberOption(parser, idle, 1, &limits->idleSeconds) ||
        !NumberOption(parser, headTime, 1, &limits->headSeconds) ||
        !NumberOption(parser, requestTime, 1, &limits->requestSeconds) ||
        !NumberOption(parser, threads, 1, &limits->threads) ||
        !NumberOption(parser, connectionMemory, 4096, &memoryBytes))
        return false;
    limits->bodyBytes = bodyBytes;
    limits->connectionMemory = memoryBytes;
    // "a, b,,c" gives the names a, b and c: empty parts are skipped and spaces are trimmed.
    for (const QString& name : parser.value(reportTills).split(QLatin1Char(','), Qt::SkipEmptyParts))
        settings->reportTills.insert(name.trimmed().toStdString());
    return true;
}

// --init-demo: the demo cards on a database without charges (or wiped).
int InitDemo(CardStore& store, bool resetAll)
{
    // A failed check stops here, before anything is changed.
    const Result<bool> journalled = store.hasJournal();
    if (!journalled) {
        PrintError("database", journalled.error());
        return 1;
    }
    // Existing charges without --reset-all are refused, since new demo balances would not match
    // the charges journalled against the old ones.
    if (journalled.value() && !resetAll) {
        std::fprintf(stderr, "qiantai-cardd: the database has journalled charges; --init-demo would reset "
                             "balances under them. Add --reset-all to delete everything first.\n");
        return 1;
    }
    if (resetAll) {
        if (const Result<> erased = store.eraseAll(); !erased) {
            PrintError("database", erased.error());
            return 1;
        }
    }
    // Also runs after eraseAll, on the emptied database.
    if (const Result<> put = store.putDemoData(HashCost::Interactive); !put) {
        PrintError("demo data", put.error());
        return 1;
    }
    std::printf("demo cards and certificates written\n");
    return 0;
}

// Serves until a stop signal; the port is taken before the database is
// opened, so that a second server on a taken port touches nothing.
int Serve(const ServeOptions& o, const QCommandLineParser& parser, CardStore& store,
          const ServiceSettings& settings, const ServerLimits& limits, int portNumber)
{
    // Signals are taken by one thread, which stops the server.
    sigset_t stopSignals;
    // Threads started after this inherit the blocked mask, so SIGINT and SIGTERM wait for sigwait
    // in the waiter instead of ending the process.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The service keeps using the store, which the caller owns and which outlives this function.
    CardService service(store, settings);
    CardServer server(CardMethods(service), limits);
    if (parser.isSet(o.tills)) {
        TillKeys keys;
        // A key file that others may read is refused before it is loaded, with exit 2 like any bad
        // option.
        if (!PrivateFile(parser.value(o.tills), "--till-keys"))
            return 2;
        if (const Result<> loaded = keys.load(parser.value(o.tills)); !loaded) {
            PrintError("till keys", loaded.error());
            return 2;
        }
        server.setTillKeys(std::move(keys));
    }
    std::string error;
    // Unset TLS options give empty strings.
    const ServerTls tls{parser.value(o.cert).toStdString(), parser.value(o.key).toStdString(),
                        parser.value(o.clientCa).toStdString()};
    if (!server.listen(parser.value(o.listen).toStdString(), portNumber, &error)) {
        std::fprintf(stderr, "qiantai-cardd: %s\n", error.c_str());
        // A port that is already taken ends the run here, before store.initialise() is reached.
        return 1;
    }
    if (const Result<> ready = store.initialise(); !ready) {
        PrintError("database", ready.error());
        return 1;
    }
    // TLS settings are handed over only in this second step, after the database is ready.
    if (!server.bind(parser.value(o.listen).toStdString(), portNumber, tls, &error)) {
        std::fprintf(stderr, "qiantai-cardd: %s\n", error.c_str());
        return 1;
    }
    // port() reports the port actually used, e.g. the one picked for --port 0. The flush sends the
    // line at once even when stdout is a pipe.
    std::printf("qiantai-cardd listening on %s:%d\n", qPrintable(parser.value(o.listen)), server.port());
    std::fflush(stdout);
    // The waiter holds a reference to server; the join below ensures it finishes before server is
    // destroyed.
    std::thread waiter([&server, stopSignals] {
        int received = 0;
        sigwait(&stopSignals, &received);
        server.stop();
    });
    server.run();
    // run() may also end on its own (listen failure): wake the waiter.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    // Exits 0 whether run() ended on a signal or on its own.
    return 0;
}

} // namespace

// Parses and checks the options, opens the store, then either writes demo data and exits or
// serves.
int ServeCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Card front-end: member cards and welfare certificates over JSON-RPC 2.0 (POST /rpc).\n"
        "Commands of the store: qiantai-cardd reverse --help, qiantai-cardd import --help."));
    const ServeOptions o;
    o.addTo(parser);
    int status = 0;
    if (!Parse(parser, arguments, &status))
        return status;
    // Handled before the database options are read, so --version works even with a bad --db.
    if (parser.isSet(o.version)) {
        std::printf("qiantai-cardd %s\n", QIANTAI_VERSION);
        return 0;
    }
    ServiceSettings settings;
    ServerLimits limits;
    const std::optional<StoreLocation> location = o.database.location(parser);
    // Both print their own reason.
    if (!location || !o.read(parser, &settings, &limits))
        return 2;
    // Only one way of identifying tills may be chosen.
    if (parser.isSet(o.tills) && parser.isSet(o.clientCa))
        return Usage(parser, QStringLiteral("give --till-keys or --tls-client-ca, not both"));
    if (parser.isSet(o.key) && !PrivateFile(parser.value(o.key), "--tls-key"))
        return 2;
    CardStore store(*location);
    // --init-demo initialises the database and exits, without checking --port or listening.
    if (parser.isSet(o.demo)) {
        if (const Result<> ready = store.initialise(); !ready) {
            PrintError("database", ready.error());
            return 1;
        }
        return InitDemo(store, parser.isSet(o.resetAll));
    }
    bool portOk = false;
    // The port is checked only on the serving path: 0 to 65535 passes, while 70000 or "http" print
    // "bad port" and exit 2.
    const int portNumber = parser.value(o.port).toInt(&portOk);
    if (!portOk || portNumber < 0 || portNumber > 65535) {
        std::fprintf(stderr, "qiantai-cardd: bad port %s\n", qPrintable(parser.value(o.port)));
        return 2;
    }
    return Serve(o, parser, store, settings, limits, portNumber);
}

} // namespace qiantai::cardd
