#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Norvale IRC");
    QMainWindow window;
    window.setWindowTitle("Norvale IRC");
    window.resize(671, 546);
    window.show();
    return QApplication::exec();
}
