// The smallest Qt Widgets program that shows text: what every window with a label pays for
// fonts and the accessibility bridge, as a second yardstick beside the empty window.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Host"));
    window.show();
    return QApplication::exec();
}
