/*
 * Lays a flat list of records onto a table of m_columns columns: record r sits at row r / columns,
 * column r % columns, and the cells past the last record are invalid. The count is cached in
 * m_count and read again only by refresh(), while cards are fetched through m_cardOf on each call
 * that needs one.
 */
#include "features/home/presentation/widgets/catalogue_grid_model.h"

// qMax keeps at least one column, so the row and index divisions never divide by zero; the count
// is read once here.
CatalogueGridModel::CatalogueGridModel(int columns, std::function<qsizetype()> count,
                                       std::function<CatalogueCard(qsizetype)> card,
                                       QObject* parent)
    : QAbstractTableModel(parent),
      m_columns(qMax(1, columns)),
      m_countOf(std::move(count)),
      m_cardOf(std::move(card)),
      m_count(m_countOf()) {}

int CatalogueGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    // Rounds up: 7 records in 3 columns give (7 + 2) / 3 = 3 rows, the last holding a single
    // record.
    return static_cast<int>((m_count + m_columns - 1) / m_columns);
}

int CatalogueGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns;
}

qsizetype CatalogueGridModel::recordAt(const QModelIndex& index) const {
    if (!index.isValid()) {
        return -1;
    }
    // In 3 columns, row 2, column 1 is record 7; with m_count at 7 that cell is empty and yields
    // -1.
    const qsizetype record = static_cast<qsizetype>(index.row()) * m_columns + index.column();
    return record < m_count ? record : -1;
}

QModelIndex CatalogueGridModel::indexOf(qsizetype record) const {
    if (record < 0 || record >= m_count) {
        return {};
    }
    return index(static_cast<int>(record / m_columns), static_cast<int>(record % m_columns));
}

CatalogueCard CatalogueGridModel::cardAt(qsizetype record) const {
    if (record < 0 || record >= m_count) {
        return {};
    }
    return m_cardOf(record);
}

QVariant CatalogueGridModel::data(const QModelIndex& index, int role) const {
    const qsizetype record = recordAt(index);
    if (record < 0) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        return cardAt(record).accessibleName();
    }
    return {};
}

Qt::ItemFlags CatalogueGridModel::flags(const QModelIndex& index) const {
    if (recordAt(index) < 0) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void CatalogueGridModel::refresh() {
    const qsizetype count = m_countOf();
    // A changed count changes the row count, so views need a reset; an equal count only repaints
    // every cell, keeping the current index and the scroll position.
    if (count != m_count) {
        beginResetModel();
        m_count = count;
        endResetModel();
        return;
    }
    if (m_count > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, m_columns - 1));
    }
}
