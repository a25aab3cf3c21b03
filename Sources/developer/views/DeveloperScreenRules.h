#pragma once

#include "developer/DeveloperGitStatus.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtQml/qqmlregistration.h>

// The developer screen's rules with a branch: what its status bar, side column, composer, bubbles
// and tool panels show for the state they are given. Pure functions, so the views hold none.
// Colours are named by the palette's roles ("accent", "green", "orange", "red", "muted", "text").
class DeveloperScreenRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    struct StatusItem
    {
        QString title;
        QString value;
        QString icon;
        QString tint;
        friend bool operator==(const StatusItem &, const StatusItem &) = default;
    };
    // The four workspace facts under the header, in order: workspace, source control, changes,
    // preview.
    static QList<StatusItem> statusItems(const QString &projectName, const DeveloperGitStatus &git, bool previewRunning);

    // The side column: the tool ids live behind the "Tools" menu; any unknown id shows the preview.
    static bool developerSecondaryTabIsActive(const QString &tab);
    Q_INVOKABLE static QString tabContent(const QString &tab);
    // "preview" (refresh and the actions menu), "github" (refresh source control) or "".
    Q_INVOKABLE static QString trailingControls(const QString &tab);
    Q_INVOKABLE static QString iconButtonTooltip(const QString &symbol);

    // Send is enabled by any raw text or image path, blanks included: the pipeline ignores blanks.
    static bool sendEnabled(bool sending, const QString &input, const QString &imagePath);
    static QString sendTooltip(const QString &selectedModel, const QString &configuredLabel);
    Q_INVOKABLE static bool showsImage(const QString &imagePath);
    static bool statusIsIdle(const QString &chatStatus);

    struct BubbleStyle
    {
        QString kind; // "user", "error" or "agent"
        QString label;
        QString tint;
        friend bool operator==(const BubbleStyle &, const BubbleStyle &) = default;
    };
    static BubbleStyle bubbleStyle(const QString &role);
    // The header's model name: none for the user's own messages or a blank name.
    static QString bubbleModelName(const QString &role, const QString &modelName);
    // What the bubble's body shows: the user's text as stored, a reply's after redaction.
    static QString bubbleText(const QString &role, const QString &text);

    // The Git panel.
    static QString gitSubtitle(const DeveloperGitStatus &git);
    static bool cloneEnabled(bool actionRunning, const QString &repoInput);
    Q_INVOKABLE static bool actionStatusFailed(const QString &status);
    static QString syncText(int ahead, int behind);
    static constexpr int shownChanges = 16;
    static QStringList shownChangedFiles(const QStringList &changedFiles);
    // The opener with the page's address as one shell word, whatever it holds. On macOS the opener
    // is `open`; elsewhere the tool table's opener, quoted (Debian's `open` may be `openvt`).
    static QString openGitHubCommand(const QString &githubURL, const QString &opener = systemOpener());
    static QString systemOpener();

    // The tool panels.
    Q_INVOKABLE static QString detectedText(const QStringList &labels);
    Q_INVOKABLE static QString logsCommands(const QString &projectPath);

    // A project row is the current one by its id or by its folder.
    static bool projectRowSelected(const QString &id, const QString &path, const QString &selectedID,
                                   const QString &currentPath);

    Q_INVOKABLE static QUrl fileUrl(const QString &path);

    // Requests the panels put into the composer, replacing what it held.
    static QString projectChecksRequest(const QString &projectPath);
    static QString preparedRequest(const QString &kind);
};
