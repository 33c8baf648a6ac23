// The built qiantai-cardd as a process of its own on a free loopback port:
// started with the given arguments, stopped (SIGTERM) when the object goes.
#pragma once

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <chrono>
#include <thread>

namespace qiantai::test {

inline QString CardServerProgram()
{
    return qEnvironmentVariable("QIANTAI_BUILD_DIR") + QStringLiteral("/bin/qiantai-cardd");
}

class CardServerProcess {
public:
    // Serves `db` with `arguments`; port() is 0 when it did not start.
    CardServerProcess(const QString& db, const QStringList& arguments)
    {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(CardServerProgram(), QStringList{QStringLiteral("--listen"),
                                                        QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                                                        QStringLiteral("0"), QStringLiteral("--db"), db} +
                                                arguments);
        const QRegularExpression listening(QStringLiteral("listening on [^\\n]*:(\\d+)"));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end && process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(200);
            output_ += QString::fromLocal8Bit(process_.readAll());
            const QRegularExpressionMatch m = listening.match(output_);
            if (m.hasMatch()) {
                port_ = m.captured(1).toInt();
                return;
            }
        }
        output_ += QString::fromLocal8Bit(process_.readAll());
    }
    ~CardServerProcess() { stop(); }
    // Stops it (SIGTERM); everything it printed.
    QString stop()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(30000))
                process_.kill();
            process_.waitForFinished(5000);
        }
        return output();
    }
    CardServerProcess(const CardServerProcess&) = delete;
    CardServerProcess& operator=(const CardServerProcess&) = delete;

    int port() const { return port_; }
    // What it printed so far.
    QString output()
    {
        output_ += QString::fromLocal8Bit(process_.readAll());
        return output_;
    }
    // A figure of /proc/PID/status in KiB ("VmHWM": the peak of resident
    // memory, "VmRSS": now); -1 when unreadable.
    long memoryKiB(const char* field = "VmHWM") const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(process_.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(QByteArray(field) + ':'))
                return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').value(0).toLong();
        return -1;
    }

private:
    QProcess process_;
    QString output_;
    int port_ = 0;
};

} // namespace qiantai::test
