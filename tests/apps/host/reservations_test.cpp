// Limited-offer reservations of documents never recorded: released when
// their till starts again, not counted once older than the store's limit,
// listed and released by hand.
#include "hostfixture.h"

#include "store/limitedoffers.h"

namespace qiantai::host::test {
namespace {

// Adds till creation under a given till name, and a helper that asks for a limited-offer
// reservation, on top of the host fixture.
class ReservationsTest : public HostTest {
protected:
    // A second till on the same databases and clock.
    StoreHost* openTill(const QString& name)
    {
        QString error;
        StoreHost* till = StoreHost::create(storeUrl_, centreUrl_, clock_, &error);
        EXPECT_NE(till, nullptr) << error.toStdString();
        // Each till carries its name in its context, so the tests can tell whose reservations a
        // release may touch.
        if (till)
            till->context().till = name;
        return till;
    }
    // Reserves `quantity` of 100005 (3 on offer) on line 0 of `document`.
    static bool reserve(StoreHost& till, const QString& document, double quantity, QString* refusal = nullptr)
    {
        // Slot 2 is the document and slot 5 the quantity of 100005; slot 11 starts as "0" and
        // holds the refusal text afterwards.
        QVariantList args{
            0,     QStringLiteral("01"), document,   0,          QStringLiteral("100005"), quantity, 0.0,
            999.0, QVariant(),           QVariant(), QVariant(), QStringLiteral("0")};
        const bool ok = till.invoke(dispid::QueryLimitedOffer, args).toBool();
        if (refusal)
            *refusal = args[11].toString();
        return ok;
    }
};

TEST_P(ReservationsTest, ATillThatStartsAgainReleasesItsOwn)
{
    host_->context().till = QStringLiteral("till-a");
    StoreHost* b = openTill(QStringLiteral("till-b"));
    ASSERT_NE(b, nullptr);
    const QString held = allocate(), other = allocate();
    ASSERT_TRUE(reserve(*host_, held, 3));
    QString refusal;
    EXPECT_FALSE(reserve(*b, other, 1, &refusal));
    // Till A holds all 3 on offer, so B's single unit is refused with a message saying 0 remain.
    EXPECT_TRUE(refusal.contains(QStringLiteral("剩余0"))) << refusal.toStdString();

    // Till B's own start releases nothing of A's.
    int released = -1;
    QString error;
    ASSERT_TRUE(ReleaseTillReservations(b->context(), &released, &error)) << error.toStdString();
    EXPECT_EQ(released, 0);
    EXPECT_FALSE(reserve(*b, other, 1));

    // A new host under A's name stands for A starting again; its release frees A's one
    // reservation, after which B can take all 3.
    StoreHost* restarted = openTill(QStringLiteral("till-a"));
    ASSERT_NE(restarted, nullptr);
    ASSERT_TRUE(ReleaseTillReservations(restarted->context(), &released, &error)) << error.toStdString();
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(reserve(*b, other, 3, &refusal)) << refusal.toStdString();
    restarted->release();
    b->release();
}

TEST_P(ReservationsTest, APendingReservationStopsCountingAfterTheStoresLimit)
{
    StoreHost* b = openTill(QStringLiteral("till-b"));
    ASSERT_NE(b, nullptr);
    const QString held = allocate(), other = allocate();
    ASSERT_TRUE(reserve(*host_, held, 3));
    // Every case's time is counted from this moment, not from the previous case.
    const QDateTime reservedAt = clock_->now();
    const struct {
        const char* limit; // xlblfz; null: not set
        int minutesLater;
        bool counts;
    } cases[] = {
        {nullptr, 29, true}, {nullptr, 31, false}, {"5", 4, true}, {"5", 6, false}, {"x", 31, false},
    };
    // Without a setting the reservation counts at 29 minutes but not at 31; with 5 it counts at 4
    // but not at 6; an unreadable value does not count at 31.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.limit ? c.limit : "(none)") + " after " + std::to_string(c.minutesLater));
        ASSERT_TRUE(execute(QStringLiteral("Delete From tbSysmsg Where f_Csmc = 'xlblfz'")));
        if (c.limit) {
            ASSERT_TRUE(execute(QStringLiteral("Insert Into tbSysmsg (f_Csmc, f_Csz) Values ('xlblfz', '%1')")
                                    .arg(QLatin1String(c.limit))));
        }
        clock_->set(reservedAt.addSecs(60 * c.minutesLater));
        QString refusal;
        // B's one unit is refused exactly while A's 3 still count.
        EXPECT_EQ(reserve(*b, other, 1, &refusal), !c.counts) << refusal.toStdString();
        // B's own reservation is removed so each case starts with only A's.
        ASSERT_TRUE(execute(QStringLiteral("Delete From tbXsxlqK Where f_Djh = '%1'").arg(other)));
    }
    b->release();
}

TEST_P(ReservationsTest, PendingReservationsAreListedAndReleasedByDocument)
{
    host_->context().till = QStringLiteral("till-a");
    const QString held = allocate();
    ASSERT_TRUE(reserve(*host_, held, 2));
    QList<Reservation> pending;
    QString error;
    // Lists the reservation with its document, product, quantity, till and the time taken from the
    // fixture's clock.
    ASSERT_TRUE(PendingReservations(host_->context(), &pending, &error)) << error.toStdString();
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].document, held);
    EXPECT_EQ(pending[0].product, QStringLiteral("100005"));
    EXPECT_DOUBLE_EQ(pending[0].quantity, 2);
    EXPECT_EQ(pending[0].till, QStringLiteral("till-a"));
    EXPECT_EQ(pending[0].time, QStringLiteral("2024-06-15 10:30:00"));

    int released = -1;
    // Releasing by document frees that one row, after which the list is empty.
    ASSERT_TRUE(ReleaseDocumentReservations(host_->context(), held, &released, &error))
        << error.toStdString();
    EXPECT_EQ(released, 1);
    ASSERT_TRUE(PendingReservations(host_->context(), &pending, &error)) << error.toStdString();
    EXPECT_TRUE(pending.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backends, ReservationsTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);

} // namespace
} // namespace qiantai::host::test
