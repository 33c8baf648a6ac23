// The cashiers' day report over sales recorded through the host's own
// recording operations, and its text and CSV forms.
#include "recordingfixture.h"

#include "cardserverkit.h"

#include "store/cardreconciliation.h"
#include "store/dayreport.h"
#include "store/dayreporttext.h"

#include "base/cardmask.h"
#include "base/gbk.h"
#include "devices/cardfrontend.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <iterator>

namespace qiantai::host::test {
namespace {

// The day that read() reports on by default; the fixture's sales fall on it, while 20240614 reads
// empty.
const QString Day = QStringLiteral("20240615");

// Records one fixed day of sales through the host's dispatch calls and reads the day report back.
// Every test runs once per backend of the suite's instantiation.
class DayReportTest : public RecordingTest {
protected:
    // Asks the host for a new document number for the cashier. The call writes the number into
    // args[3] and, on failure, a message into args[4], which the expectation prints. A pre-sale
    // passes the delivery numbering as dispId.
    QString allocateFor(const QString& cashier, const QString& name,
                        int dispId = dispid::AllocateDocumentNumber)
    {
        QVariantList args{cashier, name, QStringLiteral("0101"), QVariant(), QVariant()};
        EXPECT_TRUE(call(dispId, args).toBool()) << args[4].toString().toStdString();
        return args[3].toString();
    }
    // An ASSERT inside this void helper only leaves the helper, so a failed save is reported but
    // the calling test carries on. On failure the last argument holds the save's message.
    void record(QVariantList args, int dispId = dispid::SaveSale)
    {
        ASSERT_TRUE(save(args, dispId)) << args.last().toString().toStdString();
    }
    // Returns the sale arguments with the cashier code and name at positions 1 and 2 replaced, so
    // a sale built by saleArgs is booked under another cashier.
    static QVariantList byCashier(QVariantList args, const QString& cashier, const QString& name)
    {
        args[1] = cashier;
        args[2] = name;
        return args;
    }

    // The day of two cashiers:
    //   0001 王丽: A 2999 in cash (3000, change 1) with a manual discount of
    //     100 that supervisor 0002 authorized; B 2999 by bank card 1000,
    //     member card 999 and customer account 1000; C 199 suspended after 50
    //     in cash, so that it still owes 149; D a
    //     pre-sale with a deposit of 500 in cash.
    //   0002 张强: E 219 collecting C (149): certificate 50, transfer 100,
    //     coupons 20, cash 300, change 102.
    void recordTheDay()
    {
        // The grant is checked before A is saved: 0002 holds right 9907 and 0001 does not. The
        // report later lists A's grant under 0001, with 0002 as the granting employee.
        a_ = allocateFor(QStringLiteral("0001"), QStringLiteral("王丽"));
        QVariantList grant{QStringLiteral("0002"), QStringLiteral("9907")};
        ASSERT_TRUE(call(dispid::CheckPermission, grant).toBool());
        QVariantList own{QStringLiteral("0001"), QStringLiteral("9907")};
        ASSERT_FALSE(call(dispid::CheckPermission, own).toBool());
        // The two discount columns set on the only line are what the report later sums as manual
        // discount (100) and automatic discount (20.5).
        DataPacket discounted = SaleLinesPacket({{QStringLiteral("100001"), 1, 2999.0}});
        discounted.setValue(0, QStringLiteral("f_Sgzkzr"), 100.0);
        discounted.setValue(0, QStringLiteral("f_Zdzkzr"), 20.5);
        record(saleArgs(a_, discounted, PaymentBundle(PaymentPacket({{0, 3000}}, 2999.0), CardPacket())));

        b_ = allocateFor(QStringLiteral("0001"), QStringLiteral("王丽"));
        // Per the comment above, 5, 6 and 7 are the bank card, member card and customer account
        // types. The member card and account rows carry a card and an account, and the bank card
        // also gets its row in the CardPacket.
        record(saleArgs(
            b_, SaleLinesPacket({{QStringLiteral("100001"), 1, 2999.0}}),
            PaymentBundle(PaymentPacket({{5, 1000},
                                         {6, 999, QStringLiteral("M0001"), QStringLiteral("A0001")},
                                         {7, 1000, QStringLiteral("000001"), QStringLiteral("000001")}},
                                        2999.0),
                          CardPacket({BankCardRow(b_, QStringLiteral("100000"), QStringLiteral("1"))}))));

        c_ = allocateFor(QStringLiteral("0001"), QStringLiteral("王丽"));
        // C's 199 is paid as 50 plus 149 with the suspended flag 1. The report counts 149 as
        // suspended, but the cash figure still includes both rows: 3000 + 50 + 149 + 500 = 3699
        // for 0001.
        record(saleArgs(c_, SaleLinesPacket({{QStringLiteral("100003"), 1, 199.0}}),
                        PaymentBundle(PaymentPacket({{0, 50}, {0, 149}}, 199.0), CardPacket(), 1)));

        // The pre-sale D takes its number from the delivery numbering and is saved through
        // SaveDeliverySale, with a 500 cash deposit against lines worth 2999.
        d_ = allocateFor(QStringLiteral("0001"), QStringLiteral("王丽"),
                         dispid::AllocateDeliveryDocumentNumber);
        record({d_, QStringLiteral("0001"), QStringLiteral("王丽"), QStringLiteral("20240615-0001"),
                QStringLiteral("1001"), QStringLiteral("李明"), QString(), QString(), QStringLiteral("0101"),
                QString(), 500.0, packetToVariant(SaleLinesPacket({{QStringLiteral("100001"), 1, 2999.0}})),
                QVariant(PaymentBundle(PaymentPacket({{0, 500}}, 500.0), CardPacket())), QString()},
               dispid::SaveDeliverySale);

        e_ = allocateFor(QStringLiteral("0002"), QStringLiteral("张强"));
        // E's packet holds 470 paid against 368 due, which is 219 for E plus the 149 that C owes,
        // giving 102 in change. The {c_} list names C as the document being collected.
        record(byCashier(
            saleArgs(e_, SaleLinesPacket({{QStringLiteral("100004"), 1, 219.0}}),
                     PaymentBundle(PaymentPacket({{8, 50}, {4, 100}, {2, 20}, {0, 300}}, 368.0, 149.0),
                                   CardPacket(), 0, {c_})),
            QStringLiteral("0002"), QStringLiteral("张强")));
    }

    // Reads the report for a day and, optionally, one cashier, where empty means all. Through the
    // pointer it also refreshes cards_ with the card payments to match against the card server. On
    // failure the expectation reports it, but a report is still returned.
    DayReport read(const QString& day = Day, const QString& cashier = {})
    {
        DayReport report;
        QString error;
        EXPECT_TRUE(ReadDayReport(host_->store(), {day, cashier}, &report, &cards_, &error))
            << error.toStdString();
        return report;
    }

    // Numbers of the five fixture documents, set by recordTheDay.
    QString a_, b_, c_, d_, e_;
    QList<StoredCardPayment> cards_;
};

TEST_P(DayReportTest, FiguresPerCashierAreThoseOfTheRecordedSales)
{
    recordTheDay();
    const DayReport report = read();
    // Sale amount for 0001 is 2999 for each of A, B and D plus 199 for C, which is 9196; documents
    // and lines count 4 each, since every sale has one line.
    ASSERT_EQ(report.cashiers.size(), 2);
    const CashierDay& wang = report.cashiers[0];
    const CashierDay& zhang = report.cashiers[1];
    EXPECT_EQ(wang.cashier, QStringLiteral("0001"));
    EXPECT_EQ(wang.name, QStringLiteral("王丽"));
    EXPECT_EQ(zhang.cashier, QStringLiteral("0002"));

    // Each row names a figure, its expected value for 0001, 0002 and the total, and a function
    // that reads it from a CashierDay, so one loop checks all three columns.
    const struct {
        const char* figure;
        double wang, zhang, total;
        double (*of)(const CashierDay&);
    } figures[] = {
        {"documents", 4, 1, 5, [](const CashierDay& c) { return double(c.documents); }},
        {"lines", 4, 1, 5, [](const CashierDay& c) { return double(c.lines); }},
        {"sale amount", 9196, 219, 9415, [](const CashierDay& c) { return c.total; }},
        {"cash", 3699, 300, 3999, [](const CashierDay& c) { return c.payment(paytype::Cash); }},
        {"transfer", 0, 100, 100, [](const CashierDay& c) { return c.payment(paytype::Transfer); }},
        {"coupons", 0, 20, 20, [](const CashierDay& c) { return c.payment(paytype::Coupon); }},
        {"bank card", 1000, 0, 1000, [](const CashierDay& c) { return c.payment(paytype::BankCard); }},
        {"member card", 999, 0, 999, [](const CashierDay& c) { return c.payment(paytype::MemberCard); }},
        {"certificate", 0, 50, 50, [](const CashierDay& c) { return c.payment(paytype::Certificate); }},
        {"customer account", 1000, 0, 1000,
         [](const CashierDay& c) { return c.payment(paytype::CustomerAccount); }},
        {"change", 1, 102, 103, [](const CashierDay& c) { return c.change; }},
        // 0001 got 50 of C; 0002 took the 149 it still owed with E.
        {"cash to hand in", 3549, 198, 3747, [](const CashierDay& c) { return c.cashToHandIn(); }},
        {"deposits", 1, 0, 1, [](const CashierDay& c) { return double(c.deposits); }},
        {"deposit amount", 500, 0, 500, [](const CashierDay& c) { return c.depositAmount; }},
        {"suspended", 1, 0, 1, [](const CashierDay& c) { return double(c.suspended); }},
        {"suspended amount", 149, 0, 149, [](const CashierDay& c) { return c.suspendedAmount; }},
        {"collected", 0, 1, 1, [](const CashierDay& c) { return double(c.collected); }},
        {"collected amount", 0, 149, 149, [](const CashierDay& c) { return c.collectedAmount; }},
        {"automatic discount", 20.5, 0, 20.5, [](const CashierDay& c) { return c.autoDiscount; }},
        {"manual discount", 100, 0, 100, [](const CashierDay& c) { return c.manualDiscount; }},
    };
    // Cash to hand in works out as cash minus change minus the amount still owed: 3699 − 1 − 149 =
    // 3549 for 0001, 300 − 102 = 198 for 0002, and 3999 − 103 − 149 = 3747 in total.
    for (const auto& f : figures) {
        SCOPED_TRACE(f.figure);
        EXPECT_DOUBLE_EQ(f.of(wang), f.wang);
        EXPECT_DOUBLE_EQ(f.of(zhang), f.zhang);
        EXPECT_DOUBLE_EQ(f.of(report.total), f.total);
    }
    // Only B's account payment counts, keyed by account 000001 with its 1000.
    EXPECT_EQ(wang.customerAccounts, (QMap<QString, double>{{QStringLiteral("000001"), 1000.0}}));
    ASSERT_EQ(wang.grants.size(), 1);
    EXPECT_EQ(wang.grants[0].document, a_);
    EXPECT_EQ(wang.grants[0].right, QStringLiteral("9907"));
    EXPECT_EQ(wang.grants[0].employee, QStringLiteral("0002"));
    EXPECT_EQ(wang.grants[0].employeeName, QStringLiteral("张强"));
    EXPECT_TRUE(zhang.grants.isEmpty());

    // The card payments for the card server's journal.
    ASSERT_EQ(cards_.size(), 2);
    // Of the card rows of B and E, only the member card 999 and the certificate 50 are listed; B's
    // bank card and account payments are not.
    EXPECT_EQ(cards_[0].document, b_);
    EXPECT_EQ(cards_[0].type, paytype::MemberCard);
    EXPECT_EQ(cards_[0].cardNo, QStringLiteral("M0001"));
    EXPECT_DOUBLE_EQ(cards_[0].amount, 999.0);
    EXPECT_EQ(cards_[1].document, e_);
    EXPECT_EQ(cards_[1].type, paytype::Certificate);
    EXPECT_DOUBLE_EQ(cards_[1].amount, 50.0);
}

TEST_P(DayReportTest, OneCashierADayWithoutSalesAndAnUnknownCashier)
{
    recordTheDay();
    // Filtering on 0002 narrows both the cashiers and cards_, which then holds only E's
    // certificate.
    const DayReport zhang = read(Day, QStringLiteral("0002"));
    ASSERT_EQ(zhang.cashiers.size(), 1);
    EXPECT_EQ(zhang.cashiers[0].cashier, QStringLiteral("0002"));
    EXPECT_DOUBLE_EQ(zhang.total.total, 219.0);
    EXPECT_EQ(zhang.total.collected, 1);
    ASSERT_EQ(cards_.size(), 1);
    EXPECT_EQ(cards_[0].document, e_);

    // The day before: nothing, and the text says so.
    const DayReport empty = read(QStringLiteral("20240614"));
    EXPECT_TRUE(empty.cashiers.isEmpty());
    EXPECT_EQ(empty.total.documents, 0);
    EXPECT_DOUBLE_EQ(empty.total.payment(paytype::Cash), 0.0);
    // DayReportText is called here without a differences argument.
    EXPECT_TRUE(DayReportText(empty, 32).contains(QStringLiteral("当日没有销售单据")));

    DayReport report;
    QString error;
    // The card payment list may be nullptr when it is not wanted. An unknown cashier and an
    // impossible date (June has 30 days) both make ReadDayReport fail, with a message naming the
    // value.
    EXPECT_FALSE(ReadDayReport(host_->store(), {Day, QStringLiteral("9999")}, &report, nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("收银员9999不存在"));
    EXPECT_FALSE(ReadDayReport(host_->store(), {QStringLiteral("20240631"), {}}, &report, nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("日期20240631不是YYYYMMDD格式的日期"));
}

TEST_P(DayReportTest, TextFitsEachPaperWidthAndCsvHasOneLinePerCashier)
{
    recordTheDay();
    const DayReport report = read();
    // Every line's GBK display width must fit the paper. The three cash lines (0001, 0002 and the
    // total) must fill it exactly. Dropping their two-character label and trimming leaves just the
    // figure.
    for (const int width : DayReportWidths) {
        SCOPED_TRACE(width);
        // An empty differences list still prints the no-difference line that the check below
        // expects.
        const QString text = DayReportText(report, width, QList<CardDifference>());
        QStringList cash;
        for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            EXPECT_LE(GbkWidth(line), width) << line.toStdString();
            if (line.startsWith(QStringLiteral("现金"))) {
                EXPECT_EQ(GbkWidth(line), width) << line.toStdString();
                cash.append(line.mid(2).trimmed());
            }
        }
        EXPECT_EQ(cash, (QStringList{QStringLiteral("3699.00"), QStringLiteral("300.00"),
                                     QStringLiteral("3999.00")}));
        EXPECT_TRUE(text.contains(QStringLiteral("  低于最低售价 0002 张强"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("无差异"))) << text.toStdString();
    }

    // CSV rows end in CRLF: one header, one row per cashier and one total row, so four lines.
    const QStringList lines = DayReportCsv(report).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    const QStringList header = lines[0].split(QLatin1Char(','));
    // Looks a cell up by its header name. An unknown column gives index -1, for which value()
    // returns an empty string, so the comparison fails instead of crashing.
    auto field = [&](int line, const char* column) {
        return lines[line].split(QLatin1Char(',')).value(int(header.indexOf(QString::fromUtf8(column))));
    };
    const struct {
        const char* column;
        const char* wang;
        const char* zhang;
        const char* total;
    } cells[] = {
        {"收银员编码", "0001", "0002", "合计"},       {"单据数", "4", "1", "5"},
        {"销售金额", "9196.00", "219.00", "9415.00"}, {"现金", "3699.00", "300.00", "3999.00"},
        {"福利证", "0.00", "50.00", "50.00"},         {"消费", "1000.00", "0.00", "1000.00"},
        {"应交现金", "3549.00", "198.00", "3747.00"}, {"统收金额", "0.00", "149.00", "149.00"},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(field(1, c.column), QString::fromUtf8(c.wang));
        EXPECT_EQ(field(2, c.column), QString::fromUtf8(c.zhang));
        EXPECT_EQ(field(3, c.column), QString::fromUtf8(c.total));
    }
    // The grant cell joins document, right and granting employee with colons.
    EXPECT_EQ(field(1, "授权"), a_ + QStringLiteral(":9907:0002"));
}

// A charge planted in the card server's journal: type "0"/"1", card,
// document, fen, state, time.
struct Planted {
    const char* type;
    const char* cardNo;
    QString document;
    // The amount in fen, e.g. 99900 for the 999 that B paid by member card.
    qint64 fen;
    const char* state;
    const char* createdAt;
};

// Writes rows straight into the card server's SQLite card_journal table. The connection lives in
// an inner scope so that the QSqlDatabase and QSqlQuery are gone before removeDatabase, as Qt
// requires. It stops at the first failing insert and returns the query and connection error texts.
bool Plant(const QString& database, const QList<Planted>& rows, QString* error)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plant"));
        db.setDatabaseName(database);
        ok = db.open();
        QSqlQuery q(db);
        for (int i = 0; ok && i < rows.size(); ++i) {
            const Planted& r = rows[i];
            q.prepare(
                QStringLiteral("INSERT INTO card_journal (request_key, card_type, card_no, document_no, "
                               "unit_code, amount_fen, cashier_code, created_at, state) VALUES (?, ?, ?, ?, "
                               "'0101', ?, '0001', ?, ?)"));
            // Each row gets its own request key from its index; the unit code and cashier are
            // fixed in the statement.
            for (const QVariant& v : QVariantList{QStringLiteral("pay:planted-%1").arg(i), r.type, r.cardNo,
                                                  r.document, r.fen, r.createdAt, r.state})
                q.addBindValue(v);
            ok = q.exec();
        }
        *error = ok ? QString() : q.lastError().text() + db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plant"));
    return ok;
}

TEST_P(DayReportTest, CardPaymentsAreReconciledWithTheCardServersJournalOfTheDay)
{
    recordTheDay();
    // Three more sales of 199 by 0001, each partly paid by card.
    QString f, g, i;
    const std::pair<QString*, Pay> sales[] = {
        {&f, {6, 150, QStringLiteral("M0002"), QStringLiteral("A0002")}},
        {&g, {6, 100, QStringLiteral("M0003"), QStringLiteral("A0003")}},
        {&i, {8, 50}},
    };
    // The card part of each 199 is paid by the given Pay and the rest in cash: f pays 150 and g
    // 100 by member card, and i pays 50 as a certificate, type 8 in this fixture.
    for (const auto& [number, pay] : sales) {
        *number = allocateFor(QStringLiteral("0001"), QStringLiteral("王丽"));
        record(saleArgs(*number, SaleLinesPacket({{QStringLiteral("100003"), 1, 199.0}}),
                        PaymentBundle(PaymentPacket({pay, {0, 199 - pay.amount}}, 199.0), CardPacket())));
    }
    // Called only so that cards_ picks up the three new card payments.
    read();

    qiantai::test::DemoCardStore cards(false);
    ASSERT_TRUE(cards.ok) << cards.error.toStdString();
    QString error;
    ASSERT_TRUE(
        Plant(cards.location.database,
              {
                  {"0", "M0001", b_, 99900, "done", "2024-06-15T10:00:00"},        // agrees
                  {"1", "7700000001", e_, 5000, "done", "2024-06-15T10:05:00"},    // agrees
                  {"0", "M0002", f, 12000, "done", "2024-06-15T10:10:00"},         // amount differs
                  {"0", "M0003", g, 10000, "done", "2024-06-14T23:59:59"},         // the day before
                  {"1", "7700000003", i, 5000, "reversed", "2024-06-15T10:20:00"}, // given back, booked
                  {"0", "M0004", QStringLiteral("0000009999"), 8000, "done", "2024-06-15T11:00:00"},
                  {"0", "M0005", QStringLiteral("0000009998"), 6000, "reversed", "2024-06-15T11:10:00"},
                  {"", "", QStringLiteral(""), 0, "void", "2024-06-15T11:20:00"}, // a closed payment id
              },
              &error))
        << error.toStdString();
    // The server's till key file: one line giving a till name and its key. The same key is given
    // to the client further down.
    const QString keyFile = cards.dir.filePath(QStringLiteral("tills"));
    QFile keys(keyFile);
    ASSERT_TRUE(keys.open(QIODevice::WriteOnly));
    keys.write("till-01 0123456789abcdef0001\n");
    keys.close();
    cardd::TillKeys tills;
    const Result<> loaded = tills.load(keyFile);
    ASSERT_TRUE(loaded) << loaded.error().toStdString();
    cardd::ServiceSettings reports;
    reports.reportTills = {"till-01"}; // reads every till's charges
    reports.journalPage = 4;           // the day's six charges come in two pages
    cardd::CardService service(*cards.store, reports);
    qiantai::test::RunningCardServer server(cardd::CardMethods(service), tills);
    ASSERT_TRUE(server.ok) << server.error;

    CardFrontEndSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = server.port();
    // A till without its key hears nothing of the journal.
    EXPECT_EQ(CardFrontEndClient(settings).journalForDay(Day).status, CardFrontEndStatus::ConnectionFailed);
    settings.tillKey = QStringLiteral("0123456789abcdef0001");
    const CardFrontEndResult answer = CardFrontEndClient(settings).journalForDay(Day);
    ASSERT_TRUE(answer.ok()) << answer.error.toStdString();
    QList<JournalEntry> journal;
    ASSERT_TRUE(JournalFromAnswer(answer.answer, &journal, &error)) << error.toStdString();
    // Six of the eight planted rows come back for the day. g's row, dated the day before, is not
    // among them, which is why g shows as store only.
    EXPECT_EQ(journal.size(), 6);

    using Kind = CardDifference::Kind;
    // B and E agree, and the reversed row of 0000009998 has no booking, so none of them is a
    // difference. f's journal 12000 fen is 120 against 150 booked, and 0000009999's 8000 fen is
    // 80.
    const struct {
        Kind kind;
        QString document;
        int type;
        const char* cardNo;
        double store, journal;
    } expected[] = {
        {Kind::AmountDiffers, f, paytype::MemberCard, "M0002", 150, 120},
        {Kind::StoreOnly, g, paytype::MemberCard, "M0003", 100, 0},
        {Kind::ReversedButBooked, i, paytype::Certificate, "7700000003", 50, 50},
        {Kind::JournalOnly, QStringLiteral("0000009999"), paytype::MemberCard, "M0004", 0, 80},
    };
    // Differences are matched to expectations by document, so their order is free.
    QList<CardDifference> differences = ReconcileCardPayments(cards_, journal);
    ASSERT_EQ(differences.size(), int(std::size(expected)));
    for (const auto& e : expected) {
        SCOPED_TRACE(DifferenceKindText(e.kind).toStdString());
        const auto d = std::find_if(differences.cbegin(), differences.cend(),
                                    [&](const CardDifference& c) { return c.document == e.document; });
        ASSERT_NE(d, differences.cend());
        EXPECT_EQ(d->kind, e.kind);
        EXPECT_EQ(d->type, e.type);
        EXPECT_EQ(d->cardNo, QString::fromLatin1(e.cardNo));
        EXPECT_DOUBLE_EQ(d->storeAmount, e.store);
        EXPECT_DOUBLE_EQ(d->journalAmount, e.journal);
    }
    const QString text = DayReportText(read(), 32, differences);
    // The reversed-but-booked kind is printed with its document on the next, indented line.
    EXPECT_TRUE(text.contains(QStringLiteral("已冲正但门店已记账\n  单据") + i)) << text.toStdString();
    for (const QString& line : text.split(QLatin1Char('\n')))
        EXPECT_LE(GbkWidth(line), 32) << line.toStdString();
    // With differences present, the no-difference line must be gone.
    EXPECT_FALSE(text.contains(QStringLiteral("无差异")));
    // Card numbers show as the logs show them: the last four characters.
    const QString csv = DayReportCsv(read(), differences);
    for (const auto& e : expected) {
        const QString number = QString::fromLatin1(e.cardNo);
        for (const QString* report : {&text, &csv}) {
            EXPECT_FALSE(report->contains(number)) << e.cardNo << "\n" << report->toStdString();
            EXPECT_TRUE(report->contains(MaskCardNumber(number))) << e.cardNo << "\n"
                                                                  << report->toStdString();
        }
    }
}

// 0002 takes back A whole in cash; 0001 takes back B whole, each kind
// refunded what it paid.
TEST_P(DayReportTest, ReturnsAreReportedApartAndCashToHandInIsNetOfCashRefunds)
{
    recordTheDay();
    const QString customer = QStringLiteral("000001");
    // Allocates a return number for the cashier, then saves a return of the original with one
    // return line, the given refund rows and card rows. ASSERTs inside the lambda end only the
    // lambda.
    const auto giveBack = [&](const QString& cashier, const QString& original, const QList<Pay>& refunds,
                              const QList<QStringList>& cards) {
        QVariantList number{cashier, QString(), QStringLiteral("0101"), QVariant(), QVariant()};
        ASSERT_TRUE(call(dispid::AllocateReturnNumber, number).toBool())
            << number[4].toString().toStdString();
        DataPacket lines = contract::PacketWithColumns(contract::ReturnRequestLineColumns);
        lines.appendRow({0, 1.0});
        DataPacket pay = contract::PacketWithColumns(contract::PaymentColumns);
        for (const Pay& p : refunds)
            pay.appendRow({p.type, p.amount, p.card, p.account, 0});
        QVariantList args = contract::SaveReturn::args(
            {number[3].toString(), cashier, QString(), QString(), original, lines, pay, CardPacket(cards)});
        ASSERT_TRUE(call(dispid::SaveReturn, args).toBool()) << args.last().toString().toStdString();
    };
    // A was paid in cash, so 0002 refunds all 2999 in cash; B's refund is split by kind as B was
    // paid.
    giveBack(QStringLiteral("0002"), a_, {{0, 2999}}, {});
    QStringList bankRefund = BankCardRow(QString(), QStringLiteral("-100000"), QStringLiteral("2"));
    bankRefund[12] = QStringLiteral("1");
    giveBack(QStringLiteral("0001"), b_,
             {{5, 1000},
              {6, 999, QStringLiteral("M0001"), QStringLiteral("A0001")},
              {7, 1000, customer, customer}},
             {bankRefund});
    const DayReport report = read();
    ASSERT_EQ(report.cashiers.size(), 2);
    const CashierDay& wang = report.cashiers[0];
    const CashierDay& zhang = report.cashiers[1];
    // Returns are counted apart from sales, so documents, sale amount and cash stay unchanged.
    // Cash to hand in for 0002 drops by the 2999 refunded in cash: 198 − 2999.
    const struct {
        const char* figure;
        double wang, zhang, total;
        double (*of)(const CashierDay&);
    } figures[] = {
        // The sales stay as they were.
        {"documents", 4, 1, 5, [](const CashierDay& c) { return double(c.documents); }},
        {"sale amount", 9196, 219, 9415, [](const CashierDay& c) { return c.total; }},
        {"cash", 3699, 300, 3999, [](const CashierDay& c) { return c.payment(paytype::Cash); }},
        {"returns", 1, 1, 2, [](const CashierDay& c) { return double(c.returns); }},
        {"return amount", 2999, 2999, 5998, [](const CashierDay& c) { return c.returnAmount; }},
        {"cash refunded", 0, 2999, 2999, [](const CashierDay& c) { return c.refund(paytype::Cash); }},
        {"bank card refunded", 1000, 0, 1000,
         [](const CashierDay& c) { return c.refund(paytype::BankCard); }},
        {"member card refunded", 999, 0, 999,
         [](const CashierDay& c) { return c.refund(paytype::MemberCard); }},
        {"account refunded", 1000, 0, 1000,
         [](const CashierDay& c) { return c.refund(paytype::CustomerAccount); }},
        {"cash to hand in", 3549, 198 - 2999, 3747 - 2999,
         [](const CashierDay& c) { return c.cashToHandIn(); }},
    };
    for (const auto& f : figures) {
        SCOPED_TRACE(f.figure);
        EXPECT_DOUBLE_EQ(f.of(wang), f.wang);
        EXPECT_DOUBLE_EQ(f.of(zhang), f.zhang);
        EXPECT_DOUBLE_EQ(f.of(report.total), f.total);
    }
    // The member card refund, for the card server's journal.
    ASSERT_EQ(cards_.size(), 3);
    const auto refund =
        std::find_if(cards_.cbegin(), cards_.cend(), [](const StoredCardPayment& p) { return p.amount < 0; });
    ASSERT_NE(refund, cards_.cend());
    EXPECT_EQ(refund->original, b_);
    EXPECT_DOUBLE_EQ(refund->amount, -999);
    // The differences argument is nullopt here; the text must still carry the return amount and
    // cash refund lines.
    const QString text = DayReportText(report, 42, std::nullopt);
    EXPECT_TRUE(text.contains(QStringLiteral("退货金额"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("退现金"))) << text.toStdString();
}

// Pairing inside one document: equal amounts pair first, a reversed journal charge pairs with a
// return's refund of it, and the card number must match too.
TEST(CardReconciliation, SeveralPaymentsOfOneDocumentPairByAmountFirst)
{
    using Kind = CardDifference::Kind;
    const int member = paytype::MemberCard, certificate = paytype::Certificate;
    const QString card = QStringLiteral("M1");
    // Journal entries read as id, type, card, document, cashier, amount and whether the charge was
    // reversed.
    const struct {
        const char* name;
        QList<StoredCardPayment> stored;
        QList<JournalEntry> journal;
        QList<Kind> differences;
    } cases[] = {
        {"a split payment charged in the other order",
         {{"D", "0001", member, card, 100}, {"D", "0001", member, card, 50}},
         {{1, member, card, "D", "0001", 50, false}, {2, member, card, "D", "0001", 100, false}},
         {}},
        {"two certificates, one given back",
         {{"D", "0001", certificate, {}, 50}, {"D", "0001", certificate, {}, 50}},
         {{1, certificate, "C1", "D", "0001", 50, false}, {2, certificate, "C2", "D", "0001", 50, true}},
         {Kind::ReversedButBooked}},
        {"a charge given back and made again",
         {{"D", "0001", member, card, 80}},
         {{1, member, card, "D", "0001", 80, true}, {2, member, card, "D", "0001", 80, false}},
         {}},
        {"one amount differs, the other agrees",
         {{"D", "0001", member, card, 30}, {"D", "0001", member, card, 70}},
         {{1, member, card, "D", "0001", 70, false}, {2, member, card, "D", "0001", 35, false}},
         {Kind::AmountDiffers}},
        {"another card of the same document",
         {{"D", "0001", member, card, 30}},
         {{1, member, QStringLiteral("M2"), "D", "0001", 30, false}},
         {Kind::StoreOnly, Kind::JournalOnly}},
        {"a return's refund of the charge given back",
         {{"D", "0001", member, card, 80}, {"R", "0002", member, card, -80, "D"}},
         {{1, member, card, "D", "0001", 80, true}},
         {}},
        {"a return's refund whose charge was not given back",
         {{"D", "0001", member, card, 80}, {"R", "0002", member, card, -80, "D"}},
         {{1, member, card, "D", "0001", 80, false}},
         {Kind::StoreOnly}},
        {"a charge given back without a return",
         {{"D", "0001", member, card, 80}, {"R", "0002", member, card, -80, "E"}},
         {{1, member, card, "D", "0001", 80, true}},
         {Kind::StoreOnly, Kind::ReversedButBooked}},
    };
    // In one amount differs, 70 pairs with 70 first, so only 30 against 35 is reported rather than
    // two mismatches. Certificates booked without a card number still pair with journal cards C1
    // and C2.
    for (const auto& c : cases) {
        QList<Kind> kinds;
        for (const CardDifference& d : ReconcileCardPayments(c.stored, c.journal))
            kinds.append(d.kind);
        // As the kinds are sorted, each two-kind expectation above is listed in ascending enum
        // order.
        std::sort(kinds.begin(), kinds.end());
        EXPECT_EQ(kinds, c.differences) << c.name;
    }
}

// Every TEST_P above runs once on SQLite and once on PostgreSQL, named through BackendName.
INSTANTIATE_TEST_SUITE_P(Backends, DayReportTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);

} // namespace
} // namespace qiantai::host::test
