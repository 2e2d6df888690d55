#include "toolkit/CatalogueListModel.h"

#include "catalogue/ItemCatalogue.h"

#include <QCoreApplication>

namespace quillmoor::toolkit {

CatalogueListModel& CatalogueListModel::shared()
{
    static auto* model = new CatalogueListModel(QCoreApplication::instance());
    return *model;
}

CatalogueListModel::CatalogueListModel(QObject* parent) : QAbstractListModel(parent)
{
    labels_.reserve(catalogue::kItemCodeCount);
    for (const auto& label : catalogue::itemLabels()) labels_ << QString::fromStdString(label);
}

int CatalogueListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(labels_.size());
}

QVariant CatalogueListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= labels_.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole) {
        return labels_.at(index.row());
    }
    return {};
}

}  // namespace quillmoor::toolkit
