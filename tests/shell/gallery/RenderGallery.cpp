// Renders every view gallery (the .qml pages beside this file, or the pages named) in the light
// and the dark appearance, and a sheet of every symbol name with the icon it maps to, as PNG
// files:
//     render_gallery <output folder> [page.qml …]
// Run through `cmake --build <build dir> --target gallery`, which writes <build dir>/gallery/.
#include "shell/SymbolCatalog.h"
#include "shell/harness/ViewHarness.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThreadPool>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <cstdio>

namespace {

bool renderPage(viewtest::ViewHarness &harness, const QFileInfo &page, const QDir &output)
{
    QFile file(page.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray qml = file.readAll();
    bool ok = true;
    for (const QString &appearance : {QStringLiteral("light"), QStringLiteral("dark")}) {
        harness.setAppearance(appearance);
        if (!harness.show(qml)) {
            ok = false;
            continue;
        }
        // Work a page started on a worker (a folder read) shows before the picture is taken.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        const QString path = output.filePath(page.completeBaseName() + QLatin1Char('-') + appearance + QStringLiteral(".png"));
        ok = harness.render().save(path) && ok;
        std::printf("%s\n", qPrintable(path));
    }
    return ok;
}

// Every symbol name with its icon, so that the map can be checked by eye.
bool renderSymbolSheet(const QDir &output)
{
    const QStringList symbols = SymbolCatalog::bundled().symbols();
    const int columns = 4, cellWidth = 330, cellHeight = 34, scale = 2;
    const int rows = (int(symbols.size()) + columns - 1) / columns;
    QImage sheet(columns * cellWidth * scale, rows * cellHeight * scale, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(scale);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    for (int i = 0; i < symbols.size(); ++i) {
        const QPointF cell((i % columns) * cellWidth, (i / columns) * cellHeight);
        QSvgRenderer icon(SymbolCatalog::bundled().iconPath(symbols[i]));
        icon.render(&painter, QRectF(cell + QPointF(8, 7), QSizeF(20, 20)));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(cell + QPointF(36, 0), QSizeF(cellWidth - 40, cellHeight)),
                         Qt::AlignVCenter | Qt::AlignLeft, symbols[i]);
    }
    painter.end();
    const QString path = output.filePath(QStringLiteral("symbols.png"));
    std::printf("%s\n", qPrintable(path));
    return sheet.save(path);
}

} // namespace

int main(int argc, char **argv)
{
    viewtest::prepareOffscreenApplication();
    // Twice the pixels, as on a Retina display, so that the pictures can be looked at closely.
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: render_gallery <output folder> [page.qml …]\n");
        return 2;
    }
    const QDir output(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(output.path()))
        return 1;

    viewtest::ViewHarness harness;
    bool ok = true;
    QFileInfoList pages;
    for (int i = 2; i < argc; ++i)
        pages.append(QFileInfo(QString::fromLocal8Bit(argv[i])));
    if (pages.isEmpty())
        pages = QDir(QStringLiteral(QUILLMERE_GALLERY_DIR)).entryInfoList({QStringLiteral("*.qml")}, QDir::Files, QDir::Name);
    for (const QFileInfo &page : pages)
        ok = renderPage(harness, page, output) && ok;
    ok = renderSymbolSheet(output) && ok;
    return ok ? 0 : 1;
}
