// The serials dialog "输入序列号": one box per unit of a serial-tracked
// line, typed or scanned; Enter takes a box and goes to the next, Up goes
// back one box, Esc goes back to the quantity. The rules are
// SerialEntryRules; the dialog only wires the keys.
#pragma once

#include "controls/blueframe.h"
#include "sale/serialrules.h"

#include <QList>
#include <QStringList>

namespace qiantai {

class TFlatEdit;

class TfrmInputXlh : public TBlueFrame {
    Q_OBJECT
public:
    enum Outcome { Confirmed = 1, Back = 2 };

    // For line `lineIndex` of `lines` (tracked, with a whole quantity); its
    // serials, when it has them, fill the boxes.
    TfrmInputXlh(QWidget* parent, const TSaleRecords& lines, int lineIndex,
                 SerialEntryRules::HostCheck check);

    // After Confirmed: one serial per unit, as kept.
    QStringList serials() const { return serials_; }
    QList<TFlatEdit*> boxes() const { return boxes_; }

protected:
    bool frameKey(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void enterBox(int index);
    void focusBox(int index);
    void tell(const QString& message);

    SerialEntryRules rules_;
    QList<TFlatEdit*> boxes_;
    QStringList serials_;
};

} // namespace qiantai
