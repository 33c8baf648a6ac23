/*
 * Finds and loads the sales module library, resolves its GetFormOne entry and calls it to open the
 * sales screen. load tries candidate paths in order and keeps the first library that both loads
 * and exports GetFormOne. open calls that resolved pointer, so it needs a successful load first.
 * The operator code is passed as a length-prefixed GBK byte string.
 */
#include "moduleloader.h"

#include "base/gbk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace qiantai::host {

QByteArray OperatorShortString(const QString& text)
{
    // Cutting to 255 bytes lets the length fit the single leading byte: "A01" becomes 4 bytes, 3
    // then 'A', '0', '1'.
    QByteArray bytes = ToGbk(text).left(255);
    bytes.prepend(char(static_cast<unsigned char>(bytes.size())));
    return bytes;
}

Result<> ModuleLoader::load()
{
    QStringList candidates;
    const QString named = qEnvironmentVariable("QIANTAI_MODULE");
    // QIANTAI_MODULE replaces the whole search list. Otherwise the order is ../lib, the optional
    // build directory, the program's directory, then the bare name.
    if (!named.isEmpty()) {
        candidates.append(named);
    } else {
        const QDir bin(QCoreApplication::applicationDirPath());
        candidates << bin.filePath(QStringLiteral("../lib/libqiantai.so"))
#ifdef QIANTAI_MODULE_RELDIR
                   << bin.filePath(QStringLiteral(QIANTAI_MODULE_RELDIR "/libqiantai.so"))
#endif
                   << bin.filePath(QStringLiteral("libqiantai.so")) << QStringLiteral("libqiantai.so");
    }
    QString error;
    QStringList tried;
    for (const QString& c : candidates) {
        tried.append(QDir::cleanPath(c));
        // A missing path with a slash is skipped silently. The bare name is always tried, so the
        // system's dynamic loader searches its own paths.
        if (c.contains(QLatin1Char('/')) && !QFile::exists(c))
            continue;
        library_.setFileName(c);
        if (!library_.load()) {
            error = QStringLiteral("加载前台销售模块失败：") + library_.errorString();
            continue;
        }
        getFormOne_ = reinterpret_cast<GetFormOneFn>(library_.resolve("GetFormOne"));
        if (!getFormOne_) {
            error = QStringLiteral("前台销售模块没有GetFormOne：") + c;
            library_.unload();
            continue;
        }
        return {};
    }
    // `error` is set only by a failed load or a missing entry. When no candidate got that far, the
    // message lists every path tried.
    if (error.isEmpty())
        error = QStringLiteral("找不到前台销售模块libqiantai.so（找过：%1）")
                    .arg(tried.join(QStringLiteral("，")));
    return Failure{error};
}

void ModuleLoader::open(QWidget* hostWindow, QWidget* container, const QString& operatorCode, ICoorDisp* host)
{
    const QByteArray shortString = OperatorShortString(operatorCode);
    getFormOne_(hostWindow, container, reinterpret_cast<const unsigned char*>(shortString.constData()), 0,
                host);
}

} // namespace qiantai::host
