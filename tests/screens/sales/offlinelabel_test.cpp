// The sales screen learns from the host whether it sells through an outage
// of the store database and shows it in its header.
#include "fakehost.h"
#include "hostcalls/hostservice.h"
#include "qiantai/dispids.h"
#include "screens/checkout/hostoffline.h"
#include "screens/sales/offlinelabel.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace qiantai;
using qiantai::test::FakeHost;

// Text appears only while offline and carries the waiting count; an online state shows nothing
// even with 3 sales waiting. The label is visible exactly when its text is not empty.
TEST(OfflineLabel, TheHeaderShowsOfflineAndTheSalesWaiting)
{
    struct Case {
        HostOfflineState state;
        QString text;
    };
    const Case cases[] = {
        {{false, 0, false}, QString()},
        {{false, 3, false}, QString()}, // online: nothing to show
        {{true, 0, false}, QStringLiteral("离线 待上传0笔")},
        {{true, 12, true}, QStringLiteral("离线 待上传12笔")},
    };
    QWidget title;
    // The label is a child of the title widget and visibility is checked relative to it, so the
    // title itself never needs showing.
    QLabel* label = MakeOfflineLabel(&title);
    EXPECT_EQ(label->objectName(), QStringLiteral("lblOffline"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(OfflineHeaderText(c.state), c.text);
        ShowOfflineState(label, c.state);
        EXPECT_EQ(label->text(), c.text);
        EXPECT_EQ(label->isVisibleTo(&title), !c.text.isEmpty());
    }
}

// The document number goes in slot 0 of five arguments and, on a true answer, slots 1 to 3 give
// offline, unsent and the document flag. A true answer with those slots unset, no handler, a
// refusal and a thrown failure all give {false, 0, false}, each after exactly one call.
TEST(OfflineLabel, TheStateIsAskedForTheDocumentAndAnythingButAnAnswerIsOnline)
{
    struct Case {
        const char* name;
        std::function<void(FakeHost&)> arrange;
        HostOfflineState expected;
    };
    const Case cases[] = {
        {"offline, the document recorded offline",
         [](FakeHost& h) {
             h.on(dispid::GetOfflineState, [](QVariantList& a) {
                 a[1] = 1;
                 a[2] = 4;
                 a[3] = 1;
                 return QVariant(true);
             });
         },
         {true, 4, true}},
        {"online",
         [](FakeHost& h) { h.on(dispid::GetOfflineState, [](QVariantList&) { return QVariant(true); }); },
         {false, 0, false}},
        {"a host without the operation", [](FakeHost&) {}, {false, 0, false}},
        {"a refusal",
         [](FakeHost& h) { h.refuse(dispid::GetOfflineState, QStringLiteral("备用数据库出错")); },
         {false, 0, false}},
        {"a host that throws",
         [](FakeHost& h) { h.fail(dispid::GetOfflineState, QStringLiteral("broken")); },
         {false, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake per case keeps the call log to that case's single call.
        auto* fake = new FakeHost;
        HostService host(fake);
        fake->release();
        c.arrange(*fake);
        const HostOfflineState state = AskOfflineState(host, QStringLiteral("0000000042"));
        EXPECT_EQ(state.offline, c.expected.offline);
        EXPECT_EQ(state.unsent, c.expected.unsent);
        EXPECT_EQ(state.documentOffline, c.expected.documentOffline);
        ASSERT_EQ(fake->calls().size(), 1);
        EXPECT_EQ(fake->calls()[0].args.value(0), QVariant(QStringLiteral("0000000042")));
        EXPECT_EQ(fake->calls()[0].args.size(), 5);
    }
}
