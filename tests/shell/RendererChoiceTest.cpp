// The renderer for the machine: the software renderer where the processor draws OpenGL or there is
// none, the default one where a graphics processor draws; a user's own choice stands.
#include "shell/RendererChoice.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using Renderer = RendererChoice::Renderer;

TEST(RendererChoice, TheSoftwareRendererWhereTheProcessorDrawsOpenGL)
{
    // No name at all counts as software drawing. The AMD entry mentions LLVM and still expects the
    // default renderer, so a match on "LLVM" alone would be too broad; "llvmpipe" is what marks
    // the first entry.
    const std::pair<std::optional<QString>, Renderer> cases[] = {
        {QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)"), Renderer::Software},
        {QStringLiteral("softpipe"), Renderer::Software},
        {QStringLiteral("Software Rasterizer"), Renderer::Software},
        {QStringLiteral("Mesa DRI swrast"), Renderer::Software},
        {QStringLiteral("Apple Software Renderer"), Renderer::Software},
        {QStringLiteral(""), Renderer::Software},
        {std::nullopt, Renderer::Software},
        {QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"), Renderer::Default},
        {QStringLiteral("NVIDIA GeForce RTX 3060/PCIe/SSE2"), Renderer::Default},
        {QStringLiteral("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)"), Renderer::Default},
        {QStringLiteral("virgl (Intel(R) Iris Xe Graphics)"), Renderer::Default},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(RendererChoice::forOpenGLRenderer(name), expected) << name.value_or(QStringLiteral("(none)")).toStdString();
}

TEST(RendererChoice, AUsersOwnChoiceStands)
{
    // Each variable is tried by itself, so each must be enough to hold back the automatic choice.
    for (const char *variable : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND"}) {
        ScopedEnvironment environment;
        // Both are cleared first: a value inherited from the machine running the test could
        // otherwise decide the result. The scope sits inside the loop, so the first pass leaves
        // nothing set for the second.
        environment.unset(QStringLiteral("QT_QUICK_BACKEND"));
        environment.unset(QStringLiteral("QSG_RHI_BACKEND"));
        environment.set(QString::fromLatin1(variable), QStringLiteral("opengl"));
        EXPECT_EQ(RendererChoice::apply(), QStringLiteral("renderer as %1 says: opengl").arg(QLatin1String(variable)));
    }
}
