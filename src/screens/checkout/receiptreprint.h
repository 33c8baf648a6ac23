// The system tools entry that reprints the last receipt.
#pragma once

class QWidget;

namespace qiantai {

struct SaleSession;

// Reprints the session's LastReceipt to the station's printer or report
// output; says in the information box, owned by `owner`, why when it cannot.
void ReprintLastReceipt(SaleSession& session, QWidget* owner);

// Makes the system tools menu's reprint entry (ReprintReceiptTool) run
// ReprintLastReceipt.
void RegisterReceiptReprintTool();

} // namespace qiantai
