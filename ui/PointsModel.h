// The points list as a table model: a row per point, its number, picture pixel x and y and its
// X and Y values in the read-out formats ("%.2f", four significant digits on a logarithmic axis).
// Every change of the list goes through here, so that the views follow it; texts are made only
// for the rows a view shows. With more than one data set the number cell shows its set's colour
// and names the set in its tool tip.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "PointList.h"

namespace plotmeter {

class CPointsModel : public QAbstractTableModel {
 public:
  enum Column { kNumber, kPixelX, kPixelY, kXValue, kYValue, kColumns };

  const CPointList& List() const { return m_list; }

  // See CPointList.
  bool Add(const PictureFrame& frame, int x, int y, const AxisMapping& mapping);
  std::size_t AddPositions(const PictureFrame& frame, const std::vector<PicturePosition>& positions,
                           const AxisMapping& mapping);
  std::size_t Remove(const std::vector<std::size_t>& indices);
  bool Undo();
  bool Redo();
  void Clear();
  // A project opened: its rows and sets, whose values were measured on axes logX and logY.
  void Restore(std::vector<PointRow> rows, bool logX, bool logY, std::vector<DataSet> sets = {});
  // The data sets (see CPointList); a change starts the views again.
  bool SelectSet(std::size_t i) { return m_list.SelectSet(i); }
  std::size_t AddSet(DataSet set = {});
  bool EditSet(std::size_t i, DataSet set);
  bool RemoveSet(std::size_t i);
  void Follow(const AxisMapping& mapping);
  void Hold() { m_list.Hold(); }
  void MarkExported(const std::vector<std::size_t>& indices) { m_list.MarkExported(indices); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  // Whole-list changes: the views start again.
  template <typename F>
  auto Reset(F change);

  CPointList m_list;
  bool m_bLogX = false, m_bLogY = false;  // the axes the values were last measured on
};

}  // namespace plotmeter
