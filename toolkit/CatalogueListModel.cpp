/*
 * Offers the catalogue's item labels to Qt views as one flat list in which the row number is the
 * item code.
 */
#include "toolkit/CatalogueListModel.h"

#include "catalogue/ItemCatalogue.h"

#include <QCoreApplication>

namespace quillmoor::toolkit {

CatalogueListModel& CatalogueListModel::shared()
{
    // Built on the first call and owned by the application object, which must therefore exist by
    // then.
    static auto* model = new CatalogueListModel(QCoreApplication::instance());
    return *model;
}

CatalogueListModel::CatalogueListModel(QObject* parent) : QAbstractListModel(parent) {}

int CatalogueListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is an item, and items in a flat list have no children.
    return parent.isValid() ? 0 : static_cast<int>(catalogue::kItemCodeCount);
}

QVariant CatalogueListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole) {
        return QString::fromStdString(catalogue::itemLabels()[static_cast<std::size_t>(index.row())]);
    }
    if (role == kItemCodeRole) return index.row();
    return {};
}

}  // namespace quillmoor::toolkit
