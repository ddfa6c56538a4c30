#include <QApplication>
#include <QStyle>
#include <cstdio>
#include <cstring>

#include "appicon.h"
#include "lastwindowwatch.h"
#include "tpg300.h"

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("tpg300-logger " TPG300_VERSION);
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setWindowIcon(applicationIcon());

    TPG300 window;
    // The style asked for may not exist; the window then keeps the default one.
    QStyle *style = QApplication::setStyle(QStringLiteral("plastique"));
    if (style)
        window.setStyle(style);
    window.show();
    const LastWindowWatch watch;

    // The program ends normally however the event loop ended.
    (void)app.exec();
    return 0;
}
