#pragma once

#include "features/home/presentation/widgets/catalogue_card.h"

#include <QAbstractTableModel>
#include <functional>

// The records of a catalogue list laid out row by row in a fixed number of columns. The cells
// after the last record in the last row are empty and cannot be chosen. Cards are read from the
// list only when a view asks for them.
class CatalogueGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    CatalogueGridModel(int columns, std::function<qsizetype()> count,
                       std::function<CatalogueCard(qsizetype)> card, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The record at a cell, or -1 for an empty cell.
    qsizetype recordAt(const QModelIndex& index) const;
    QModelIndex indexOf(qsizetype record) const;
    CatalogueCard cardAt(qsizetype record) const;
    qsizetype recordCount() const { return m_count; }

    // Reads the list again after its holder changed it.
    void refresh();

private:
    int m_columns;
    std::function<qsizetype()> m_countOf;
    std::function<CatalogueCard(qsizetype)> m_cardOf;
    qsizetype m_count = 0;
};
