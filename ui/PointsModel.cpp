/*
 * Turns the session's points into table rows and its change notices into the matching model
 * signals, so attached views stay in step. The row count given to the views is kept apart from the
 * list's size and moves only between a begin and an end call, because the list has already changed
 * when the notice comes.
 */
#include "PointsModel.h"

#include <QColor>

namespace plotmeter {

CPointsModel::CPointsModel(CSession& session)
    : m_session(session), m_nRows(static_cast<int>(session.Points().Size())) {
  m_session.AddObserver(*this);
}

CPointsModel::~CPointsModel() { m_session.RemoveObserver(*this); }

void CPointsModel::OnSessionChanged(SessionChange change) {
  const int rows = static_cast<int>(List().Size());
  switch (change) {
    case SessionChange::PointsAdded:
      if (rows > m_nRows) {
        // With 5 rows known and 8 in the list, rows 5 to 7 are announced; rowCount must change
        // between the two calls.
        beginInsertRows(QModelIndex(), m_nRows, rows - 1);
        m_nRows = rows;
        endInsertRows();
      }
      return;
    case SessionChange::PointValues:
      // An empty list has no last row to end the range with.
      if (rows > 0)
        emit dataChanged(index(0, kXValue), index(rows - 1, kYValue), {Qt::DisplayRole});
      return;
    case SessionChange::Points:
    case SessionChange::SetAdded:
    case SessionChange::All:
      // Whole-list changes: the views start again.
      beginResetModel();
      m_nRows = rows;
      endResetModel();
      return;
    default:
      return;
  }
}

int CPointsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_nRows;
}

int CPointsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant CPointsModel::data(const QModelIndex& index, int role) const {
  const CPointList& list = List();
  // Both limits are tested, as the list may already be shorter than the rows the views know of.
  if (!index.isValid() || index.row() >= rowCount() ||
      static_cast<std::size_t>(index.row()) >= list.Size())
    return QVariant();
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  const PointRow& r = list.Row(static_cast<std::size_t>(index.row()));
  // With a single set the cell stays plain; a row whose set index is out of range falls through
  // too.
  if ((role == Qt::DecorationRole || role == Qt::ToolTipRole) && index.column() == kNumber &&
      list.SetCount() > 1 && r.set < list.SetCount()) {
    const DataSet& set = list.Sets()[r.set];
    if (role == Qt::ToolTipRole) return QString::fromStdString(set.name);
    return QColor(static_cast<QRgb>(set.colour));
  }
  if (role != Qt::DisplayRole) return QVariant();
  switch (index.column()) {
    case kNumber:
      // Rows count from 0, the numbers shown from 1.
      return index.row() + 1;
    case kPixelX:
      return QString::number(r.PixelX());
    case kPixelY:
      return QString::number(r.PixelY());
    case kXValue:
      return QString::fromStdString(FormatAxisValue(r.xValue, m_session.PointsLogX()));
    case kYValue:
      return QString::fromStdString(FormatAxisValue(r.yValue, m_session.PointsLogY()));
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
