/*
 * Drives SalesStartup, the sequence that prepares a SaleSession for selling, against StoreFixture
 * as the host object and FakeClock as the system clock. Run builds a fresh SalesStartup on the
 * shared session and services, runs it and keeps its StartupStop. The tests then read the host's
 * call log (dispatch ids, queries sent, arguments) and the fields the start-up copied into the
 * session. One test walks the full successful order, and a table of cases forces each stopping
 * point; the rest cover the month check, the direct tbSysmsg reads, unit type 10, the unique
 * index, clock following and printer mode.
 */
#include "devices/systemclock.h"
#include "qiantai/dispids.h"
#include "sale/salesession.h"
#include "screens/sales/startup.h"

#include "storefixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qiantai;
using qiantai::test::StoreFixture;

namespace {

// Records every clock change it is asked for and refuses each one, so a test sees the requested
// time while the machine's clock stays put. Now always returns the fixed `now`.
class FakeClock : public SystemClock {
public:
    QDateTime now{QDate(2004, 6, 15), QTime(10, 20, 30)};
    QList<QDateTime> sets;
    QDateTime Now() const override { return now; }
    bool Set(const QDateTime& to) override
    {
        sets.append(to);
        return false; // a refusal changes nothing
    }
};

class StartupTest : public ::testing::Test {
protected:
    StartupTest() : host(new StoreFixture)
    {
        session.HostObject.reset(host);
        host->release(); // the session's reference keeps it
        // Syybm 1001 is the code that GetOperatorInfo and LookupEmployee must receive. The clock
        // pointer routes the start-up's time reads and changes to FakeClock.
        session.Syybm = QStringLiteral("1001");
        services.clock = &clock;
    }

    // A new SalesStartup is made on each call, so repeated Run calls in one test reuse the session
    // and services but never a start-up object. The stop is copied out before the object is
    // destroyed.
    bool Run()
    {
        SalesStartup startup(session, services);
        const bool ok = startup.Run();
        stop = startup.Stop();
        return ok;
    }

    SaleSession session;
    // Does not own the fixture: the session's HostObject does. Used only to arrange answers and to
    // read the call log.
    StoreFixture* host;
    FakeClock clock;
    StartupServices services;
    StartupStop stop;
};

} // namespace

TEST_F(StartupTest, PassesEveryStepInOrderAndLoadsTheStoreContext)
{
    // With no index found, the start-up creates one. That adds the ExecuteSql call and the
    // Sysobjects probe before it to the expected order.
    host->uniqueIndexExists = false;
    QStringList loaded;
    // Each template's text is handed to loadReport, and returning true lets the start-up go on.
    // The collected texts show that the sale template is loaded before the return template.
    services.loadReport = [&](const QString& text, QString&) {
        loaded.append(text);
        return true;
    };
    // Only the return template is replaced. The sale template keeps the fixture's own answer,
    // [Djh] as checked below.
    host->returnTemplate = QStringLiteral("[Th]");
    // A stale value before the run shows that the start-up overwrites Xsxpdyfs from its tbSysMsg
    // row, with "0" as checked below.
    session.Xsxpdyfs = QStringLiteral("stale");
    ASSERT_TRUE(Run()) << stop.message.toString().toStdString();

    using namespace dispid;
    // The host calls come in this order. First come the database type, the year-month and the
    // parameters. Then the database type is asked a second time, to pick the date statement,
    // followed by the date and five direct tbSysmsg reads. After those come the department,
    // operator, employee and distribution-centre lookups, the receipt-mode query, both template
    // requests, the index probe and creation, and last the clock query.
    const QList<int> expected{GetDatabaseType,     GetCurrentYearMonth,
                              GetSystemParameters, GetDatabaseType,
                              OpenQuery,           OpenQuery,
                              OpenQuery,           OpenQuery,
                              OpenQuery,           OpenQuery,
                              LookupRecord,        GetOperatorInfo,
                              LookupEmployee,      GetDistributionCentre,
                              OpenQuery,           GetReportTemplates,
                              GetReportTemplates,  OpenQuery,
                              ExecuteSql,          OpenQuery};
    EXPECT_EQ(host->dispIds(), expected);
    EXPECT_EQ(host->queriesSent(),
              (QStringList{QStringLiteral("Select GetDate() "),
                           QStringLiteral("Select f_Csz From tbSysmsg Where Upper(f_Csmc) = 'CKQZWS' "),
                           QStringLiteral("Select f_Csz From tbSysmsg Where Upper(f_Csmc) = 'CKHZWS' "),
                           QStringLiteral("Select f_Csz From tbSysmsg Where Upper(f_Csmc) = 'JFJE' "),
                           QStringLiteral("Select f_Csz From tbSysmsg Where Upper(f_Csmc) = 'FQEDJ' "),
                           QStringLiteral("Select f_Csz From tbSysmsg Where Upper(f_Csmc) = 'XYKLX' "),
                           QStringLiteral("SELECT * FROM tbSysMsg WHERE f_Csmc='xsxpdyfs'"),
                           QStringLiteral("Select 1 From Sysobjects Where name = 'tb200406_Xsmxzb_Unique'"),
                           QStringLiteral("select getdate() as f_Date")}));
    // The index name and its table carry the current month, Dqny 200406, in both the probe and the
    // creation statement.
    EXPECT_EQ(
        host->callsTo(dispid::ExecuteSql).value(0).args,
        QVariantList{QStringLiteral("Create Unique Index tb200406_Xsmxzb_Unique On tb200406_Xsmxzb(f_Djh)")});
    EXPECT_EQ(host->callsTo(dispid::LookupRecord).value(0).args.value(0), QVariant(1));
    // The department code 0101 is the Dybm read from the parameters. It also goes to
    // GetDistributionCentre below.
    EXPECT_EQ(host->callsTo(dispid::LookupRecord).value(0).args.value(1), QVariant(QStringLiteral("0101")));
    for (int id : {dispid::GetOperatorInfo, dispid::LookupEmployee})
        EXPECT_EQ(host->callsTo(id).value(0).args.value(0), QVariant(QStringLiteral("1001")));
    EXPECT_EQ(host->callsTo(dispid::GetDistributionCentre).value(0).args.value(0),
              QVariant(QStringLiteral("0101")));
    EXPECT_EQ(host->callsTo(dispid::GetReportTemplates).value(0).args.value(0),
              QVariant(QStringLiteral("销货单")));
    EXPECT_EQ(host->callsTo(dispid::GetReportTemplates).value(1).args.value(0),
              QVariant(QStringLiteral("销货退单")));
    EXPECT_EQ(loaded, (QStringList{QStringLiteral("[Djh]"), QStringLiteral("[Th]")}));

    // The session fields come from the fixture's parameters and answers. Dqny 200406 is the month
    // that the server date must not pass; the stop cases rely on this.
    EXPECT_EQ(session.Dwlx, QStringLiteral("02"));
    EXPECT_EQ(session.Dybm, QStringLiteral("0101"));
    EXPECT_EQ(session.Bmmc, QStringLiteral("电器一店"));
    EXPECT_EQ(session.Qyny, QStringLiteral("200401"));
    EXPECT_EQ(session.Dqny, QStringLiteral("200406"));
    EXPECT_EQ(session.Kckz, QStringLiteral("1"));
    EXPECT_EQ(session.Hyklwms, QStringLiteral("0"));
    EXPECT_EQ(session.OperatorTag, QStringLiteral("OP-TAG"));
    EXPECT_EQ(session.Syymc, QStringLiteral("张三"));
    EXPECT_EQ(session.Pszxbm, QStringLiteral("PS01"));
    EXPECT_EQ(session.Xsxpdyfs, QStringLiteral("0"));
    EXPECT_EQ(session.SaleTemplates.rowCount(), 1);
    EXPECT_EQ(session.ReturnTemplates.rowCount(), 1);
    // PaymentMethods is filled by the start-up's last step, seven methods here. The stop cases use
    // its emptiness to show that the step never ran.
    EXPECT_EQ(session.PaymentMethods.Count(), 7);
    EXPECT_FALSE(session.SystemTools.IsEmpty());
    EXPECT_TRUE(session.SaleLines().IsEmpty());
    // The defaults of the direct tbSysmsg reads stay when no row comes back.
    EXPECT_EQ(session.Ckqzws, 0);
    EXPECT_EQ(session.Ckhzws, 0);
    EXPECT_DOUBLE_EQ(session.Jfje, 1.0);
    EXPECT_EQ(session.Fqedj, QStringLiteral("1"));
    EXPECT_EQ(session.Xyklx, QStringLiteral("0"));
}

namespace {

// One way the start-up can stop. `arrange` bends the fixture or the services. `message` is a
// string or a list, exactly as the refusal carried it, and it is compared with the stop's message
// together with its caption and box.
struct StopCase {
    const char* name;
    std::function<void(StoreFixture&, StartupServices&)> arrange;
    QVariant message;
    QString caption;
    StopBox box;
    int lastDispId; // the call the start-up ended on; nothing after it
};

QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

TEST_F(StartupTest, EachStopShowsItsMessageAndCaptionAndGoesNoFurther)
{
    using namespace dispid;
    // Most stops use this caption with StopBox::Information. Only the template steps differ: a
    // refused template request has its own caption, and a missing template uses another caption
    // with StopBox::System.
    const QString err = S("错误提示");
    const QList<StopCase> cases{
        {"parameters refused",
         [](StoreFixture& h, StartupServices&) { h.refuse(GetSystemParameters, S("x")); },
         S("取得系统参数时出错！"), err, StopBox::Information, GetSystemParameters},
        {"parameter missing",
         [](StoreFixture& h, StartupServices&) { h.parameters.remove(QStringLiteral("hyklwms")); },
         S("没有可利用的会员卡联网模式！"), err, StopBox::Information, GetSystemParameters},
        {"date query refused",
         [](StoreFixture& h, StartupServices&) {
             // Refusing the first date query stops at that OpenQuery, before any tbSysmsg read.
             h.refusedQueries[QStringLiteral("Select GetDate() ")] = S("不行");
         },
         S("取系统日期异常"), err, StopBox::Information, OpenQuery},
        {"unknown database type sends an empty statement",
         [](StoreFixture& h, StartupServices&) {
             // An unrecognised database type yields an empty date statement. The fixture answers
             // the empty key with a one-column table, so the query itself goes through, yet the
             // run still ends with the date error.
             h.databaseType = QStringLiteral("ORACLE");
             h.queries[QString()] = StoreFixture::table({QStringLiteral("d")});
         },
         S("取系统日期异常"), err, StopBox::Information, OpenQuery},
        {"server month after the accounting month",
         [](StoreFixture& h, StartupServices&) { h.serverTime = QDateTime(QDate(2004, 7, 1), QTime(0, 0)); },
         S("系统尚未结转不能销售"), err, StopBox::Information, OpenQuery},
        {"card prefix length not a number",
         [](StoreFixture& h, StartupServices&) {
             // SysmsgStatement builds the same text as the statements listed in the first test, so
             // this answer replaces that read. AB fails the integer conversion, and the message
             // quotes the value.
             h.queries[SalesStartup::SysmsgStatement("CKQZWS")] =
                 StoreFixture::sysmsgRow(QStringLiteral("AB"));
         },
         S("“AB”不是有效的整数"), err, StopBox::Information, OpenQuery},
        {"points amount not a number",
         [](StoreFixture& h, StartupServices&) {
             // The comma in 1,5 is not taken as a decimal point, so Jfje's conversion fails and
             // the message quotes the text.
             h.queries[SalesStartup::SysmsgStatement("JFJE")] =
                 StoreFixture::sysmsgRow(QStringLiteral("1,5"));
         },
         S("“1,5”不是有效的数字"), err, StopBox::Information, OpenQuery},
        {"department not in the archive",
         [](StoreFixture& h, StartupServices&) { h.refuse(LookupRecord, S("无")); },
         S("部门编码0101在部门档案中不存在！"), err, StopBox::Information, LookupRecord},
        {"not a store",
         [](StoreFixture& h, StartupServices&) {
             // The dwlx check comes after the department lookup, so LookupRecord is the last call
             // even though the lookup itself succeeded.
             h.setParameter(QStringLiteral("dwlx"), QStringLiteral("01"));
         },
         S("所连接数据库不是门店类型，不允许销售！"), err, StopBox::Information, LookupRecord},
        {"operator info refused",
         [](StoreFixture& h, StartupServices&) { h.refuse(GetOperatorInfo, S("操作员无效")); },
         S("操作员无效"), err, StopBox::Information, GetOperatorInfo},
        {"cashier unknown",
         [](StoreFixture& h, StartupServices&) {
             // A refusal may carry a list. The stop passes that list on as its message unchanged.
             h.refuse(LookupEmployee, QVariantList{S("职员"), S("不存在")});
         },
         QVariantList{S("职员"), S("不存在")}, err, StopBox::Information, LookupEmployee},
        {"distribution centre refused",
         [](StoreFixture& h, StartupServices&) { h.refuse(GetDistributionCentre, S("没有配送中心")); },
         S("没有配送中心"), err, StopBox::Information, GetDistributionCentre},
        {"receipt mode query refused",
         [](StoreFixture& h, StartupServices&) {
             h.refusedQueries[QStringLiteral("SELECT * FROM tbSysMsg WHERE f_Csmc='xsxpdyfs'")] =
                 S("表不存在");
         },
         S("表不存在"), err, StopBox::Information, OpenQuery},
        {"templates refused",
         [](StoreFixture& h, StartupServices&) { h.refuse(GetReportTemplates, S("模板表坏了")); },
         S("模板表坏了"), S("出错提示"), StopBox::Information, GetReportTemplates},
        {"sale template missing",
         [](StoreFixture& h, StartupServices&) {
             // Argument 1 of GetReportTemplates carries the answer packet. A table holding only
             // some other report name means the sale template is not found, which stops with a
             // System box.
             h.answer(GetReportTemplates, 1,
                      packetToVariant(StoreFixture::table(
                          {QStringLiteral("f_reportname"), QStringLiteral("f_reportinfo")},
                          {{S("别的"), S("")}})));
         },
         S("销货单报表模板不存在！"), S("错误"), StopBox::System, GetReportTemplates},
        {"return template missing",
         [](StoreFixture& h, StartupServices&) {
             // Both template requests get the same one-row answer, so the sale template check
             // passes and the return template check fails.
             h.on(GetReportTemplates, [](QVariantList& a) {
                 // Every category answers with the sale template only; the
                 // name matches without regard to case of the column.
                 a[1] = packetToVariant(
                     StoreFixture::table({QStringLiteral("F_REPORTNAME"), QStringLiteral("f_reportinfo")},
                                         {{S("销货单"), S("[x]")}}));
                 return QVariant(true);
             });
         },
         S("销货退单报表模板不存在！"), S("错误"), StopBox::System, GetReportTemplates},
        {"template that does not load",
         [](StoreFixture&, StartupServices& s) {
             // A loader that fails hands its error text on as the stop message.
             s.loadReport = [](const QString&, QString& error) {
                 error = S("模板第3行有误");
                 return false;
             };
         },
         S("模板第3行有误"), err, StopBox::Information, GetReportTemplates},
        {"printer that does not open",
         [](StoreFixture& h, StartupServices& s) {
             // Receipt mode 1 hands the start-up to openPrinter instead of the template requests.
             // The receipt-mode OpenQuery is then the last host call, and the stop is whatever
             // openPrinter put in it.
             h.receiptMode = QStringLiteral("1");
             s.openPrinter = [](SaleSession&, StartupStop& stop) {
                 stop.message = S("初始化打印机失败，请检查打印！");
                 stop.caption = S("出错提示");
                 return false;
             };
         },
         S("初始化打印机失败，请检查打印！"), S("出错提示"), StopBox::Information, OpenQuery},
        {"a host that throws",
         [](StoreFixture& h, StartupServices&) { h.fail(GetOperatorInfo, QStringLiteral("boom")); },
         S("主机服务 GetOperatorInfo 出错：boom"), err, StopBox::Information, GetOperatorInfo},
    };
    // Each case rebuilds the fixture, session and services, so no answer, refusal or callback from
    // one case reaches the next. The clock pointer is put back after the reset.
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* h = new StoreFixture;
        session = SaleSession();
        session.HostObject.reset(h);
        h->release();
        session.Syybm = QStringLiteral("1001");
        host = h;
        services = StartupServices();
        services.clock = &clock;
        c.arrange(*h, services);
        EXPECT_FALSE(Run());
        EXPECT_EQ(stop.message, c.message) << stop.message.toString().toStdString();
        EXPECT_EQ(stop.caption, c.caption);
        EXPECT_EQ(stop.box, c.box);
        ASSERT_FALSE(h->calls().isEmpty());
        // The last dispatch id shows where the start-up stopped and that it made no later host
        // call.
        EXPECT_EQ(h->calls().last().dispId, c.lastDispId);
        EXPECT_TRUE(session.PaymentMethods.IsEmpty()); // the last step never ran
    }
    // No stop case reached the clock step.
    EXPECT_TRUE(clock.sets.isEmpty());
}

TEST_F(StartupTest, ServerMonthComparesAsText)
{
    // Months compare as yyyyMM text: 200406, 200405 and 200312 are none of them after Dqny 200406,
    // so each run goes through. 200501 is after it and stops.
    for (const QDate& d : {QDate(2004, 6, 30), QDate(2004, 5, 1), QDate(2003, 12, 31)}) {
        host->serverTime = QDateTime(d, QTime(23, 59, 59));
        EXPECT_TRUE(Run()) << d.toString(Qt::ISODate).toStdString();
    }
    host->serverTime = QDateTime(QDate(2005, 1, 1), QTime(0, 0));
    EXPECT_FALSE(Run());
}

TEST_F(StartupTest, DirectSysmsgValuesTakeOnlyNonBlankRows)
{
    // Values are trimmed before conversion, so " 2 " gives 2.
    host->queries[SalesStartup::SysmsgStatement("CKQZWS")] = StoreFixture::sysmsgRow(QStringLiteral(" 2 "));
    host->queries[SalesStartup::SysmsgStatement("CKHZWS")] = StoreFixture::sysmsgRow(QStringLiteral("1"));
    // A blank JFJE value leaves Jfje at its default of 1.0 instead of failing the conversion.
    host->queries[SalesStartup::SysmsgStatement("JFJE")] = StoreFixture::sysmsgRow(QStringLiteral("   "));
    host->queries[SalesStartup::SysmsgStatement("FQEDJ")] = StoreFixture::sysmsgRow(QStringLiteral("0"));
    host->queries[SalesStartup::SysmsgStatement("XYKLX")] = StoreFixture::sysmsgRow(QStringLiteral("1"));
    ASSERT_TRUE(Run());
    EXPECT_EQ(session.Ckqzws, 2);
    EXPECT_EQ(session.Ckhzws, 1);
    EXPECT_DOUBLE_EQ(session.Jfje, 1.0);
    EXPECT_EQ(session.Fqedj, QStringLiteral("0"));
    EXPECT_EQ(session.Xyklx, QStringLiteral("1"));
    // XYKLX "1" makes the credit card a card-terminal payment.
    EXPECT_EQ(session.PaymentMethods[3].Kind, paykind::BankCard);

    // The same session is reused here, and a non-blank value on the second run replaces the 1.0
    // kept before.
    host->queries[SalesStartup::SysmsgStatement("JFJE")] = StoreFixture::sysmsgRow(QStringLiteral("2.5"));
    ASSERT_TRUE(Run());
    EXPECT_DOUBLE_EQ(session.Jfje, 2.5);
}

TEST_F(StartupTest, UnitTypeTenSellsWithoutDepartmentOrCentre)
{
    // With unit type 10 the department lookup and the distribution centre are skipped. Bmmc takes
    // a fixed name, and Dybm is left empty even though the parameter was set.
    host->setParameter(QStringLiteral("dwlx"), QStringLiteral("10"));
    host->setParameter(QStringLiteral("dybm"), QStringLiteral("0101"));
    ASSERT_TRUE(Run()) << stop.message.toString().toStdString();
    EXPECT_EQ(host->count(dispid::LookupRecord), 0);
    EXPECT_EQ(host->count(dispid::GetDistributionCentre), 0);
    EXPECT_EQ(session.Bmmc, QStringLiteral("家电连锁"));
    EXPECT_TRUE(session.Dybm.isEmpty());
    EXPECT_TRUE(session.Pszxbm.isEmpty());
}

TEST_F(StartupTest, UniqueIndexIsCreatedOnlyWhenTheProbeFindsNone)
{
    // When the probe finds the index, no creation statement is sent.
    host->uniqueIndexExists = true;
    ASSERT_TRUE(Run());
    EXPECT_EQ(host->count(dispid::ExecuteSql), 0);

    // A refused probe and a refused creation both leave the start-up going.
    host->clearLog();
    host->uniqueIndexExists = false;
    host->refuse(dispid::ExecuteSql, QStringLiteral("已存在"));
    ASSERT_TRUE(Run());
    // The creation was tried exactly once, and its refusal did not stop the run.
    EXPECT_EQ(host->count(dispid::ExecuteSql), 1);

    // A month that is not a year-month never reaches a statement.
    host->clearLog();
    // A month holding a quote is not a plain year-month, so neither the probe nor the creation
    // statement is built from it. The server month 200001 sorts before 2004'6 as text, so the
    // month check still passes and the run reaches the index step.
    host->currentYearMonth = QStringLiteral("2004'6");
    host->serverTime = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    ASSERT_TRUE(Run());
    EXPECT_EQ(host->count(dispid::ExecuteSql), 0);
    for (const QString& sql : host->queriesSent())
        EXPECT_FALSE(sql.contains(QStringLiteral("Sysobjects")));
}

TEST_F(StartupTest, ClockFollowsTheServerWhenSwitchedOn)
{
    // Five minutes ahead of FakeClock's 10:20:30, so following the server needs a clock change.
    host->serverTime = QDateTime(QDate(2004, 6, 15), QTime(10, 25, 0));
    services.clockSync = false;
    ASSERT_TRUE(Run());
    EXPECT_TRUE(clock.sets.isEmpty());

    services.clockSync = true;
    ASSERT_TRUE(Run()); // the fake refuses: start-up still completes
    ASSERT_EQ(clock.sets.size(), 1);
    EXPECT_EQ(clock.sets[0], host->serverTime);

    // Under a second apart: left alone.
    clock.sets.clear();
    // A 400 ms difference is under one second, so no change is asked for.
    host->serverTime = clock.now.addMSecs(400);
    ASSERT_TRUE(Run());
    EXPECT_TRUE(clock.sets.isEmpty());

    // A failing clock query is skipped.
    host->serverTime = QDateTime(QDate(2004, 6, 1), QTime(8, 0));
    // The server time is now more than two weeks off, yet a refused clock query means no change is
    // made and the start-up still completes.
    host->refusedQueries[QStringLiteral("select getdate() as f_Date")] = QStringLiteral("no");
    ASSERT_TRUE(Run());
    EXPECT_TRUE(clock.sets.isEmpty());
}

TEST_F(StartupTest, PrinterModeHandsOverToThePrinterOpener)
{
    // Receipt mode 1 calls openPrinter once, after Xsxpdyfs has been stored, and skips both
    // template requests.
    host->receiptMode = QStringLiteral("1");
    int opened = 0;
    services.openPrinter = [&](SaleSession& s, StartupStop&) {
        ++opened;
        EXPECT_EQ(s.Xsxpdyfs, QStringLiteral("1"));
        return true;
    };
    ASSERT_TRUE(Run());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(host->count(dispid::GetReportTemplates), 0);
}
