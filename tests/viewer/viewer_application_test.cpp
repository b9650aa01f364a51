// SPDX-License-Identifier: MIT
// A command that runs out of memory ends in the message, and the event loop goes on.
#include "viewer/viewer_application.h"

#include <QEvent>
#include <QTest>
#include <QTimer>
#include <new>

namespace {

int messages_shown = 0;

// Throws std::bad_alloc from the delivery of a timer, once, as a command whose allocation fails.
class Greedy final : public QObject {
 protected:
  void timerEvent(QTimerEvent* event) override {
    killTimer(event->timerId());
    throw std::bad_alloc();
  }
};

}  // namespace

class ViewerApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  void OutOfMemoryInACommandEndsInTheMessage();
};

void ViewerApplicationTest::OutOfMemoryInACommandEndsInTheMessage() {
  Greedy greedy;
  greedy.startTimer(0);
  QTRY_COMPARE(messages_shown, 1);
  // Still running: later events are delivered as usual.
  bool delivered = false;
  QTimer::singleShot(0, [&delivered] { delivered = true; });
  QTRY_VERIFY(delivered);
  QCOMPARE(messages_shown, 1);
}

int main(int argc, char** argv) {
  orlin::viewer::ViewerApplication app(argc, argv, [] { ++messages_shown; });
  ViewerApplicationTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "viewer_application_test.moc"
