/*
 * Lets the cashier enter one serial per unit of a sale line, in a framed dialog with a product
 * caption and a scroll area that shows at most eight edit boxes, each filled with the line's
 * existing serial where there is one. Keys drive everything: frameKey sends Enter, Tab and Down to
 * enterBox, and sends Up, Backtab and Shift+Tab to the previous box. enterBox checks one box
 * through rules_. On the last box it checks every box again with TakeAll before storing serials_
 * and finishing with Confirmed. Any refusal is shown in a host message, and focus goes back to the
 * box that failed.
 */
#include "screens/lookups/frminputxlh.h"

#include "controls/cjkfont.h"
#include "controls/flatedit.h"
#include "screens/lookups/showhostmessage.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>

namespace qiantai {

namespace {

// One row height serves both the product caption row and each unit's row, so the body height below
// scales with it.
constexpr int RowHeight = 30;
constexpr int BodyWidth = 360;
// A line with more units than this shows eight rows, and the scroll area reaches the rest.
constexpr int VisibleRows = 8; // more units scroll

} // namespace

TfrmInputXlh::TfrmInputXlh(QWidget* parent, const TSaleRecords& lines, int lineIndex,
                           SerialEntryRules::HostCheck check)
    : TBlueFrame(parent), rules_(lines, lineIndex, std::move(check))
{
    setObjectName(QStringLiteral("frmInputXlh"));
    setHeading(QStringLiteral("输入序列号"));
    setKeyHint(QStringLiteral("【Enter】下一台 【↑】上一台 【Esc】返回数量"));
    const TSaleRecord& line = lines[lineIndex];
    const int units = rules_.Units();
    // Clamps the visible rows to 1..VisibleRows: 0 units still reserve one row of height, and 20
    // units show 8.
    const int shown = std::min(std::max(units, 1), VisibleRows);
    // Caption row plus shown rows plus a 12-pixel margin; for 3 units that is 30 + 90 + 12 = 132
    // pixels high.
    setBodySize(QSize(BodyWidth, RowHeight + shown * RowHeight + 12));

    auto* product = new QLabel(line.ProductCode + QLatin1Char(' ') + line.ProductName +
                                   QStringLiteral("  共%1台").arg(units),
                               body());
    product->setObjectName(QStringLiteral("lblSpxx"));
    product->setFont(SongtiPixelFont(14));
    product->setGeometry(10, 8, BodyWidth - 20, RowHeight - 6);

    auto* scroll = new QScrollArea(body());
    scroll->setGeometry(0, RowHeight + 4, BodyWidth, shown * RowHeight + 4);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* rows = new QWidget;
    // Sized for every unit rather than only the shown ones, so the scroll area can scroll over the
    // rows that don't fit.
    rows->setFixedSize(BodyWidth - 20, units * RowHeight);
    for (int i = 0; i < units; ++i) {
        auto* caption = new QLabel(QStringLiteral("第%1台:").arg(i + 1), rows);
        caption->setFont(SongtiPixelFont(14));
        caption->setGeometry(10, 4 + i * RowHeight, 70, RowHeight - 6);
        auto* box = new TFlatEdit(rows);
        box->setObjectName(QStringLiteral("edtXlh%1").arg(i + 1));
        box->setFont(SongtiPixelFont(14));
        box->setGeometry(84, 4 + i * RowHeight, BodyWidth - 120, RowHeight - 6);
        // QStringList::value gives an empty string past the end, so units beyond the line's stored
        // serials start with empty boxes.
        box->setText(line.Serials.value(i));
        routeKeys(box);
        boxes_.append(box);
    }
    scroll->setWidget(rows);
}

void TfrmInputXlh::showEvent(QShowEvent* event)
{
    TBlueFrame::showEvent(event);
    // Focus starts on the first box each time the frame is shown; with no boxes focusBox returns
    // without doing anything.
    focusBox(0);
}

void TfrmInputXlh::focusBox(int index)
{
    if (index < 0 || index >= boxes_.size())
        return;
    TFlatEdit* box = boxes_[index];
    // No pointer to the scroll area is kept, so it is found by type; scrolling first brings a box
    // past the eighth row into view before it takes focus.
    if (auto* scroll = findChild<QScrollArea*>())
        scroll->ensureWidgetVisible(box);
    box->setFocus();
    // Selecting the text lets a new scan or typed serial replace the old one.
    box->selectAll();
}

void TfrmInputXlh::tell(const QString& message)
{
    ShowHostMessage(message, QStringLiteral("序列号"), QString(), InfoKind::Statement, this);
}

void TfrmInputXlh::enterBox(int index)
{
    // Take judges this unit's text; the value it returns is written back into the box.
    const Result<QString> taken = rules_.Take(index, boxes_[index]->text());
    if (!taken) {
        tell(taken.error());
        focusBox(index);
        return;
    }
    boxes_[index]->setText(taken.value());
    if (index + 1 < boxes_.size()) {
        focusBox(index + 1);
        return;
    }
    // The last box: every box again, as a box may have changed since.
    QStringList texts;
    for (TFlatEdit* box : boxes_)
        texts.append(box->text());
    // TakeAll sets this to the index of the box that failed, so focus lands there.
    int failed = 0;
    const Result<QStringList> all = rules_.TakeAll(texts, &failed);
    if (!all) {
        tell(all.error());
        focusBox(failed);
        return;
    }
    serials_ = all.value();
    finish(Confirmed);
}

bool TfrmInputXlh::frameKey(QKeyEvent* event)
{
    if (IsEscKey(event)) {
        finish(Back);
        return true;
    }
    // Keys are handled only while one of the boxes has focus; otherwise they are left to the
    // frame.
    const int at = boxes_.indexOf(qobject_cast<TFlatEdit*>(focusWidget()));
    if (at < 0)
        return false;
    const int key = event->key();
    const bool shifted = event->modifiers() & Qt::ShiftModifier;
    if (IsEnterKey(event) || (key == Qt::Key_Tab && !shifted) || key == Qt::Key_Down) {
        enterBox(at);
        return true;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Backtab || (key == Qt::Key_Tab && shifted)) {
        // On the first box this is focusBox(-1), which does nothing, so Up there is swallowed.
        focusBox(at - 1);
        return true;
    }
    return false;
}

} // namespace qiantai
