#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The git state of the open project folder, as one refresh read it.
struct DeveloperGitStatus
{
    Q_GADGET
    Q_PROPERTY(bool isRepository MEMBER isRepository)
    Q_PROPERTY(QString branch MEMBER branch)
    Q_PROPERTY(QString remoteURL MEMBER remoteURL)
    Q_PROPERTY(QString repoSlug MEMBER repoSlug)
    Q_PROPERTY(QStringList changedFiles MEMBER changedFiles)
    Q_PROPERTY(int ahead MEMBER ahead)
    Q_PROPERTY(int behind MEMBER behind)
    Q_PROPERTY(QString lastCommit MEMBER lastCommit)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(QString githubURL READ githubURL)

public:
    // The folder is the top level of a work tree of its own.
    bool isRepository = false;
    // Empty on a detached HEAD; the short commit id when git names no branch at all.
    QString branch = QStringLiteral("No branch");
    // The address of "origin" without its user part (a token there is never shown or sent).
    QString remoteURL;
    QString repoSlug; // owner/name on the GitHub host; empty elsewhere
    QStringList changedFiles; // one short-status line each, such as "M src/app.js"
    int ahead = 0;  // commits on HEAD that the upstream lacks
    int behind = 0; // commits on the upstream that HEAD lacks
    QString lastCommit; // short id and subject
    QString message = QStringLiteral("GitHub not checked yet");

    // The repository's page on the GitHub host; empty without a slug.
    QString githubURL() const;

    friend bool operator==(const DeveloperGitStatus &, const DeveloperGitStatus &) = default;
};
