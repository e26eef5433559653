#include "PointsModel.h"

#include <QColor>

namespace plotmeter {

template <typename F>
auto CPointsModel::Reset(F change) {
  beginResetModel();
  auto result = change();
  endResetModel();
  return result;
}

bool CPointsModel::Add(const PictureFrame& frame, int x, int y, const AxisMapping& mapping) {
  if (!frame.HasPicture()) return false;
  const int row = static_cast<int>(m_list.Size());
  beginInsertRows(QModelIndex(), row, row);
  m_list.Add(frame, x, y, mapping);
  m_bLogX = mapping.logX;
  m_bLogY = mapping.logY;
  endInsertRows();
  return true;
}

std::size_t CPointsModel::AddPositions(const PictureFrame& frame,
                                       const std::vector<PicturePosition>& positions,
                                       const AxisMapping& mapping) {
  if (!frame.HasPicture() || positions.empty()) return 0;
  const int row = static_cast<int>(m_list.Size());
  beginInsertRows(QModelIndex(), row, row + static_cast<int>(positions.size()) - 1);
  const std::size_t added = m_list.AddPositions(frame, positions, mapping);
  m_bLogX = mapping.logX;
  m_bLogY = mapping.logY;
  endInsertRows();
  return added;
}

std::size_t CPointsModel::Remove(const std::vector<std::size_t>& indices) {
  return Reset([&] { return m_list.Remove(indices); });
}

bool CPointsModel::Undo() {
  return m_list.CanUndo() && Reset([&] { return m_list.Undo(); });
}

bool CPointsModel::Redo() {
  return m_list.CanRedo() && Reset([&] { return m_list.Redo(); });
}

void CPointsModel::Clear() {
  Reset([&] {
    m_list.Clear();
    return true;
  });
}

std::size_t CPointsModel::AddSet(DataSet set) {
  return Reset([&] { return m_list.AddSet(std::move(set)); });
}

bool CPointsModel::EditSet(std::size_t i, DataSet set) {
  return Reset([&] { return m_list.EditSet(i, std::move(set)); });
}

bool CPointsModel::RemoveSet(std::size_t i) {
  return Reset([&] { return m_list.RemoveSet(i); });
}

void CPointsModel::Restore(std::vector<PointRow> rows, bool logX, bool logY,
                           std::vector<DataSet> sets) {
  Reset([&] {
    m_list.Assign(std::move(rows), std::move(sets));
    m_bLogX = logX;
    m_bLogY = logY;
    return true;
  });
}

void CPointsModel::Follow(const AxisMapping& mapping) {
  if (!m_list.Follow(mapping)) return;
  m_bLogX = mapping.logX;
  m_bLogY = mapping.logY;
  if (!m_list.IsEmpty())
    emit dataChanged(index(0, kXValue), index(static_cast<int>(m_list.Size()) - 1, kYValue),
                     {Qt::DisplayRole});
}

int CPointsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_list.Size());
}

int CPointsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant CPointsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return QVariant();
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  const PointRow& r = m_list.Row(static_cast<std::size_t>(index.row()));
  if ((role == Qt::DecorationRole || role == Qt::ToolTipRole) && index.column() == kNumber &&
      m_list.SetCount() > 1 && r.set < m_list.SetCount()) {
    const DataSet& set = m_list.Sets()[r.set];
    if (role == Qt::ToolTipRole) return QString::fromStdString(set.name);
    return QColor(static_cast<QRgb>(set.colour));
  }
  if (role != Qt::DisplayRole) return QVariant();
  switch (index.column()) {
    case kNumber:
      return index.row() + 1;
    case kPixelX:
      return QString::number(r.PixelX());
    case kPixelY:
      return QString::number(r.PixelY());
    case kXValue:
      return QString::fromStdString(FormatAxisValue(r.xValue, m_bLogX));
    case kYValue:
      return QString::fromStdString(FormatAxisValue(r.yValue, m_bLogY));
    default:
      return QVariant();
  }
}

QVariant CPointsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
  static const char* const kTitles[kColumns] = {"#", "x", "y", "X", "Y"};
  return section >= 0 && section < kColumns ? QString::fromLatin1(kTitles[section]) : QVariant();
}

}  // namespace plotmeter
