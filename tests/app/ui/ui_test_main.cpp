// Runs the window tests on Qt's off-screen platform: real windows, drawn into memory.
#include <gtest/gtest.h>

#include <QApplication>

namespace {
QtMessageHandler default_handler = nullptr;
// The off-screen platform warns about every window feature it lacks; those lines are noise here.
void quiet_handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith("This plugin does not support")) return;
  if (default_handler) default_handler(type, context, text);
}
}  // namespace

int main(int argc, char** argv) {
  default_handler = qInstallMessageHandler(quiet_handler);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
