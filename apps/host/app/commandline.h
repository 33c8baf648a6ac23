// qiantai-host's command line: the sub-command, its databases and options.
// Read without any Qt application object, so that the usage, --help and
// --version work on a machine without a display.
#pragma once

#include "reportcommand.h"

#include <QString>
#include <QStringList>

namespace qiantai::host {

enum class HostCommand {
    Window,
    InitDemo,
    Migrate,
    Query,
    Check,
    Report,
    Reservations,
    Import,
    Export,
    Param,
    Serial
};

struct HostCommandLine {
    HostCommand command = HostCommand::Window;
    QString store, centre, operatorCode;
    QStringList words; // the command's own arguments: query SQL, import TABLE FILE, …
    bool initDemo = false, fullScreen = false;
    int products = 300;
    QString keys;    // key script of the window
    QString release; // reservations --release NUMBER
    ReportOptions report;
};

struct ParsedCommandLine {
    enum class Outcome { Run, Help, Version, Wrong } outcome = Outcome::Run;
    HostCommandLine line;
    QString error; // Wrong: what is wrong, for the usage
};

// `arguments` without the program name.
ParsedCommandLine ParseHostCommandLine(const QStringList& arguments);

// The usage text of --help and of a wrong command line.
QString HostUsage();

// The distribution centre beside a SQLite store: STORE-centre.db.
QString DefaultCentre(const QString& store);

} // namespace qiantai::host
