/*
 * Presents the sale session's lines as a Qt table in which grid rows are numbered from 1 and Qt
 * row r is grid row r + 1. Rows 1 to lineRows_ show session sale lines, and the row after them,
 * when hasEntryRow_ is set, is the entry row whose texts live in entryTexts_. Text typed over a
 * line's cells is kept in typed_ until ShowLine, ShowAllLines or RemoveLineRow drops it. The Show,
 * Clear, EntryRowBecameLine, AppendEntryRow and RemoveLineRow calls keep lineRows_ and the entry
 * row in step with the session and send the matching Qt signals.
 */
#include "screens/sales/salegridmodel.h"

namespace qiantai {

SaleGridModel::SaleGridModel(SaleSession& session, QObject* parent)
    : QAbstractTableModel(parent), session_(session)
{
}

int SaleGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : GridRowCount() - 1;
}

int SaleGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : gridcol::Count;
}

bool SaleGridModel::RowHasLine(int row) const
{
    // Checking the session count too means a lineRows_ ahead of the session shows an empty row
    // instead of indexing past the list.
    return row >= 1 && row <= lineRows_ && row <= session_.SaleLines().Count();
}

const TSaleRecord* SaleGridModel::LineAt(int row) const
{
    return RowHasLine(row) ? &session_.SaleLines()[row - 1] : nullptr;
}

CellEditor SaleGridModel::EditorAt(int row, int col) const
{
    if (row < 1 || row >= GridRowCount())
        return CellEditor::None;
    return EditorFor(row, col, LineAt(row));
}

bool SaleGridModel::OfferRow(int row) const
{
    // A row counts as an offer row only when its Offer cell reads exactly "1".
    return Text(row, gridcol::Offer) == QLatin1String("1");
}

QString SaleGridModel::Text(int row, int col) const
{
    if (col < 0 || col >= gridcol::Count || row < 1 || row >= GridRowCount())
        return {};
    // On a line row, a typed override wins over the line's own cell text. Any row past the entry
    // row, or a line row with no session line, reads empty.
    if (const TSaleRecord* line = LineAt(row)) {
        const auto it = typed_.constFind(Key(row, col));
        if (it != typed_.constEnd())
            return *it;
        return LineCellTexts(*line)[col];
    }
    return row == lineRows_ + 1 ? entryTexts_[col] : QString();
}

void SaleGridModel::SetText(int row, int col, const QString& text)
{
    if (col < 0 || col >= gridcol::Count || row < 1 || row >= GridRowCount())
        return;
    // Line rows keep typed text in typed_ so the session line stays untouched. Every other row in
    // range writes into entryTexts_.
    if (RowHasLine(row))
        typed_[Key(row, col)] = text;
    else
        entryTexts_[col] = text;
    const QModelIndex i = index(row - 1, col);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

QVariant SaleGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Shifts the Qt row to the 1-based grid row that Text expects.
    const int row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return Text(row, index.column());
    case Qt::TextAlignmentRole:
        return int((GridColumnRightAligned(index.column()) ? Qt::AlignRight : Qt::AlignLeft) |
                   Qt::AlignVCenter);
    default:
        return {};
    }
}

bool SaleGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    SetText(index.row() + 1, index.column(), value.toString());
    return true;
}

QVariant SaleGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return GridHeader(section);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags SaleGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A cell is editable exactly when EditorFor gives it an editor, so flags and the editor choice
    // cannot disagree.
    if (EditorAt(index.row() + 1, index.column()) != CellEditor::None)
        f |= Qt::ItemIsEditable;
    return f;
}

void SaleGridModel::Reset()
{
    beginResetModel();
    lineRows_ = 0;
    hasEntryRow_ = true;
    entryTexts_ = {};
    typed_.clear();
    endResetModel();
}

void SaleGridModel::DropTypedTexts(int row)
{
    for (int col = 0; col < gridcol::Count; ++col)
        typed_.remove(Key(row, col));
}

void SaleGridModel::ShowLine(int row)
{
    if (!RowHasLine(row))
        return;
    DropTypedTexts(row);
    emit dataChanged(index(row - 1, 0), index(row - 1, gridcol::Count - 1));
}

void SaleGridModel::ShowAllLines()
{
    // A changed line count needs a full reset because rows appear or vanish. The entry row is
    // forced on when there are no lines, so the grid always has a row.
    if (lineRows_ != session_.SaleLines().Count()) {
        beginResetModel();
        lineRows_ = session_.SaleLines().Count();
        hasEntryRow_ = hasEntryRow_ || lineRows_ == 0;
        typed_.clear();
        endResetModel();
        return;
    }
    // With the same count, only the typed overrides are dropped and every cell is repainted.
    typed_.clear();
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, gridcol::Count - 1));
}

void SaleGridModel::ClearEntryRow()
{
    if (!hasEntryRow_)
        return;
    entryTexts_ = {};
    // Qt row lineRows_ is the entry row: with 2 lines it sits at Qt row 2.
    const int r = lineRows_;
    emit dataChanged(index(r, 0), index(r, gridcol::Count - 1));
}

void SaleGridModel::EntryRowBecameLine()
{
    if (!hasEntryRow_)
        return;
    ++lineRows_;
    hasEntryRow_ = false;
    entryTexts_ = {};
    const int r = lineRows_ - 1;
    emit dataChanged(index(r, 0), index(r, gridcol::Count - 1));
}

void SaleGridModel::AppendEntryRow()
{
    if (hasEntryRow_)
        return;
    // Inserts at Qt row lineRows_, directly after the last line.
    beginInsertRows({}, lineRows_, lineRows_);
    hasEntryRow_ = true;
    entryTexts_ = {};
    endInsertRows();
}

void SaleGridModel::RemoveLineRow(int row)
{
    if (row < 1 || row > lineRows_)
        return;
    // Typed keys carry row numbers, and the rows below the removed one shift up, so every override
    // is dropped rather than remapped.
    typed_.clear();
    // Fewer than 3 means the grid shows at most one row. That row is kept and blanked instead of
    // being removed.
    if (GridRowCount() < 3) {
        // The only row stays, empty: it is the entry row now.
        lineRows_ = 0;
        hasEntryRow_ = true;
        entryTexts_ = {};
        emit dataChanged(index(0, 0), index(0, gridcol::Count - 1));
        return;
    }
    beginRemoveRows({}, row - 1, row - 1);
    --lineRows_;
    endRemoveRows();
}

} // namespace qiantai
