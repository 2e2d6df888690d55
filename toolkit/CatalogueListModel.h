#pragma once

#include <QAbstractListModel>

namespace quillmoor::toolkit {

// The item catalogue as one list model that every item list of a program
// shares: 512 rows, row = item code, no copy of the labels per list. A row's
// label is converted from the catalogue when asked for: a start shows a few of
// them, and a copy of all 512 would cost every start memory and time.
class CatalogueListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // The role under which a row gives its item code, through any proxy.
    static constexpr int kItemCodeRole = Qt::UserRole + 1;

    // The one model of the program, made on first use.
    static CatalogueListModel& shared();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    explicit CatalogueListModel(QObject* parent = nullptr);
};

}  // namespace quillmoor::toolkit
