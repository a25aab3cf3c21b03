#include "platform/ChildProcess.h"

#include <gtest/gtest.h>

using platform::ChildProcess;
using namespace std::chrono_literals;

namespace {

ChildProcess::Collected runShellScript(const QString &script, ChildProcess::CollectOptions collect = {},
                                       ChildProcess::Errors errors = ChildProcess::Errors::Separate)
{
    ChildProcess child;
    QString error;
    EXPECT_TRUE(child.start({QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, {}, {},
                             ChildProcess::Input::Null, errors},
                            &error))
        << error.toStdString();
    return child.collect(collect);
}

} // namespace

TEST(ChildProcess, CollectsBothStreamsAndTheExitStatus)
{
    const auto result = runShellScript(QStringLiteral("printf out; printf err >&2; exit 3"));
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_EQ(result.output, "out");
    EXPECT_EQ(result.errors, "err");
    EXPECT_FALSE(result.timedOut);
}
