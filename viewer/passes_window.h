// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>
#include <vector>

#include "decoding/passes.h"
#include "viewer/decoding_core.h"
#include "viewer/session.h"

class QLabel;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace orlin::viewer {

// The "Passes" window: the passes of the loaded records in one table, the events under it, with
// the columns and texts of the passes file, the headers with their units. Each table has a
// heading with its count; the passes get the room, the events only what they need ("No events"
// when there are none). Both tables sort by a click on a column's header and copy their
// selected rows as tab-separated text with Ctrl+C. It blocks nothing; it hears of every change
// of the records from the session and summarizes them again while it is open; the main window
// keeps one and moves to what a double-click names.
class PassesWindow final : public QWidget {
  Q_OBJECT

 public:
  // `session` is the main window's own, and outlives every refresh. The window opens beside
  // `parent`'s window (PlaceBeside); when there is no room there it may cover `coverable`, a
  // part of that window, and what lies below it, but nothing above it (the grid).
  explicit PassesWindow(const Session& session, QWidget* parent = nullptr,
                        const QWidget* coverable = nullptr);

  // Summarizes the loaded records again; the sort order and column widths stay.
  void Refresh();

  // Wide enough for every column of the passes, with room for a dozen of them: the size it
  // opens at where the screen has room.
  [[nodiscard]] QSize sizeHint() const override;

  [[nodiscard]] QTableView* PassTable() const { return pass_view_; }
  [[nodiscard]] QTableView* EventTable() const { return event_view_; }
  [[nodiscard]] QLabel* PassHeading() const { return pass_heading_; }
  [[nodiscard]] QLabel* EventHeading() const { return event_heading_; }

 signals:
  // A double-click on a pass: its first and last record (0-based slots).
  void PassChosen(int first, int last);
  // A double-click on an event: the record where it is seen.
  void RecordChosen(int index);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void RefreshIfOpen();
  void FitEventTable();
  void Place();

  const RecordTable& table_;
  const Limits& limits_;
  PassList list_;
  QStandardItemModel* pass_model_ = nullptr;
  QStandardItemModel* event_model_ = nullptr;
  QSortFilterProxyModel* pass_proxy_ = nullptr;
  QSortFilterProxyModel* event_proxy_ = nullptr;
  QTableView* pass_view_ = nullptr;
  QTableView* event_view_ = nullptr;
  QLabel* pass_heading_ = nullptr;
  QLabel* event_heading_ = nullptr;
  QLabel* no_events_ = nullptr;
  const QWidget* coverable_ = nullptr;
  bool placed_ = false;
  // Closed, it hears of no change, so it summarizes the records again when shown.
  bool closed_ = false;
};

// The selected rows of `view` as lines of tab-separated fields, in the order shown, after a line
// of its column headers; every line ends with "\n". Nothing selected gives the header alone.
[[nodiscard]] QString SelectedRowsText(const QTableView& view);

}  // namespace orlin::viewer
