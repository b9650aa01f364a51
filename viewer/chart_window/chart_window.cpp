// SPDX-License-Identifier: MIT
#include "viewer/chart_window/chart_window.h"

#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QSvgGenerator>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>

#include "decoding/decimal_separator.h"
#include "outputs/atomic_file.h"
#include "viewer/chart/chart_caption.h"
#include "viewer/chart/chart_palette.h"
#include "viewer/chart_window/channel_series.h"
#include "viewer/chart_window/chart_plot.h"
#include "viewer/limits_source.h"
#include "viewer/session.h"
#include "viewer/window_placement.h"

namespace orlin::viewer {

namespace {

using analysis::XMode;

// Builds a window holding a checkable list of every channel, a ChartPlot and a statistics table
// for the records in view. Checking a channel goes through AddChannel or RemoveChannel to
// ApplyChannels, which gives the plot its channels and palette colours, applies the limit bands
// again, brings the checks into line and rebuilds the table rows. The plot's ViewChanged refreshes
// the statistics. Records are drawn only while the window is visible: stale_ marks a hidden
// window's chart as out of date, and showEvent draws it anew. Pictures are drawn into memory and
// then written with WriteFileAtomically, and the window's place and picture folder are kept in
// QSettings.
const QString kGeometryKey = QStringLiteral("ChartWindow/geometry");
const QString kPictureFolderKey = QStringLiteral("ChartWindow/pictureFolder");
const QStringList kStatisticsHeader = {
    QStringLiteral("Channel"), QStringLiteral("Count"), QStringLiteral("Minimum"),
    QStringLiteral("Maximum"), QStringLiteral("Mean"),  QStringLiteral("Std. dev."),
    QStringLiteral("First"),   QStringLiteral("Last"),
};

// NaN, as for statistics with no values, gives an empty cell; otherwise two decimals with the
// given separator, written into a fixed buffer.
QString Number(double value, char separator) {
  if (std::isnan(value)) {
    return {};
  }
  std::array<char, kTwoDecimalsMaxChars> text{};
  const int length = FormatTwoDecimals(value, separator, text.data());
  return QString::fromLatin1(text.data(), length);
}

}  // namespace

ChartWindow::ChartWindow(const RecordTable& table, int channel,
                         std::function<QStringList()> sources, QWidget* parent)
    : QWidget(parent, Qt::Window), table_(table), sources_(std::move(sources)) {
  setObjectName(QStringLiteral("Chart"));
  setWindowTitle(QStringLiteral("Chart"));
  setWindowIcon(WindowIcon());
  resize(1000, 640);

  mode_box_ = new QComboBox(this);
  mode_box_->setObjectName(QStringLiteral("XAxisMode"));
  // Each item holds its XMode as an int, which the activated handler reads back and SetMode finds
  // again.
  mode_box_->addItem(QStringLiteral("Time"), static_cast<int>(XMode::kTime));
  mode_box_->addItem(QStringLiteral("Collapse gaps"), static_cast<int>(XMode::kCollapsedGaps));
  mode_box_->addItem(QStringLiteral("By record"), static_cast<int>(XMode::kByRecord));
  auto* save = new QPushButton(QStringLiteral("Save Picture..."), this);
  save->setObjectName(QStringLiteral("SavePicture"));
  auto* copy = new QPushButton(QStringLiteral("Copy Data"), this);
  copy->setObjectName(QStringLiteral("CopyData"));
  status_ = new QLabel(this);
  auto* bar = new QHBoxLayout;
  bar->addWidget(new QLabel(QStringLiteral("X axis:"), this));
  bar->addWidget(mode_box_);
  bar->addSpacing(12);
  bar->addWidget(status_, 1);
  bar->addWidget(save);
  bar->addWidget(copy);

  channel_list_ = new QListWidget(this);
  channel_list_->setObjectName(QStringLiteral("ChannelList"));
  // Row c is channel c; ChannelItemChanged and ApplyChannels rely on that.
  for (int c = 0; c < kChannelCount; ++c) {
    auto* item = new QListWidgetItem(ChartCaption(c), channel_list_);
    // Checkable but not selectable.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  plot_ = new ChartPlot(this);
  plot_->setObjectName(QStringLiteral("ChartPlot"));
  statistics_ = new QTableWidget(0, static_cast<int>(kStatisticsHeader.size()), this);
  statistics_->setObjectName(QStringLiteral("Statistics"));
  statistics_->setHorizontalHeaderLabels(kStatisticsHeader);
  statistics_->verticalHeader()->hide();
  statistics_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  statistics_->horizontalHeader()->setStretchLastSection(true);

  auto* right = new QSplitter(Qt::Vertical, this);
  right->addWidget(plot_);
  right->addWidget(statistics_);
  right->setStretchFactor(0, 1);
  right->setStretchFactor(1, 0);
  right->setSizes({480, 120});  // the table has six rows at most
  auto* split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(channel_list_);
  split->addWidget(right);
  split->setStretchFactor(1, 1);
  split->setSizes({220, 780});
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(split, 1);

  connect(channel_list_, &QListWidget::itemChanged, this, &ChartWindow::ChannelItemChanged);
  // activated fires only on the user's choice, not on setCurrentIndex, so SetMode does not call
  // itself back.
  connect(mode_box_, &QComboBox::activated, this,
          [this] { SetMode(static_cast<XMode>(mode_box_->currentData().toInt())); });
  connect(save, &QPushButton::clicked, this, &ChartWindow::SavePictureClicked);
  connect(copy, &QPushButton::clicked, this, [this] {
    QGuiApplication::clipboard()->setText(VisibleDataText());
    // The count is the same record list that VisibleDataText copied.
    status_->setText(QStringLiteral("Copied %1 records.").arg(plot_->RecordsInView().size()));
  });
  connect(plot_, &ChartPlot::ViewChanged, this, &ChartWindow::RefreshStatistics);
  connect(plot_, &ChartPlot::RecordClicked, this, &ChartWindow::RecordChosen);

  AddChannel(channel);
  // The chart gets its records in showEvent, not here.
  stale_ = true;  // drawn when first shown
}

ChartWindow::ChartWindow(const Session& session, int channel, QWidget* parent)
    : ChartWindow(
          session.Table(), channel, [&session] { return session.RecordSources(); }, parent) {
  // A replaced table is drawn anew; appended records are added to what is shown.
  connect(&session, &Session::RecordsReplaced, this, [this] { ShowLoadedRecords(); });
  connect(&session, &Session::RecordsAppended, this, &ChartWindow::ShowAddedRecords);
  limits_ = &session.ChannelLimitsInForce();
  ShowLimits();
}

// A hidden window already saved its place in hideEvent.
ChartWindow::~ChartWindow() {
  if (isVisible()) {
    RememberPlace();
  }
}

void ChartWindow::ShowLoadedRecords() {
  // A hidden window leaves the drawing to showEvent.
  if (!isVisible()) {
    stale_ = true;
    return;
  }
  stale_ = false;
  plot_->ShowRecords(table_);
}

void ChartWindow::ShowAddedRecords(int first) {
  // Once stale, the chart lacks earlier records, so appending would fail; the full redraw on
  // showing covers these records too.
  if (!isVisible() || stale_) {
    stale_ = true;
    return;
  }
  plot_->AddRecords(table_, first);
}

// Rejects a channel out of range, one already shown, or one over kMaxChannels.
bool ChartWindow::AddChannel(int channel) {
  if (channel < 0 || channel >= kChannelCount ||
      std::find(channels_.begin(), channels_.end(), channel) != channels_.end() ||
      static_cast<int>(channels_.size()) >= kMaxChannels) {
    return false;
  }
  // Takes the lowest palette index not in use. Example: colours 0, 1, 2, and the channel with 1
  // removed, leave 0 and 2, so the next channel gets 1. A channel keeps its colour while it stays
  // shown.
  int colour = 0;
  while (std::find(colours_.begin(), colours_.end(), colour) != colours_.end()) {
    ++colour;
  }
  channels_.push_back(channel);
  colours_.push_back(colour);
  ApplyChannels();
  return true;
}

void ChartWindow::RemoveChannel(int channel) {
  const auto at = std::find(channels_.begin(), channels_.end(), channel);
  if (at == channels_.end()) {
    return;
  }
  // The colour is erased first, while at still points into channels_.
  colours_.erase(colours_.begin() + (at - channels_.begin()));
  channels_.erase(at);
  ApplyChannels();
}

std::vector<int> ChartWindow::ShownChannels() const { return channels_; }

void ChartWindow::SetMode(XMode mode) {
  mode_box_->setCurrentIndex(mode_box_->findData(static_cast<int>(mode)));
  plot_->SetMode(mode);
}

// A check on the seventh channel is taken back: six lines are as many as a chart can carry and
// the eye can tell apart.
void ChartWindow::ChannelItemChanged(QListWidgetItem* item) {
  // Set while code changes check states, as ApplyChannels and the undo below do, since those
  // changes emit itemChanged too.
  if (updating_list_) {
    return;
  }
  const int channel = channel_list_->row(item);
  if (item->checkState() == Qt::Unchecked) {
    RemoveChannel(channel);
    status_->clear();
  } else if (!AddChannel(channel)) {
    status_->setText(QStringLiteral("At most %1 channels: remove one first.").arg(kMaxChannels));
    updating_list_ = true;
    item->setCheckState(Qt::Unchecked);
    updating_list_ = false;
  }
}

void ChartWindow::ApplyChannels() {
  std::vector<ChartPlot::Channel> shown;
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    shown.push_back({channels_[i], ChannelPalette()[static_cast<std::size_t>(colours_[i])]});
  }
  // Must come before ShowLimits: SetChannels rebuilds the series and clears the bands that
  // ShowLimits adds.
  plot_->SetChannels(shown);
  ShowLimits();

  updating_list_ = true;
  for (int c = 0; c < kChannelCount; ++c) {
    const bool on = std::find(channels_.begin(), channels_.end(), c) != channels_.end();
    channel_list_->item(c)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
  updating_list_ = false;

  // Rows are rebuilt with fresh items, in the order of channels_, which RefreshStatistics relies
  // on; the name column wears the channel's colour.
  statistics_->setRowCount(static_cast<int>(channels_.size()));
  for (int row = 0; row < statistics_->rowCount(); ++row) {
    for (int column = 0; column < statistics_->columnCount(); ++column) {
      auto* item = new QTableWidgetItem;
      if (column > 0) {
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      }
      statistics_->setItem(row, column, item);
    }
    QTableWidgetItem* name = statistics_->item(row, 0);
    name->setText(ChartCaption(channels_[static_cast<std::size_t>(row)]));
    name->setForeground(
        ChannelPalette()[static_cast<std::size_t>(colours_[static_cast<std::size_t>(row)])]);
  }
  RefreshStatistics();
  // Sized once per set of channels, not on every zoom: a column that fits its text again at
  // every step costs more than the statistics themselves.
  statistics_->resizeColumnsToContents();
}

std::vector<analysis::RangeStatistics> ChartWindow::VisibleStatistics() const {
  // One accumulator per shown channel, in the order of channels_.
  std::vector<analysis::StatisticsAccumulator> accumulators(channels_.size());
  if (plot_->RecordCount() > 0) {  // else the table may hold records the chart has not shown
    for (const int record : plot_->RecordsInView()) {
      const TelemetryRecord& values = table_.records[static_cast<std::size_t>(record)];
      for (std::size_t i = 0; i < channels_.size(); ++i) {
        accumulators[i].Add(values.Values[static_cast<std::size_t>(channels_[i])]);
      }
    }
  }
  std::vector<analysis::RangeStatistics> statistics;
  statistics.reserve(accumulators.size());
  for (const analysis::StatisticsAccumulator& accumulator : accumulators) {
    statistics.push_back(accumulator.Result());
  }
  return statistics;
}

// Pale bands, so that the lines stay readable over them; a channel without limits gets none.
void ChartWindow::ShowLimits() {
  // Null when the window was built from a table alone, without a session.
  if (limits_ == nullptr) {
    return;
  }
  static const QColor kYellowBand(255, 200, 0, 50);
  static const QColor kRedBand(220, 0, 0, 30);
  for (const int channel : channels_) {
    const ChannelLimits* limits = LimitsOfChannel(*limits_, channel);
    // The series gets the channel's limits, or none, and the plot gets yellow and red bands on the
    // channel's value axis.
    if (ChannelSeries* series = plot_->SeriesOf(channel)) {
      series->SetLimits(limits != nullptr ? std::optional(*limits) : std::nullopt);
    }
    if (limits != nullptr) {
      const LimitBands bands = LimitBandsOf(*limits);
      plot_->SetChannelBands(channel, bands.yellow, kYellowBand);
      plot_->SetChannelBands(channel, bands.red, kRedBand);
    }
  }
}

void ChartWindow::RefreshStatistics() {
  const std::vector<analysis::RangeStatistics> statistics = VisibleStatistics();
  const char separator = LocaleDecimalSeparator();
  // Rows line up with channels_; column 0 keeps its name, and columns 1 and up take texts[column -
  // 1].
  for (std::size_t row = 0; row < statistics.size(); ++row) {
    const analysis::RangeStatistics& s = statistics[row];
    const QString texts[] = {
        QString::number(s.count),  Number(s.min, separator),     Number(s.max, separator),
        Number(s.mean, separator), Number(s.std_dev, separator), Number(s.first, separator),
        Number(s.last, separator),
    };
    for (int column = 1; column < statistics_->columnCount(); ++column) {
      statistics_->item(static_cast<int>(row), column)
          ->setText(texts[static_cast<std::size_t>(column - 1)]);
    }
  }
}

// Tab separated: a header of Time and the channel captions, then one line per record in view,
// values written with the locale's decimal separator.
QString ChartWindow::VisibleDataText() const {
  QStringList fields{QStringLiteral("Time")};
  for (const int channel : channels_) {
    fields << ChartCaption(channel);
  }
  QString text = fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
  const char separator = LocaleDecimalSeparator();
  for (const int record : plot_->RecordsInView()) {
    const TelemetryRecord& values = table_.records[static_cast<std::size_t>(record)];
    text += QString::fromStdString(values.Timestamp);
    for (const int channel : channels_) {
      text += QLatin1Char('\t') +
              QString::fromStdString(ChannelValueText(
                  channel, values.Values[static_cast<std::size_t>(channel)], separator));
    }
    text += QLatin1Char('\n');
  }
  return text;
}

// Returns a message on failure and nullopt on success. The picture is drawn at the plot's current
// size into memory first, so no file is written when drawing fails; the suffix is matched without
// regard to case.
std::optional<QString> ChartWindow::SavePicture(const QString& path) {
  const QSize size = plot_->size();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("svg")) {
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(windowTitle());
    QCPPainter painter;
    if (!painter.begin(&generator)) {
      return QStringLiteral("The SVG picture could not be drawn.");
    }
    plot_->toPainter(&painter, size.width(), size.height());
    painter.end();
  } else if (suffix == QLatin1String("png")) {
    if (!plot_->toPixmap(size.width(), size.height()).save(&buffer, "PNG")) {
      return QStringLiteral("The PNG picture could not be drawn.");
    }
  } else {
    return QStringLiteral("Choose a name ending in .png or .svg.");
  }
  OutputOptions options;
  options.fail_without_reader = true;
  // Each record source's name goes into the write options, encoded as a file name.
  for (const QString& source : sources_()) {
    options.inputs.push_back(QFile::encodeName(source).toStdString());
  }
  if (const std::optional<std::string> failure = WriteFileAtomically(
          QFile::encodeName(path).toStdString(),
          std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), options)) {
    return QString::fromLocal8Bit(failure->c_str());
  }
  return std::nullopt;
}

void ChartWindow::SavePictureClicked() {
  QSettings settings;
  // The last folder used, or the system's pictures folder the first time.
  const QString folder =
      settings
          .value(kPictureFolderKey,
                 QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
          .toString();
  QString selected_filter;
  QString path = QFileDialog::getSaveFileName(
      this, QStringLiteral("Save Picture"), QDir(folder).filePath(QStringLiteral("chart.png")),
      QStringLiteral("PNG picture (*.png);;SVG picture (*.svg)"), &selected_filter);
  if (path.isEmpty()) {
    return;
  }
  // A name typed without a suffix gets the one of the chosen filter; PNG unless the filter names
  // SVG.
  if (QFileInfo(path).suffix().isEmpty()) {
    path += selected_filter.contains(QLatin1String("svg")) ? QStringLiteral(".svg")
                                                           : QStringLiteral(".png");
  }
  // The folder is remembered even if the save then fails.
  settings.setValue(kPictureFolderKey, QFileInfo(path).absolutePath());
  if (const std::optional<QString> failure = SavePicture(path)) {
    QMessageBox::critical(this, QStringLiteral("Save Picture"), *failure);
    return;
  }
  status_->setText(QStringLiteral("Saved %1").arg(QFileInfo(path).fileName()));
}

void ChartWindow::showEvent(QShowEvent* event) {
  // Placed once only, at the first showing.
  if (!placed_) {
    placed_ = true;
    Place();
  }
  QWidget::showEvent(event);
  // Draws records that arrived or were replaced while the window was hidden.
  if (stale_) {
    stale_ = false;
    plot_->ShowRecords(table_);
  }
}

void ChartWindow::hideEvent(QHideEvent* event) {
  // Hides the window system makes on its own, such as minimising, leave the saved place alone.
  if (!event->spontaneous()) {
    RememberPlace();
  }
  QWidget::hideEvent(event);
}

// Where the user left it; the first time beside the main window, or under it, where the screen
// has room, so that the grid a click moves stays in sight; else in the screen's bottom right
// corner.
void ChartWindow::Place() {
  // Fails when no place was saved yet.
  if (restoreGeometry(QSettings().value(kGeometryKey).toByteArray())) {
    return;
  }
  const QScreen* screen = this->screen();
  if (screen == nullptr) {
    return;
  }
  const QRect room = screen->availableGeometry();
  // Shrunk to fit the screen before aligning, so the corner placement stays on screen.
  resize(size().boundedTo(room.size()));
  QRect place =
      QStyle::alignedRect(Qt::LeftToRight, Qt::AlignRight | Qt::AlignBottom, size(), room);
  if (const QWidget* main = parentWidget(); main != nullptr) {
    const QRect frame = main->window()->frameGeometry();
    // Below the main window is tried first, then to its right; the later corner that fits wins, so
    // the right side is used when both fit.
    for (const QPoint corner :
         {QPoint(frame.left(), frame.bottom() + 1), QPoint(frame.right() + 1, frame.top())}) {
      if (room.contains(QRect(corner, size()))) {
        place.moveTopLeft(corner);
      }
    }
  }
  move(place.topLeft());
}

// Saved under the same key that Place restores.
void ChartWindow::RememberPlace() { QSettings().setValue(kGeometryKey, saveGeometry()); }

}  // namespace orlin::viewer
