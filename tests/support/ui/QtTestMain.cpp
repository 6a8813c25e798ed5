// Test entry point for widget tests: one QApplication for the whole program, offscreen unless
// the environment chooses another platform.
#include <QApplication>
#include <gmock/gmock.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Norvale IRC");
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
