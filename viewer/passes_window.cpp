// SPDX-License-Identifier: MIT
#include "viewer/passes_window.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHideEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <utility>

#include "decoding/decimal_separator.h"
#include "outputs/pass_fields.h"
#include "viewer/window_placement.h"

namespace orlin::viewer {

namespace {

// The role both tables sort by: a number for a column of numbers, else the text.
constexpr int kSortRole = Qt::UserRole;

// The texts are the passes file's bytes, in the single-byte code page the logs are read in.
QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The events table shows this many rows at most before it scrolls: the passes get the room.
constexpr int kMostEventRowsShown = 8;
// Beside or below the main window, the window is not made smaller than this; the passes table
// still shows a few rows and the first columns in it.
constexpr QSize kSmallestPlace(480, 300);
// The height the window asks for: a dozen passes and a few events.
constexpr int kWantedHeight = 560;

// The header of a column of the passes file, with the unit its values are in.
QString ShownHeader(std::string_view column) {
  static const std::array<std::pair<std::string_view, QString>, 6> kWithUnits = {{
      {"Duration s", QStringLiteral("Duration (s)")},
      {"RSSI Min", QStringLiteral("Min RSSI (dBm)")},
      {"RSSI Max", QStringLiteral("Max RSSI (dBm)")},
      {"Batt Min Volts", QStringLiteral("Min Batt (V)")},
      {"Temp Max", QStringLiteral("Max Temp (\u00B0C)")},
      {"Temp Max Channel", QStringLiteral("Max Temp Channel")},
  }};
  for (const auto& [name, shown] : kWithUnits) {
    if (name == column) {
      return shown;
    }
  }
  return Latin1(column);
}

QLabel* NewHeading(const char* name, QWidget* parent) {
  auto* heading = new QLabel(parent);
  heading->setObjectName(QLatin1String(name));
  QFont font = heading->font();
  font.setBold(true);
  heading->setFont(font);
  return heading;
}

// A model of `rows` under the columns of `table`. A column whose every field is a number sorts
// as numbers, so "10" comes after "9".
QStandardItemModel* NewModel(PassTable table, const std::vector<PassRow>& rows, QObject* parent) {
  const std::span<const std::string_view> columns = PassColumns(table);
  auto* model = new QStandardItemModel(static_cast<int>(rows.size()),
                                       static_cast<int>(columns.size()), parent);
  QStringList header;
  for (const std::string_view column : columns) {
    header << ShownHeader(column);
  }
  model->setHorizontalHeaderLabels(header);
  for (std::size_t column = 0; column < columns.size(); ++column) {
    const bool numeric =
        !rows.empty() && std::all_of(rows.begin(), rows.end(), [&](const PassRow& row) {
          return row[column].number.has_value();
        });
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const PassField& field = rows[r][column];
      auto* item = new QStandardItem(Latin1(field.text));
      item->setEditable(false);
      if (numeric) {
        item->setData(*field.number, kSortRole);
        item->setData(QVariant(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
      } else {
        item->setData(item->text(), kSortRole);
      }
      model->setItem(static_cast<int>(r), static_cast<int>(column), item);
    }
  }
  return model;
}

QStandardItemModel* PassModel(const std::vector<PassSummary>& passes, char decimal_separator,
                              QObject* parent) {
  std::vector<PassRow> rows;
  rows.reserve(passes.size());
  for (const PassSummary& pass : passes) {
    rows.push_back(PassFields(pass, decimal_separator));
  }
  return NewModel(PassTable::kPasses, rows, parent);
}

QStandardItemModel* EventModel(const std::vector<PassEvent>& events, QObject* parent) {
  std::vector<PassRow> rows;
  rows.reserve(events.size());
  for (const PassEvent& event : events) {
    rows.push_back(EventFields(event));
  }
  return NewModel(PassTable::kEvents, rows, parent);
}

QTableView* NewView(const char* name, QSortFilterProxyModel* proxy, QWidget* parent) {
  auto* view = new QTableView(parent);
  view->setObjectName(QLatin1String(name));
  view->setModel(proxy);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->verticalHeader()->hide();
  // Unsorted at first: the rows in the order they happened.
  view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  view->setSortingEnabled(true);

  auto* copy = new QAction(QStringLiteral("Copy"), view);
  copy->setShortcut(QKeySequence::Copy);
  copy->setShortcutContext(Qt::WidgetShortcut);
  QObject::connect(copy, &QAction::triggered, view,
                   [view] { QGuiApplication::clipboard()->setText(SelectedRowsText(*view)); });
  view->addAction(copy);
  return view;
}

// Puts a new model under `proxy`, keeping the order the user chose in `view`.
void ReplaceModel(QSortFilterProxyModel* proxy, QStandardItemModel*& model,
                  QStandardItemModel* replacement, QTableView* view) {
  QHeaderView* header = view->horizontalHeader();
  const int section = header->sortIndicatorSection();
  const Qt::SortOrder order = header->sortIndicatorOrder();
  proxy->setSourceModel(replacement);
  delete model;
  model = replacement;
  header->setSortIndicator(section, order);
  proxy->sort(section, order);
  view->resizeColumnsToContents();
}

}  // namespace

PassesWindow::PassesWindow(const Session& session, QWidget* parent, const QWidget* coverable)
    : QWidget(parent, Qt::Window),
      table_(session.Table()),
      limits_(session.ChannelLimitsInForce()),
      coverable_(coverable) {
  setObjectName(QStringLiteral("Passes"));
  setWindowTitle(QStringLiteral("Passes"));
  setWindowIcon(WindowIcon());

  pass_proxy_ = new QSortFilterProxyModel(this);
  event_proxy_ = new QSortFilterProxyModel(this);
  for (QSortFilterProxyModel* proxy : {pass_proxy_, event_proxy_}) {
    proxy->setSortRole(kSortRole);
    // Each refresh sorts its new rows once, in the order the header shows (ReplaceModel).
    proxy->setDynamicSortFilter(false);
  }
  pass_heading_ = NewHeading("PassHeading", this);
  pass_view_ = NewView("PassTable", pass_proxy_, this);
  event_heading_ = NewHeading("EventHeading", this);
  event_view_ = NewView("EventTable", event_proxy_, this);
  no_events_ = new QLabel(QStringLiteral("No events"), this);
  no_events_->setObjectName(QStringLiteral("NoEvents"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pass_heading_);
  layout->addWidget(pass_view_, 1);
  layout->addWidget(event_heading_);
  layout->addWidget(event_view_);
  layout->addWidget(no_events_);

  connect(pass_view_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    const int row = pass_proxy_->mapToSource(index).row();
    if (row >= 0 && row < static_cast<int>(list_.passes.size())) {
      const PassSummary& pass = list_.passes[static_cast<std::size_t>(row)];
      emit PassChosen(static_cast<int>(pass.first_index), static_cast<int>(pass.last_index));
    }
  });
  connect(event_view_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    const int row = event_proxy_->mapToSource(index).row();
    if (row >= 0 && row < static_cast<int>(list_.events.size())) {
      emit RecordChosen(static_cast<int>(list_.events[static_cast<std::size_t>(row)].index));
    }
  });
  connect(&session, &Session::RecordsReplaced, this, &PassesWindow::RefreshIfOpen);
  connect(&session, &Session::RecordsAppended, this, &PassesWindow::RefreshIfOpen);
  Refresh();
  resize(sizeHint());
}

void PassesWindow::RefreshIfOpen() {
  if (isVisible()) {
    Refresh();
  }
}

void PassesWindow::Refresh() {
  const char separator = LocaleDecimalSeparator();
  list_ = SummarizePasses(table_, kDefaultPassGap, separator, limits_);
  ReplaceModel(pass_proxy_, pass_model_, PassModel(list_.passes, separator, this), pass_view_);
  ReplaceModel(event_proxy_, event_model_, EventModel(list_.events, this), event_view_);
  pass_heading_->setText(QStringLiteral("Passes (%1)").arg(list_.passes.size()));
  event_heading_->setText(QStringLiteral("Events (%1)").arg(list_.events.size()));
  FitEventTable();
}

// As high as its rows, up to kMostEventRowsShown of them, and a scroll bar's height more when its
// columns are wider than the window.
void PassesWindow::FitEventTable() {
  const int rows = event_proxy_->rowCount();
  no_events_->setVisible(rows == 0);
  event_view_->setVisible(rows > 0);
  if (rows == 0) {
    return;
  }
  const int frame = 2 * event_view_->frameWidth();
  int height =
      frame + event_view_->horizontalHeader()->sizeHint().height() +
      std::min(rows, kMostEventRowsShown) * event_view_->verticalHeader()->defaultSectionSize();
  if (event_view_->horizontalHeader()->length() > event_view_->width() - frame) {
    height += event_view_->horizontalScrollBar()->sizeHint().height();
  }
  event_view_->setFixedHeight(height);
}

void PassesWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitEventTable();
}

QSize PassesWindow::sizeHint() const {
  const QMargins margins = layout()->contentsMargins();
  const int width = margins.left() + margins.right() + 2 * pass_view_->frameWidth() +
                    pass_view_->horizontalHeader()->length() +
                    pass_view_->verticalScrollBar()->sizeHint().width();
  return {width, kWantedHeight};
}

// Beside the main window, else below it, so that the grid and the chart a double-click moves
// stay in sight; where neither has room, over the chart at the most, never over the grid.
void PassesWindow::Place() {
  const QScreen* screen = this->screen();
  if (screen == nullptr) {
    return;
  }
  const QRect room = screen->availableGeometry();
  const QWidget* main = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
  if (main == nullptr) {
    resize(sizeHint().boundedTo(room.size()));
    move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), room).topLeft());
    return;
  }
  // This window's frame is not known before it is shown; the main window's is the best guess.
  const QRect frame = main->frameGeometry();
  const QSize decoration = frame.size() - main->geometry().size();
  const int keep_bottom =
      coverable_ != nullptr ? coverable_->mapToGlobal(QPoint(0, 0)).y() - 1 : frame.bottom();
  const QRect place =
      PlaceBeside(room, frame, QRect(frame.topLeft(), QPoint(frame.right(), keep_bottom)),
                  sizeHint() + decoration, kSmallestPlace + decoration);
  resize(place.size() - decoration);
  move(place.topLeft());
}

void PassesWindow::showEvent(QShowEvent* event) {
  if (closed_ && !event->spontaneous()) {
    closed_ = false;
    Refresh();
  }
  if (!placed_) {
    placed_ = true;
    Place();
  }
  QWidget::showEvent(event);
}

// A window minimized is still open, and goes on summarizing.
void PassesWindow::hideEvent(QHideEvent* event) {
  if (!event->spontaneous()) {
    closed_ = true;
  }
  QWidget::hideEvent(event);
}

QString SelectedRowsText(const QTableView& view) {
  const QAbstractItemModel* model = view.model();
  QStringList fields;
  for (int column = 0; column < model->columnCount(); ++column) {
    fields << model->headerData(column, Qt::Horizontal).toString();
  }
  QString text = fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
  QModelIndexList rows = view.selectionModel()->selectedRows();
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  for (const QModelIndex& row : rows) {
    fields.clear();
    for (int column = 0; column < model->columnCount(); ++column) {
      fields << model->index(row.row(), column).data().toString();
    }
    text += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
  }
  return text;
}

}  // namespace orlin::viewer
