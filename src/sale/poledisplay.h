// The customer's two-line pole display as the sale sees it: what it shows
// while lines are entered, at checkout, after recording and between sales.
// The station supplies the display itself.
#pragma once

#include <QString>

namespace qiantai {

struct SaleDocument;

// Columns of each of the display's two lines (a Chinese character counts two).
constexpr int PoleDisplayColumns = 20;

struct PoleScreen {
    QString top, bottom;
};

class PoleDisplay {
public:
    virtual ~PoleDisplay() = default;
    // Whether it shows Chinese (GBK); otherwise ASCII only.
    virtual bool Chinese() const = 0;
    virtual void Show(const PoleScreen& screen) = 0;

    // The document whose paid screen is shown: its lines are not shown
    // again when the sales screen repaints them before the next document.
    QString paidDocument;
};

// Between sales: a greeting.
PoleScreen GreetingScreen(bool chinese);
// The last line entered: its name (its code on an ASCII display) above,
// its amount below; the greeting while the document has no line.
PoleScreen LastLineScreen(const SaleDocument& d, bool chinese);
// At checkout: the amount due.
PoleScreen TotalScreen(const SaleDocument& d, bool chinese);
// After recording: what was paid and the change.
PoleScreen PaidScreen(const SaleDocument& d, bool chinese);

// Shows `screen` when the session has a display; nothing otherwise.
void ShowOnPole(PoleDisplay* display, const PoleScreen& screen);

struct SaleSession;
// The document's last line on the session's display, once it has a line;
// an empty document, or one already paid, leaves what is shown (the last
// sale's change).
void ShowLastLineOnPole(SaleSession& s);
// The recorded document's paid screen on the session's display.
void ShowPaidOnPole(SaleSession& s);

} // namespace qiantai
