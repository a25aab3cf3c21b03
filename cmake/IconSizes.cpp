// A build-time tool: writes the application's mark at each size of the desktop's icon theme.
//
//   icon-sizes <mark.png> <theme folder> <icon name> <size>...
//
// makes <theme folder>/<size>x<size>/apps/<icon name>.png for every size, scaled down smoothly
// from the mark. Exit status 1 when the mark cannot be read or a file cannot be written.
#include <QtCore/QDir>
#include <QtGui/QImage>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: icon-sizes <mark.png> <theme folder> <icon name> <size>...\n");
        return 2;
    }
    const QImage mark(QString::fromLocal8Bit(argv[1]));
    if (mark.isNull()) {
        std::fprintf(stderr, "icon-sizes: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString theme = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int index = 4; index < argc; ++index) {
        const int size = QByteArray(argv[index]).toInt();
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(theme).arg(size);
        const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        const QImage icon = mark.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (size <= 0 || !QDir().mkpath(folder) || !icon.save(file, "PNG")) {
            std::fprintf(stderr, "icon-sizes: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
