/*
 * Runs the sales start-up as a fixed chain of steps in steps(). Each step either fills SaleSession
 * fields or records a StartupStop in stop_ through stopWith and returns false, which ends the
 * chain. The order matters: the parameters come before the month check that reads
 * CurrentYearMonth, Dwlx is copied before the department, store type and distribution-centre steps
 * that branch on it, and the receipt mode is read before choosing report templates or the printer.
 * The last three steps cannot stop the start-up, and their failures are ignored.
 */
#include "screens/sales/startup.h"

#include "base/numbertext.h"
#include "devices/systemclock.h"
#include "sale/paymenttable.h"
#include "sale/salesession.h"
#include "sale/tablenames.h"
#include "screens/sales/serverdate.h"

#include <exception>

namespace qiantai {

QString StartupErrorCaption()
{
    return QStringLiteral("错误提示");
}

QString StartupFaultCaption()
{
    return QStringLiteral("出错提示");
}

namespace {

const QString SaleCategory = QStringLiteral("销货单");
const QString ReturnCategory = QStringLiteral("销货退单");

// Unit type "10" also takes its name from the parameters and skips the department lookup and the
// distribution centre.
bool isStoreType(const QString& dwlx)
{
    return dwlx == QLatin1String("02") || dwlx == QLatin1String("11") || dwlx == QLatin1String("10");
}

} // namespace

SalesStartup::SalesStartup(SaleSession& session, StartupServices services)
    : s_(session), services_(std::move(services)), host_(session.HostObject.get())
{
}

QString SalesStartup::ServerDateStatement(const QString& databaseType)
{
    if (databaseType == QLatin1String("SQLSERVER"))
        return QStringLiteral("Select GetDate() ");
    if (databaseType == QLatin1String("DB2"))
        return QStringLiteral("Values current timestamp ");
    // Any other database type gets an empty statement.
    return QString();
}

QString SalesStartup::SysmsgStatement(const char* key)
{
    // The key is quoted into the statement as given, and the callers pass upper-case keys to match
    // Upper(f_Csmc).
    return QStringLiteral("Select f_Csz From tbSysmsg Where Upper(f_Csmc) = '%1' ").arg(QLatin1String(key));
}

QString SalesStartup::UniqueIndexProbe(const QString& yearMonth)
{
    const QString table = MonthlyTableName(yearMonth, QStringLiteral("Xsmxzb"));
    // MonthlyTableName gave no table, so no statement is built, and ensureUniqueIndex skips the
    // index.
    if (table.isEmpty())
        return QString();
    return QStringLiteral("Select 1 From Sysobjects Where name = '%1_Unique'").arg(table);
}

QString SalesStartup::UniqueIndexCreate(const QString& yearMonth)
{
    const QString table = MonthlyTableName(yearMonth, QStringLiteral("Xsmxzb"));
    if (table.isEmpty())
        return QString();
    return QStringLiteral("Create Unique Index %1_Unique On %1(f_Djh)").arg(table);
}

// Always returns false, so callers can write return stopWith(...). An empty caption becomes the
// error caption, and the box is always the information box.
bool SalesStartup::stopWith(const QVariant& message, const QString& caption)
{
    stop_.message = message;
    stop_.caption = caption.isEmpty() ? StartupErrorCaption() : caption;
    stop_.box = StopBox::Information;
    return false;
}

bool SalesStartup::stopWithHostError(const QString& caption)
{
    return stopWith(host_.lastError(), caption);
}

bool SalesStartup::Run()
{
    // Clears any stop left by an earlier Run.
    stop_ = StartupStop();
    try {
        return steps();
    } catch (const std::exception& e) {
        return stopWith(QString::fromUtf8(e.what()));
    } catch (...) {
        return stopWith(QStringLiteral("未知异常"));
    }
}

bool SalesStartup::steps()
{
    ResetSessionState(s_);
    // Rebinds the host wrapper to the HostObject the session holds after the reset.
    host_ = HostService(s_.HostObject.get());
    if (!loadParameters() || !checkServerMonth())
        return false;

    // These are copied only after both checks pass, so a stop there leaves the fields as
    // ResetSessionState left them.
    s_.Dwlx = params_.dwlx;
    s_.Dybm = params_.dybm;
    s_.Rounding = RoundingModeOf(params_.xsfkz);
    s_.Kckz = params_.kckz;
    s_.Qyny = params_.qyny;
    s_.Dqny = params_.CurrentYearMonth;
    s_.Hyklwms = params_.hyklwms;
    s_.Yckqzj = params_.yckqzj;

    if (!readSysmsgValues() || !loadDepartment())
        return false;
    if (!isStoreType(s_.Dwlx))
        return stopWith(QStringLiteral("所连接数据库不是门店类型，不允许销售！"));
    if (!loadOperator() || !loadDistributionCentre() || !loadReceiptMode())
        return false;

    // Only "1" selects printer mode. Any other value, including an empty one when the tbSysMsg row
    // is missing, requires both the sale and the return template.
    if (s_.Xsxpdyfs != QLatin1String("1")) {
        if (!loadTemplates(SaleCategory, "销货单报表模板不存在！", s_.SaleTemplates) ||
            !loadTemplates(ReturnCategory, "销货退单报表模板不存在！", s_.ReturnTemplates))
            return false;
    } else {
        if (!services_.openPrinter)
            return stopWith(QStringLiteral("初始化打印机失败，请检查打印！"), StartupFaultCaption());
        if (!services_.openPrinter(s_, stop_))
            return false;
    }

    if (services_.openDevices)
        services_.openDevices(s_);
    ensureUniqueIndex();
    syncClock();
    buildCollections();
    return true;
}

bool SalesStartup::loadParameters()
{
    // The warning callback is passed on only when the screen supplied one.
    TVornaClass::WarningCallback warn;
    if (services_.warn)
        warn = [this](const QString& title, const QString& text) {
            services_.warn(s_.OwnerWindow, title, text);
        };
    TVornaClass loader(s_.HostObject.get(), warn);
    params_ = TSysParamRecord();
    // The loader receives the cashier's code inside the record it fills.
    params_.OperatorCode = s_.Syybm;
    QString message;
    if (!loader.LoadParameters(params_, SalesScreenParams(), message))
        return stopWith(message);
    return true;
}

bool SalesStartup::checkServerMonth()
{
    const QString failed = QStringLiteral("取系统日期异常");
    QString type;
    if (!host_.GetDatabaseType(type))
        return stopWith(failed);
    DataPacket rows;
    // The row and column checks guard rows.value(0, 0) against an empty answer.
    if (!host_.OpenQuery(ServerDateStatement(type), rows) || rows.isEmpty() || rows.columnCount() == 0)
        return stopWith(failed);
    const QDateTime now = ServerDateTime(rows.value(0, 0));
    if (!now.isValid())
        return stopWith(failed);
    // Fixed-width yyyyMM strings compare like numbers, so a server month later than the current
    // period means the month has not been closed yet.
    if (now.toString(QStringLiteral("yyyyMM")) > params_.CurrentYearMonth)
        return stopWith(QStringLiteral("系统尚未结转不能销售"));
    return true;
}

bool SalesStartup::readSysmsg(const char* key, QString& value, bool& stopped)
{
    stopped = false;
    DataPacket rows;
    // A refused call, no row or a blank value all return false with stopped unset, so the caller
    // keeps its default value.
    if (!host_.OpenQuery(SysmsgStatement(key), rows)) {
        // A host that broke, rather than refused, ends the start-up.
        if (host_.lastStatus() == HostCallStatus::Raised) {
            stopped = true;
            stopWithHostError();
        }
        return false;
    }
    if (rows.isEmpty())
        return false;
    const QVariant v = rows.value(0, QStringLiteral("f_Csz"));
    if (v.toString().trimmed().isEmpty())
        return false;
    value = v.toString();
    return true;
}

bool SalesStartup::readSysmsgValues()
{
    QString text;
    bool stopped = false;

    const auto toInt = [&](int& field) {
        QString error;
        // The || only records the conversion error when the conversion fails, and the result is
        // still false.
        return TextToInteger(text, field, error) || stopWith(error);
    };

    if (readSysmsg("CKQZWS", text, stopped)) {
        if (!toInt(s_.Ckqzws))
            return false;
    } else if (stopped) {
        return false;
    }
    if (readSysmsg("CKHZWS", text, stopped)) {
        if (!toInt(s_.Ckhzws))
            return false;
    } else if (stopped) {
        return false;
    }
    if (readSysmsg("JFJE", text, stopped)) {
        QString error;
        if (!TextToFloat(text, s_.Jfje, error))
            return stopWith(error);
    } else if (stopped) {
        return false;
    }
    if (readSysmsg("FQEDJ", text, stopped))
        s_.Fqedj = text;
    else if (stopped)
        return false;
    if (readSysmsg("XYKLX", text, stopped))
        s_.Xyklx = text;
    else if (stopped)
        return false;
    return true;
}

bool SalesStartup::loadDepartment()
{
    if (s_.Dwlx == QLatin1String("10")) {
        s_.Bmmc = params_.dwmc;
        s_.Dybm.clear();
        return true;
    }
    DataPacket rows;
    // A failed lookup and a missing row both give the same stop, which names the department code.
    if (!host_.LookupRecord(1, s_.Dybm, rows) || rows.isEmpty())
        return stopWith(QStringLiteral("部门编码%1在部门档案中不存在！").arg(s_.Dybm));
    s_.Bmmc = rows.value(0, QStringLiteral("f_Bmmc")).toString();
    return true;
}

bool SalesStartup::loadOperator()
{
    QString tag;
    if (!host_.GetOperatorInfo(s_.Syybm, tag))
        return stopWithHostError();
    s_.OperatorTag = tag;

    QString name, text;
    QVariant status;
    // Only the name is used. The text and status are read and then dropped.
    if (!host_.LookupEmployee(s_.Syybm, name, text, status))
        return stopWithHostError();
    s_.Syymc = name;
    return true;
}

bool SalesStartup::loadDistributionCentre()
{
    if (s_.Dwlx == QLatin1String("10"))
        return true;
    QString centre;
    if (!host_.GetDistributionCentre(s_.Dybm, centre))
        return stopWithHostError();
    s_.Pszxbm = centre;
    return true;
}

bool SalesStartup::loadReceiptMode()
{
    DataPacket rows;
    if (!host_.OpenQuery(QStringLiteral("SELECT * FROM tbSysMsg WHERE f_Csmc='xsxpdyfs'"), rows))
        return stopWithHostError();
    // With no row, Xsxpdyfs keeps its value.
    if (!rows.isEmpty())
        s_.Xsxpdyfs = rows.value(0, QStringLiteral("f_Csz")).toString();
    return true;
}

bool SalesStartup::loadTemplates(const QString& category, const char* missingMessage, DataPacket& into)
{
    if (!host_.GetReportTemplates(category, into))
        return stopWithHostError(StartupFaultCaption());
    int found = -1;
    // Takes the first row whose f_reportname equals the category, ignoring case.
    for (int r = 0; r < into.rowCount() && found < 0; ++r)
        if (into.value(r, QStringLiteral("f_reportname")).toString().compare(category, Qt::CaseInsensitive) ==
            0)
            found = r;
    if (found < 0) {
        // Set directly because stopWith always chooses the information box.
        stop_.message = QString::fromUtf8(missingMessage);
        stop_.caption = QStringLiteral("错误");
        stop_.box = StopBox::System;
        return false;
    }
    // Without loadReport, finding the template row is enough.
    if (services_.loadReport) {
        QString error;
        if (!services_.loadReport(into.value(found, QStringLiteral("f_reportinfo")).toString(), error))
            return stopWith(error);
    }
    return true;
}

void SalesStartup::ensureUniqueIndex()
{
    const QString probe = UniqueIndexProbe(s_.Dqny);
    if (probe.isEmpty())
        return;
    DataPacket rows;
    // The index is created only when the probe succeeded and found no row. A failed probe or a
    // failed create is ignored.
    if (host_.OpenQuery(probe, rows) && rows.isEmpty())
        host_.ExecuteSql(UniqueIndexCreate(s_.Dqny));
}

void SalesStartup::syncClock()
{
    DataPacket rows;
    if (!host_.OpenQuery(QStringLiteral("select getdate() as f_Date"), rows) || rows.isEmpty())
        return;
    // The server time is queried even when there is no clock to set.
    if (!services_.clock)
        return;
    SyncClock(*services_.clock, ServerDateTime(rows.value(0, QStringLiteral("f_Date"))), services_.clockSync);
}

void SalesStartup::buildCollections()
{
    // Everything is emptied before the rebuild, so running the start-up again does not duplicate
    // entries.
    s_.ClearLines();
    s_.PaymentMethods.Clear();
    s_.PaymentEntries.Clear();
    s_.CardTransactions.Clear();
    s_.SystemTools.Clear();
    s_.CollectedSales.clear();
    s_.CollectedPreSales.clear();
    BuildPaymentMethods(s_);
    BuildSystemTools(s_);
}

} // namespace qiantai
