#pragma once

#include "support/ScopedEnvironment.h"

// Clears what runtime selection and credential detection read from this process's environment
// (the OpenClaw selection variables and the provider key variables) for the life of the object, so
// that a test sees only what it sets itself. Everything is put back afterwards.
class CleanOpenClawEnvironment : public ScopedEnvironment
{
public:
    CleanOpenClawEnvironment()
    {
        for (const char *name : {"OPENCLAW_PROFILE", "OPENCLAW_LAUNCHD_LABEL", "OPENCLAW_STATE_DIR",
                                 "OPENCLAW_CONFIG_PATH", "OPENCLAW_GATEWAY_PORT", "OPENROUTER_API_KEY",
                                 "OPENAI_API_KEY", "ANTHROPIC_API_KEY", "GEMINI_API_KEY", "XAI_API_KEY"})
            unset(QString::fromLatin1(name));
    }
};
