// Build tool: writes the application icon file that the Windows resource script embeds.

#include "host/iconfile.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "uso: vorna_icon ARCHIVO.ico\n");
        return 2;
    }
    // Painting shapes needs no window system.
    qputenv("QT_QPA_PLATFORM", "minimal");
    QGuiApplication application(argc, argv);
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(vorna::applicationIconFile()) < 0) {
        std::fprintf(stderr, "vorna_icon: no se pudo escribir %s\n", argv[1]);
        return 1;
    }
    return 0;
}
