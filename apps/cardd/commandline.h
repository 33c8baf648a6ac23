// What qiantai-cardd's commands share on the command line: number options,
// the database and its password, files that must be private, the usage.
#pragma once

#include "cardstore.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace qiantai::cardd {

// The --db and --db-password-file options and the reading of them.
struct DatabaseOptions {
    DatabaseOptions();
    void addTo(QCommandLineParser& parser) const;
    // The location they name; nothing (with the reason printed) when they
    // name none.
    std::optional<StoreLocation> location(const QCommandLineParser& parser) const;

    QCommandLineOption db, passwordFile, wait;
};

// A whole number option from `low` up; false (with the reason printed) when
// it is not one.
bool NumberOption(const QCommandLineParser& parser, const QCommandLineOption& option, int low, int* out);
bool NumberOption(const QCommandLineParser& parser, const QCommandLineOption& option, int low, unsigned* out);

// False (with the fix printed) when others than the owner may read `path`,
// a file of keys.
bool PrivateFile(const QString& path, const char* what);

// The usage and options of `parser`; the usage line names the store's
// `command` (reverse, import) after the program, none for the server.
QString HelpText(const QCommandLineParser& parser, const QString& command = {});
// Prints `error` and the usage; the exit status of a bad command line.
int Usage(const QCommandLineParser& parser, const QString& error, const QString& command = {});
// Parses `arguments`; handles --help. Nothing to do but exit with
// *status when false.
bool Parse(QCommandLineParser& parser, const QStringList& arguments, int* status,
           const QString& command = {});

// Prints "qiantai-cardd: `what`: `error`".
void PrintError(const char* what, const QString& error);

} // namespace qiantai::cardd
