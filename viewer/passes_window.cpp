// SPDX-License-Identifier: MIT
#include "viewer/passes_window.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "decoding/decimal_separator.h"
#include "outputs/pass_csv.h"
#include "viewer/window_placement.h"

namespace orlin::viewer {

namespace {

// The role both tables sort by: a number for a column of numbers, else the text.
constexpr int kSortRole = Qt::UserRole;

// The fields of one line of the passes file, which the window shows as the file has them.
QStringList Fields(const std::string& line) {
  QString text = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
  text.chop(3);  // the last field's ";" and the CR LF
  return text.split(QLatin1Char(';'));
}

QStringList Header(PassCsvWriter::Table table) { return Fields(PassCsvWriter::Header(table)); }

// A model of `rows` under `header`. A column whose every cell reads as a number sorts as numbers,
// so "10" comes after "9".
QStandardItemModel* NewModel(const QStringList& header, const std::vector<QStringList>& rows,
                             char decimal_separator, QObject* parent) {
  auto* model = new QStandardItemModel(static_cast<int>(rows.size()),
                                       static_cast<int>(header.size()), parent);
  model->setHorizontalHeaderLabels(header);
  for (int column = 0; column < header.size(); ++column) {
    std::vector<double> numbers;
    numbers.reserve(rows.size());
    for (const QStringList& row : rows) {
      bool ok = false;
      QString text = row.value(column);
      text.replace(QLatin1Char(decimal_separator), QLatin1Char('.'));
      const double number = QLocale::c().toDouble(text, &ok);
      if (!ok) {
        numbers.clear();
        break;
      }
      numbers.push_back(number);
    }
    const bool numeric = !numbers.empty();
    for (std::size_t r = 0; r < rows.size(); ++r) {
      auto* item = new QStandardItem(rows[r].value(column));
      item->setEditable(false);
      if (numeric) {
        item->setData(numbers[r], kSortRole);
        item->setData(QVariant(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
      } else {
        item->setData(item->text(), kSortRole);
      }
      model->setItem(static_cast<int>(r), column, item);
    }
  }
  return model;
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

PassesWindow::PassesWindow(const RecordTable& table, QWidget* parent)
    : QWidget(parent, Qt::Window), table_(table) {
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
  Refresh();
}

void PassesWindow::Refresh() {
  const char separator = LocaleDecimalSeparator();
  list_ = SummarizePasses(table_, kDefaultPassGap, separator);

  std::string line;
  std::vector<QStringList> pass_rows;
  pass_rows.reserve(list_.passes.size());
  PassCsvWriter pass_writer(line, PassCsvWriter::Table::kPasses, separator);
  for (const PassSummary& pass : list_.passes) {
    line.clear();
    pass_writer.Pass(pass);
    pass_rows.push_back(Fields(line));
  }
  std::vector<QStringList> event_rows;
  event_rows.reserve(list_.events.size());
  PassCsvWriter event_writer(line, PassCsvWriter::Table::kEvents, separator);
  for (const PassEvent& event : list_.events) {
    line.clear();
    event_writer.Event(event);
    event_rows.push_back(Fields(line));
  }
  ReplaceModel(pass_proxy_, pass_model_,
               NewModel(Header(PassCsvWriter::Table::kPasses), pass_rows, separator, this),
               pass_view_);
  ReplaceModel(event_proxy_, event_model_,
               NewModel(Header(PassCsvWriter::Table::kEvents), event_rows, separator, this),
               event_view_);
}

// Beside the main window, or under it, where the screen has room, so that the grid and the chart
// a double-click moves stay in sight; else in the screen's bottom right corner, over as little of
// them as it can.
void PassesWindow::showEvent(QShowEvent* event) {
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
