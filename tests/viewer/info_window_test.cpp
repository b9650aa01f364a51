// SPDX-License-Identifier: MIT
#include "viewer/info_window.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "tests/viewer/viewer_test_support.h"

using orlin::viewer::InfoWindow;
using orlin::viewer::testing::WindowFixture;

class InfoWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void OpensBesideTheMainWindow();
  void ChosenAgainBringsTheSameWindowForward();
  void ShowsVersionCreditsAndPicture();
};

// The Info window, opened from its menu entry, is a separate non-modal window and leaves the main
// window usable.
void InfoWindowTest::OpensBesideTheMainWindow() {
  WindowFixture f;
  f.Trigger("MnuInfo");
  // It is looked up as a child of the main window, so the main window owns it.
  auto* info = f.window->findChild<InfoWindow*>();
  QVERIFY(info != nullptr);
  // Waits until it is shown before checking its size and flags.
  QVERIFY(QTest::qWaitForWindowExposed(info));
  QVERIFY(info->isWindow());
  QCOMPARE(info->windowTitle(), "Info");
  QCOMPARE(info->windowModality(), Qt::NonModal);
  QVERIFY(QApplication::activeModalWidget() == nullptr);
  // A non-modal window leaves the main window enabled.
  QVERIFY(f.window->isEnabled());
  QCOMPARE(info->size(), QSize(599, 313));
  // Equal minimum and maximum sizes fix it at 599 by 313.
  QCOMPARE(info->minimumSize(), info->maximumSize());
  QVERIFY(!(info->windowFlags() & Qt::WindowMaximizeButtonHint));
  QVERIFY(!(info->windowFlags() & Qt::WindowMinimizeButtonHint));
  QCOMPARE(info->palette().color(QPalette::Window), QColor(Qt::white));
  QVERIFY(!info->windowIcon().isNull());
  // Icons are compared as 32-pixel images, since QIcon offers no equality.
  QCOMPARE(info->windowIcon().pixmap(32).toImage(), f.window->windowIcon().pixmap(32).toImage());
}

// Closing only hides the window, so choosing the entry again brings back the same object.
void InfoWindowTest::ChosenAgainBringsTheSameWindowForward() {
  WindowFixture f;
  f.Trigger("MnuInfo");
  auto* info = f.window->findChild<InfoWindow*>();
  QVERIFY(info != nullptr);
  // Escape closes it, wherever the focus is in it; so does its Close button.
  QTest::keyClick(info, Qt::Key_Escape);
  QVERIFY(!info->isVisible());

  f.Trigger("MnuInfo");
  // A second trigger must not create a second window.
  QCOMPARE(f.window->findChildren<InfoWindow*>().size(), 1);
  QCOMPARE(f.window->findChild<InfoWindow*>(), info);
  QVERIFY(info->isVisible());
  auto* close = info->findChild<QPushButton*>("CloseButton");
  QVERIFY(close != nullptr);
  QCOMPARE(close->text(), "Close");
  // The Close button lies wholly inside the fixed window.
  QVERIFY(info->rect().contains(close->geometry()));
  QTest::mouseClick(close, Qt::LeftButton);
  QVERIFY(!info->isVisible());
  QVERIFY(f.window->isVisible());
}

void InfoWindowTest::ShowsVersionCreditsAndPicture() {
  // Built directly, with the call sign passed to the constructor for display.
  InfoWindow info(QStringLiteral("N0CALL"));
  // A missing label yields a marker text, so its check fails with a readable message instead of
  // dereferencing null.
  auto label = [&](const char* name) {
    const QLabel* found = info.findChild<QLabel*>(QLatin1String(name));
    return found != nullptr ? found->text() : QStringLiteral("<missing>");
  };
  QCOMPARE(label("Label1"), "ORLIN RT Telemetry Decoder");
  QCOMPARE(label("Label2"), "Version 0.6    (03 March 2018)");
  QCOMPARE(label("CallSignLabel"), "N0CALL");
  QVERIFY(label("HomepageAddress").endsWith("example.org"));
  QVERIFY(label("EmailAddress").endsWith("@example.org"));
  QVERIFY(label("Label11").contains("warranty"));

  const QLabel* picture = info.findChild<QLabel*>("Image1");
  QVERIFY(picture != nullptr);
  QCOMPARE(picture->pixmap().size(), QSize(300, 227));
  // The picture starts at x 296, so its right edge at 596 fits within the 599-pixel width.
  QCOMPARE(picture->geometry(), QRect(296, 0, 300, 227));
}

QTEST_MAIN(InfoWindowTest)
#include "info_window_test.moc"
