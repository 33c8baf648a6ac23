// What the host says about selling through an outage of the store
// database: the sales screen's header shows it and an offline sale's
// receipt says so.
#pragma once

#include <QString>

namespace qiantai {

struct HostOfflineState {
    bool offline = false;         // the host sells from its standby store
    int unsent = 0;               // sales waiting to be sent to the store
    bool documentOffline = false; // the document asked about was recorded offline
};

// What leaving the module or closing the host says first while `unsent`
// sales wait to be sent: "还有N笔离线销售尚未上传到门店数据库（…）。"; empty
// when none wait.
QString UnsentSalesNotice(int unsent);

} // namespace qiantai
