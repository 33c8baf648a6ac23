/*
 * Opens the store host. When a PostgreSQL store fails, it keeps retrying behind a modal countdown
 * dialog. A one-second QTimer counts down `left`, which is shared by reference with the lambdas.
 * At zero it calls StoreHost::create again, then either accepts the dialog or shows the new reason
 * and restarts the count. The result of exec decides whether the host is returned or null.
 */
#include "app/databasewait.h"

#include "base/logcategories.h"

#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace qiantai::host {
namespace {

constexpr int RetrySeconds = 5;

QString ReasonText(const QString& error)
{
    return QStringLiteral("连接不上门店数据库，收银台还不能打开。\n\n原因：") + error +
           QStringLiteral("\n\n请检查网络和数据库服务器。");
}

} // namespace

StoreHost* OpenStoreHostWaiting(const QString& store, const QString& centre, OpenMode mode, QString* error)
{
    StoreHost* host = StoreHost::create(store, centre, nullptr, error, mode);
    // A success returns at once. So does any store whose name does not start with "postgres", so
    // only those stores ever see the dialog.
    if (host || !store.startsWith(QLatin1String("postgres")))
        return host;
    qCWarning(lcStartup).noquote() << "store database cannot be reached, trying again:" << *error;

    QDialog dialog;
    dialog.setObjectName(QStringLiteral("frmDatabaseWait"));
    dialog.setWindowTitle(QStringLiteral("门店数据库"));
    auto* reason = new QLabel(ReasonText(*error), &dialog);
    reason->setObjectName(QStringLiteral("message"));
    reason->setWordWrap(true);
    auto* countdown = new QLabel(&dialog);
    countdown->setObjectName(QStringLiteral("countdown"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(reason);
    layout->addWidget(countdown);
    dialog.resize(520, 260);

    int left = RetrySeconds;
    const auto show = [&] { countdown->setText(QStringLiteral("%1秒后重新连接，按Esc退出").arg(left)); };
    show();
    QTimer tick;
    // With RetrySeconds 5, ticks take `left` to 4, 3, 2 and 1, showing each value. The fifth tick
    // reaches 0 and connects, so attempts are about five seconds apart.
    QObject::connect(&tick, &QTimer::timeout, &dialog, [&] {
        if (--left > 0) {
            show();
            return;
        }
        countdown->setText(QStringLiteral("正在连接门店数据库…"));
        // StoreHost::create blocks the event loop, so the text is painted now, not after the
        // attempt.
        countdown->repaint();
        host = StoreHost::create(store, centre, nullptr, error, mode);
        if (host) {
            qCInfo(lcStartup).noquote() << "store database reached";
            dialog.accept();
            return;
        }
        qCWarning(lcStartup).noquote() << "store database still cannot be reached:" << *error;
        reason->setText(ReasonText(*error));
        left = RetrySeconds;
        show();
    });
    tick.start(1000);
    if (dialog.exec() == QDialog::Accepted)
        return host;
    // Esc rejects the dialog. A tick may already have connected, so the timer is stopped and any
    // host it made is released, and the caller gets null.
    tick.stop();
    if (host) // reached just as Esc was pressed
        host->release();
    return nullptr;
}

} // namespace qiantai::host
