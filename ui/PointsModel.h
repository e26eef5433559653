// The session's points list as a table model: a row per point, its number, picture pixel x and y
// and its X and Y values in the read-out formats ("%.2f", four significant digits on a
// logarithmic axis). The rows are the session's (CSession::Points); the model follows its changes
// as an observer, so that the views follow them; texts are made only for the rows a view shows.
// With more than one data set the number cell shows its set's colour and names the set in its
// tool tip.
#pragma once

#include <QAbstractTableModel>

#include "PointList.h"
#include "Session.h"

namespace plotmeter {

class CPointsModel : public QAbstractTableModel, private ISessionObserver {
 public:
  enum Column { kNumber, kPixelX, kPixelY, kXValue, kYValue, kColumns };

  // Shows the points of `session`, which outlives the model.
  explicit CPointsModel(CSession& session);
  ~CPointsModel() override;

  const CPointList& List() const { return m_session.Points(); }
  CSession& Session() const { return m_session; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  void OnSessionChanged(SessionChange change) override;

  CSession& m_session;
  // The rows the views know of: the list's, but for the moment between a change of the list and
  // its signals.
  int m_nRows = 0;
};

}  // namespace plotmeter
