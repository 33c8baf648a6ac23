// qiantai-host: the reference store host. `qiantai-host --help` prints the
// commands; a wrong command line prints the usage and ends with status 2.
#include "app/commandline.h"
#include "app/commands.h"

#include <QTextStream>

using namespace qiantai::host;

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const ParsedCommandLine parsed = ParseHostCommandLine(arguments);
    switch (parsed.outcome) {
    case ParsedCommandLine::Outcome::Help:
        QTextStream(stdout) << HostUsage();
        return 0;
    case ParsedCommandLine::Outcome::Version:
        QTextStream(stdout) << "qiantai-host " << QIANTAI_VERSION << Qt::endl;
        return 0;
    case ParsedCommandLine::Outcome::Wrong:
        QTextStream(stderr) << "qiantai-host: " << parsed.error << "\n\n" << HostUsage();
        return 2;
    case ParsedCommandLine::Outcome::Run:
        break;
    }
    return RunHostCommand(parsed.line, argc, argv);
}
