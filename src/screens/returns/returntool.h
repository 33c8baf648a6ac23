// F10's "退货": takes goods back against a sale of this store.
#pragma once

#include "base/result.h"
#include "sale/returndraft.h"

class QWidget;

namespace qiantai {

class HostService;
struct SaleSession;

// On an empty document: a return number, the right 9920 (the cashier's or a
// supervisor's), the original sale's number ("原销售单号", typed or scanned),
// then the return screen. With lines on the screen it refuses.
void StartReturn(SaleSession& session, QWidget* owner);

// The return of the sale whose number the cashier typed or scanned (blanks
// around it do not count), as the host answers it; the host's refusal
// otherwise.
Result<ReturnDraft> LoadReturnDraft(HostService& host, const QString& typed);

// Makes the tool known to the system tools menu.
void RegisterReturnTool();

} // namespace qiantai
