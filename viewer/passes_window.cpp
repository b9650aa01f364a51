// SPDX-License-Identifier: MIT
#include "viewer/passes_window.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHideEvent>
#include <QItemSelectionModel>
#include <QScreen>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <span>
#include <string_view>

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

// A model of `rows` under the columns of `table`. A column whose every field is a number sorts
// as numbers, so "10" comes after "9".
QStandardItemModel* NewModel(PassTable table, const std::vector<PassRow>& rows, QObject* parent) {
  const std::span<const std::string_view> columns = PassColumns(table);
  auto* model = new QStandardItemModel(static_cast<int>(rows.size()),
                                       static_cast<int>(columns.size()), parent);
  QStringList header;
  for (const std::string_view column : columns) {
    header << Latin1(column);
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

PassesWindow::PassesWindow(const Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window), table_(session.Table()) {
  setObjectName(QStringLiteral("Passes"));
  setWindowTitle(QStringLiteral("Passes"));
  setWindowIcon(WindowIcon());
  resize(960, 560);

  pass_proxy_ = new QSortFilterProxyModel(this);
  event_proxy_ = new QSortFilterProxyModel(this);
  for (QSortFilterProxyModel* proxy : {pass_proxy_, event_proxy_}) {
    proxy->setSortRole(kSortRole);
    // Each refresh sorts its new rows once, in the order the header shows (ReplaceModel).
    proxy->setDynamicSortFilter(false);
  }
  auto* splitter = new QSplitter(Qt::Vertical, this);
  pass_view_ = NewView("PassTable", pass_proxy_, splitter);
  event_view_ = NewView("EventTable", event_proxy_, splitter);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter);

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
}

void PassesWindow::RefreshIfOpen() {
  if (isVisible()) {
    Refresh();
  }
}

void PassesWindow::Refresh() {
  const char separator = LocaleDecimalSeparator();
  list_ = SummarizePasses(table_, kDefaultPassGap, separator);
  ReplaceModel(pass_proxy_, pass_model_, PassModel(list_.passes, separator, this), pass_view_);
  ReplaceModel(event_proxy_, event_model_, EventModel(list_.events, this), event_view_);
}

// Beside the main window, or under it, where the screen has room, so that the grid and the chart
// a double-click moves stay in sight; else in the screen's bottom right corner, over as little of
// them as it can.
void PassesWindow::showEvent(QShowEvent* event) {
  if (closed_ && !event->spontaneous()) {
    closed_ = false;
    Refresh();
  }
  const QScreen* screen = this->screen();
  if (!placed_ && screen != nullptr) {
    placed_ = true;
    const QRect room = screen->availableGeometry();
    QRect place =
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignRight | Qt::AlignBottom, size(), room);
    if (const QWidget* main = parentWidget(); main != nullptr) {
      const QRect frame = main->window()->frameGeometry();
      for (const QPoint corner :
           {QPoint(frame.left(), frame.bottom() + 1), QPoint(frame.right() + 1, frame.top())}) {
        if (room.contains(QRect(corner, size()))) {
          place.moveTopLeft(corner);
        }
      }
    }
    move(place.topLeft());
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
