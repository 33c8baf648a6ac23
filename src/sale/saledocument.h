// The document being sold: its header, lines, payments and checkout values.
// A new document is a fresh value. The lines and the totals change only
// through the methods below; after each change the totals are summed again
// and the one change listener, which the sales screen repaints from, is told.
#pragma once

#include "sale/cardinfo.h"
#include "sale/lineamount.h"
#include "sale/saleitems.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qiantai {

class SaleDocument {
public:
    QString Djh;
    QString Yyybm, Yyymc; // salesperson
    QString Gzbm, Gzmc;   // counter group
    QString Ckbm, Ckmc;   // warehouse (sales method 3)
    QString Khxx;         // free customer information
    double DepositAmount = 0;
    double AmountDue = 0;
    TCardInfo CurrentMemberCard;

    TAllPayDetails PaymentEntries;
    TAllXyk CardTransactions;

    // Checkout values.
    double AmountPaid = 0;   // raised only by AddPaymentEntry
    double UnifiedTotal = 0; // cash of the documents taken into unified collection
    int SuspendFlag = 0;     // 1 = the rest was put on suspension
    QStringList CollectedSales;
    QStringList CollectedPreSales;

    const TSaleRecords& SaleLines() const { return lines_; }
    double DocTotalQty() const { return totalQty_; }
    double DocTotalAmount() const { return totalAmount_; }

    // A scope in which the lines may be changed in place, for rules that
    // work on a line list (entry, discounts). When the outermost scope ends
    // the totals are summed and the listener is told once.
    class LineEdit {
    public:
        explicit LineEdit(SaleDocument& document);
        ~LineEdit();
        LineEdit(const LineEdit&) = delete;
        LineEdit& operator=(const LineEdit&) = delete;
        TSaleRecords& Lines() { return document_.lines_; }

    private:
        SaleDocument& document_;
    };

    void AppendLine(const TSaleRecord& line);
    // Removes line `index` (0-based); out of range throws like the list.
    void RemoveLine(int index);
    void ClearLines();
    // Takes the store's rounding off the total: the difference comes off the
    // last line's amount and counts as its automatic discount. Returns it.
    double ApplyRounding(RoundingMode mode);

    // The document becomes a fresh value; the listener stays and is told.
    void Renew();

    // The one listener of changes to the lines, the totals or a renewal.
    void SetChangeListener(std::function<void()> listener) { listener_.notify = std::move(listener); }

private:
    // Stays with the document object: a fresh value moved into it keeps the
    // listener it had, and a nested edit tells it only at the end.
    struct Listener {
        std::function<void()> notify;
        int openEdits = 0;
        Listener() = default;
        Listener(Listener&&) noexcept {}
        Listener& operator=(Listener&&) noexcept { return *this; }
    };
    void linesChanged();

    TSaleRecords lines_;
    double totalQty_ = 0;
    double totalAmount_ = 0;
    Listener listener_;
};

} // namespace qiantai
