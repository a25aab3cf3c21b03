// Reading the git status of a project with many uncommitted changes (a fresh dependency folder, a
// generated build): the status script's output with 1,000 and 10,000 change lines. Ten times the
// lines should take about ten times as long.
// Listing a project of 1,000 sources for the files panel, alone and with 100,000 files of
// dependencies beside them: the dependency folder is never entered, so both take about as long
// (at most 1.2 times).
#include "developer/DeveloperGit.h"
#include "developer/DeveloperProjectFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

QString statusOutput(int changes)
{
    QString output = QStringLiteral("__BRANCH__main\n__REMOTE__git@github.com:owner/shop.git\n"
                                    "__AHEAD_BEHIND__2\t5\n__LAST__ff8303c Local change 5\n");
    for (int change = 0; change < changes; ++change)
        output += QStringLiteral("__CHANGE__?? node_modules/package-%1/index.js\n").arg(change);
    return output;
}

void parseStatusWithChanges(benchmark::State &state)
{
    const QString output = statusOutput(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(DeveloperGit::parseDeveloperGitStatus(output));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void writeEmptyFiles(const QString &folder, int count, int perFolder)
{
    for (int n = 0; n < count; ++n) {
        const QString sub = folder + QStringLiteral("/d%1").arg(n / perFolder);
        if (n % perFolder == 0)
            QDir().mkpath(sub);
        QFile(sub + QStringLiteral("/f%1.js").arg(n)).open(QIODevice::WriteOnly);
    }
}

// One project per size of its dependency folder, made once.
QString projectWithDependencies(int dependencies)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> projects;
    std::unique_ptr<QTemporaryDir> &project = projects[dependencies];
    if (!project) {
        project = std::make_unique<QTemporaryDir>();
        writeEmptyFiles(project->filePath(QStringLiteral("src")), 1000, 50);
        writeEmptyFiles(project->filePath(QStringLiteral("node_modules")), dependencies, 500);
    }
    return project->path();
}

void listProjectFiles(benchmark::State &state)
{
    const QString root = projectWithDependencies(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(DeveloperProjectFolder::developerProjectFiles(root, 5000));
}

} // namespace

BENCHMARK(listProjectFiles)->ArgName("dependency files")->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(parseStatusWithChanges)->ArgName("changes")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
