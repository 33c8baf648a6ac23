/*
 * Runs the sales screen's line grid over a SaleGridModel, which holds a header row, the session's
 * lines and one entry row. Keys and clicks are turned into cursor moves. Before a move, LeaveCell
 * hands the quantity, price or amount text to TItemEntry, and its outcome decides whether the
 * cursor may go. Enter on a code asks TItemEntry to make the entry row into a line. Editors open
 * only from keyPressEvent, because the view has no edit triggers. The busy_, entering_,
 * confirmingQuantity_ and forwarding_ flags are set around single calls to change how leaving,
 * typing and forwarding behave.
 */
#include "screens/sales/salegrid.h"

#include "base/numbertext.h"
#include "sale/salesession.h"
#include "screens/sales/lineserials.h"
#include "screens/sales/salegridmodel.h"
#include "screens/sales/salegridpaint.h"
#include "screens/sales/salegridprompts.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace qiantai {

TSaleGrid::TSaleGrid(QWidget* parent, SaleSession& session)
    : QTableView(parent), session_(session), dialogs_(MakeDialogPrompts(session, this)),
      prompts_(dialogs_.get())
{
    setObjectName(QStringLiteral("sgdGrid"));
    model_ = new SaleGridModel(session_, this);
    setModel(model_);
    delegate_ = new SaleGridDelegate(*this, *model_);
    setItemDelegate(delegate_);
    setHorizontalHeader(new SaleGridHeader(this));
    horizontalHeader()->setFixedHeight(GridRowHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(GridRowHeight);
    setColumnHidden(gridcol::Offer, true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setShowGrid(false); // the delegate draws the green lines
    setEditTriggers(NoEditTriggers);
    setSelectionMode(NoSelection);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setFont(gridlook::CellFont());
    QPalette p = palette();
    p.setColor(QPalette::Base, gridlook::CellColour());
    p.setColor(QPalette::Window, gridlook::CellColour());
    setPalette(p);
    // TItemEntry keeps a reference to the prompts, so it is built after prompts_ is set.
    entry_ = std::make_unique<TItemEntry>(session_, *prompts_);
    ResetRows();
}

TSaleGrid::~TSaleGrid() = default;

void TSaleGrid::SetPrompts(EntryPrompts* prompts)
{
    prompts_ = prompts != nullptr ? prompts : dialogs_.get();
    // The entry object holds the old prompts by reference, so it is rebuilt. A null argument falls
    // back to the grid's own dialogs.
    entry_ = std::make_unique<TItemEntry>(session_, *prompts_);
}

void TSaleGrid::ResetRows()
{
    // The open editor is reverted rather than committed, so its text never reaches the model that
    // is being reset.
    if (QLineEdit* editor = OpenedEditor())
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    model_->Reset();
    PlaceCursor(1, gridcol::Code);
    setFocus();
    viewport()->update();
}

int TSaleGrid::CurrentRow() const
{
    const QModelIndex i = currentIndex();
    // The model has no header row, so model row 0 is grid row 1, and no cursor reads as 0.
    return i.isValid() ? i.row() + 1 : 0;
}

int TSaleGrid::CurrentCol() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : 0;
}

bool TSaleGrid::CurrentRowHasLine() const
{
    return model_->RowHasLine(CurrentRow());
}

int TSaleGrid::GridRowCount() const
{
    return model_->GridRowCount();
}

QString TSaleGrid::CellText(int row, int col) const
{
    return model_->Text(row, col);
}

CellEditor TSaleGrid::CurrentEditor() const
{
    return model_->EditorAt(CurrentRow(), CurrentCol());
}

void TSaleGrid::SetCursor(int row, int col)
{
    CommitEditor();
    MoveTo(row, col);
}

void TSaleGrid::RemoveLineRow(int row)
{
    if (QLineEdit* editor = OpenedEditor())
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    const int col = CurrentCol();
    model_->RemoveLineRow(row);
    // The cursor is clamped into rows 1 to GridRowCount() - 1 and placed without running any leave
    // rule for the removed line.
    PlaceCursor(std::min(std::max(CurrentRow(), 1), GridRowCount() - 1), col);
    viewport()->update();
}

void TSaleGrid::SetColumnWidthsFor(int gridWidth)
{
    const auto widths = GridColumnWidths(gridWidth);
    for (int col = 0; col < gridcol::Count; ++col)
        setColumnWidth(col, widths[col]);
}

void TSaleGrid::SetBusy(bool busy)
{
    busy_ = busy;
}

void TSaleGrid::RefreshLines()
{
    const int row = CurrentRow();
    const int col = CurrentCol();
    model_->ShowAllLines();
    // PlaceCursor is used instead of MoveTo, so refreshing never triggers the cell-leaving checks.
    PlaceCursor(std::min(std::max(row, 1), GridRowCount() - 1), col);
    emit CurrentLineShown(CurrentRow());
}

QLineEdit* TSaleGrid::OpenedEditor() const
{
    return state() == EditingState ? delegate_->OpenedEditor() : nullptr;
}

void TSaleGrid::CommitEditor()
{
    if (QLineEdit* editor = OpenedEditor()) {
        // The text is committed into the model before closing, because LeaveCell reads the cell
        // text from the model.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TSaleGrid::CancelEditor()
{
    if (QLineEdit* editor = OpenedEditor())
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void TSaleGrid::OpenEditor(const QString& text)
{
    // AllEditTriggers overrides the view's NoEditTriggers for this one call. The typed character
    // then replaces the cell text, with the caret at its end.
    if (!edit(currentIndex(), AllEditTriggers, nullptr))
        return;
    if (QLineEdit* editor = OpenedEditor()) {
        editor->setText(text);
        editor->end(false);
    }
}

void TSaleGrid::EditorKey(int key)
{
    GridKey(key);
}

void TSaleGrid::PlaceCursor(int row, int col)
{
    // Row 0 (the header) and rows past the last are ignored, leaving the cursor where it was.
    if (row < 1 || row >= GridRowCount())
        return;
    const QModelIndex target = model_->index(row - 1, col);
    const QModelIndex previous = currentIndex();
    // NoUpdate moves only the current index, so no selection ever appears, and only the old and
    // new cells are repainted.
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    if (previous.isValid())
        update(previous);
    update(target);
}

bool TSaleGrid::MoveTo(int row, int col)
{
    if (row < 1 || row >= GridRowCount() || col < 0 || col > gridcol::LastVisible)
        return false;
    // The leave rules run on the current cell before the move; a refusal keeps the cursor.
    if (!LeaveCell(row, col))
        return false;
    PlaceCursor(row, col);
    return true;
}

bool TSaleGrid::LeaveCell(int targetRow, int targetCol)
{
    const int row = CurrentRow();
    const int col = CurrentCol();
    if (busy_ || (row == targetRow && col == targetCol))
        return true;
    // Leaving the entry row throws away its uncommitted code text, and no number rules apply
    // there.
    if (!model_->RowHasLine(row)) {
        model_->ClearEntryRow();
        if (targetRow != row)
            emit CurrentLineShown(targetRow);
        return true;
    }
    LeaveOutcome outcome = LeaveOutcome::Leave;
    switch (col) {
    case gridcol::Quantity: {
        // The quantity is captured before LeaveQuantity may change the line, so ConfirmLineSerials
        // can tell whether it changed.
        const double before = session_.SaleLines()[row - 1].Quantity;
        outcome = entry_->LeaveQuantity(row, model_->Text(row, gridcol::Quantity));
        if (outcome == LeaveOutcome::Leave &&
            !ConfirmLineSerials(session_, *prompts_, row, before, confirmingQuantity_))
            outcome = LeaveOutcome::Restore;
        break;
    }
    case gridcol::Price:
        outcome = entry_->LeavePrice(row, model_->Text(row, gridcol::Price));
        break;
    case gridcol::Amount:
        outcome = entry_->LeaveAmount(row, model_->Text(row, gridcol::Quantity),
                                      model_->Text(row, gridcol::Amount));
        break;
    default:
        break;
    }
    // The cursor stays on unreadable text without redrawing the row, so the cashier can correct
    // what was typed.
    if (outcome == LeaveOutcome::KeepText)
        return false;
    model_->ShowLine(row);
    // On a refusal the row is first drawn from its line again, which undoes the typed change, and
    // only then is the move refused.
    if (outcome == LeaveOutcome::Restore)
        return false;
    emit CurrentLineShown(targetRow);
    return true;
}

bool TSaleGrid::GridKey(int key)
{
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only navigation and Enter keys commit the editor here; every other key returns false for
        // keyPressEvent to handle.
        CommitEditor();
        break;
    default:
        return false;
    }
    const int row = CurrentRow();
    const int col = CurrentCol();
    const bool hasLine = model_->RowHasLine(row);
    const auto hasCode = [this](int r) { return !model_->Text(r, gridcol::Code).isEmpty(); };
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Left: {
        const int next = NextFreeColumn(col, key == Qt::Key_Right ? 1 : -1, hasLine);
        if (next >= 0)
            MoveTo(row, next);
        return true;
    }
    case Qt::Key_Up:
        // When the neighbouring row holds a code, the cursor lands on its quantity. On row 1,
        // MoveTo refuses row 0, so Up does nothing.
        if (row >= 2 && hasCode(row - 1))
            MoveTo(row - 1, gridcol::Quantity);
        else
            MoveTo(row - 1, col);
        return true;
    case Qt::Key_Down:
        if (row >= 2 && row + 1 < GridRowCount() && hasCode(row + 1))
            MoveTo(row + 1, gridcol::Quantity);
        else
            MoveTo(row + 1, col);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        EnterKey();
        return true;
    default:
        return false;
    }
}

void TSaleGrid::EnterKey()
{
    const int row = CurrentRow();
    switch (CurrentCol()) {
    case gridcol::Code:
        // A line's code cannot be edited: Enter goes on to its quantity.
        if (model_->RowHasLine(row))
            MoveTo(row, gridcol::Quantity);
        else if (!model_->Text(row, gridcol::Code).trimmed().isEmpty())
            EnterProduct();
        break;
    case gridcol::Quantity:
        // The flag is set only around this move, so ConfirmLineSerials sees Enter; arrow and mouse
        // moves pass false.
        confirmingQuantity_ = true;
        MoveTo(row, gridcol::Price);
        confirmingQuantity_ = false;
        break;
    case gridcol::Price:
        MoveTo(row, gridcol::Amount);
        break;
    case gridcol::Amount:
        ConfirmAmount();
        break;
    default:
        break;
    }
}

void TSaleGrid::EnterProduct()
{
    // This guards against a second entry while dialogs from the first are open. keyPressEvent also
    // swallows keys while entering_ is set.
    if (entering_)
        return;
    entering_ = true;
    const int row = CurrentRow();
    const QString code = model_->Text(row, gridcol::Code).trimmed();
    const EntryOutcome outcome = entry_->EnterProduct(row, code);
    entering_ = false;
    switch (outcome) {
    case EntryOutcome::Unchanged:
        return;
    case EntryOutcome::Refused:
        // A refused product's line is already gone; the entry row is emptied and the cursor
        // returns to its code cell.
        model_->ClearEntryRow();
        PlaceCursor(row, gridcol::Code);
        emit CurrentLineShown(CurrentRow());
        return;
    case EntryOutcome::Entered:
        model_->EntryRowBecameLine();
        MoveTo(row, gridcol::Quantity);
        emit CurrentLineShown(row);
        return;
    }
}

void TSaleGrid::ConfirmAmount()
{
    const int row = CurrentRow();
    const int lines = model_->LineRows();
    const int last = GridRowCount() - 1;
    // GridRowCount == lines + 2 means the header, the lines and an entry row. Enter on that empty
    // entry row does nothing. For example, with 3 lines, 5 rows and row 4 current, nothing
    // happens.
    if (GridRowCount() == lines + 2 && row == last && model_->Text(row, gridcol::Code).isEmpty())
        return;
    const QString text = model_->Text(row, gridcol::Amount);
    if (text.trimmed().isEmpty())
        return;
    double amount = 0;
    if (!entry_->ReadNumber(text, amount))
        return;
    model_->SetText(row, gridcol::Amount, FormatFixed(amount, 2));
    // With no entry row below the last line (lines + 1 rows), one is appended so the cursor has a
    // code cell to move to.
    if (GridRowCount() == lines + 1 && row == last)
        model_->AppendEntryRow();
    if (row + 1 < GridRowCount())
        MoveTo(row + 1, gridcol::Code);
}

bool TSaleGrid::SerialsReadyForCheckout()
{
    const int row = RowMissingSerials(session_, *prompts_);
    if (row == 0)
        return true;
    // Setting busy_ skips the leave rules of the current cell, so the cursor always reaches the
    // line missing its serials.
    busy_ = true;
    SetCursor(row, gridcol::Quantity);
    busy_ = false;
    emit CurrentLineShown(row);
    return false;
}

void TSaleGrid::keyPressEvent(QKeyEvent* event)
{
    if (entering_) {
        event->accept();
        return;
    }
    if (GridKey(event->key())) {
        event->accept();
        return;
    }
    // A key sent to the grid itself while its editor is open goes on to the
    // editor, which filters it as typed there. What the editor does not take
    // (Ctrl, F12) comes back up to the grid: the copy goes on to the screen,
    // and the key ends here, so that it is neither sent round again nor seen
    // twice further up.
    if (QLineEdit* opened = OpenedEditor()) {
        // A key that comes back up from the editor is ignored, so it goes on to the screen instead
        // of being sent round again.
        if (forwarding_) {
            event->ignore();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            CancelEditor();
            // Esc reverts the editor and is still ignored, so the screen sees it as well.
            event->ignore();
            return;
        }
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
        forwarding_ = true;
        QCoreApplication::sendEvent(opened, &copy);
        forwarding_ = false;
        event->accept();
        return;
    }
    const CellEditor editor = CurrentEditor();
    if (event->key() == Qt::Key_Backspace) {
        // Backspace opens an empty editor only on cells that have one; on other cells it is
        // swallowed.
        if (editor != CellEditor::None)
            OpenEditor(QString());
        event->accept();
        return;
    }
    const QString text = event->text();
    const bool character = !text.isEmpty() && text[0].isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (character) {
        // A printable key without Ctrl or Alt opens the editor with that one character, but only
        // when the cell's editor accepts it.
        if (EditorAccepts(editor, text[0]))
            OpenEditor(text.left(1));
        event->accept();
        return;
    }
    // Function keys, Esc and the rest belong to the screen.
    event->ignore();
}

void TSaleGrid::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    const QModelIndex target = indexAt(event->position().toPoint());
    if (target.isValid()) {
        // A click commits the editor and moves through MoveTo, so the same leave rules as the keys
        // apply.
        CommitEditor();
        MoveTo(target.row() + 1, target.column());
    }
    event->accept();
}

void TSaleGrid::mouseMoveEvent(QMouseEvent* event)
{
    // Accepting these mouse events without passing them on keeps QTableView from selecting,
    // dragging or opening editors on its own.
    event->accept();
}

void TSaleGrid::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void TSaleGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

} // namespace qiantai
