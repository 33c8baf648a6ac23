// qiantai-cardd: the card front-end server, and the store's commands on its
// database.
#include "commands.h"

#include <QCoreApplication>

using namespace qiantai::cardd;

int main(int argc, char** argv)
{
    // Under systemd each line starts with its syslog priority, which the
    // journal keeps as the entry's priority.
    if (qEnvironmentVariableIsSet("JOURNAL_STREAM"))
        qSetMessagePattern(
            QStringLiteral("<%{if-debug}7%{endif}%{if-info}6%{endif}%{if-warning}4%{endif}"
                           "%{if-critical}3%{endif}%{if-fatal}2%{endif}>%{category}: %{message}"));
    else
        qSetMessagePattern(QStringLiteral("%{time yyyy-MM-dd hh:mm:ss.zzz} %{category}: %{message}"));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qiantai-cardd"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QIANTAI_VERSION));

    QStringList arguments = QCoreApplication::arguments();
    const QString command = arguments.value(1);
    if (command == QLatin1String("reverse") || command == QLatin1String("import")) {
        arguments.removeAt(1);
        return command == QLatin1String("reverse") ? ReverseCommand(arguments) : ImportCommand(arguments);
    }
    return ServeCommand(arguments);
}
