// The sale context of one open sales screen: host boundary, the store's
// settings, the station's devices, the current document and its checkout
// values. GetFormOne makes it and the sales screen owns it; every dialog is
// handed the context or the parts it uses. Only touched from the UI thread.
#pragma once

#include "qiantai/coordisp.h"
#include "qiantai/datapacket.h"
#include "sale/lineamount.h"
#include "sale/offlinestate.h"
#include "sale/saledocument.h"
#include "sale/saleitems.h"

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace qiantai {

class CashDrawer;
class PoleDisplay;
class PosPrinter;

// The receipt of the last recorded document as it went to the printer, kept
// for a reprint.
struct ReceiptCopy {
    enum class Kind { None, Text, Template };
    Kind kind = Kind::None; // Text: the receipt printer; Template: the report output
    QString documentNo;
    QString body; // the text as printed
};

// The store's settings, loaded by the sales screen's start-up and only read
// after it.
struct StoreSettings {
    QString Syymc;                              // cashier name
    QString OperatorTag;                        // GetOperatorInfo's text for the operator
    QString Dwlx;                               // unit type; "02", "10", "11" may sell
    QString Dybm;                               // store department; empty for unit type "10"
    QString Bmmc;                               // screen title
    QString Pszxbm;                             // distribution centre; empty for unit type "10"
    QString Qyny;                               // start year-month YYYYMM
    QString Dqny;                               // current accounting year-month; names the monthly tables
    RoundingMode Rounding = RoundingMode::None; // xsfkz, read once by the start-up
    QString Kckz;                               // "1" = no stock check
    QString Hyklwms;                            // "1" = ask for a member card at each document
    QString Yckqzj;                             // remote card front-end machine
    int Ckqzws = 0;                             // leading characters stripped from swiped card data
    int Ckhzws = 0;                             // trailing characters stripped from swiped card data
    double Jfje = 1.0;                          // sale amount per loyalty point
    QString Fqedj = QStringLiteral("1");        // "0" = deposit amount read-only
    QString Xyklx = QStringLiteral("0");        // bank-card type; not "0" = card terminal
    QString Xsxpdyfs;                           // "1" = OPOS receipt printer, else report templates
    DataPacket SaleTemplates;                   // report templates "销货单"
    DataPacket ReturnTemplates;                 // report templates "销货退单"
};

struct SaleSession : StoreSettings, SaleDocument {
    // Host boundary, set by GetFormOne.
    QWidget* HostAppHandle = nullptr; // owner of every library window
    QWidget* HostControl = nullptr;   // receives the close notification
    CoorDispRef HostObject;           // the host service object
    QString Syybm;                    // operator (cashier) code
    // Parent of dialogs the library opens; set while GetFormOne runs and
    // again by the sales screen's creation, none otherwise.
    QWidget* OwnerWindow = nullptr;

    std::shared_ptr<qiantai::PosPrinter> PosPrinter; // the station's receipt printer; printer mode only
    std::shared_ptr<CashDrawer> Drawer;              // the station's cash drawer; none when it has none
    std::shared_ptr<PoleDisplay> Display;            // the customer's pole display; none when it has none

    // Built by the start-up from the store's settings.
    TAllPayment PaymentMethods;
    TAllSysTools SystemTools;

    // Kept from one document to the next.
    int Xsfs = 0; // 0 门店自提, 1 门店送货, 2 带货安装, 3 统一配送
    double RebateAmount = 0;
    double PointsEarned = 0;

    // Kept from one document to the next; a new session starts without.
    ReceiptCopy LastReceipt;

    // What the host last said about selling through an outage.
    HostOfflineState Offline;
};

// Begins a sale document: the session's SaleDocument becomes a fresh value.
// Xsfs, RebateAmount, PointsEarned and the store context are kept.
void ResetDocumentState(SaleSession& s);

// Gives a new session its fresh state: store context at its defaults, every
// collection empty (the payment table and system tools are built again by
// the start-up) and no document. The host boundary is kept. Call it before
// the sales screen's start-up loads the store context.
void ResetSessionState(SaleSession& s);

} // namespace qiantai
