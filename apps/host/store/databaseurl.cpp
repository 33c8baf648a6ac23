#include "databaseurl.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace qiantai::host {
namespace {

const QString PasswordAdvice = QStringLiteral(
    "数据库地址中不能含密码（命令行对本机所有用户可见）：请把密码写入 ~/.pgpass 或 PGPASSFILE 指定的文件"
    "（权限 0600），或在环境变量 PGPASSWORD 中给出");

// A libpq keyword value in single quotes; the driver joins options with ';'.
Result<QString> Quoted(const QString& key, const QString& value)
{
    // A parameter name may hold only lowercase ASCII letters and underscores, so a name cannot
    // break out of the key='value' form.
    static const QRegularExpression keyword(QStringLiteral("^[a-z_]+$"));
    if (!keyword.match(key).hasMatch())
        return Failure{QStringLiteral("数据库地址的参数名不正确：") + key};
    // A semicolon would split the option list when the driver reads it, so it is refused rather
    // than escaped.
    if (value.contains(QLatin1Char(';')))
        return Failure{QStringLiteral("数据库地址的参数%1不能含分号").arg(key)};
    // Backslashes are doubled before quotes are escaped. In the other order the backslash added
    // for a quote would be doubled too. Example: a'b becomes application_name='a\'b'.
    QString v = value;
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return key + QStringLiteral("='") + v + QLatin1Char('\'');
}

} // namespace

bool IsPostgresUrl(const QString& location)
{
    return location.startsWith(QLatin1String("postgresql://")) ||
           location.startsWith(QLatin1String("postgres://"));
}

Result<PostgresLocation> ReadPostgresUrl(const QString& location)
{
    const QUrl url(location, QUrl::StrictMode);
    if (!url.isValid())
        return Failure{QStringLiteral("数据库地址不正确：") + url.errorString()};
    // The password check comes right after parsing, before any field is read, so no error message
    // can echo the password.
    if (!url.password().isEmpty())
        return Failure{PasswordAdvice};
    PostgresLocation pg;
    pg.host = url.host(QUrl::FullyDecoded);
    // QUrl gives -1 when the URL has no port, and the port query item below only applies while it
    // is still -1.
    pg.port = url.port();
    // The path keeps its leading slash; mid(1) drops it, so "/shop" gives "shop" and an empty path
    // gives an empty name.
    pg.database = url.path(QUrl::FullyDecoded).mid(1);
    pg.user = url.userName(QUrl::FullyDecoded);
    QStringList options;
    const QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("password"))
            return Failure{PasswordAdvice};
        if (key == QLatin1String("host") && pg.host.isEmpty()) {
            pg.host = value;
        } else if (key == QLatin1String("port") && pg.port < 0) {
            bool ok = false;
            pg.port = value.toInt(&ok);
            // Non-numeric, zero, negative and above-65535 ports are refused.
            if (!ok || pg.port <= 0 || pg.port > 65535)
                return Failure{QStringLiteral("数据库地址的端口不正确：") + value};
        } else if (key == QLatin1String("user") && pg.user.isEmpty()) {
            pg.user = value;
        } else if (key == QLatin1String("dbname") && pg.database.isEmpty()) {
            pg.database = value;
        } else {
            const Result<QString> option = Quoted(key, value);
            if (!option)
                return Failure{option.error()};
            options.append(option.value());
        }
    }
    pg.connectOptions = options.join(QLatin1Char(';'));
    return pg;
}

} // namespace qiantai::host
