#pragma once

#include "platform/ChildProcess.h"
#include "support/FakeToolFolder.h"
#include "support/ScopedEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

#include <gtest/gtest.h>

// Real git repositories for one test: the commit identity and the first branch's name come from
// the environment (the temporary home has no git configuration), so every commit works and every
// new repository starts on "main".
class GitWorld
{
public:
    GitWorld()
    {
        for (const char *name : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"})
            m_environment.set(QString::fromLatin1(name), QStringLiteral("Quillmere Tests"));
        for (const char *name : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"})
            m_environment.set(QString::fromLatin1(name), QStringLiteral("tests@quillmere.invalid"));
        m_environment.set(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
        m_environment.set(QStringLiteral("GIT_CONFIG_COUNT"), QStringLiteral("1"));
        m_environment.set(QStringLiteral("GIT_CONFIG_KEY_0"), QStringLiteral("init.defaultBranch"));
        m_environment.set(QStringLiteral("GIT_CONFIG_VALUE_0"), QStringLiteral("main"));
    }

    // Runs git in `folder` and gives its output, trimmed; a failure fails the test.
    static QString git(const QString &folder, const QStringList &arguments)
    {
        platform::ChildProcess child;
        platform::ChildProcess::Options options;
        options.program = QStandardPaths::findExecutable(QStringLiteral("git"));
        options.arguments = arguments;
        options.workingDirectory = folder;
        options.errors = platform::ChildProcess::Errors::Merged;
        QString error;
        if (!child.start(options, &error)) {
            ADD_FAILURE() << "git did not start: " << error.toStdString();
            return {};
        }
        const auto collected = child.collect();
        const QString output = platform::ChildProcess::decode(collected.output).trimmed();
        EXPECT_EQ(collected.exitStatus, 0) << "git " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                                           << output.toStdString();
        return output;
    }

    static void write(const QString &file, const QByteArray &contents)
    {
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(contents);
    }

    static QString read(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    }

    // A new repository in `folder` with one commit.
    static void makeRepository(const QString &folder)
    {
        QDir().mkpath(folder);
        git(folder, {QStringLiteral("init"), QStringLiteral("--quiet")});
        commit(folder, QStringLiteral("README.md"), QStringLiteral("First commit"));
    }

    // Writes `file` (new content each time) and commits it with `subject`.
    static void commit(const QString &folder, const QString &file, const QString &subject)
    {
        QFile out(folder + QLatin1Char('/') + file);
        ASSERT_TRUE(out.open(QIODevice::Append));
        out.write(subject.toUtf8() + '\n');
        out.close();
        git(folder, {QStringLiteral("add"), file});
        git(folder, {QStringLiteral("commit"), QStringLiteral("--quiet"), QStringLiteral("-m"), subject});
    }

    // An empty bare repository in `folder`, standing in for one on GitHub.
    static void makeBareRepository(const QString &folder)
    {
        QDir().mkpath(folder);
        git(folder, {QStringLiteral("init"), QStringLiteral("--quiet"), QStringLiteral("--bare")});
    }

private:
    ScopedEnvironment m_environment;
};

// The fake `gh` (tests/fakes/fake-gh) in a fake tool folder first on PATH: its answers are
// `replies()`, its clones and pushes go to `remote`.
class FakeGitHub
{
public:
    explicit FakeGitHub(const QString &remote)
    {
        QFile::link(QStringLiteral(QUILLMERE_TEST_FAKES_DIR "/fake-gh"), m_folder.path() + QStringLiteral("/gh"));
        setRemote(remote);
        m_folder.putFirstOnPath();
    }

    // The repository that stands in for GitHub from now on.
    void setRemote(const QString &remote)
    {
        GitWorld::write(m_folder.path() + QStringLiteral("/gh.remote"), QFile::encodeName(remote));
    }

    FakeTool &replies() { return m_folder.tool(QStringLiteral("gh-replies")); }

    // The arguments of every call so far.
    QList<QStringList> calls()
    {
        QList<QStringList> arguments;
        for (const FakeCall &call : replies().calls())
            arguments.append(call.arguments);
        return arguments;
    }

private:
    FakeToolFolder m_folder;
};
