#pragma once

#include <QtCore/QString>

#include <optional>

// Which scene-graph renderer draws the window. Where OpenGL is drawn by the processor (Mesa's
// llvmpipe or softpipe in a virtual machine, over a remote desktop, or where no graphics driver is
// loaded) every frame of the OpenGL renderer is painted whole by the processor, so a blinking cursor
// or a waiting indicator costs a good part of a processor; Qt Quick's software renderer repaints
// only what changed. Where a graphics processor draws, the default renderer stays.
class RendererChoice
{
public:
    enum class Renderer { Default, Software };

    // For an OpenGL renderer's name (GL_RENDERER); none when no OpenGL context could be made.
    static Renderer forOpenGLRenderer(const std::optional<QString> &name);

    // Chooses before the first window is made (after the application object exists): a user's own
    // QT_QUICK_BACKEND (or QSG_RHI_BACKEND) is kept as it is; otherwise the machine's OpenGL is asked
    // its name through a small offscreen context. Returns a line that says what was chosen and why.
    static QString apply();

private:
    static std::optional<QString> openGLRendererName();
};
