/*
 * Picks Qt Quick's renderer at startup. Unless an environment variable already decides, or the
 * platform is macOS, apply() makes a throwaway OpenGL context, reads the name of its renderer and
 * switches to software drawing when that name is missing or belongs to a software rasterizer.
 */
#include "shell/RendererChoice.h"

#include <QtGui/QOffscreenSurface>
#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFunctions>
#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGRendererInterface>

namespace {

// Names the software rasterizers give themselves: Mesa's llvmpipe, softpipe and swrast (whose
// renderer reads "Software Rasterizer"), Apple's and Microsoft's fallbacks.
bool namesSoftwareRasterizer(const QString &name)
{
    // The name is lowered once, so entries in the list must be lower case. Matching anywhere in
    // the name lets "llvmpipe (256 bits)" count.
    const QString lower = name.toLower();
    for (const char *software : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "apple software renderer",
                                 "microsoft basic render driver"}) {
        if (lower.contains(QLatin1String(software)))
            return true;
    }
    return false;
}

} // namespace

RendererChoice::Renderer RendererChoice::forOpenGLRenderer(const std::optional<QString> &name)
{
    if (!name || name->trimmed().isEmpty() || namesSoftwareRasterizer(*name))
        return Renderer::Software;
    return Renderer::Default;
}

std::optional<QString> RendererChoice::openGLRendererName()
{
    QOpenGLContext context;
    if (!context.create())
        return std::nullopt;
    QOffscreenSurface surface;
    // The surface takes the format the context really got, because makeCurrent() needs the two to
    // be compatible.
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return std::nullopt;
    // The driver owns this string and may return null, so it is checked and copied while the
    // context is still current.
    const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    const std::optional<QString> result = name ? std::optional(QString::fromLatin1(name)) : std::nullopt;
    context.doneCurrent();
    return result;
}

QString RendererChoice::apply()
{
    // An empty variable counts as unset. When both are set, only the first is named in the
    // returned line.
    for (const char *variable : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND"}) {
        if (!qEnvironmentVariableIsEmpty(variable))
            return QStringLiteral("renderer as %1 says: %2").arg(QLatin1String(variable), qEnvironmentVariable(variable));
    }
#if defined(Q_OS_MACOS)
    // Metal draws on every Mac the application supports.
    return QStringLiteral("renderer default");
#else
    const std::optional<QString> name = openGLRendererName();
    const QString said = name ? *name : QStringLiteral("no OpenGL");
    if (forOpenGLRenderer(name) == Renderer::Software) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return QStringLiteral("renderer software (OpenGL: %1)").arg(said);
    }
    return QStringLiteral("renderer default (OpenGL: %1)").arg(said);
#endif
}
