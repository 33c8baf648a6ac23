// F10's "退货": takes goods back against a sale of this store.
#pragma once

class QWidget;

namespace qiantai {

struct SaleSession;

// On an empty document: a return number, the right 9920 (the cashier's or a
// supervisor's), the original sale's number ("原销售单号", typed or scanned),
// then the return screen. With lines on the screen it refuses.
void StartReturn(SaleSession& session, QWidget* owner);

// Makes the tool known to the system tools menu.
void RegisterReturnTool();

} // namespace qiantai
