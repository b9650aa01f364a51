// SPDX-License-Identifier: MIT
// Draws the Info window's picture (info_satellite.jpg) and the window icon (window_icon.png)
// into the first folder given, and the window icon at the desktop's icon sizes (16.png ...
// 256.png) into the second. The drawings are committed; run this after changing them:
//   orlin-draw-pictures viewer/resources packaging/icons
// packaging/icons/scalable.svg draws the same icon by hand; change the two together.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <cstdio>

namespace {

// A solar wing: a silver frame around a grid of dark blue cells.
void DrawPanel(QPainter& p, const QRectF& wing, int columns, int rows) {
  p.setPen(QPen(QColor(200, 200, 210), 1.2));
  p.setBrush(QColor(28, 44, 110));
  p.drawRect(wing);
  QLinearGradient sheen(wing.topLeft(), wing.bottomRight());
  sheen.setColorAt(0, QColor(70, 110, 200, 150));
  sheen.setColorAt(0.5, QColor(20, 30, 90, 40));
  sheen.setColorAt(1, QColor(90, 140, 230, 120));
  p.setPen(Qt::NoPen);
  p.setBrush(sheen);
  p.drawRect(wing);
  p.setPen(QPen(QColor(150, 160, 190, 180), 0.6));
  for (int c = 1; c < columns; ++c) {
    const double x = wing.left() + wing.width() * c / columns;
    p.drawLine(QPointF(x, wing.top()), QPointF(x, wing.bottom()));
  }
  for (int r = 1; r < rows; ++r) {
    const double y = wing.top() + wing.height() * r / rows;
    p.drawLine(QPointF(wing.left(), y), QPointF(wing.right(), y));
  }
}

// A small cube satellite: gold-foil body, two wings on booms, whip antennas.
void DrawSatellite(QPainter& p, QPointF centre, double scale, bool with_antennas) {
  p.save();
  p.translate(centre);
  p.rotate(-12);
  p.scale(scale, scale);

  p.setPen(QPen(QColor(190, 190, 190), 2.0));
  p.drawLine(QPointF(-60, 0), QPointF(-20, 0));
  p.drawLine(QPointF(20, 0), QPointF(60, 0));
  DrawPanel(p, QRectF(-150, -24, 90, 48), 6, 3);
  DrawPanel(p, QRectF(60, -24, 90, 48), 6, 3);

  if (with_antennas) {
    p.setPen(QPen(QColor(220, 220, 220), 1.2));
    p.drawLine(QPointF(-14, 20), QPointF(-40, 75));
    p.drawLine(QPointF(14, 20), QPointF(40, 75));
    p.drawLine(QPointF(-10, -20), QPointF(-25, -70));
    p.drawLine(QPointF(10, -20), QPointF(25, -70));
  }

  QLinearGradient foil(QPointF(-20, -20), QPointF(20, 20));
  foil.setColorAt(0, QColor(250, 215, 110));
  foil.setColorAt(0.45, QColor(205, 150, 40));
  foil.setColorAt(1, QColor(140, 95, 20));
  p.setPen(QPen(QColor(90, 60, 10), 1.0));
  p.setBrush(foil);
  p.drawRect(QRectF(-20, -20, 40, 40));
  p.setBrush(QColor(40, 40, 50));
  p.drawEllipse(QPointF(0, 0), 6, 6);  // camera lens
  p.restore();
}

QImage DrawInfoPicture() {
  QImage image(300, 227, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);

  QLinearGradient space(QPointF(0, 0), QPointF(0, 227));
  space.setColorAt(0, QColor(2, 4, 18));
  space.setColorAt(1, QColor(10, 20, 55));
  p.fillRect(image.rect(), space);

  QRandomGenerator stars(20180303);
  for (int i = 0; i < 140; ++i) {
    const int x = stars.bounded(300);
    const int y = stars.bounded(170);
    const int shade = 120 + stars.bounded(135);
    p.setPen(QColor(shade, shade, shade + (255 - shade) / 2));
    p.drawPoint(x, y);
  }

  // The Earth's limb along the bottom, with a thin atmosphere.
  const QPointF earth_centre(150, 900);
  QRadialGradient glow(earth_centre, 730);
  glow.setColorAt(0.90, QColor(80, 160, 255, 160));
  glow.setColorAt(1.0, QColor(80, 160, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(earth_centre, 730, 730);
  QRadialGradient ocean(QPointF(150, 190), 420);
  ocean.setColorAt(0, QColor(40, 110, 190));
  ocean.setColorAt(1, QColor(10, 40, 100));
  p.setBrush(ocean);
  p.drawEllipse(earth_centre, 700, 700);
  p.setBrush(QColor(60, 120, 60, 170));
  QPainterPath land;
  land.moveTo(40, 227);
  land.cubicTo(60, 205, 95, 212, 120, 204);
  land.cubicTo(140, 200, 150, 214, 175, 227);
  p.drawPath(land);
  p.setBrush(QColor(245, 245, 250, 120));
  p.drawEllipse(QPointF(220, 214), 28, 5);
  p.drawEllipse(QPointF(90, 220), 20, 4);

  DrawSatellite(p, QPointF(150, 92), 0.95, true);

  // A sun glint on the upper right.
  QRadialGradient sun(QPointF(272, 26), 26);
  sun.setColorAt(0, QColor(255, 255, 235, 255));
  sun.setColorAt(0.25, QColor(255, 240, 180, 200));
  sun.setColorAt(1, QColor(255, 220, 120, 0));
  p.setBrush(sun);
  p.drawEllipse(QPointF(272, 26), 26, 26);
  return image;
}

// Drawn on a 64 x 64 grid and scaled to `size`.
QImage DrawIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 64.0, size / 64.0);
  p.setPen(QPen(QColor(70, 150, 255), 3.0));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(32, 32), 29, 13);  // the orbit
  // At this size the body has to be drawn larger against its wings to be seen at all.
  p.translate(32, 32);
  p.rotate(-12);
  p.setPen(QPen(QColor(190, 190, 190), 2.0));
  p.drawLine(QPointF(-20, 0), QPointF(20, 0));
  DrawPanel(p, QRectF(-30, -8, 17, 16), 3, 2);
  DrawPanel(p, QRectF(13, -8, 17, 16), 3, 2);
  QLinearGradient foil(QPointF(-9, -9), QPointF(9, 9));
  foil.setColorAt(0, QColor(250, 215, 110));
  foil.setColorAt(1, QColor(160, 105, 20));
  p.setPen(QPen(QColor(90, 60, 10), 1.0));
  p.setBrush(foil);
  p.drawRect(QRectF(-9, -9, 18, 18));
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: orlin-draw-pictures RESOURCE_FOLDER ICON_FOLDER\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  const QDir icons(QString::fromLocal8Bit(argv[2]));
  bool saved = DrawInfoPicture().save(folder.filePath("info_satellite.jpg"), "JPEG", 90) &&
               DrawIcon(64).save(folder.filePath("window_icon.png"), "PNG");
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    saved = saved && DrawIcon(size).save(icons.filePath(QString("%1.png").arg(size)), "PNG");
  }
  if (!saved) {
    std::fprintf(stderr, "orlin-draw-pictures: cannot write into %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  return 0;
}
